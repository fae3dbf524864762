// The error function and its complement (Cody's rational approximations)
// and the normal kernels built on them: the distribution function and its
// inverse by a bracketing search from a first approximation.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/normal.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

#include <cmath>

#include "stats/distributions/distributions.h"

// erf and erfc are exported under the C library's names, which users'
// compiled code links against: being the engine's, they stand in for the C
// library's in the whole process, so they keep its semantics: the sign of a
// zero, NaN through, the limits at the infinities, values within about
// 2e-15 relative (erfc is 0 past sqrt(log(DBL_MAX)), where the C library's
// is below 1e-307).  The declarations are <cmath>'s own.
extern "C" {
// By-reference forms for compiled code.
S_EXPORT double vexalerf_(double *x);
}

// Phi(x).  Accurate far out in the lower tail; the upper tail only to the
// absolute precision of 1 - erf.
double normal_cdf(double x);
// Abramowitz and Stegun 26.2.23: a first approximation of Phi^-1(p).
double normal_quantile_approx(double p);
// Phi^-1(p) to a few units in the last place over the whole range, the
// subnormals included: rational functions, no search.
double normal_quantile(double p);
