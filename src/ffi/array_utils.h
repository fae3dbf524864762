// Array utilities of compiled code: copying, filling, repeating, reversing
// and packing the lower triangle of arrays, and scaling by an integer power.
// (The storage-stack statistics jstkst_ live with the storage stack.)
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void icopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void lcopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void lfill_(const int32_t *value, int32_t *x, const int32_t *n);
S_EXPORT void rfill_(const float *value, float *x, const int32_t *n);
S_EXPORT void rfill8_(const double *value, double *x, const int32_t *n);
S_EXPORT void repf_(const int32_t *x, const int32_t *nx, int32_t *y, const int32_t *ny);
S_EXPORT void rever_(float *x, const int32_t *n);
S_EXPORT void tolowr_(const float *x, const int32_t *n, const int32_t *k, float *out, const int32_t *diag);
S_EXPORT float s2mach_(const float *x, const int32_t *b, const int32_t *e);
}
