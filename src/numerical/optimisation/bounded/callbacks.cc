// The bounded callback drivers: dmngb_, dmnfb_ and dmnhb_ are the loops of
// port/callbacks.cc over the bounded minimisers.  Each keeps the function
// value in a cell of its own: one minimisation per driver at a time.
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/layout.h"

extern "C" void dmngb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, port_grad_routine fngrad, int32_t *iv,
                       const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                       double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    port::mng_driver(n, d, x, b, fnval, fngrad, iv, liv, lv, v, ipass, dpass, fpass, fx, nullptr,
                     nullptr);
}

extern "C" void dmnfb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, int32_t *iv, const int32_t *liv, const int32_t *lv,
                       double *v, int32_t *ipass, double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    port::mnf_driver(n, d, x, b, fnval, iv, liv, lv, v, ipass, dpass, fpass, fx, nullptr,
                     nullptr);
}

extern "C" void dmnhb_(const int32_t *n, double *d, double *x, const double *b,
                       port_fn_routine fnval, port_gh_routine fngh, int32_t *iv,
                       const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                       double *dpass, void *fpass) {
    static thread_local double fx = 0.0;
    port::mnh_driver(n, d, x, b, fnval, fngh, iv, liv, lv, v, ipass, dpass, fpass, fx, nullptr);
}
