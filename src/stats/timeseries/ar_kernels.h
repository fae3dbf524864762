// Dense kernels of the autoregression code: determinant, real and complex
// Gauss-Jordan inversion, Cholesky factorisation and the three triangular
// solves with a Cholesky factor; none pivots, none allocates.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/ar_kernels.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

// The Cholesky factorisation behind choles8_, in place in the lower
// triangle: 0 on success, else the row whose pivot is not positive.  A NaN
// pivot fails too, and a pivot at or below rel_tol times that row's
// original diagonal counts as non-positive (0 keeps the plain test).
int32_t ar_cholesky(double *a, int32_t n, int32_t lda, double rel_tol);

// det8_'s determinant by LU without pivoting; w receives the factors.
double ar_determinant(const double *a, double *w, int32_t n);

// Gauss-Jordan inversion in place; false at a zero pivot.
bool ar_invert(double *a, int32_t n, int32_t lda);

extern "C" {
S_EXPORT void mlag8_(const int32_t *n, const int32_t *ld, const int32_t *s, const int32_t *k, double *x,
                     double *mean, double *acov);
S_EXPORT void mlag18_(const int32_t *n, const int32_t *s, const int32_t *k, double *acov, const int32_t *flag);
S_EXPORT void transp8_(double *a, const int32_t *m, const int32_t *c);

S_EXPORT void det8_(const double *a, double *w, const int32_t *n, double *det);
S_EXPORT void ar_inv8_(double *a, const int32_t *n, const int32_t *lda, int32_t *ier);
S_EXPORT void cvert16_(double *a, const int32_t *n, int32_t *ier);
S_EXPORT void choles8_(double *a, const int32_t *n, const int32_t *lda);
S_EXPORT void forward8_(const double *l, const int32_t *n, const int32_t *ld, double *b, const int32_t *ncol);
S_EXPORT void ts_post8_(const double *l, const int32_t *n, const int32_t *ldl, double *b, const int32_t *nrow,
                        const int32_t *ldb);
S_EXPORT void arback8_(const double *l, const int32_t *n, const int32_t *ldl, double *b, const int32_t *nrow,
                       const int32_t *ldb);

S_EXPORT void ar8_(const int32_t *n, const int32_t *nser, const int32_t *maxord, const double *acv, int32_t *order,
                   double *innov, double *coef, double *aic, double *fstat, double *bcoef, double *selcoef,
                   double *vwork, double *uwork, double *w1, double *w2, double *partial, int32_t *ier);
S_EXPORT void mrauto8_(const int32_t *n, const int32_t *ld, const int32_t *nser, int32_t *maxord, double *x,
                       int32_t *order, double *innov, double *coef, double *bcoef, double *vhist, double *uhist,
                       double *bres, double *w1, double *w2, double *w3, double *w4, double *aic, double *fstat,
                       const int32_t *useaic, double *partial, int32_t *ier);
S_EXPORT void arres8_(const double *coef, const int32_t *order, double *x, const int32_t *nser, double *resid,
                      const int32_t *n, const int32_t *start, const int32_t *ld);
S_EXPORT void arspec8_(const int32_t *nser, const int32_t *order, const double *innov, const double *coef,
                       const int32_t *nf, const double *dt, double *spec, double *amat, double *smat, int32_t *ier);
}
