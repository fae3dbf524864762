// The input line buffer of compiled code and its field reading: one shared
// line, given as a string (string mode) or read from a descriptor with
// further lines read as the fields run on; the search for fields, the taking
// of raw characters, quoted strings, and the decoding-error report with a
// caret line under the offending field.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

constexpr int input_line_size = 512;

struct input_line_record {
    char input_text[input_line_size + 1];  // positions 1..512; a NUL after the last character
    int32_t input_position;        // next character to examine (1-based)
    int32_t input_unit;            // descriptor of further lines; negative: none (-2: commas are ordinary)
    int32_t field_start;           // where the current field begins
    int32_t decode_error_pending;  // logical: an error was flagged and not cleared
    int32_t input_last;            // characters in the line; negative at end of input
    int32_t decode_abort;          // logical: report every error at once
};
// The engine's input line.
input_line_record &input_line_buffer();

extern "C" {
S_EXPORT void gtinbf_();
S_EXPORT void gtline_(const int32_t *unit, char *buffer, int32_t *n, size_t buffer_len);
S_EXPORT void gtlin2_(const int32_t *unit, char *buffer, const int32_t *start, int32_t *n,
                      size_t buffer_len);
S_EXPORT void begfld_();
S_EXPORT void getfld_();
S_EXPORT void decerr_(const char *msg, size_t msg_len);
S_EXPORT void decgch_(char *s, const int32_t *n, const int32_t *keepblanks, size_t s_len);
S_EXPORT void pslstrtok_(int32_t *state, int32_t *s);
}

// String mode over a text (cut at 511 characters): the caller's set-up.
void input_line_from_string(const char *text, bool abort);
// The character at a position of the input line (NUL outside it).
char input_char(long position);
// decerr_ of a C string.
void decode_error(const char *msg);
