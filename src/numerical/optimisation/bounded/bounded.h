// The PORT minimisers with simple bounds: the bounded double-dogleg step,
// the reverse-communication minimisers with a gradient and with difference
// gradients, their entries for S and their callback drivers.  Conventions
// of optim/port/port.h; b holds the pairs (lower, upper) of each variable
// one after the other, and lower = upper fixes the variable.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/bounded/bounded.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/port.h"

extern "C" {

// One trial step within the radius v(V_RADIUS) from x0: dogleg pieces over the
// nfree free variables of perm, each cut at the first bound it meets.
// The step lands in step (natural order); variables it fixed are pushed a
// hair past their bound.
S_EXPORT void dd7dgb_(const double *b, const double *d, double *sdir, double *sstep,
                      const double *g, int32_t *perm, int32_t *restart, double *l,
                      const int32_t *lv, const int32_t *p, const int32_t *nfree, double *nstep,
                      double *step, double *dperm, double *gperm, double *v, double *w,
                      const double *x0);

// A trust-region step of the q free variables (permuted order) followed to
// the first bound and continued on the smaller free set; done = 0 asks for
// a new trust-region step of the variables still free.
S_EXPORT void ds7bqn_(const double *b, const double *d, double *sstep, int32_t *perm,
                      int32_t *shuffle, int32_t *origin, int32_t *done, double *l,
                      const int32_t *lv, int32_t *nmoves, const int32_t *p, int32_t *q,
                      double *step, double *dperm, double *gperm, double *v, double *w,
                      double *x, const double *x0);
// The bounded step of the minimiser with a Hessian; hscaled is D^-1 H D^-1
// packed, in the order of perm; step has room for 2p words.
S_EXPORT void dg7qsb_(const double *b, const double *d, double *hscaled, const double *g,
                      int32_t *perm, int32_t *shuffle, int32_t *origin, int32_t *restart,
                      double *l, const int32_t *lv, const int32_t *p, int32_t *nfact,
                      const int32_t *nfree, double *step, double *dperm, double *gperm,
                      double *v, double *w, double *x, const double *x0);

// The Levenberg-Marquardt step of the free parameters from R and Q'r
// (both in the order of perm, updated by the column moves), restricted to
// the box.  step has 3p words: the step, the scaled accumulated step, the
// working right-hand side.
S_EXPORT void dl7msb_(const double *b, const double *d, const double *g,
                      const int32_t *rank_code, int32_t *perm, int32_t *shuffle, int32_t *origin,
                      int32_t *lm_state, double *lscaled, const int32_t *lv, const int32_t *p,
                      int32_t *nfact, const int32_t *nfree, double *qtr, double *rfac,
                      double *step, double *dperm, double *gperm, double *v, double *w,
                      double *lmwork, double *x, const double *x0);

// Finite-difference Hessian inside the box into v(|iv(IV_H)|), one request
// at a time (1 f, 2 gradient, 3 finished, 4 nothing to do).
S_EXPORT void df7dhb_(const double *b, const double *d, double *g, int32_t *request, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, const int32_t *p, double *v,
                      double *x);

// Reverse communication: iv(IV_STATUS) = 1 asks for f(x) in fx, 2 for the gradient
// in g (drmnfb_: for f at a difference point in fx); 3 and above stop.
S_EXPORT void drmngb_(const double *b, double *d, const double *fx, const double *g,
                      int32_t *iv, const int32_t *liv, const int32_t *lv, const int32_t *n,
                      double *v, double *x);
S_EXPORT void drmnfb_(const double *b, double *d, double *fx, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, double *v, double *x);
// With the packed Hessian h supplied with every gradient; h is scaled and
// rearranged in place, so the caller refills it at every request 2.
S_EXPORT void drmnhb_(const double *b, double *d, const double *fx, const double *g, double *h,
                      int32_t *iv, const int32_t *lh, const int32_t *liv, const int32_t *lv,
                      const int32_t *n, double *v, double *x);

// The entries S calls once per round.
S_EXPORT void mnb1_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                    const double *g, const int32_t *liv, int32_t *iv, const int32_t *lv,
                    double *v);
S_EXPORT void mnb0_(const int32_t *n, double *x, double *d, const double *b, double *fx,
                    const int32_t *liv, int32_t *iv, const int32_t *lv, double *v);
S_EXPORT void mnb2_(const int32_t *n, double *x, double *d, const double *b, const double *fx,
                    const double *g, const int32_t *lh, double *h, const int32_t *liv,
                    int32_t *iv, const int32_t *lv, double *v);

// Drivers with the caller's routines (signatures of port.h).
S_EXPORT void dmngb_(const int32_t *n, double *d, double *x, const double *b,
                     port_fn_routine fnval, port_grad_routine fngrad, int32_t *iv,
                     const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                     double *dpass, void *fpass);
S_EXPORT void dmnfb_(const int32_t *n, double *d, double *x, const double *b,
                     port_fn_routine fnval, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dmnhb_(const int32_t *n, double *d, double *x, const double *b,
                     port_fn_routine fnval, port_gh_routine fngh, int32_t *iv,
                     const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                     double *dpass, void *fpass);

// The bounded least-squares iteration, the row-block driver around it and
// its layer with difference Jacobians (col: the column of jac that receives
// the residuals at a difference point).
S_EXPORT void dg7itb_(const double *b, const double *d, double *g, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, const int32_t *p,
                      const int32_t *nsec, double *v, double *x, double *y);
S_EXPORT void drn2gb_(const double *b, double *d, double *jac, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const int32_t *ldj,
                      int32_t *first_row, int32_t *last_row, const int32_t *p, double *r,
                      double *rdiag, double *v, double *x);
S_EXPORT void drn2fb_(const double *b, double *d, double *jac, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const int32_t *ldj,
                      int32_t *first_row, int32_t *last_row, const int32_t *p, double *r,
                      double *rdiag, double *v, double *x, int32_t *col);
S_EXPORT void n2b1_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                    double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                    const int32_t *lv, double *v);
S_EXPORT void n2b0_(const int32_t *p, double *x, double *d, const double *b, const int32_t *n,
                    double *r, double *jac, double *rdiag, const int32_t *liv, int32_t *iv,
                    const int32_t *lv, double *v, int32_t *col);

// Callback drivers over drn2gb_ (routine types of optim/nl2sol/nl2sol.h):
// all rows in one block, difference Jacobians inside the box, or blocks of
// at most maxrows rows.
S_EXPORT void dn2gb_(const int32_t *n, const int32_t *p, double *x, const double *b,
                     nl2_res_routine fnres, nl2_jac_routine fnjac, int32_t *iv,
                     const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                     double *dpass, void *fpass);
S_EXPORT void dn2fb_(const int32_t *n, const int32_t *p, double *x, const double *b,
                     nl2_res_routine fnres, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dn2pb_(const int32_t *n, const int32_t *maxrows, const int32_t *p, double *x,
                     const double *b, nl2_block_res_routine fnres, nl2_block_jac_routine fnjac,
                     int32_t *iv, const int32_t *liv, const int32_t *lv, double *v,
                     int32_t *ipass, double *dpass, void *fpass);
}

namespace bounded {

// Clamps the n entries of x into the box b (lower, upper pairs).
void project(const double *b, int32_t n, double *x);

// A bounded minimiser's start: perm the identity; false, with iv(IV_STATUS) = 82,
// when some lower bound exceeds its upper one.
bool start_box(const double *b, int32_t n, int32_t *perm, int32_t *iv);

// Whether parameter j (1-based) is held in an active-set pass at x with
// gradient g: fixed by its bounds, or at a bound its gradient pushes against.
inline bool held(const double *b, int32_t j, const double *x, const double *g) {
    const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], xj = x[j - 1], gj = g[j - 1];
    return lo >= hi || (gj > 0.0 && xj <= lo) || (gj < 0.0 && xj >= hi);
}

// The end of an active-set pass: the norm of D^-1 g over the nfree free
// parameters, with D^-1 g left in dg in the order of perm (0, and dg
// untouched, when none is free).
double free_gradient_norm(const int32_t *n, int32_t nfree, int32_t *perm, const double *g,
                          const double *d, double *dg);

}  // namespace bounded
