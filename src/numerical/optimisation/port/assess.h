// What the minimisers do next once da7sst_ has set its verdict in iv(IV_IRC).
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/port/assess.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include "numerical/optimisation/optimisation.h"

namespace port {

enum class after_assess {
    accept,   // the step is kept: update the model
    retry,    // try a step of radius v(V_RADIUS) again from the same point
    finish,   // converged or stopped: wind up
    stop,     // iv(IV_STATUS) is set to the return code; return to the caller
    update,   // iv(IV_IRC) = 14: go straight to the model update
    limit,    // radius v(V_RADIUS) is set; check the iteration limit, then step
};

// Reads iv(IV_IRC) and sets v(V_RADIUS), iv(IV_CNVCOD), iv(IV_XIRC) or iv(IV_STATUS) as the verdict asks.
after_assess next_after_assess(ivec iv, dvec v);

// The gradient tests after a step that assess accepted with the model's
// prediction (iv(IV_IRC) = 3): t holds the model gradient predicted at the
// new point, y what it is compared with (the new gradient, or its change);
// t becomes D^-1 (t - y), and when it is small against the gradient, or the
// step's slope g's fell short, the next radius may grow by v(V_INCFAC).
void gradient_tests(dvec v, const int32_t *n, const double *d, const double *g, const double *y,
                    double *t, const double *step);

// Where a minimiser picks up from iv(IV_STATUS) after the defaults and the check:
// a stop (iv(IV_STATUS) > 14), the assessment (3..8), the evaluation limit or a
// new iteration at radius factor 1 (9, 11), the iteration limit (10), the
// start (14), or the layout of its arrays (12, 13).
enum class resume { stop, assess, limit, iterate, check_limit, start, lay_out };
resume resume_at(ivec iv, dvec v);

// The step assessment of the minimisers: da7sst_, then the point it asks
// for: x0 back, the step saved, or the saved step back at x0 + s (with
// iv(IV_RESTOR) set to r).  With projected (the bounded minimisers, whose x
// was projected into the box) the saved area keeps the point x instead of
// the step, and restoring it recomputes the step as x - x0.
void assess_step(int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, const int32_t *n,
                 const double *d, double *x, double *saved, double *step, const double *x0,
                 int32_t r, bool projected = false);

// The counters and flags every minimiser starts a run with: no iteration,
// one function value and gradient, no stop, f0 = 0.
void start_counts(ivec iv, dvec v);

// Once a step is computed: true when it goes to da7sst_ without being tried
// (a retry, no step, or a doubled radius that gains too little), r then
// the point iv(IV_RESTOR) restores; otherwise clears iv(IV_TOOBIG) for the trial point.
bool assess_untried_step(ivec iv, dvec v, int32_t &r);

}  // namespace port
