// S_coxfit2: the observations come grouped by stratum, ascending time within
// a stratum; the walk runs from the last observation back, so each risk set
// is a running sum and a run of tied times is settled at its earliest member,
// when the whole run (censored members too) is in the sums.
#include "stats/survival/coxfit.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/survival/cox_newton.h"

KELB_ARG_SIGNATURES(survival_coxfit_signatures) = {
    {"S_coxfit2",
     "maxiter:int n:int p:int time:dbl[n] status:int[n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] strata:int[n] "
     "means:dbl[p] beta:dbl[p] u:dbl[p] imat:dbl[p*p] loglik:dbl[2] flag:int[1] work:dbl[2*p*p+3*p+2*n] "
     "eps:dbl[1] toler:dbl[1] method:dbl[1]"},
};

namespace {

// The fit's arrays, all the caller's.
struct cox_data {
    int32_t n, p;
    const double *time;
    const int32_t *status;
    double **x;  // p rows of n values
    const double *offset, *weights;
    const int32_t *strata;
    double **xx, **xxe;  // risk-set and event sums of products, lower triangles
    double *a, *ae;      // risk-set and event sums of x
    const double *nev, *evw;
    double method;
};

// One pass at coefficients b: the log partial likelihood, the score u and
// the information (upper triangle of imat).
double cox_pass(const cox_data &c, const double *b, double *u, double **imat) {
    const int32_t p = c.p;
    for (int32_t k = 0; k < p; k++) {
        u[k] = 0;
        for (int32_t l = 0; l < p; l++) imat[k][l] = 0;
    }
    double loglik = 0, rsum = 0, e = 0;
    for (int32_t i = c.n - 1; i >= 0; i--) {
        if (c.strata[i] == 1) {
            rsum = 0;
            e = 0;
            for (int32_t k = 0; k < p; k++) {
                c.a[k] = 0;
                c.ae[k] = 0;
                for (int32_t l = 0; l <= k; l++) c.xx[k][l] = c.xxe[k][l] = 0;
            }
        }
        double eta = c.offset[i];
        for (int32_t k = 0; k < p; k++) eta += b[k] * c.x[k][i];
        const double r = std::exp(eta) * c.weights[i];
        rsum += r;
        e += c.status[i] * r;
        for (int32_t k = 0; k < p; k++) {
            c.a[k] += r * c.x[k][i];
            for (int32_t l = 0; l <= k; l++) c.xx[k][l] += r * c.x[k][i] * c.x[l][i];
        }
        if (c.status[i] == 1) {
            loglik += c.weights[i] * eta;
            for (int32_t k = 0; k < p; k++) {
                u[k] += c.weights[i] * c.x[k][i];
                c.ae[k] += r * c.x[k][i];
                for (int32_t l = 0; l <= k; l++) c.xxe[k][l] += r * c.x[k][i] * c.x[l][i];
            }
        }
        if (c.nev[i] > 0) {
            const double w = c.evw[i];
            for (int32_t j = 0; j < c.nev[i]; j++) {
                const double t = j * c.method / c.nev[i];
                const double d = rsum - t * e;
                loglik -= w * std::log(d);
                for (int32_t k = 0; k < p; k++) {
                    const double zk = (c.a[k] - t * c.ae[k]) / d;
                    u[k] -= w * zk;
                    for (int32_t l = 0; l <= k; l++)
                        imat[l][k] += w * ((c.xx[k][l] - t * c.xxe[k][l]) / d - zk * (c.a[l] - t * c.ae[l]) / d);
                }
            }
            e = 0;
            for (int32_t k = 0; k < p; k++) {
                c.ae[k] = 0;
                for (int32_t l = 0; l <= k; l++) c.xxe[k][l] = 0;
            }
        }
    }
    return loglik;
}

}  // namespace

void S_coxfit2(int32_t *maxiter, const int32_t *np, const int32_t *pp, const double *time, const int32_t *status,
               double *covar, const double *offset, const double *weights, int32_t *strata, double *means,
               double *beta, double *u, double *imat_data, double *loglik, int32_t *flag, double *work,
               const double *eps, const double *toler, double *method) {
    const int32_t n = *np, p = *pp;
    const int64_t pp2 = static_cast<int64_t>(p) * p;
    double **imat = S_dmatrix(imat_data, p, p);
    cox_data c{n, p, time, status, S_dmatrix(covar, n, p), offset, weights, strata,
               S_dmatrix(work, p, p), S_dmatrix(work + pp2, p, p), work + 2 * pp2, work + 2 * pp2 + 2 * p,
               nullptr, nullptr, *method};
    double *trial = work + 2 * pp2 + p;
    double *nev = work + 2 * pp2 + 3 * p;
    double *evw = nev + n;
    c.nev = nev;
    c.evw = evw;
    if (n == 0) {
        *flag = 0;
        *maxiter = 0;
        loglik[0] = loglik[1] = 0;
        *method = 0;
        return;
    }

    // Tied runs: the count and mean weight of their events on their earliest member.
    cox_tie_runs(n, time, status, weights, strata, nev, evw);

    centre_covariates(c.x, n, p, means);
    strata[n - 1] = 1;
    cox_newton([&](const double *b, double *u_, double **im) { return cox_pass(c, b, u_, im); }, p, maxiter, beta,
               trial, c.a, u, imat, loglik, flag, *eps, *toler, method);
}
