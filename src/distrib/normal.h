// The error function and its complement (Cody's rational approximations)
// and the normal kernels built on them: the distribution function and its
// inverse by a bracketing search from a first approximation.
#pragma once

#include <S.h>

extern "C" {
// erf and erfc (the C library keeps those names; the engine's carry the
// S_ prefix).
S_EXPORT double S_erf(double x);
S_EXPORT double S_erfc(double x);
// By-reference forms for compiled code.
S_EXPORT double vexalerf_(double *x);
S_EXPORT double vexalerfc_(double *x);
}

// Phi(x).  Accurate far out in the lower tail; the upper tail only to the
// absolute precision of 1 - erf.
double normal_cdf(double x);
// Abramowitz and Stegun 26.2.23: a first approximation of Phi^-1(p).
double normal_quantile_approx(double p);
// Phi^-1(p) refined on normal_cdf, for 0 < p < 1.  Its stopping test is
// absolute in probability (|Phi(x) - p| < epsilon).
double normal_quantile(double p);
