// Stable variates by the method of Chambers, Mallows and Stuck, in single
// precision (about seven significant digits), with its support routines.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/stable.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

extern "C" {
// *x = the stable variate of index *alpha and skewness *beta from the
// uniform *u (0 < u < 1) and the standard exponential *w.
S_EXPORT void stable_(double *x, double *alpha, double *beta, double *u, double *w);
S_EXPORT float srstab_(float *alpha, float *beta, float *u, float *w);
S_EXPORT float tan2_(float *x);   // tan(x)/x
S_EXPORT float mytan_(float *x);  // tan(x)
S_EXPORT float d2_(float *z);     // (e^z - 1)/z
// U, then W = -log U', then stable_.
S_EXPORT double S_rstab(double alpha, double beta);
}
