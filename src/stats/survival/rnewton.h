// The Newton-Raphson maximiser of the parametric survival fits: step
// halving when a step loses likelihood, and a ridge on the diagonal of the
// information matrix while it is not positive definite.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/rnewton.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

// The caller's log-likelihood and its derivatives at b; ctx is the
// caller's own problem record.  The derivative routine fills the diagonal
// and upper triangle of imat (p row pointers).
using rnewton_value = void (*)(int32_t n, int32_t p, const double *b, double *loglik, void *ctx);
using rnewton_deriv = void (*)(int32_t n, int32_t p, const double *b, double *u, double **imat, void *ctx);

// Results besides 0 (converged), -1 (iteration limit) and the rank (with
// maxiter 0 and a singular matrix): the information holds a value that is
// not a number, or no ridge up to the bound makes it positive definite.
inline constexpr int32_t rnewton_unusable = -2;

// Maximises from the start in beta; maxiter in: the limit, out: the
// iterations done.  On return imat is the full information matrix (no
// ridge), loglik[0] the start's and loglik[1] the result's log-likelihood.
// newbeta and savediag are p doubles of work; trace > 0 writes the steps
// to the process's standard error.
int32_t S_rnewton(int32_t *maxiter, int32_t n, int32_t p, double *beta, double *u, double **imat, double *loglik,
                  double eps, rnewton_value value, rnewton_deriv deriv, double *newbeta, double *savediag,
                  int32_t trace, void *ctx);
