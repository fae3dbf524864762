// The ACM robust filter and smoother of an autoregression observed with
// additive outliers, in single precision: the filter (a Kalman filter whose
// update passes the standardised residual through a bounded psi function),
// the extraction of cleaned values, the average of a forward and a backward
// pass, and the fixed-interval smoother; with their small kernels.  All
// arguments by reference.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/acm.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

#include "stats/timeseries/robust_kernels.h"

extern "C" {
S_EXPORT void acmflt_(const float *y, const int32_t *n, const float *phi, const int32_t *p,
                      const int32_t *ld, const float *p0, const float *s2, const float *v0,
                      const float *a, const float *b, const int32_t *weight, float *m, float *work,
                      float *pf, float *xpred, float *xfilt, float *phim, float *xhats, float *phat,
                      float *mhat);
S_EXPORT void acmfsv_(const float *xhats, const int32_t *p, const int32_t *n, float *phat,
                      const float *mhat, const int32_t *ld, const float *v0, const int32_t *bottom,
                      const int32_t *predsd, float *values, float *sds);
S_EXPORT void acmave_(float *y, const int32_t *n, const float *phi, const int32_t *p,
                      const int32_t *ld, const float *p0, const float *s2, const float *v0,
                      const float *a, const float *b, const int32_t *weight, float *m, float *work,
                      float *pf, float *xpred, float *xfilt, float *phim, float *xhats, float *phat,
                      float *mhat, float *values, float *sds);
S_EXPORT void acmsmo_(const float *phim, const int32_t *p, const float *xhats, const int32_t *n,
                      const float *phat, const float *mhat, const int32_t *ld, const int32_t *sdflag,
                      float *rm, float *za, float *zb, float *rminv, float *pm, float *pn,
                      float *xhatn, float *zv, float *zw, double *xqr, int32_t *pivot, double *sum,
                      double *alpha, double *yy, int32_t *status, float *values, float *sds);

}
