// The PORT optimisation family: reverse-communication minimisers that keep
// their whole state in two caller-owned arrays, iv (integers) and v
// (doubles), and the kernels, checks, steps and updates they share.
//
// Every routine takes its arguments by reference, with 1-based positions of
// iv and v as the comments below name them.  Packed triangles hold an
// n-by-n lower triangle by rows: element (i, j), j <= i, at i(i-1)/2 + j
// (1-based); an upper triangle R kept by columns is the same storage read
// as R transposed.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/port/port.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cfloat>
#include <cstdint>

#include "S.h"
#include "numerical/optimisation/optimisation.h"

namespace port {
// dr7mdc_'s values by index 1 to 6: the smallest normalised double, its
// square root, 2^-52, its square root, sqrt(largest / 256) * 16 and the
// largest; other indices give the first.
constexpr double machine_constants[6] = {0x1p-1022, 0x1p-511, 0x1p-52,
                                         0x1p-26,   0x1.fffffffffffffp+511, DBL_MAX};
constexpr double machine_constant(int32_t k) { return machine_constants[k >= 1 && k <= 6 ? k - 1 : 0]; }
}  // namespace port

extern "C" {

// ---- Work arrays, defaults and machine constants -------------------------
S_EXPORT double dr7mdc_(const int32_t *k);
S_EXPORT void dv7dfl_(const int32_t *alg, const int32_t *lv, double *v);

// ---- Parameter check, PORT error reports, the double remainder ----------
S_EXPORT void dparck_(const int32_t *alg, const double *d, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, double *v);
[[noreturn]] S_EXPORT void seterr_(const char *message, const int32_t *length, const void *unused1,
                                   const int32_t *number, const void *unused2);
S_EXPORT double dmod_(const double *x, const double *y);

// ---- Vector and packed-triangle kernels ---------------------------------
S_EXPORT double dd7tpr_(const int32_t *p, const double *x, const double *y);
S_EXPORT double dv2nrm_(const int32_t *p, const double *x);
S_EXPORT double drldst_(const int32_t *p, const double *d, const double *x, const double *x0);
S_EXPORT void dv2axy_(const int32_t *p, double *w, const double *a, const double *x,
                      const double *y);
S_EXPORT void dv7cpy_(const int32_t *p, double *y, const double *x);
S_EXPORT void dv7scp_(const int32_t *p, double *y, const double *s);
S_EXPORT void dv7scl_(const int32_t *n, double *x, const double *a, const double *y);
S_EXPORT void dv7swp_(const int32_t *n, double *x, double *y);
S_EXPORT void dv7vmp_(const int32_t *n, double *x, const double *y, const double *z,
                      const int32_t *k);
S_EXPORT void dl7ivm_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void dl7itv_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void dl7tvm_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void dl7vml_(const int32_t *n, double *x, const double *l, const double *y);
S_EXPORT void ds7lvm_(const int32_t *p, double *y, const double *s, const double *x);
S_EXPORT void ds7cpr_(const double *c, const int32_t *iv, const int32_t *l, const int32_t *liv);

// ---- Packed Cholesky factor, inverse, products, singular values ---------
S_EXPORT void dl7srt_(const int32_t *n1, const int32_t *n, double *l, const double *a,
                      int32_t *irc);
S_EXPORT void dl7nvr_(const int32_t *n, double *lin, const double *l);
S_EXPORT void dl7tsq_(const int32_t *n, double *a, const double *l);
S_EXPORT void dl7sqr_(const int32_t *n, double *a, const double *l);
S_EXPORT double dl7svn_(const int32_t *p, const double *l, double *x, double *y);
S_EXPORT double dl7svx_(const int32_t *p, const double *l, double *x, double *y);

// ---- Reflections, QR updates, secant update, scalings, permutations -----
S_EXPORT double dh2rfg_(const double *a, const double *b, double *x, double *y, double *z);
S_EXPORT void dh2rfa_(const int32_t *n, double *a, double *b, const double *x, const double *y,
                      const double *z);
S_EXPORT void dq7rsh_(const int32_t *k, const int32_t *p, const int32_t *havqtr, double *qtr,
                      double *r, double *w);
S_EXPORT void dq7apl_(const int32_t *nn, const int32_t *n, const int32_t *p, const double *j,
                      double *r, const int32_t *ierr);
S_EXPORT void dr7tvm_(const int32_t *n, const int32_t *p, double *y, const double *d,
                      const double *u, const double *x);
S_EXPORT void do7prd_(const int32_t *l, const int32_t *ls, const int32_t *p, double *s,
                      const double *w, const double *y, const double *z);
S_EXPORT void ds7lup_(double *a, const double *cosmin, const int32_t *p, const double *size,
                      const double *step, double *u, double *w, const double *wchmtd,
                      double *wscale, const double *y);
S_EXPORT void ds7dmp_(const int32_t *n, double *x, const double *y, const double *z,
                      const int32_t *k);
S_EXPORT void dd7mlp_(const int32_t *n, double *x, const double *y, const double *z,
                      const int32_t *k);
S_EXPORT void ds7ipr_(const int32_t *p, int32_t *ip, double *h);
S_EXPORT void dv7ipr_(const int32_t *n, int32_t *ip, double *x);
S_EXPORT void dv7prm_(const int32_t *n, int32_t *ip, double *x);
S_EXPORT void dv7shf_(const int32_t *n, const int32_t *k, double *x);
S_EXPORT void i7shft_(const int32_t *n, const int32_t *k, int32_t *x);
S_EXPORT void i7copy_(const int32_t *p, int32_t *y, const int32_t *x);
S_EXPORT void i7pnvr_(const int32_t *n, int32_t *x, const int32_t *y);

// ---- Step assessment, double dogleg, secant factor update ---------------
S_EXPORT void da7sst_(int32_t *iv, const int32_t *liv, const int32_t *lv, double *v);
S_EXPORT void dd7dog_(const double *dig, const int32_t *lv, const int32_t *n, const double *nwtstp,
                      double *step, double *v);
S_EXPORT void dw7zbf_(const double *l, const int32_t *n, const double *s, double *w,
                      const double *y, double *z);
S_EXPORT void dl7upd_(double *beta, double *gamma, const double *l, double *lambda, double *lplus,
                      const int32_t *n, double *w, double *z);

// ---- Trust-region step with a Hessian ----------------------------------
S_EXPORT void dg7qts_(const double *d, const double *dig, double *dihdi, int32_t *ka, double *l,
                      const int32_t *p, double *step, double *v, double *w);

// ---- The general minimisers (reverse communication) ---------------------
S_EXPORT void dd7dup_(double *d, const double *hdiag, const int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const double *v);
S_EXPORT void ds7grd_(const double *alpha, const double *d, const double *eta0, double *fx,
                      double *g, int32_t *irc, const int32_t *n, double *w, double *x);
S_EXPORT void ds3grd_(const double *alpha, const double *b, const double *d, const double *eta0,
                      double *fx, double *g, int32_t *irc, const int32_t *p, double *w, double *x);

// ---- Callback drivers ---------------------------------------------------
}
