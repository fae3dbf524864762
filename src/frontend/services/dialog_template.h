// In-memory dialog templates in the published Win32 layout: a header (style,
// extended style, item count, rectangle, menu ordinal, class, title and an
// optional font) followed by the controls, each at a 4-byte boundary, all
// numbers little-endian and texts UTF-16 with a terminating zero.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/dialog_template.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/services/services.h"

inline constexpr long TEMPLATE_MAX_CONTROLS = 65535;

std::string template_control_text(const dialog_template &t, size_t i);
// Bytes of UTF-8 text as UTF-16 code units (invalid bytes taken as Latin-1):
// up to the terminating zero, or the first n bytes.
std::vector<uint16_t> to_utf16(const char *text);
std::vector<uint16_t> to_utf16(const char *text, size_t n);
// UTF-16 code units as UTF-8 bytes (a lone surrogate becomes U+FFFD).
std::string from_utf16(const uint16_t *units, size_t n);
