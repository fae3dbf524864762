// Dialog templates built byte by byte.  A control is 18 bytes of fixed
// fields, its UTF-16 text and 2 bytes of creation-data size, padded to 4;
// replacing a text moves the controls after it.
#include "frontend/services/dialog_template.h"

#include <algorithm>
#include <cstring>

namespace {

void put16(std::vector<uint8_t> &b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xffff));
    put16(b, static_cast<uint16_t>(v >> 16));
}
void set16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xff);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    set16(b, at, static_cast<uint16_t>(v & 0xffff));
    set16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t get16(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void put_text(std::vector<uint8_t> &b, const char *text) {
    for (uint16_t unit : to_utf16(text)) put16(b, unit);
    put16(b, 0);
}
void pad4(std::vector<uint8_t> &b) {
    while (b.size() % 4) b.push_back(0);
}

// The bytes of one control, padded.
std::vector<uint8_t> control_bytes(const int16_t *rect, uint16_t id, uint32_t style, uint16_t class_atom,
                                   const char *text) {
    std::vector<uint8_t> b;
    put32(b, style);
    put32(b, 0);
    for (int i = 0; i < 4; i++) put16(b, static_cast<uint16_t>(rect ? rect[i] : 0));
    put16(b, id);
    put16(b, 0xFFFF);
    put16(b, class_atom);
    put_text(b, text);
    put16(b, 0);
    pad4(b);
    return b;
}

}  // namespace

std::vector<uint16_t> to_utf16(const char *text) { return to_utf16(text, text ? std::strlen(text) : 0); }

std::vector<uint16_t> to_utf16(const char *text, size_t n) {
    std::vector<uint16_t> out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""), *end = p + (text ? n : 0);
    while (p < end) {
        uint32_t c = *p;
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        bool ok = extra > 0 && end - p > extra;
        for (int i = 1; ok && i <= extra; i++) ok = (p[i] & 0xC0) == 0x80;
        if (ok) {
            c &= 0x3F >> extra;
            for (int i = 1; i <= extra; i++) c = (c << 6) | (p[i] & 0x3F);
            p += extra + 1;
        } else {
            p++;  // a lone byte is taken as Latin-1
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 | (c >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(c));
        }
    }
    return out;
}

std::string from_utf16(const uint16_t *units, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

dialog_template CreateTemplate(uint32_t style, const int16_t *rect, uint16_t menu_ordinal, const char *title,
                                uint16_t point_size, const char *typeface) {
    dialog_template t;
    std::vector<uint8_t> &b = t.bytes;
    put32(b, style);
    put32(b, 0);
    put16(b, 0);  // item count
    for (int i = 0; i < 4; i++) put16(b, static_cast<uint16_t>(rect ? rect[i] : 0));
    if (menu_ordinal) {
        put16(b, 0xFFFF);
        put16(b, menu_ordinal);
    } else {
        put16(b, 0);
    }
    put16(b, 0);  // the predefined dialog class
    put_text(b, title);
    if (style & DS_SETFONT_BIT) {
        put16(b, point_size);
        put_text(b, typeface);
    }
    pad4(b);
    return t;
}

bool AddControl(dialog_template &t, const int16_t *rect, uint16_t id, uint32_t style, uint16_t class_atom,
                 const char *text) {
    if (static_cast<long>(t.control_at.size()) >= TEMPLATE_MAX_CONTROLS) return false;
    std::vector<uint8_t> c = control_bytes(rect, id, style, class_atom, text);
    t.control_at.push_back(t.bytes.size());
    t.bytes.insert(t.bytes.end(), c.begin(), c.end());
    set16(t.bytes, t.count_at, static_cast<uint16_t>(t.control_at.size()));
    return true;
}

uint32_t template_control_style(const dialog_template &t, size_t i) {
    size_t at = t.control_at[i];
    return static_cast<uint32_t>(get16(t.bytes, at)) | (static_cast<uint32_t>(get16(t.bytes, at + 2)) << 16);
}

uint16_t template_control_id(const dialog_template &t, size_t i) { return get16(t.bytes, t.control_at[i] + 16); }

std::string template_control_text(const dialog_template &t, size_t i) {
    std::vector<uint16_t> units;
    for (size_t at = t.control_at[i] + 22; at + 1 < t.bytes.size() && get16(t.bytes, at); at += 2)
        units.push_back(get16(t.bytes, at));
    return from_utf16(units.data(), units.size());
}

bool ChangeControl(dialog_template &t, long key, bool by_id, int mask, const int16_t *rect, uint16_t id,
                    uint32_t style, uint16_t class_atom, const char *text) {
    long found = -1;
    for (size_t i = 0; i < t.control_at.size() && found < 0; i++)
        if (by_id ? template_control_id(t, i) == key : static_cast<long>(i) == key) found = static_cast<long>(i);
    if (found < 0) return false;
    size_t at = t.control_at[static_cast<size_t>(found)];
    if (mask & TEMPLATE_RECT)
        for (int i = 0; i < 4; i++) set16(t.bytes, at + 8 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(rect ? rect[i] : 0));
    if (mask & TEMPLATE_ID) set16(t.bytes, at + 16, id);
    if (mask & TEMPLATE_STYLE) set32(t.bytes, at, style);
    if (mask & TEMPLATE_CLASS) set16(t.bytes, at + 20, class_atom);
    if (mask & TEMPLATE_TEXT) {
        size_t end = static_cast<size_t>(found) + 1 < t.control_at.size() ? t.control_at[static_cast<size_t>(found) + 1]
                                                                          : t.bytes.size();
        uint32_t old_style = template_control_style(t, static_cast<size_t>(found));
        int16_t old_rect[4];
        for (int i = 0; i < 4; i++) old_rect[i] = static_cast<int16_t>(get16(t.bytes, at + 8 + 2 * static_cast<size_t>(i)));
        std::vector<uint8_t> c = control_bytes(old_rect, get16(t.bytes, at + 16), old_style, get16(t.bytes, at + 20),
                                               text ? text : "");
        if (!std::equal(c.begin(), c.end(), t.bytes.begin() + static_cast<long>(at), t.bytes.begin() + static_cast<long>(end)) ||
            c.size() != end - at) {
            long shift = static_cast<long>(c.size()) - static_cast<long>(end - at);
            t.bytes.erase(t.bytes.begin() + static_cast<long>(at), t.bytes.begin() + static_cast<long>(end));
            t.bytes.insert(t.bytes.begin() + static_cast<long>(at), c.begin(), c.end());
            for (size_t i = static_cast<size_t>(found) + 1; i < t.control_at.size(); i++)
                t.control_at[i] = static_cast<size_t>(static_cast<long>(t.control_at[i]) + shift);
        }
    }
    return true;
}
