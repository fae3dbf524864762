// The penalised Cox fit of right-censored data in three .C calls: set-up
// and the start (S_coxfit4_a), Newton-Raphson iterations that S may repeat
// with new penalty parameters (S_coxfit4_b), and the expected events with
// the release of the state (S_coxfit4_c).  Sparse frailty terms (one per
// group, their information diagonal) come before the dense covariates in
// every vector of both; the penalties are S expressions (survival_callbacks.h).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/coxpen.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include <vector>

#include "S.h"
#include "stats/survival/survival_callbacks.h"

extern "C" {
S_EXPORT void S_coxfit4_a(const int32_t *n, const int32_t *p, const double *y, const double *covar,
                          const double *offset, const double *weights, const int32_t *strata, double *means,
                          double *beta, double *u, double *loglik, const int32_t *method, const int32_t *pkind,
                          const int32_t *pfull, const int32_t *m, const int32_t *group);
S_EXPORT void S_coxfit4_b(int32_t *maxiter, const int32_t *n, const int32_t *p, double *beta, double *u,
                          double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                          const double *toler, const int32_t *method, const int32_t *m, double *frail,
                          double *fdiag);
S_EXPORT void S_coxfit4_c(const int32_t *n, const int32_t *p, const int32_t *method, double *expect);
// The same for (start, stop] data sorted by stratum and ascending stop
// (events first at a tie), y holding start, stop and status; _c adds the
// expected events into expect.
S_EXPORT void S_agfit4_a(const int32_t *n, const int32_t *p, const double *y, const double *covar,
                         const double *offset, const double *weights, const int32_t *strata, double *means,
                         double *beta, double *unused, double *loglik, const int32_t *method, const int32_t *pkind,
                         const int32_t *pfull, const int32_t *m, const int32_t *group);
S_EXPORT void S_agfit4_b(int32_t *maxiter, const int32_t *n, const int32_t *p, double *beta, double *u,
                         double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                         const double *toler, const int32_t *method, const int32_t *m, double *frail,
                         double *fdiag);
S_EXPORT void S_agfit4_c(const int32_t *n, const int32_t *p, const int32_t *method, double *expect);
// The same two fits over rows in any order: an order vector (right
// censored: decreasing time within strata; counting process: sort1 by
// decreasing stop then sort2 by decreasing start, 2n values, 0-based) and
// the cumulative stratum sizes padded to n values with n.
S_EXPORT void S_coxfit5_a(const int32_t *n, const int32_t *p, const double *y, const double *covar,
                          const double *offset, const double *weights, const int32_t *strata, const int32_t *order,
                          double *means, double *beta, double *u, double *loglik, const int32_t *method,
                          const int32_t *pkind, const int32_t *pfull, const int32_t *m, const int32_t *group);
S_EXPORT void S_coxfit5_b(int32_t *maxiter, const int32_t *n, const int32_t *p, const int32_t *strata, double *beta,
                          double *u, double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                          const double *toler, const int32_t *method, const int32_t *m, double *frail,
                          double *fdiag);
S_EXPORT void S_coxfit5_c(const int32_t *n, const int32_t *p, const int32_t *strata, const int32_t *method,
                          double *expect);
S_EXPORT void S_agfit5_a(const int32_t *n, const int32_t *p, const double *y, const double *covar,
                         const double *offset, const double *weights, const int32_t *strata, const int32_t *sorts,
                         double *means, double *beta, double *unused, double *loglik, const int32_t *method,
                         const int32_t *pkind, const int32_t *pfull, const int32_t *m, const int32_t *group);
S_EXPORT void S_agfit5_b(int32_t *maxiter, const int32_t *n, const int32_t *p, const int32_t *strata, double *beta,
                         double *u, double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                         const double *toler, const int32_t *method, const int32_t *m, double *frail,
                         double *fdiag);
S_EXPORT void S_agfit5_c(const int32_t *n, const int32_t *p, const int32_t *strata, const int32_t *method,
                         double *expect);
}

// What _a keeps for _b and _c: copies of the data (covariates centred), the
// tie runs, the last pass's exp(eta), the risk-set sums and the penalty's
// last answer.
struct penalised_cox_fit {
    int32_t n = 0, p = 0, m = 0, pkind = 0, pfull = 0;
    std::vector<double> x, offset, weights, time, nev, evw, score, a, ae, prev, zbar, xx, xxe, first, second;
    std::vector<int32_t> status, strata, group, flags;
    std::vector<double> start;  // (start, stop] data: the starts (time holds the stops)
    std::vector<int32_t> end;   // and the last row of each row's stratum
    std::vector<int32_t> perm, cum_strata;  // family 5: the caller's row at each position; its strata
    double penalty = 0;

    double *row(std::vector<double> &v, int32_t k) { return v.data() + static_cast<int64_t>(k) * (m + p); }
    double xv(int32_t k, int32_t i) const { return x[static_cast<int64_t>(k) * n + i]; }
    bool sparse_penalty() const { return pkind == 1 || pkind == 3; }
    bool dense_penalty() const { return pkind == 2 || pkind == 3; }
    void dense_callback(double *beta) {
        S_cox_callback(2, beta, first.data(), second.data(), pfull ? p * p : p, &penalty, flags.data(),
                       static_cast<int32_t>(flags.size()));
    }
};

// Frees whatever penalised fit is held (after an error unwound through it).
void release_penalised_cox();
