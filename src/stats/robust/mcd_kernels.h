// The small kernels FAST-MCD is built on: a sums-of-squares-and-products
// matrix and its mean and covariance, correlation, scaling, the
// Mahalanobis form, selection with a permutation, two Shell sorts, the
// oddness test and the breakdown value; then the exact univariate
// estimate, distances to a hyperplane, the observations on a hyperplane
// after an exact fit and the back-transformation of a standardised fit.
// Every argument by reference, matrices by columns, positions one-based.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mcd_kernels.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// sscp is (p+1) x (p+1): the count, the sums and the cross products.
S_EXPORT void vexaladmit_(const double *row, const int32_t *p, const int32_t *p1, double *sscp);
S_EXPORT void vexalcovar_(const int32_t *m, const int32_t *p, const int32_t *p1, const double *sscp, double *cov,
                          double *mean, double *sd);
S_EXPORT void vexalcorrel_(const int32_t *p, const double *cov, double *cor, double *sd);
S_EXPORT void vexalcovmult_(double *a, const int32_t *r, const int32_t *c, const double *f);
S_EXPORT double vexalmahad_(const double *row, const int32_t *p, const double *mean, const double *ainv);
// a partly reordered; idx(1..k) the entry positions of the k smallest.
S_EXPORT double vexalfindq_(double *a, const int32_t *n, const int32_t *k, int32_t *idx);
S_EXPORT void vexalshsort_(double *a, const int32_t *n);
S_EXPORT void vexalishsort_(int32_t *a, const int32_t *n);
S_EXPORT int32_t vexalodd_(const int32_t *n);
S_EXPORT int32_t vexalnbreak_(const int32_t *h, const int32_t *n, const int32_t *p);

// y sorted ascending; sums, aw, aw2 hold len = n - h + 1 values.
S_EXPORT void vexalmcduni_(const double *y, const int32_t *n, const int32_t *h, double *sums, double *scale,
                           double *aw, double *aw2, const double *factor, const int32_t *len);
S_EXPORT void vexaldis_(const double *x, const double *z, double *d, const int32_t *ldx, const int32_t *ldz,
                        const int32_t *nc, const int32_t *p, const double *mean);
S_EXPORT void vexalexact_(int32_t *count, const int32_t *n, const double *d, const double *z, const int32_t *ldz,
                          const int32_t *ldz1, const int32_t *p, double *sscp, double *row, const double *x,
                          const int32_t *lwork, double *cov, double *mean, double *sd, const int32_t *p1,
                          int32_t *weights);
S_EXPORT void transfo_(double *cov, double *mean, double *x, const double *med, const double *mad, const int32_t *p,
                       const int32_t *n);
}
