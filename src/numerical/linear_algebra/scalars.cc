// pythag_ without a square root, by the iteration that drives r to 0 while
// p rises to the length; epslon_ as a fixed multiple of |x|.
#include "numerical/linear_algebra/scalars.h"

#include <cmath>
#include <limits>

extern "C" {

double pythag_(const double *a, const double *b) {
    // The exact stop test below never holds for NaN or two infinities.
    if (std::isnan(*a) || std::isnan(*b)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(*a) || std::isinf(*b)) return std::numeric_limits<double>::infinity();
    double fa = std::fabs(*a), fb = std::fabs(*b);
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

double epslon_(const double *x) { return std::fabs(*x) * 2.220446049250313e-16; }

}  // extern "C"
