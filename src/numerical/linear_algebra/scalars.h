// The scalar functions shared by the eigenvalue and singular-value routines:
// pythag_, the overflow-safe length of a two-vector, and epslon_, the
// spacing of doubles scaled to |x|.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/scalars.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include <cmath>
#include <limits>

#include "S.h"

// pythag_ on values, for the loops that take one length per rotation: the
// same operations, without the call.
inline double pythag(double a, double b) {
    // The exact stop test below never holds for NaN or two infinities.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
    double fa = std::fabs(a), fb = std::fabs(b);
    double p = fa > fb ? fa : fb;
    if (p == 0.0) return p;
    double q = fa > fb ? fb : fa;
    double r = (q / p) * (q / p);
    for (;;) {
        double t = 4.0 + r;
        if (t == 4.0) break;
        double s = r / t;
        double u = 1.0 + 2.0 * s;
        p = u * p;
        r = (s / u) * (s / u) * r;
    }
    return p;
}

extern "C" {
S_EXPORT double pythag_(const double *a, const double *b);
S_EXPORT double epslon_(const double *x);
}
