// Robust location and scale of a series, and the GM estimation of
// autoregressions with its least-squares steps; single precision.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/robust_location.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Declares estimators of a series' centre and spread, the least-squares and GM steps for
// autoregressions, and the normal-distribution helpers. Results and work space are arrays the
// caller owns. The robust location starts from the median and the scale mad_ gives about it, then
// repeats a weighted mean and a new scale for the requested number of passes.
S_EXPORT void mad_(const float *x, const int32_t *n, const float *centre, float *work, float *result);
// Overwrites work but leaves x alone. An empty series gives loc 0 and scale -1; scale is also -1
// when the last pass has a nonpositive bh or bb constant or weights that sum to zero or less.
S_EXPORT void robloc_(const float *x, float *work, const int32_t *n, const float *chr, const float *bh,
                      const float *cbr, const float *bb, const int32_t *iterh, const int32_t *iterb, float *loc,
                      float *scale);
// With fewer than two values neither mean nor sd is written, so they keep what the caller put
// there.
S_EXPORT void argmloc_(const float *x, const int32_t *n, float *mean, float *sd);

S_EXPORT void wls_(const int32_t *n, const int32_t *p, const float *x, const float *y, const int32_t *weighted,
                   const float *w, double *xd, int32_t *ipvt, double *dwork, double *alpha, double *yd, int32_t *info,
                   float *theta, float *resid);
S_EXPORT void nlsest_(const float *x, const int32_t *n, float *r, const int32_t *p, float *xmat, double *xd,
                      int32_t *ipvt, double *dwork, double *alpha, double *yd, int32_t *info, float *phi, float *cmat,
                      float *s2);
S_EXPORT void ngmest_(const float *x, const int32_t *n, const int32_t *order, const int32_t *code, const float *c,
                      const float *chr, const float *bh, const float *cbr, const float *bb, const int32_t *iterh,
                      const int32_t *iterb, const float *sd, float *r, float *phim, float *cinv, float *xmat,
                      double *xqr, int32_t *pivot, double *sum, double *alpha, double *yy, int32_t *ising,
                      float *wbig, float *wsmall, float *sinnov, float *phiv, float *chat);

// The efficiency constants of Huber's psi and the bisquare, and the
// single-precision normal distribution function and its upper tail.
S_EXPORT void chb_(const float *eff, float *ch, float *bh, float *eh, float *cb, float *bb, float *eb, float *effmin,
                   float *efftab, const int32_t *ntab);
S_EXPORT float pnorms_(const float *x);
S_EXPORT float pnormt_(const float *x);
}
