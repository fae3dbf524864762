// The cubic smoothing spline's knot placement.  The number of inner knots
// follows a piecewise log-linear curve in the number of distinct values
// (through 50, 100, 140 and 200 knots at 50, 200, 800 and 3200 values),
// then grows as a fifth root.
#include "smooth/smoothing_spline.h"

#include <cmath>

#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(smooth_spline_signatures) = {
    {"sknotl", "x:dbl[n] n:int knots:dbl[n+6] count:int[1]"},
};

namespace {

// The number of inner knots (end points included) for n distinct values.
long inner_knots(long n) {
    const double v = static_cast<double>(n);
    if (n < 50) return n;
    if (n < 200) return static_cast<long>(std::pow(2.0, 5.643856189774724 + 1.0000000000000009 * (v - 50) / 150));
    if (n < 800) return static_cast<long>(std::pow(2.0, 6.643856189774725 + 0.4854268271702411 * (v - 200) / 600));
    if (n < 3200) return static_cast<long>(std::pow(2.0, 7.129283016944966 + 0.514573172829758 * (v - 800) / 2400));
    return static_cast<long>(200 + std::pow(v - 3200, static_cast<double>(0.2f)));
}

}  // namespace

extern "C" void sknotl_(const double *x, const int32_t *n, double *knots, int32_t *count) {
    const long nx = *n;
    if (nx < 1) {
        *count = 0;
        return;
    }
    const long k = inner_knots(nx);
    long c = 0;
    for (int copy = 0; copy < 3; copy++) knots[c++] = x[0];
    // One value alone is its own single inner knot (no spacing to divide).
    for (long j = 1; j <= k; j++) knots[c++] = k == 1 ? x[0] : x[(j - 1) * (nx - 1) / (k - 1)];
    for (int copy = 0; copy < 3; copy++) knots[c++] = x[nx - 1];
    *count = static_cast<int32_t>(c);
}
