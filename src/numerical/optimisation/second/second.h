// The second unconstrained minimiser: a trust-region quasi-Newton method
// with a double-dogleg step, a BFGS update of a packed Cholesky factor,
// adaptive scaling and a printed iteration summary.  Its state lives in two
// caller-owned arrays iv (at least 39 words) and v (at least
// 67 + n(n+19)/2 doubles), 1-based by position:
//   v(68..) the factor L packed by rows, then at A = n(n+1)/2 + 68 the
//   d-tolerance vector, at A + n the fallback scales, at A + 2n .. A + 7n
//   the vectors whose subscripts sumitr_ keeps in iv(37), iv(35), iv(36),
//   iv(26), iv(32), iv(38), and at A + 8n the gradient of the drivers.
// The routines trust the caller for the array lengths; sumsno_c checks them.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/second/second.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
// Machine constants and defaults.
S_EXPORT double rmdcon_(const int32_t *k);
S_EXPORT int32_t imdcon_(const int32_t *k);
S_EXPORT void dfaltu_(int32_t *iv, double *v);
S_EXPORT void parcku_(const double *d, int32_t *iv, const int32_t *n, const double *v);
S_EXPORT int32_t stopx_(const int32_t *dummy);

// Kernels; the L arguments are packed lower triangles.
S_EXPORT double dotprd_(const int32_t *p, const double *x, const double *y);
S_EXPORT double v2norm_(const int32_t *p, const double *x);
S_EXPORT double reldst_(const int32_t *p, const double *d, const double *x, const double *x0);
S_EXPORT void vaxpy_(const int32_t *p, double *w, const double *a, const double *x,
                     const double *y);
S_EXPORT void vcopy_(const int32_t *p, double *y, const double *x);
S_EXPORT void vscopy_(const int32_t *p, double *y, const double *s);
S_EXPORT void vvmulp_(const int32_t *n, double *x, const double *y, const double *z,
                      const int32_t *k);
S_EXPORT void livmul_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void litvmu_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void ltvmul_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void lvmul_(const int32_t *n, double *x, const double *l, const double *y);

// Step assessment, step and update.
S_EXPORT void assess_(const double *d, int32_t *iv, const int32_t *n, double *step,
                      double *saved, double *v, double *x, const double *x0);
S_EXPORT void dbldog_(const double *dg, const double *g, const int32_t *n, const double *nw,
                      double *step, double *v);
S_EXPORT void wzbfgs_(const double *l, const int32_t *n, const double *s, double *w,
                      const double *y, double *z);
S_EXPORT void lupdat_(double *beta, double *gamma, const double *l, double *lambda,
                      double *lnew, const int32_t *n, double *w, double *z);

// Summary, iteration and scale update.
S_EXPORT void itsumu_(const double *d, const double *g, int32_t *iv, const int32_t *n,
                      const double *v, const double *x);
S_EXPORT void sumitr_(double *d, const double *fx, double *g, int32_t *iv, const int32_t *n,
                      double *v, double *x);
S_EXPORT void dupdtu_(double *d, const double *h, const int32_t *iv, const int32_t *n,
                      const double *v);

// Drivers with compiled routines, the difference gradient and the S entry.
typedef void (*sumsl_function)(const int32_t *n, double *x, int32_t *nf, double *f, void *p1,
                               void *p2, void *p3);
typedef void (*sumsl_gradient)(const int32_t *n, double *x, int32_t *nf, double *g, void *p1,
                               void *p2, void *p3);
S_EXPORT void sumsol_(const int32_t *n, double *d, double *x, sumsl_function fn,
                      sumsl_gradient gr, int32_t *iv, double *v, void *p1, void *p2, void *p3);
S_EXPORT void sumsno_(const int32_t *n, double *d, double *x, sumsl_function fn, int32_t *iv,
                      double *v, void *p1, void *p2, void *p3);
// sumsno_ by reverse communication.  rc (5 words, zero to begin) and w
// (6 doubles) are the caller's, kept between the calls: on return with
// rc(1) = 1 compute f at x into fx, set rc(2) to 0 or less when it cannot
// be computed, and call again; rc(1) = 0 is the end, iv(1) the stop code.
S_EXPORT void sumsnr_(const int32_t *n, double *d, double *x, double *fx, int32_t *iv, double *v,
                      int32_t *rc, double *w);
S_EXPORT void sgrad2_(double *curv, const double *d, const double *eta, double *fx, double *g,
                      int32_t *k, const int32_t *n, double *w, double *x);
S_EXPORT void sumsno_c(s_object **fnlist, int32_t *n, double *d, double *x, int32_t *iv,
                       double *v);
S_EXPORT void sumsno_c_fvalue(const int32_t *n, double *x, int32_t *nf, double *f, void *p1,
                              void *p2, void *p3);
}

namespace kelb::second {
// First subscripts (1-based) of the vectors after the factor, for n variables.
inline int32_t vectors_start(int32_t n) { return n * (n + 1) / 2 + 68; }
inline int32_t gradient_start(int32_t n) { return n * (n + 17) / 2 + 68; }
// Least lengths of iv and v.
constexpr int32_t iv_length = 39;
inline int64_t v_length(int64_t n) { return 67 + n * (n + 19) / 2; }
}  // namespace kelb::second
