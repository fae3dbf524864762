// Interpolation and smoothing of scatterplots in double precision: linear
// and step interpolation at requested abscissae (approx8_) and the lowess
// smoother with its single local fit (lowess8_, lowest8_).  Every argument
// by address; x ascending as the callers give it.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/smoothers.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void approx8_(const double *x, const double *y, const int32_t *n, const double *xout,
                       const int32_t *m, const int32_t *rule, const double *f, double *yout,
                       int32_t *ord);
S_EXPORT void lowess8_(const double *x, const double *y, const int32_t *n, const double *f,
                       const int32_t *nsteps, const double *delta, double *ys, double *rw,
                       double *res);
S_EXPORT void lowest8_(const double *x, const double *y, const int32_t *n, const double *xs,
                       double *ys, const int32_t *nleft, const int32_t *nright, double *w,
                       const int32_t *userw, const double *rw, int32_t *ok);
}
