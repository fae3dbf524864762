// Optimisation: what the rest of the engine sees of src/numerical/optimisation/.
// S reaches the minimisers, the zero finders, the quadrature and the
// initial-value solver by their exported names; the model fits (ms, nls,
// the variance components) drive the PORT minimisers directly through the
// routines below, reading and setting the work arrays iv and v at the named
// positions of the folder's types header, port/positions.h.
#pragma once

#include <S.h>

#include <cstdint>

struct engine_record;

// ---- The PORT minimisers (reverse communication) and their defaults
extern "C" {
S_EXPORT void divset_(const int32_t *alg, int32_t *iv, const int32_t *liv, const int32_t *lv,
                      double *v);
S_EXPORT void drmng_(double *d, const double *fx, const double *g, int32_t *iv, const int32_t *liv,
                     const int32_t *lv, const int32_t *n, double *v, double *x);
S_EXPORT void drmnf_(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     const int32_t *n, double *v, double *x);
S_EXPORT void drmnh_(double *d, const double *fx, const double *g, double *h, int32_t *iv,
                     const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n,
                     double *v, double *x);
}

// ---- The PORT callback drivers and the trace hook
extern "C" {
// Callbacks: fnval(n, x, nf, f, ipass, dpass, fpass), fngrad(n, x, nf, g,
// ...), fngh(n, x, nf, g, h, ...).  nf <= 0 on return: not computable.
typedef void (*port_fn_routine)(const int32_t *n, const double *x, int32_t *nf, double *f,
                                int32_t *ipass, double *dpass, void *fpass);
typedef void (*port_grad_routine)(const int32_t *n, const double *x, int32_t *nf, double *g,
                                  int32_t *ipass, double *dpass, void *fpass);
typedef void (*port_gh_routine)(const int32_t *n, const double *x, int32_t *nf, double *g,
                                double *h, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dmnf_(const int32_t *n, double *d, double *x, port_fn_routine fnval, int32_t *iv,
                    const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                    double *dpass, void *fpass);
S_EXPORT void dmng_(const int32_t *n, double *d, double *x, port_fn_routine fnval,
                    port_grad_routine fngrad, int32_t *iv, const int32_t *liv, const int32_t *lv,
                    double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dmnh_(const int32_t *n, double *d, double *x, port_fn_routine fnval,
                    port_gh_routine fngh, int32_t *iv, const int32_t *liv, const int32_t *lv,
                    double *v, int32_t *ipass, double *dpass, void *fpass);
}

// The trace hook dmnf_ and dmng_ call once per iteration (dmnf_) or after
// every function value (dmng_).  Null until the ms() code installs its
// tracer; the arguments are those of mstrac_(d, g, iv, liv, lv, n, v, x).
typedef void (*port_trace_hook)(const double *d, const double *g, const int32_t *iv,
                                const int32_t *liv, const int32_t *lv, const int32_t *n,
                                const double *v, const double *x);
port_trace_hook *port_trace();

// ---- 1-based views of the PORT arrays
// Positions are numbered as the routines read them: iv(29), v(16), x(i).
namespace port {

template <typename T>
struct one_based {
    T *a;
    T &operator()(long k) const { return a[k - 1]; }
    T *at(long k) const { return a + (k - 1); }  // address of element k
};
using ivec = one_based<int32_t>;
using dvec = one_based<double>;
using cdvec = one_based<const double>;
using civec = one_based<const int32_t>;

// Position of element (i, j), j <= i, of a packed lower triangle.
inline long packed(long i, long j) { return i * (i - 1) / 2 + j; }

}  // namespace port

// ---- The drivers' loops with a hook and a function-value cell
namespace port {

// The minimisers, with a hook called at the start of every iteration
// (null: none); drmng_, drmnf_ and drmnh_ are these without one.
// rmng and rmnh are also drmngb_'s and drmnhb_'s cores, on the box b
// (null: none; the hook is for the unbounded use).
void rmng(const double *b, double *d, const double *fx, const double *g, int32_t *iv,
          const int32_t *liv, const int32_t *lv, const int32_t *n, double *v, double *x,
          port_trace_hook trace);
void rmnf(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
          const int32_t *n, double *v, double *x, port_trace_hook trace);
void rmnh(const double *b, double *d, const double *fx, const double *g, double *h, int32_t *iv,
          const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
          double *x, port_trace_hook trace);

// The callback drivers' loops over those minimisers, with the function
// value in the given cell: over the unbounded ones when b is null (inner
// goes to them as their hook), else over their bounded twins drmnfb_,
// drmngb_ and drmnhb_ on the box b.  trace is called as dmnf_ and dmng_
// call theirs (null: not at all).
void mnf_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                double *dpass, void *fpass, double &cell, port_trace_hook inner,
                port_trace_hook trace);
void mng_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_grad_routine fngrad, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner, port_trace_hook trace);
void mnh_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_gh_routine fngh, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner);

}  // namespace port

// ---- State: the folder's record of one engine (optimisation_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_optimisation_state(engine_record &engine);
