// The output line buffer of compiled code and its text encoders: routines
// compose one printed line at a time by appending fields (integers, octal
// integers, logicals, strings) and print it with prtfil_, which empties it.
//
// Invariant: every position past fill_count holds a blank, since encoders
// skip positions they leave blank.  Every encoder clamps fill_count to
// 0..256 and drops what would pass position 256.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

// Passed by reference for an omitted optional integer argument.
constexpr int32_t not_given_marker = 2139095143;  // 0x7f800067
constexpr int32_t line_buffer_size = 256;

struct line_buffer_record {
    char line_text[line_buffer_size];  // positions 1..256; blanks where not written
    int32_t fill_count;                // positions in use; the next field starts after it
};
// The engine's output line.
line_buffer_record &line_buffer();

extern "C" {
// Descriptor of the engine's standard output for the error-message package.
extern S_EXPORT int32_t standard_output_unit;

S_EXPORT void sqinit_();
S_EXPORT void prtfil_(const int32_t *unit);
S_EXPORT void enci00_(const int32_t *i, const int32_t *w);
S_EXPORT void enci01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count,
                      const int32_t *negative, int32_t *ndigits, size_t buffer_len);
S_EXPORT void enco00_(const int32_t *v, const int32_t *w);
S_EXPORT void enco01_(const int32_t *v, const int32_t *w, char *buffer, int32_t *count,
                      size_t buffer_len);
S_EXPORT void encl00_(const int32_t *l, const int32_t *w);
S_EXPORT void encs00_(const char *text, const int32_t *n, const int32_t *quote, size_t text_len);
S_EXPORT void encs01_(const char *text, const int32_t *from, const int32_t *n,
                      const int32_t *quote, size_t text_len);
S_EXPORT void encc00_(const char *text, const int32_t *w, const int32_t *d, const int32_t *e,
                      size_t text_len);
}

// Empties the line without printing it.
void line_buffer_clear();
// Appends a C string to the line unquoted.
void line_append(const char *text);
