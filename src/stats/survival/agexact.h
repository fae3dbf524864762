// The Cox fit with the exact partial likelihood for tied events (the
// conditional-logistic form) for (start, stop] data, reached through .C.
// A tied set of d events among r at risk contributes the sum over every
// d-subset of the risk set of the product of its scores; that sum and its
// first and second derivatives are built by the recursion over the risk
// set on the elementary symmetric sums, in O(r·d·p²), never by listing
// the C(r, d) subsets.  The subset iterator that lists them stays as the
// reference the tests hold the recursion to.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/agexact.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_agexact(int32_t *maxiter, const int32_t *n, const int32_t *p, const double *start,
                                   const double *stop, const int32_t *event, double *covar, const double *offset,
                                   const int32_t *strata, double *means, double *beta, double *u, double *imat,
                                   double *loglik, int32_t *flag, double *work, int32_t *work2,
                                   const double *eps, const double *toler, double *sctest);

// The d-subset sums of one tied set: over the r members (scores s, rows x
// of p covariates, x[q][k] for member k), denom = sum over subsets S of
// prod s, a[q] = the same weighted by sum_{k in S} x_q, cmat[q][l] (l <= q,
// row-major p x p) weighted by that sum's products.  buf holds
// (d + 1)(1 + p + p·p) doubles.  The sums are returned scaled by
// exp(-log_scale) (the log-likelihood term is -(log denom + log_scale)).
struct exact_sums {
    double denom;
    double log_scale;
};
exact_sums exact_tied_sums(int32_t r, int32_t d, int32_t p, const double *s, const double *const *x,
                           const int32_t *members, double *a, double *cmat, double *buf);

// The iterator over strictly increasing index tuples with values from low
// to high - 1 (lexicographic order); its state lives in the record.
struct doloop_state {
    int32_t first = 1, low = 0, high = 0, depth = 1;
};
void S_init_doloop(doloop_state &st, int32_t low, int32_t high);
// The next tuple into index[0 .. nloops - 1]; a result below low ends it.
int32_t S_doloop(doloop_state &st, int32_t nloops, int32_t *index);
