// Decoders of compiled code: one field of the input line each, turned into
// an integer, a single-precision real, a name or a string (names and strings
// are new strings on the storage stack, given by character index).
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t digit_(const char *c, size_t c_len);
S_EXPORT int32_t nafld_(const int32_t *unused);
S_EXPORT void deci00_(int32_t *i, const int32_t *signok);
S_EXPORT void deci20_(int32_t *i, const int32_t *signok, int32_t *sign, int32_t *ndigits);
S_EXPORT void decnum_(int32_t *i, float *x, int32_t *kind, const int32_t *signok);
S_EXPORT void decr00_(float *x);
S_EXPORT void decnp0_(int32_t *s);
S_EXPORT void decsp0_(int32_t *s);
S_EXPORT void decs00_(const int32_t *flag, char *s, const int32_t *len, size_t s_len);
}
