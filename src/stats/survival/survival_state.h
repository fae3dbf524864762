// The survival routines' state: what they keep from one call to the next
// for the engine, reached through survival_st().
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survival_state.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "stats/survival/survival.h"

struct s_object;
struct penalised_cox_fit;

// One registered S expression of the fits' callbacks: where it is
// evaluated (the frame and, to tell a later frame of the same number, its
// frame object), the expression as bound there, and the length of the
// vector it is handed.
struct survival_callback {
    long frame = 0;
    s_object *frame_object = nullptr;
    s_object *expression = nullptr;
    int32_t length = 0;
};

struct survival_state {
    // The censored-data library.  Each entry resets these when it starts.
    int32_t censored_error = 0;  // set by the guarded arithmetic on an overflow
    bool censored_soft = false;  // soft limits on standardised values (first pass)
    int32_t censored_kprint = 0; // print level of the current fit
    bool censored_newton = false; // censorReg's fit: Newton-Raphson first, the minimiser if it fails

    // The penalty expressions of the sparse and dense terms, the user
    // distribution, and how many of their evaluations are under way.
    survival_callback penalty[2], distribution;
    int callback_depth = 0;
    // The penalised Cox fits between their set-up and their last call:
    // right-censored (0) and counting-process (1) data sorted by the
    // caller, and the same (2, 3) laid out from the caller's order vectors.
    penalised_cox_fit *penalised[4] = {nullptr, nullptr, nullptr, nullptr};
};

KELB_STATE_ACCESSOR(survival_state, survival, survival_st)

// Where the fits' traces go: the evaluator's error stream (the process's
// when the evaluator has none), so that a sink or a session log sees them
// in order with the rest of the output.
struct S_newio_stream;
S_newio_stream *survival_trace_stream();
