// The error distributions of parametric survival regression and the
// per-observation log-likelihood terms they give for exact, right-, left-
// and interval-censored responses.
#pragma once

#include <cstdint>

// A distribution's values at z.  Mode 1 (density): ans[1] = f,
// ans[2] = f'/f, ans[3] = f''/f.  Mode 2 (probability): ans[0] = F,
// ans[1] = 1 - F, ans[2] = f, ans[3] = f'.
using survreg_dist = void (*)(double z, double *ans, int32_t mode);

// The built-in distribution of a code: 1 extreme value (smallest), 2
// logistic, 3 Gaussian, 4 Cauchy; null for any other code.
survreg_dist survreg_distribution(int32_t code);

// Status codes of the response.
enum : int32_t { sr_right = 0, sr_exact = 1, sr_left = 2, sr_interval = 3 };

// The six terms of one observation: g, dg/d eta, d2g/d eta2, dg/d log sigma,
// d2g/d (log sigma)2, d2g/d eta d log sigma.  z (and z2 for an interval)
// are standardised, r = y - eta.  With degenerate, a probability or
// density at or below 0 (or not a number) gives the degenerate row, whose
// g is the value given; otherwise the terms are formed as they come (a
// zero probability gives an infinite g).  The scale terms of statuses other
// than the interval are formed only with scale_terms.  Returns false for a
// status outside 0..3, leaving out alone.
bool survreg_terms(survreg_dist dist, int32_t status, double z, double z2, double sigma, double *out,
                   bool degenerate, double degenerate_g, bool scale_terms);
// The same from a user distribution's values: at_z (and at_z2 for an
// interval) point at the row of a five-column block (F, 1 - F, f, f'/f,
// f''/f) whose columns lie stride apart.
bool survreg_terms_given(const double *at_z, const double *at_z2, int64_t stride, int32_t status, double z,
                         double z2, double sigma, double *out, bool degenerate, double degenerate_g,
                         bool scale_terms);
