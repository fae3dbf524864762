// Complex vector routines reached through .C: real and imaginary parts,
// modulus, argument, conjugate, the complex matrix product and the
// centring of matrix columns on their means.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/complex.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// out[i] = part of z[i] for i < *n; a missing element gives NA (modulus:
// NA, or NaN when its only missing part is a NaN).
S_EXPORT void cx_re(s_complex *z, int32_t *n, double *out);
S_EXPORT void cx_im(s_complex *z, int32_t *n, double *out);
S_EXPORT void cx_mod(s_complex *z, int32_t *n, double *out);
S_EXPORT void cx_arg(s_complex *z, int32_t *n, double *out);
// z[i] = conjugate of z[i], in place; missing elements stay.
S_EXPORT void cx_conj(s_complex *z, int32_t *n);
// c (nra x ncb) = a (nra x nca) %*% b (nca x ncb), column-major; a sum
// that meets a missing element leaves its c element as passed in.
S_EXPORT void cx_mat_mul(s_complex *a, s_complex *b, s_complex *c, int32_t *nra, int32_t *ncb,
                         int32_t *nca);
// Each column of z (nrow x ncol) minus its mean; a column whose mean is
// missing becomes all NA.
S_EXPORT void cx_mean_sweep(s_complex *z, int32_t *nrow, int32_t *ncol);
}
