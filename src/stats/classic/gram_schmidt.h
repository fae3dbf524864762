// Single-precision QR factorisation X = Q R by classical Gram-Schmidt with
// repeated projection, column insertion at any position (the triangle put
// back with 2-by-2 reflections), and the orthogonalisation step alone.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/gram_schmidt.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void gs_(const float *x, const int32_t *n, const int32_t *p, float *q, float *r);
S_EXPORT void qrfact_(const int32_t *n, const int32_t *p, const float *x, float *q, float *r);
S_EXPORT void zzqrfa_(const int32_t *n, const int32_t *p, const float *x, float *q, float *r, float *work);
S_EXPORT void icol_(const int32_t *n, const int32_t *k, float *q, float *r, const int32_t *l, float *col,
                    const int32_t *ldr);
S_EXPORT void zzicol_(const int32_t *n, const int32_t *k, float *q, float *r, const int32_t *l, float *col,
                      float *work, const int32_t *ldr);
S_EXPORT void orthog_(const int32_t *n, const int32_t *k, const float *q, float *x, float *coef, float *rho,
                      const int32_t *normalize, const int32_t *ldw);
S_EXPORT void zzorth_(const int32_t *n, const int32_t *k, const float *q, float *x, float *coef, float *rho,
                      const int32_t *normalize, float *wn, float *wk, const int32_t *ldw);
S_EXPORT void calcrf_(float *a, float *b, float *c, float *s);
S_EXPORT void applrf_(const float *c, const float *s, const int32_t *k1, const int32_t *k2, float *x, float *y,
                      const int32_t *incx, const int32_t *incy);
}

// True when the latest orthogonalisation took five passes without settling.
bool orthog_failed();
