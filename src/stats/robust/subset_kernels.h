// The small dense kernels the robust subset searches share: fill, copy and
// scale a matrix, the sweep on one pivot, selection of the k-th smallest,
// the mean and cross-product covariance of a set of rows, one Mahalanobis
// form.  Matrices by columns, every argument by reference, no state.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/subset_kernels.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void vexalcovinit_(double *a, const int32_t *n, const int32_t *m);
S_EXPORT void vexalcovcopy_(const double *a, double *b, const int32_t *n, const int32_t *m);
S_EXPORT void vexalcovmulmat_(double *a, const int32_t *n, const int32_t *m, const double *f);
// No pivot test: the caller compares a(k, k) with its tolerance first.
S_EXPORT void vexalcovsweep_(double *a, const int32_t *n, const int32_t *k);
// a is partly reordered; k must lie in 1..n.
S_EXPORT void vexalfindqs_(double *a, const int32_t *n, const int32_t *k, double *q);
// x is overwritten by its centred version.
S_EXPORT void covari_(double *x, const int32_t *n, const int32_t *p, double *c, double *mean,
                      const double *f);
S_EXPORT void mahads_(const double *x, const int32_t *p, const double *mean, const double *a,
                      double *d);
}
