// The output line buffer and the integer, octal, logical and string
// encoders of compiled code.
#include "ffi/encoders.h"
#include "ffi/ffi_state.h"

#include <algorithm>
#include <cstring>

#include "ffi/line_output.h"
#include "ffi/string_utils_f.h"

namespace {

// The decimal integer v (|v| taken in 64 bits), right-justified in width w
// (not_given_marker: one separating blank and width 0), into any buffer of
// cap positions with its own count; the number of digits goes to ndigits.
void encode_integer(uint64_t magnitude, bool negative, int32_t w, char *buffer, int32_t *count, long cap,
                    int32_t *ndigits);

}  // namespace

// Filled with blanks by line_buffer_clear before any use.
line_buffer_record &line_buffer() { return ffi_st().output_line; }

namespace {

bool &line_ready() { return ffi_st().line_ready; }

void ensure_line() {
    if (!line_ready()) line_buffer_clear();
}

// One position written at count + 1, when it lies in the buffer.
void put(char *buffer, int32_t *count, long cap, char c) {
    if (*count < 0) *count = 0;
    if (*count < cap) buffer[*count] = c;
    *count = static_cast<int32_t>(std::min<long>(*count + 1L, cap));
}

// count advanced over positions left as they are.
void skip(int32_t *count, long k, long cap) {
    long c = std::max<long>(*count, 0) + std::max<long>(k, 0);
    *count = static_cast<int32_t>(std::min(c, cap));
}

// Digits of v in the base, filled on the left with fill to width w.
void encode_digits(uint64_t v, bool negative, long width, char fill, int base, char *buffer,
                   int32_t *count, long cap, int32_t *ndigits) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = "0123456789"[v % static_cast<uint64_t>(base)];
        v /= static_cast<uint64_t>(base);
    } while (v != 0);
    if (ndigits) *ndigits = (n == 1 && digits[0] == '0') ? 0 : n;
    long length = n + (negative ? 1 : 0);
    for (long k = length; k < width; k++) put(buffer, count, cap, fill);
    if (negative) put(buffer, count, cap, '-');
    while (n > 0) put(buffer, count, cap, digits[--n]);
}

}  // namespace

void line_buffer_clear() {
    std::memset(line_buffer().line_text, ' ', sizeof line_buffer().line_text);
    line_buffer().fill_count = 0;
    line_ready() = true;
}

namespace {

// The sign is the caller's, so that a negative value whose integer part is
// 0 (as a fixed-form real below 1 in magnitude) keeps its "-".
void encode_integer(uint64_t magnitude, bool negative, int32_t w, char *buffer, int32_t *count, long cap,
                    int32_t *ndigits) {
    long width = w;
    if (w == not_given_marker) {
        skip(count, 1, cap);
        width = 0;
    }
    encode_digits(magnitude, negative, std::max(width, 0L), ' ', 10, buffer, count, cap, ndigits);
}

}  // namespace

void line_append(const char *text) {
    ensure_line();
    for (; *text; text++) put(line_buffer().line_text, &line_buffer().fill_count, line_buffer_size, *text);
}

extern "C" {

int32_t standard_output_unit = 1;

void sqinit_() {
    line_buffer_clear();
    standard_output_unit = 1;
}

void prtfil_(const int32_t *unit) {
    ensure_line();
    int32_t n = std::clamp(line_buffer().fill_count, 0, line_buffer_size);
    ptline_(unit, line_buffer().line_text, &n, line_buffer_size);
    line_buffer_clear();
}

void enci00_(const int32_t *i, const int32_t *w) {
    ensure_line();
    int32_t nd;
    int64_t v = *i;
    encode_integer(static_cast<uint64_t>(v < 0 ? -v : v), v < 0, *w, line_buffer().line_text, &line_buffer().fill_count,
                   line_buffer_size, &nd);
}

void enci01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count,
             const int32_t *negative, int32_t *ndigits, size_t buffer_len) {
    int64_t magnitude = *v;
    if (magnitude < 0) magnitude = -magnitude;
    encode_integer(static_cast<uint64_t>(magnitude), (*negative & 1) != 0, *w, buffer, count,
                   static_cast<long>(std::min<size_t>(buffer_len, 1L << 30)), ndigits);
}

void enco01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count, size_t buffer_len) {
    long width = *w == not_given_marker ? 0 : std::max(*w, 0);
    // A negative value is encoded as its 32-bit pattern.
    encode_digits(static_cast<uint32_t>(*v), false, width, '0', 8, buffer, count,
                  static_cast<long>(std::min<size_t>(buffer_len, 1L << 30)), nullptr);
}

void enco00_(const int32_t *v, const int32_t *w) {
    ensure_line();
    enco01_(v, w, line_buffer().line_text, &line_buffer().fill_count, line_buffer_size);
}

void encl00_(const int32_t *l, const int32_t *w) {
    ensure_line();
    long width = *w == not_given_marker ? 2 : std::max(*w, 1);
    for (long k = 1; k < width; k++) put(line_buffer().line_text, &line_buffer().fill_count, line_buffer_size, ' ');
    put(line_buffer().line_text, &line_buffer().fill_count, line_buffer_size, (*l & 1) ? 'T' : 'F');
}

void encs01_(const char *text, const int32_t *from, const int32_t *n, const int32_t *quote,
             size_t text_len) {
    ensure_line();
    char *line = line_buffer().line_text;
    int32_t *count = &line_buffer().fill_count;
    long start = std::max(*from, 1);
    // Characters past the hidden length read as blanks.
    auto at = [&](long k) { return static_cast<size_t>(k) <= text_len ? text[k - 1] : ' '; };
    if (!(*quote & 1)) {
        for (long k = 0; k < *n; k++) put(line, count, line_buffer_size, at(start + k));
        return;
    }
    put(line, count, line_buffer_size, '"');
    for (long k = start; k <= static_cast<long>(*n) - 2; k++) {
        char c = at(k);
        if (c == '"' || c == '\\') put(line, count, line_buffer_size, '\\');
        put(line, count, line_buffer_size, c);
    }
    put(line, count, line_buffer_size, '"');
}

void encs00_(const char *text, const int32_t *n, const int32_t *quote, size_t text_len) {
    const int32_t one = 1;
    encs01_(text, &one, n, quote, text_len);
}

void encc00_(const char *text, const int32_t *w, const int32_t *d, const int32_t *e, size_t text_len) {
    ensure_line();
    int32_t code = *e == not_given_marker ? 0 : *e;
    bool centred = code >= 10;
    bool quoted = code % 10 == 1;
    long length;
    if (*d != not_given_marker && *d >= 0)
        length = *d;
    else
        length = string_length(text, std::min<size_t>(text_len, 511)) + (quoted ? 2 : 0);
    long width = *w == not_given_marker ? 0 : std::max(*w, 0);
    if (width == 0) {
        width = length;
        if (*w == not_given_marker) skip(&line_buffer().fill_count, 1, line_buffer_size);
    }
    long pad = std::max(width - length, 0L);
    long left = centred ? pad / 2 : 0;
    skip(&line_buffer().fill_count, left, line_buffer_size);
    int32_t shown = static_cast<int32_t>(std::min(length, width));
    int32_t q = quoted ? 1 : 0;
    encs00_(text, &shown, &q, text_len);
    skip(&line_buffer().fill_count, pad - left, line_buffer_size);
}

}  // extern "C"
