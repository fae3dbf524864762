// Vector and packed-triangle kernels of the second minimiser.  They compute
// what the PORT kernels compute, and all but the two guarded ones (and the
// forward solve, which uses the guarded dot product) are those kernels; the
// guarded ones run the PORT loops with this minimiser's guard, rmdcon_(2),
// which is not the PORT guard dr7mdc_(2) to the last bit.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/port/kernels.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/second/second.h"

namespace {

// rmdcon_(2), the guard of the small terms.
double guard() {
    const int32_t two = 2;
    return rmdcon_(&two);
}

}  // namespace

extern "C" {

double dotprd_(const int32_t *p, const double *x, const double *y) {
    if (*p <= 0) return 0.0;
    return port::guarded_dot(*p, x, y, guard());
}

double v2norm_(const int32_t *p, const double *x) {
    if (*p <= 0) return 0.0;
    return port::scaled_norm(*p, x, guard());
}

double reldst_(const int32_t *p, const double *d, const double *x, const double *x0) {
    return drldst_(p, d, x, x0);
}

void vaxpy_(const int32_t *p, double *w, const double *a, const double *x, const double *y) {
    dv2axy_(p, w, a, x, y);
}

void vcopy_(const int32_t *p, double *y, const double *x) { dv7cpy_(p, y, x); }

void vscopy_(const int32_t *p, double *y, const double *s) { dv7scp_(p, y, s); }

void vvmulp_(const int32_t *n, double *x, const double *y, const double *z, const int32_t *k) {
    dv7vmp_(n, x, y, z, k);
}

void livmul_(const int32_t *n, double *x, const double *l, const double *y) {
    const int32_t nn = *n;
    int32_t k = 1;
    for (; k <= nn && y[k - 1] == 0.0; ++k) x[k - 1] = 0.0;
    if (k > nn) return;
    x[k - 1] = y[k - 1] / l[k * (k + 1) / 2 - 1];
    for (int32_t i = k + 1; i <= nn; ++i) {
        const double *row = l + i * (i - 1) / 2;
        int32_t im1 = i - 1;
        x[i - 1] = (y[i - 1] - dotprd_(&im1, row, x)) / row[i - 1];
    }
}

void litvmu_(const int32_t *n, double *x, const double *l, const double *y) { dl7itv_(n, x, l, y); }

void ltvmul_(const int32_t *n, double *x, const double *l, const double *y) { dl7tvm_(n, x, l, y); }

void lvmul_(const int32_t *n, double *x, const double *l, const double *y) { dl7vml_(n, x, l, y); }

}  // extern "C"
