// The guarded dot product and scaled norm shared by the PORT kernels and the
// second minimiser's kernels, which differ only in the guard t0 they use.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/port/kernels.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

namespace port {

// Sum of x[i] * y[i] over n > 0 terms, skipping products that would
// underflow: terms with both factors at most 1 in size and below t0, or whose
// scaled product falls below t0.
double guarded_dot(int32_t n, const double *x, const double *y, double t0);

// Euclidean norm of x[0..n) (n > 0), scaled by the largest entry so that no
// square underflows; ratios at or below t0 are dropped.
double scaled_norm(int32_t n, const double *x, double t0);

}  // namespace port
