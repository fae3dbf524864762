// Message line breaking and value fields of the error-message package:
// ptlinl_ writes a text as lines that fit the page width, breaking between
// words; the formatters append a label and a value to a work line; xertbl_
// prints one row of the error summary.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/message_breaks.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void ptlinl_(const int32_t *unit, const char *text, const int32_t *n, const int32_t *width,
                      size_t text_len);
S_EXPORT void lastword_(const char *buf, const int32_t *pos, int32_t *first, const int32_t *flag,
                        int32_t *last, size_t buf_len);
S_EXPORT void xerfmti_(char *buf, int32_t *pos, const int32_t *buflen, const char *label,
                       int32_t *labellen, int32_t *width, const int32_t *value, size_t buf_len,
                       size_t label_len);
S_EXPORT void xerfmtr_(char *buf, int32_t *pos, const int32_t *buflen, const char *label,
                       int32_t *labellen, int32_t *width, const int32_t *digits, const float *value,
                       size_t buf_len, size_t label_len);
S_EXPORT void r_xerfmti(char *buf, int32_t *pos, const int32_t *buflen, const char *label,
                        int32_t *labellen, int32_t *width, const int32_t *value);
S_EXPORT void r_xerfmtr(char *buf, int32_t *pos, const int32_t *buflen, const char *label,
                        int32_t *labellen, int32_t *width, const int32_t *digits, const float *value);
S_EXPORT void xertbl_(const int32_t *unit, const char *text, int32_t *len, const int32_t *tab,
                      const int32_t *nvals, const int32_t *width, const int32_t *ival1,
                      const int32_t *ival2, const int32_t *ival3, size_t text_len);
}

// The page width for messages (the width option, or the window's).
int32_t message_width();
// ptlinl_ of n characters at a width.
void write_broken(int32_t unit, const char *text, long n, long width);
