// The model routines' state: what the folder keeps from one call to the next
// for the engine, reached through models_st().  Every field carries its initial
// value; drop_models_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/models_state.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "stats/models/models.h"
#include "stats/models/ms_state.h"
#include "storage/storage.h"

// ---- nonlinear_frame.cc
// The one model.  Invariant after set-up: p > 0 parameter elements in the
// frame's variables named in names, in order; n = 0 until the first
// evaluation.
struct nl_model_state {
    long frame = 0;
    std::vector<std::string> names;  // the elements of ".parameters"
    long p = 0;
    double *start = nullptr;  // p doubles in the model frame
    long level = 0;
    long n = 0;
    s_object *model = nullptr;  // private copy, referenced by the frame
    long gradient_length = 0, hessian_length = 0;
    std::vector<double> gradient_pad, hessian_pad;  // patterned derivatives shorter than the drivers read, zero-padded
    s_object *last_value = nullptr;
    alloc_ptr_mark mark{nullptr, nullptr};
    alloc_ptr_threshold threshold{0, 0};
    long min_threshold = 0, max_threshold = 0;
    long checks_without_cleanup = 0;
    bool last_cleaned = false;
    bool fitting = false;  // a driver is running
    int evaluating = 0;    // model evaluations in progress
};

// ---- ms.cc
// The cache: K entries of a value row (n), a derivative entry (n p, and
// n p p after it at level 2) and a parameter vector (p).
struct evaluation_cache {
    double *block = nullptr;  // in the long-lived heap; ms() frees it
    long entries = 2, next = 0;
    long n = 0, p = 0, level = 0;
    bool stored[2] = {false, false};
    long derivative_stride() const {
        return level >= 1 ? n * p + (level >= 2 ? n * p * p : 0) : 0;
    }
    double *value_row(long k) const { return block + k * n; }
    double *derivatives(long k) const { return block + entries * n + k * derivative_stride(); }
    double *parameters(long k) const {
        return block + entries * (n + derivative_stride()) + k * p;
    }
};

struct class_record;

struct models_state {
    // ---- nonlinear_frame.cc
    nl_model_state model;                   // the nonlinear model frame's one model
    class_record *formula_class = nullptr;  // the class "formula", made on first need
    // ---- ms.cc
    evaluation_cache ms_cache;  // ms()'s two-entry cache of evaluations
    // ---- ms_trace.cc
    ms_trace_state ms_trace;                                      // ms()'s tracing
    double msmnf_cell = 0.0, msmng_cell = 0.0, msmnh_cell = 0.0;  // each driver's function value
};

KELB_STATE_ACCESSOR(models_state, models, models_st)
