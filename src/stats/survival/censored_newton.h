// Newton-Raphson on the censored-data log-likelihood, for the fit that
// censorReg asks for: the analytic derivatives of each row's term, summed
// over the worker threads, in place of the derivative-free minimiser's
// hundreds of likelihood passes.  It gives up (and the caller minimises as
// before, from the same start) when the information is not positive
// definite, a step cannot raise the likelihood, the iterations run out, or
// a standardised value at the optimum lies beyond the family's limits,
// where the limited likelihood is flat and the derivatives do not apply.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_newton.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "stats/survival/censored_fit.h"

// gam: the scaled parameters with the start shift q in the first, log
// sigma last (as the minimiser takes them); on success the maximum, in the
// same form, and xlike its log-likelihood; otherwise gam is left as given.
bool censored_newton(const censored_problem &p, double *gam, const int32_t *lfix, int32_t nparm, double q,
                     int32_t maxit, float *xlike);
