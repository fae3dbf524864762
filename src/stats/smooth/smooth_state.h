// The smoothing routines' state: what the folder keeps from one call to the next
// for the engine, reached through smooth_st().  Every field carries its initial
// value; drop_smooth_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/smooth_state.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "stats/smooth/smooth.h"

// The parameter record of the ACE routines (ace.cc).
struct ace_parameters {
    int32_t recording = 6;     // > 0: outer iterations stored per solution
    int32_t max_iterations = 20; // bound of the inner and the outer loop
    int32_t window = 3;        // recent R² values of the convergence test (at most 10)
    float span = 0.0f;         // super smoother span (0: cross-validated)
    float bass = 0.0f;         // super smoother bass
    float missing = 1.0e20f;   // values at or above it are missing
};

// The parameter record of the AVAS routines (avas.cc).
struct avas_parameters {
    int32_t max_iterations = 20; // bound of backfitting and of the outer loop (at most 100)
    int32_t window = 3;        // recent R² values of the convergence test (at most 10)
    float span = 0.0f;         // super smoother span (0: cross-validated)
    float bass = 5.0f;         // super smoother bass
};

// The settings of a projection pursuit fit (ppreg.cc); every entry sets them.
struct ppsettings {
    int32_t optlevel = 0;  // backfitting level 0 to 3
    float span = 0.0f;     // super smoother span (0: cross-validated)
    float bass = 0.0f;     // super smoother bass
    float bigval = 0.0f;   // starting criterion; its reciprocal the weight floor
};

// The limits of a projection pursuit fit, written by every entry.
struct pplimits {
    int32_t dirmaxit = 0;    // direction steps after the first smooth
    int32_t sweepmaxit = 0;  // backfitting sweeps and loading alternations
    float reltol = 0.0f;     // relative improvement that stops iterations
    float mincut = 0.0f;     // smallest step factor of the direction search
    float derwidth = 0.0f;   // pooling width factor of the derivative
    float cgtol = 0.0f;      // conjugate-gradient tolerance
    int32_t cgmaxit = 0;     // conjugate-gradient passes
};

// What the B-spline routines keep between calls (bsplines.cc).
struct bspline_record {
    int32_t interval = 1;  // interv_: where the last search ended (1-based)
    int32_t order = 1;     // bsplvb_: the order its last call reached
    double dr[20] = {};    // bsplvb_: right differences t(l+j) - x
    double dl[20] = {};    // bsplvb_: left differences x - t(l+1-j)
};

// What init_call records for the compiled local-scoring loops
// (local_scoring.cc): valid only while its fit runs.
struct callback_record {
    long frame = 0;                    // evaluation frame holding c.list; 0: none recorded
    struct s_object *frame_object = nullptr;  // that frame's object: a reused number is another frame
    struct s_object *call = nullptr;   // the S call, bound in that frame
    bool running = false;              // a compiled loop is inside its fit
};

struct smooth_state {
    ace_parameters ace;    // ACE's record; a call may lower its window to 10
    avas_parameters avas;  // AVAS's record, the same
    ppsettings pp;         // projection pursuit settings
    pplimits pplim;        // projection pursuit limits
    int32_t ppreg_name = 0; // the ppreg command's name, for its clean-up call
    bspline_record bspline; // the B-spline search position and bsplvb_'s order
    callback_record callback; // the local-scoring callback of the running fit
};

KELB_STATE_ACCESSOR(smooth_state, smooth, smooth_st)
