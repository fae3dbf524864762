// In-memory dialog templates in the published Win32 layout: a header (style,
// extended style, item count, rectangle, menu ordinal, class, title and an
// optional font) followed by the controls, each at a 4-byte boundary, all
// numbers little-endian and texts UTF-16 with a terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The set-font bit of a dialog style: a point size and typeface follow.
inline constexpr uint32_t DS_SETFONT_BIT = 0x40;
inline constexpr long TEMPLATE_MAX_CONTROLS = 65535;

struct dialog_template {
    std::vector<uint8_t> bytes;
    std::vector<size_t> control_at;  // offset of each control
    size_t count_at = 8;             // offset of the item count
};

// Masks of ChangeControl, in the order of the new values.
enum : int { TEMPLATE_RECT = 1, TEMPLATE_ID = 2, TEMPLATE_STYLE = 4, TEMPLATE_CLASS = 8, TEMPLATE_TEXT = 16 };

// A template without controls; rect is x, y, cx, cy (null: zeros).
dialog_template CreateTemplate(uint32_t style, const int16_t *rect, uint16_t menu_ordinal, const char *title,
                                uint16_t point_size, const char *typeface);
// Appends a control; false when the template holds 65535 controls already.
bool AddControl(dialog_template &t, const int16_t *rect, uint16_t id, uint32_t style, uint16_t class_atom,
                 const char *text);
// Replaces the masked fields of the control at position key (or with the id
// key when by_id); false when there is no such control.
bool ChangeControl(dialog_template &t, long key, bool by_id, int mask, const int16_t *rect, uint16_t id,
                    uint32_t style, uint16_t class_atom, const char *text);
// The style, id and text of the control at position i, read back.
uint32_t template_control_style(const dialog_template &t, size_t i);
uint16_t template_control_id(const dialog_template &t, size_t i);
std::string template_control_text(const dialog_template &t, size_t i);
// Bytes of UTF-8 text as UTF-16 code units (invalid bytes taken as Latin-1):
// up to the terminating zero, or the first n bytes.
std::vector<uint16_t> to_utf16(const char *text);
std::vector<uint16_t> to_utf16(const char *text, size_t n);
// UTF-16 code units as UTF-8 bytes (a lone surrogate becomes U+FFFD).
std::string from_utf16(const uint16_t *units, size_t n);
