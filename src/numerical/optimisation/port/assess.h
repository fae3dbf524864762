// What the minimisers do next once da7sst_ has set its verdict in iv(29).
#pragma once

#include "numerical/optimisation/port/arrays.h"

namespace port {

enum class after_assess {
    accept,   // the step is kept: update the model
    retry,    // try a step of radius v(8) again from the same point
    finish,   // converged or stopped: wind up
    stop,     // iv(1) is set to the return code; return to the caller
    update,   // iv(29) = 14: go straight to the model update
    limit,    // radius v(8) is set; check the iteration limit, then step
};

// Reads iv(29) and sets v(8), iv(55), iv(13) or iv(1) as the verdict asks.
after_assess next_after_assess(ivec iv, dvec v);

// Where a minimiser picks up from iv(1) after the defaults and the check:
// a stop (iv(1) > 14), the assessment (3..8), the evaluation limit or a
// new iteration at radius factor 1 (9, 11), the iteration limit (10), the
// start (14), or the layout of its arrays (12, 13).
enum class resume { stop, assess, limit, iterate, check_limit, start, lay_out };
resume resume_at(ivec iv, dvec v);

// The step assessment of the unbounded minimisers: da7sst_, then the point
// it asks for: x0 back, the step saved, or the saved step back at x0 + s
// (with iv(9) set to r).
void assess_step(int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, const int32_t *n,
                 const double *d, double *x, double *saved, double *step, const double *x0,
                 int32_t r);

// The counters and flags every minimiser starts a run with: no iteration,
// one function value and gradient, no stop, f0 = 0.
void start_counts(ivec iv, dvec v);

// Once a step is computed: true when it goes to da7sst_ without being tried
// (a retry, no step, or a doubled radius that gains too little), r then
// the point iv(9) restores; otherwise clears iv(2) for the trial point.
bool assess_untried_step(ivec iv, dvec v, int32_t &r);

}  // namespace port
