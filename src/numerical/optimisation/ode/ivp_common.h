// The record the Adams solver's routines share between its calls (held in
// optimisation_state; ivpab_state_ copies it as 32-bit words).
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/ode/ivp_common.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

namespace kelb::ode {

// The record the solver's routines share between calls; all zero at first use.
struct ivp_common {
    // shared by entry, driver, step and starting step
    double uround;     // unit roundoff, from work(1) at start calls
    double uround2;    // 2 uround
    double uround4;    // 4 uround
    double bigroot;    // sqrt of work(2), the overflow guard of the starting step
    double treq;       // t of the pending request
    double ttarget;    // output point of the logical call
    double tlimit;     // point not to pass while overshoot is off
    double tspan;      // |ttarget - t| of the logical call
    int32_t rcstate;   // pending request: 0 none, 1..8 (who asked, see the routines)
    int32_t maxeval;   // evaluation budget of the logical call
    int32_t neval;     // evaluations received since the start call
    int32_t nostall;   // completed calls in a row that left t where it was
    int32_t flags[8];  // copies of iwork(1..8) as logical words, set at start calls
    int32_t toosmall;  // the step could not meet its step size or tolerance
    // kept by the step across its requests
    int32_t ordernew;  // order proposed by the error estimates
    int32_t nfail;     // rejected attempts of the current step
    int32_t k;         // order at the start of the attempt
    double xprev;      // xcur before the attempt
    double rofflvl;    // round-off level of the step
    double halftol;    // tolscale / 2
    double habs;       // |h| of the attempt
    double errk;       // error estimate at the chosen order
    double errkm1;     // error estimate at order k - 1
    // kept by the starting step across its requests
    double rpert;      // relative perturbation uround^0.375
    double span;       // b - a
    double tshift;     // shift of t
    double yshift;     // signed perturbation of y
    double fbound;     // bound on the first derivative
    double ftbound;    // bound on df/dt
    double lipest;     // local Lipschitz estimate
    int32_t niter;     // perturbation iterations
    int32_t iter;      // the current one
};

}  // namespace kelb::ode
