// The nonlinear model frame: one nonlinear model at a time, its
// parameters bound as double vectors in an S evaluation frame (the model
// frame), a private copy of the model expression, and the results of its
// last evaluation, read through nl_results.  ms() and nls() set the model
// up once, then for each trial vector spread it into the frame and
// evaluate.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/nonlinear_frame.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>

#include "S.h"

struct evaluator_record;

// The last evaluation: pointers into the data of the last value object,
// valid until the next evaluation.
struct nl_results_record {
    double *value;     // n model values
    double *gradient;  // n by p, by columns (level 1 and 2)
    double *hessian;   // n by p by p (level 2)
};


// The state the drivers read.
long nl_parameter_count();  // p
long nl_level();            // 0 values, 1 with gradient, 2 with hessian
long nl_value_count();      // n, fixed by the first evaluation
long nl_model_frame();
const double *nl_starting_parameters();

// One fit at a time: a driver holds this while it runs, and a set-up or a
// second driver inside it (from a model, a tracer) is an S error.
class nl_fit_guard {
  public:
    explicit nl_fit_guard(evaluator_record *ev);
    ~nl_fit_guard();
    nl_fit_guard(const nl_fit_guard &) = delete;
    nl_fit_guard &operator=(const nl_fit_guard &) = delete;
};

extern "C" {
S_EXPORT extern nl_results_record nl_results;
S_EXPORT void setup_nonlin(int32_t *result, s_object **model, int32_t *frame);
S_EXPORT s_object *eval_model(long store, evaluator_record *ev);
S_EXPORT void spread(const double *values, long count, evaluator_record *ev);
S_EXPORT void nl_storage_check(s_object *value, evaluator_record *ev);
S_EXPORT void nl_set_patterns(void *, void *);
S_EXPORT void nl_set_varying(void *);
}
