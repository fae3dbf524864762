// String utilities of compiled code: lengths, comparison, copying, character
// classes and strings stored as character indices of the shared index memory.
// Every scan stops at the hidden length of its character argument.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t islenz_(const char *s, size_t s_len);
S_EXPORT int32_t islen2_(const char *s, const int32_t *first, size_t s_len);
S_EXPORT int32_t istrng_(const char *s, const int32_t *n, size_t s_len);
S_EXPORT int32_t istrn2_(const char *s, const int32_t *first, const int32_t *n, size_t s_len);
S_EXPORT int32_t xlen_(const int32_t *c);
S_EXPORT void concat_(char *dst, const int32_t *start, const char *src, const int32_t *from,
                      const int32_t *n, size_t dst_len, size_t src_len);
S_EXPORT void cfill_(const char *c, char *s, const int32_t *n, size_t c_len, size_t s_len);
S_EXPORT int32_t streq_(const char *a, const char *b, size_t a_len, size_t b_len);
S_EXPORT int32_t ichcom_(const char *a, const char *b, size_t a_len, size_t b_len);
S_EXPORT int32_t chcomp_(const int32_t *i, const int32_t *j);
S_EXPORT int32_t ctype_(const char *c, size_t c_len);
S_EXPORT int32_t letter_(const char *c, size_t c_len);
S_EXPORT int32_t scurdecpt_();
}

// Characters before the first NUL among the first max_len.
long string_length(const char *s, size_t max_len);
// The class of one byte as ctype_ gives it.
int32_t char_class(unsigned char c);
// A C string stored on the storage stack as a new string; its character index.
int32_t store_string(const char *s, long n);
