// Single-precision singular value decomposition x = U diag(d) V' by the
// Golub-Reinsch method: Householder bidiagonalisation, implicit-shift QR
// on the bidiagonal, sorting, then the back-transformations.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/svd.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Any shape; x is destroyed.  nu (nv) is 0 when U (V) is not wanted.
S_EXPORT void svd_(float *x, const int32_t *n, const int32_t *p, float *u, const int32_t *nu, float *d, float *v,
                   const int32_t *nv);
// The work itself, for n >= p, with three work vectors of n reals.
S_EXPORT void svd2_(float *x, const int32_t *n, const int32_t *p, float *u, const int32_t *nu, float *d, float *v,
                    const int32_t *nv, float *w1, float *w2, float *w3);
}
