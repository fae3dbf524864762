// The optimisers' state: the mutable state of src/numerical/optimisation/ that belongs to
// one engine, reached through optimisation_st().  Every field carries its initial value;
// drop_optimisation_state gives the record back (the next use makes it anew).
//
// Most of it is the saved state of reverse-communication routines between
// their calls (one search per routine at a time).
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/optimisation_state.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "numerical/optimisation/ode/ivp_common.h"
#include "numerical/optimisation/port/port.h"

// ---- oned/fmin1d.cc
// a, b: the bracket; x, w, v: the best, second best and previous second
// best points with their values; d, e: the last step and the one before;
// u: the point last requested.
struct fmin1d_search {
    double a, b, x, w, v, fx, fw, fv, d, e, u, tol, eps, tol3;
};

// ---- oned/zero_find.cc
// The bracket [b, c], the previous estimate a, their values, the last step
// d and the step before e; tol and eps as root1d_ was given them.
struct zero_bracket {
    double a, b, c, fa, fb, fc, d, e, tol, eps;
};

// ---- quad/quadrature.cc
// The search between calls of quad1f_: the interval, the halves being
// bisected, the tolerances, the largest error and its subinterval, the
// limit and the constants c1 = 1 + 100 eps, c2 = 1000 u.
struct finite_search {
    double a, b, a1, b1, a2, b2, abs_tol, rel_tol, emax, j, limit, eps, tiny, c1, c2;
};

// ---- quad/quad_infinite.cc
// The search between calls of quad1i_: the running integral and error
// sum, the halves being bisected, the tolerances, the largest error and
// its subinterval j, the error of the interval bisected last, the position
// p in the order list, the limit and the machine constants.
struct infinite_search {
    double sum, errsum, a1, b1, a2, b2, abs_tol, rel_tol, emax, j, errbis, p, limit;
    double eps, tiny, big, c1, c2;
};

// ---- bounded/least_squares_callbacks.cc: the block bounds drn2gb_ sets,
// one pair per driver.
struct block_rows {
    int32_t first = 0, last = 0;
};

// ---- bounded/least_squares_driver.cc
// The Jacobian in progress between the calls of drn2fb_.
struct difference_state {
    int32_t column = 0;     // column whose difference point the caller evaluates; 0: none
    int32_t answer = 0;     // the driver's request that the Jacobian answers (2 or -1)
    int32_t count = 0;      // residual evaluations, the driver's iv(30)
    bool want_r = false;    // residuals at x asked for before a gradient of a difference Hessian
    double saved = 0;       // x(column) before the step
    double step = 0;        // signed difference step of the column
};

// ---- separable/callbacks.cc: the counts of a run, kept while it goes on.
struct run_counts {
    int32_t ncol = 0, nder = 0;
};
// The same for the drivers by grouped differences.
struct group_counts {
    int32_t ncol = 0;
};

struct class_record;

struct optimisation_state {
    // ---- port/callbacks.cc
    double dmnf_cell = 0.0, dmng_cell = 0.0, dmnh_cell = 0.0;  // each driver's function value
    port_trace_hook trace_hook = nullptr;                      // the tracing of ms()
    // ---- port/check.cc
    int32_t last_need = 0;  // the need of the last check, for liv < 3
    // ---- oned, quad
    fmin1d_search fmin1d{};            // fmin1d_'s search
    zero_bracket root1d{};             // root1d_'s bracket
    finite_search quad_finite{};       // quad1f_'s search
    infinite_search quad_infinite{};   // quad1i_'s search
    // ---- quad/quad_entry.cc
    class_record *integrate_class = nullptr;    // the class "integrate", made on first need
    const char *integrate_names[5] = {};         // the result's element names, interned on first need
    // ---- bounded
    block_rows dn2gb_rows, dn2fb_rows, dn2pb_rows;  // each driver's block bounds
    difference_state fd;                            // drn2fb_'s Jacobian in progress
    // ---- ode
    kelb::ode::ivp_common ode{};  // the Adams solver's record between calls
    // ---- separable
    run_counts dnsg_counts, dnsgb_counts;    // each driver's counts
    group_counts dnsf_counts, dnsfb_counts;  // likewise, by grouped differences
};

KELB_STATE_ACCESSOR(optimisation_state, optimisation, optimisation_st)
