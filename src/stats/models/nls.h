// nls(): a damped iteration with step halving around an iterative
// least-squares method, over the nonlinear model frame, with an optional
// S tracer at every step.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/nls.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void do_nls(double *parameters, int32_t *dims, double *control, double *extra,
                     s_object **trace);
S_EXPORT void nls_diff_gradient(const int32_t *p, const int32_t *m, double *x, const double *base,
                                double *out, const int32_t *negate);
}
