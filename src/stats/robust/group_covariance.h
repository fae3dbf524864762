// Covariance models for several groups, fitted by alternating maximisation
// of the Wishart likelihood: one common matrix rescaled per group and
// variable (ecm) and proportional covariance matrices (pcm), with
// the inverse by pivoted Cholesky (dchdcinv), the likelihood (wishart) and
// small vector kernels taking their arguments by value.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/group_covariance.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// Bits of the status word.
enum : int32_t { GROUPS_NOT_CONVERGED = 1, GROUPS_LIKELIHOOD_CONVERGED = 2, GROUPS_NUMERICAL_FAILURE = 8 };

extern "C" {
S_EXPORT void dset(int32_t n, double value, double *x, int32_t inc);
S_EXPORT double dsum(int32_t n, const double *x, int32_t inc);
S_EXPORT int32_t isum(int32_t n, const int32_t *ix, int32_t inc);
S_EXPORT void dhprod(int32_t n, const double *x, int32_t incx, const double *y, int32_t incy, double *z, int32_t incz);
// Returns 0, or GROUPS_NUMERICAL_FAILURE when the rank is 0; results defined at full rank.
S_EXPORT int32_t dchdcinv(int32_t n, double *a, double *rinv, double *ainv, int32_t *rank, double *logdet,
                          int32_t *jpvt, double *work);
S_EXPORT double wishart(int32_t p, int32_t G, const double *scales, int32_t m, const double *Sinv, const double *S,
                        const int32_t *n, double logdet, double *work);
// Scales are G x p by columns; the first group's stay 1.
S_EXPORT void ecm(const double *S, const int32_t *p, const int32_t *G, const int32_t *n, int32_t *maxit,
                  const double *tol, double *Sinv, double *scales, double *logdet, double *Sigma, double *factor,
                  int32_t *rank, double *loglik, int32_t *status);
S_EXPORT void pcm(const double *S, const int32_t *p, const int32_t *G, const int32_t *n, int32_t *maxit,
                  const double *tol, double *Sinv, double *scales, double *logdet, double *Sigma, double *factor,
                  int32_t *rank, double *loglik, int32_t *status);
}
