// The parameter checks of the distribution entries: every element of the
// parameter vectors (and, for quantiles, of the probabilities) that the
// distribution does not allow is marked NaN (an NA stays NA) in place, with
// one warning per check; the element loops then give NA or NaN in the
// result slots that use it.  Any mark sets distributions_st().dist_na_seen: the
// element loops test for missing values only while it is set.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/checks.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <cstdint>

struct evaluator_record;

// The checks of a distribution code over both parameter vectors (the
// uniform bounds also mark result slots); "Unknown code (%d)" otherwise.
void check_dist_params(int code, double *par1, long n1, double *par2, long n2, double *result,
                       long n, evaluator_record *ev);
// Result slots from the probabilities: NA/NaN for missing, NaN outside
// [0,1], -Inf at 0, +Inf at 1 (except the beta, uniform and binomial codes).
void check_probabilities(int code, const double *p, long np, double *result, long n,
                         evaluator_record *ev);
