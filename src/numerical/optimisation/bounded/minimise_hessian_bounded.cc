// The bounded minimiser with the caller's Hessian, by reverse
// communication: the core of drmnh_ (port/minimise_hessian.cc) on the box
// b, with the bounded trust-region step of dg7qsb_ on D^-1 H D^-1, no
// secant factor, and the active set rebuilt from scratch at every gradient.
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/layout.h"

extern "C" void drmnhb_(const double *b, double *d, const double *fx, const double *g, double *h,
                        int32_t *iv, const int32_t *lh, const int32_t *liv, const int32_t *lv,
                        const int32_t *n, double *v, double *x) {
    port::rmnh(b, d, fx, g, h, iv, lh, liv, lv, n, v, x, nullptr);
}

extern "C" void mnb2_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                      const double *g, const int32_t *lh, double *h, const int32_t *liv,
                      int32_t *iv, const int32_t *lv, double *v) {
    drmnhb_(b, d, fx, g, h, iv, lh, liv, lv, n, v, x);
}
