// The Newton-Raphson loop shared by the Cox fits (right-censored and
// counting-process): the first pass, the score test, step halving and the
// flag.  A pass is a callable (b, u, imat) -> log partial likelihood that
// fills the score u and the upper triangle of the information imat.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/cox_newton.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cmath>
#include <cstdint>

#include "stats/survival/cholesky.h"

// beta holds the initial coefficients in and the final ones out; trial
// and step are scratch vectors of p; loglik[0] the initial and loglik[1]
// the final log-likelihood; score the score test at the initial
// coefficients; imat ends as the full symmetric inverse information.
template <class Pass>
void cox_newton(Pass pass, int32_t p, int32_t *maxiter, double *beta, double *trial, double *step, double *u,
                double **imat, double *loglik, int32_t *flag, double eps, double toler, double *score) {
    auto finish = [&] {
        S_chinv2(imat, p);
        mirror_upper(imat, p);
    };
    loglik[0] = loglik[1] = pass(beta, u, imat);
    for (int32_t k = 0; k < p; k++) step[k] = u[k];
    *flag = S_cholesky2(imat, p, toler);
    S_chsolve2(imat, p, step);
    double sc = 0;
    for (int32_t k = 0; k < p; k++) {
        sc += u[k] * step[k];
        trial[k] = beta[k] + step[k];
    }
    *score = sc;
    if (*maxiter == 0) {
        finish();
        return;
    }
    bool halving = false;
    double lnew = loglik[1];
    for (int32_t iter = 1; iter <= *maxiter; iter++) {
        lnew = pass(trial, u, imat);
        *flag = S_cholesky2(imat, p, toler);
        if (std::fabs(1 - loglik[1] / lnew) <= eps) {
            loglik[1] = lnew;
            finish();
            for (int32_t k = 0; k < p; k++) beta[k] = trial[k];
            if (halving) *flag = 1000;
            *maxiter = iter;
            return;
        }
        if (iter == *maxiter) break;
        if (lnew < loglik[1]) {
            halving = true;
            for (int32_t k = 0; k < p; k++) trial[k] = (trial[k] + beta[k]) / 2;
        } else {
            halving = false;
            loglik[1] = lnew;
            S_chsolve2(imat, p, u);
            for (int32_t k = 0; k < p; k++) {
                beta[k] = trial[k];
                trial[k] += u[k];
            }
        }
    }
    loglik[1] = lnew;
    finish();
    for (int32_t k = 0; k < p; k++) beta[k] = trial[k];
    *flag = 1000;
}

// Centres each of the p rows of n values at its (unweighted) mean.
inline void centre_covariates(double **x, int32_t n, int32_t p, double *means) {
    for (int32_t k = 0; k < p; k++) {
        double s = 0;
        for (int32_t i = 0; i < n; i++) s += x[k][i];
        means[k] = n > 0 ? s / n : 0;
        for (int32_t i = 0; i < n; i++) x[k][i] -= means[k];
    }
}

// The tied runs of sorted right-censored data (ascending time within
// strata, strata[i] 1 on each stratum's last row): the count and mean
// weight of each run's events go on its earliest member, nev 0 on the
// others (their evw is left alone).
inline void cox_tie_runs(int32_t n, const double *time, const int32_t *status, const double *weights,
                         const int32_t *strata, double *nev, double *evw) {
    if (n == 0) return;
    double count = 0, wsum = 0;
    for (int32_t i = n - 1; i > 0; i--) {
        if (time[i] == time[i - 1] && strata[i - 1] != 1) {
            count += status[i];
            wsum += status[i] * weights[i];
            nev[i] = 0;
        } else {
            nev[i] = count + status[i];
            if (nev[i] > 0) evw[i] = (wsum + status[i] * weights[i]) / nev[i];
            count = wsum = 0;
        }
    }
    nev[0] = count + status[0];
    if (nev[0] > 0) evw[0] = (wsum + status[0] * weights[0]) / nev[0];
}
