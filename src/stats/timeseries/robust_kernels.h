// The small linear-algebra vocabulary of the robust time-series code, in
// single precision with double sums: the psi family, element-wise sums,
// matrix products, centring, strided copy, packed symmetric storage (the n
// diagonal elements first, then the strict lower triangle by rows), the
// lower-triangular inverse and the inverse covariance of an autoregression;
// and the double-precision Householder least-squares kernels.  Matrices
// are column-major with leading dimension their row count.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/robust_kernels.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// The psi of code 1 (two-knot redescending, knots a < b), 2 (Huber, constant
// a and scale b) or 3 (bisquare, constant a and scale b), and its derivative.
S_EXPORT float psi_(const float *x, const float *a, const float *b, const int32_t *code);
S_EXPORT float psiprm_(const float *x, const float *a, const float *b, const int32_t *code);

S_EXPORT void amb_(float *a, const float *b, const float *c, const int32_t *n, const int32_t *m);
S_EXPORT void apb_(float *a, const float *b, const float *c, const int32_t *n, const int32_t *m);
S_EXPORT void apbc_(float *a, const float *b, const float *s, const float *c, const int32_t *n, const int32_t *m);
S_EXPORT void axb_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p);
S_EXPORT void axbt_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p);
S_EXPORT void atxb_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p);
S_EXPORT void center_(float *x, const int32_t *n, const float *c);
S_EXPORT void grcopy_(const float *x, const int32_t *incx, float *y, const int32_t *incy, const int32_t *n);
S_EXPORT void getsym_(float *a, const int32_t *n, const float *s);
S_EXPORT void putsym_(const float *a, const int32_t *n, float *s);
S_EXPORT void ltinv_(const float *a, float *b, const int32_t *n);
S_EXPORT void intcpi_(const float *d, const float *c, const int32_t *n, const int32_t *m, float *p, float *w);

S_EXPORT double ddotv_(const double *x, const int32_t *n, const double *y);
S_EXPORT double ddotm_(const double *a, const int32_t *i, const int32_t *n, const int32_t *m, const double *v);
S_EXPORT void dhouse_(const int32_t *n, const int32_t *p, double *x, int32_t *ipvt, double *d, double *alpha,
                      int32_t *info);
S_EXPORT void bhouse_(const int32_t *n, const int32_t *p, const double *x, const int32_t *ipvt, const double *alpha,
                      double *y, float *b);
S_EXPORT void ihouse_(const float *a, const int32_t *n, double *x, int32_t *ipvt, double *d, double *alpha,
                      double *y, int32_t *info, float *ainv);
S_EXPORT void rltodb_(const float *a, const int32_t *n, const int32_t *m, double *b);
}

// The single-precision number nearest 1.2e-38: every "too small" test of the
// robust code fails on a value at or below it.
inline constexpr float robust_tiny = 1.2e-38f;
