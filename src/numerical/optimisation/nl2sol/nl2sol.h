// The adaptive nonlinear least-squares family: the row-block QR update
// that forms the factor R and Q'r, and the scale update from the
// Jacobian's column maxima.  Same conventions as optim/port/port.h: all
// arguments by reference, 1-based positions of iv and v, and R kept as an
// upper triangle packed by columns (element (i, j), i <= j, at
// j(j-1)/2 + i).
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/nl2sol/nl2sol.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {

// Adds the m rows of w (leading dimension ldw) and, when the lowest bit of
// with_qtr is set, their right-hand sides y to the QR factorisation whose
// R is rfac and whose Q'r is qtr.  w is left holding Householder vectors
// and y is rotated.
S_EXPORT void dq7rad_(const int32_t *m, const int32_t *ldw, const int32_t *p, double *qtr,
                      const int32_t *with_qtr, double *rfac, double *w, double *y);

// Scale update from the m Jacobian rows in jac (leading dimension ldj);
// last_row is the last row of the block among the n rows.
S_EXPORT void dd7upd_(double *d, const double *jac, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const int32_t *ldj, const int32_t *m,
                      const int32_t *last_row, const int32_t *p, double *v);
}

extern "C" {
// The Levenberg-Marquardt step of the Gauss-Newton model: from the
// pivoted factor R (rfac, columns permuted by perm) and Q'r, the step s
// with |D s| near the radius v(V_RADIUS), by fast Givens rows appended to a copy
// of R.  w holds p(p+5)/2 + 4 words that restarts (lm_state > 0) reuse.
S_EXPORT void dl7mst_(const double *d, const double *g, const int32_t *rank_code,
                      const int32_t *perm, int32_t *lm_state, const int32_t *p, const double *qtr,
                      const double *rfac, double *step, double *v, double *w);
}

extern "C" {
// Finite-difference Hessian of f at x, one evaluation request at a time
// (request: 1 f, 2 gradient, 3 finished, 4 nothing to do).
S_EXPORT void df7hes_(const double *d, double *g, int32_t *request, int32_t *iv,
                      const int32_t *liv, const int32_t *lv, const int32_t *p, double *v,
                      double *x);
// One block of Jacobian rows at the final point: regression diagnostics
// into rdiag and, for the sandwich covariance, the rows' share of it.
S_EXPORT void dn2lrd_(const double *jac, int32_t *iv, const double *lfac, const int32_t *lh,
                      const int32_t *liv, const int32_t *lv, const int32_t *ldj, const int32_t *m,
                      const int32_t *p, const double *r, double *rdiag, double *v);
// Finishes the covariance: scales by sigma^2 and records it in iv(IV_COVMAT).
S_EXPORT void dc7vfn_(int32_t *iv, const double *lfac, const int32_t *lh, const int32_t *liv,
                      const int32_t *lv, const int32_t *n, const int32_t *p, double *v);
// The NL2SOL iteration core and the row-block driver around it.
S_EXPORT void dg7lit_(double *d, double *g, int32_t *iv, const int32_t *liv,
                      const int32_t *lv, const int32_t *p, const int32_t *nsec, double *v,
                      double *x, double *y);
S_EXPORT void drn2g_(double *d, double *jac, int32_t *iv, const int32_t *liv, const int32_t *lv,
                     const int32_t *n, const int32_t *ldj, int32_t *first_row, int32_t *last_row,
                     const int32_t *p, double *r, double *rdiag, double *v, double *x);
}

extern "C" {
// Callback drivers over drn2g_: residuals r(n, p, x, nf, r, ...) and the
// n-by-p Jacobian jac(n, p, x, nf, jac, ...); nf <= 0 from the residual
// routine, or 0 from the Jacobian routine, means not computable.
typedef void (*nl2_res_routine)(const int32_t *n, const int32_t *p, const double *x, int32_t *nf,
                                double *r, int32_t *ipass, double *dpass, void *fpass);
typedef void (*nl2_jac_routine)(const int32_t *n, const int32_t *p, const double *x, int32_t *nf,
                                double *jac, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dn2g_(const int32_t *n, const int32_t *p, double *x, nl2_res_routine fnres,
                    nl2_jac_routine fnjac, int32_t *iv, const int32_t *liv, const int32_t *lv,
                    double *v, int32_t *ipass, double *dpass, void *fpass);
S_EXPORT void dn2f_(const int32_t *n, const int32_t *p, double *x, nl2_res_routine fnres,
                    int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                    double *dpass, void *fpass);
// Over blocks of at most nb = min(n, maxrows) rows: the routines store rows
// first..last of r(x) or of J(x) (jac nb by p) at rows 1..last - first + 1.
typedef void (*nl2_block_res_routine)(const int32_t *n, const int32_t *nb, const int32_t *first,
                                      const int32_t *last, const int32_t *p, const double *x,
                                      int32_t *nf, double *r, int32_t *ipass, double *dpass,
                                      void *fpass);
typedef void (*nl2_block_jac_routine)(const int32_t *n, const int32_t *nb, const int32_t *first,
                                      const int32_t *last, const int32_t *p, const double *x,
                                      int32_t *nf, double *jac, int32_t *ipass, double *dpass,
                                      void *fpass);
S_EXPORT void dn2p_(const int32_t *n, const int32_t *maxrows, const int32_t *p, double *x,
                    nl2_block_res_routine fnres, nl2_block_jac_routine fnjac, int32_t *iv,
                    const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                    double *dpass, void *fpass);
}

namespace nl2sol {
// The NL2SOL iteration behind dg7lit_ (b null) and dg7itb_ (on the box b,
// pairs (lower, upper) per parameter): arguments and storage as theirs.
void g7lit(const double *b, const double *d, double *g, int32_t *iv, const int32_t *liv,
           const int32_t *lv, const int32_t *p, const int32_t *nsec, double *v, double *x,
           double *y);
// What the iteration core does after da7sst_'s verdict
// in iv(IV_IRC), with its bookkeeping; the model test computes y = S step.
enum class next { accept, limit, step, stop, secant, covariance };
next after_assessment(int32_t *iv, double *v, const int32_t *p, double *y, const double *s,
                      const double *step);
// The first call of a difference Hessian (df7hes_, df7dhb_): the augmented
// Hessian goes stale and f(x) is kept in v(V_FSAVE).
void start_difference_hessian(int32_t *iv, double *v);
// A new iteration of the core: the radius from the last step, x0 = x.
void start_iteration(int32_t *iv, double *v, const int32_t *p, const double *d, double *step,
                     double *x0, const double *x);

// The start of the least-squares callback drivers: defaults, then on a
// fresh start or storage call the storage of drn2g_ (of drn2gb_ on the box
// b when b is not null) and after it d, r (nb words), rdiag (n words when
// wanted) and jac (nb by p).  difference: the Jacobian comes by
// differences.  False when the driver should return to its caller now.
bool lay_out_callback_blocks(const double *b, const int32_t *n, const int32_t *nb,
                             const int32_t *p, double *x, int32_t *iv, const int32_t *liv,
                             const int32_t *lv, double *v, int32_t *first_row,
                             int32_t *last_row, bool difference);

// The row-block driver behind drn2g_ and, with bounded set, drn2gb_ (b the
// bounds then, unused otherwise).
void drive_rows(bool bounded, const double *b, double *d, double *jac, int32_t *iv,
                const int32_t *liv, const int32_t *lv, const int32_t *n, const int32_t *ldj,
                int32_t *first_row, int32_t *last_row, const int32_t *p, double *r,
                double *rdiag, double *v, double *x);
}  // namespace nl2sol
