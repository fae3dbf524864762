// The gamma density, the regularised incomplete gamma and beta functions and
// their inverses, with the tunables S code may change: the shape from which
// the gamma routines use normal approximations and the step counts of the
// inverse beta search.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/incomplete.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

#include <cstdint>

#include "stats/distributions/distributions.h"

// The tunables (the normal forms' threshold, the search's steps) are
// distributions_st()'s; the setters below read and replace them.
// x^(a-1) e^-x / Gamma(a), for x > 0, a > 0.
double gamma_density(double x, double a);
// P(a, x).
double incomplete_gamma(double x, double a);
// I_x(a, b).
double incomplete_beta(double x, double a, double b);
// I_x(a, b) with y = 1 - x given as well, so that x near 1 keeps the
// digits of its complement.
double incomplete_beta_xy(double x, double y, double a, double b);
// x with P(a, x) = p, 0 <= p < 1; NaN with a warning when Newton fails.
double invigamma(double p, double a);
// x with I_x(a, b) = p, 0 <= p <= 1; NaN with a warning when the search fails.
double invibeta(double p, double a, double b);

extern "C" {
// *v receives the current threshold; a new value > 0 replaces it.
S_EXPORT void s_set_gamma_normal_approx_min_df(double *v);
// Each argument receives the current count; a new value >= 0 replaces it.
S_EXPORT void s_set_invibeta_params(int32_t *bisections, int32_t *secants, int32_t *rounds);
}
