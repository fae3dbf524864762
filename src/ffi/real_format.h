// Real-number formatting of compiled code: single-precision values laid out
// in fixed or exponential form in the output line, the choice of one format
// for a vector, and the element encoder of the four basic modes.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void zpowrz_(const float *x, float *mant, int32_t *exp);
S_EXPORT void zrrepz_(const float *x, int32_t *L, int32_t *D, int32_t *S);
S_EXPORT void rdtfmt_(const float *x, const int32_t *n, int32_t *w, int32_t *d, int32_t *e);
S_EXPORT void encf00_(const float *x, const int32_t *w, const int32_t *d);
S_EXPORT void ence00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *ignored);
S_EXPORT void encr00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *e);
S_EXPORT void encv00_(const int32_t *mode, const int32_t *index, const int32_t *w, const int32_t *d,
                      const int32_t *e);
}
