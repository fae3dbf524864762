// S_coxmart: observations by stratum, ascending time within a stratum.  The
// backward pass leaves each run's risk-set total on its first observation;
// the run's denominator is taken at that position, not from the value there
// (a risk set whose scores are all 0 is a zero total, and its residuals NaN:
// the S caller refuses such a fit).
#include "stats/survival/coxmart.h"

#include <cmath>

#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(survival_coxmart_signatures) = {
    {"S_coxmart", "n:int method:int time:dbl[n] status:int[n] strata:int[n] score:dbl[n] weights:dbl[n] "
                  "resid:dbl[n]"},
    {"S_coxfit_null", "n:int method:int time:dbl[n] status:int[n] score:dbl[n] weights:dbl[n] strata:int[n] "
                      "loglik:dbl[1] resid:dbl[n]"},
    {"S_coxhaz2", "n:int score:dbl[n] status:int[n] strata:int[n] hazard:dbl[n] cumhaz:dbl[n]"},
};

namespace {

// The martingale residuals into resid; with loglik, also the log partial
// likelihood of the scores (an event is then a status of exactly 1).
void martingale(int32_t n, int32_t method, const double *time, const int32_t *status, int32_t *strata,
                const double *score, const double *weights, double *resid, double *loglik) {
    if (n == 0) return;
    strata[n - 1] = 1;
    auto run_start = [&](int32_t i) { return i == 0 || strata[i - 1] == 1 || time[i - 1] != time[i]; };
    double total = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (strata[i] == 1) total = 0;
        total += score[i] * weights[i];
        resid[i] = run_start(i) ? total : 0;
    }
    double hazard = 0, denom = 0, d = 0, v = 0, e = 0, L = 0;
    int32_t s = 0;
    for (int32_t i = 0; i < n; i++) {
        if (run_start(i)) denom = resid[i];
        resid[i] = status[i];
        const double ev = loglik ? (status[i] == 1) : status[i];
        d += ev;
        v += ev * weights[i];
        e += ev * score[i] * weights[i];
        if (loglik && ev != 0) L += std::log(score[i]) * weights[i];
        if (strata[i] == 1 || time[i + 1] != time[i]) {
            if (d < 2 || method == 0) {
                hazard += v / denom;
                if (v != 0) L -= std::log(denom) * v;
                for (int32_t k = s; k <= i; k++) resid[k] -= hazard * score[k];
            } else {
                double he = hazard;
                for (int32_t j = 0; j < d; j++) {
                    const double f = j / d, step = (v / d) / (denom - e * f);
                    hazard += step;
                    he += (1 - f) * step;
                    L -= std::log(denom - e * f) * (v / d);
                }
                for (int32_t k = s; k <= i; k++) resid[k] = status[k] == 0 ? -score[k] * hazard : resid[k] - he * score[k];
            }
            s = i + 1;
            d = v = e = 0;
        }
        if (strata[i] == 1) hazard = 0;
    }
    if (loglik) *loglik = L;
}

}  // namespace

void S_coxmart(const int32_t *np, const int32_t *method, const double *time, const int32_t *status,
               int32_t *strata, const double *score, const double *weights, double *resid) {
    martingale(*np, *method, time, status, strata, score, weights, resid, nullptr);
}

void S_coxfit_null(const int32_t *np, const int32_t *method, const double *time, const int32_t *status,
                   const double *score, const double *weights, int32_t *strata, double *loglik, double *resid) {
    *loglik = 0;
    martingale(*np, *method, time, status, strata, score, weights, resid, loglik);
}

void S_coxhaz2(const int32_t *np, double *score, const int32_t *status, const int32_t *strata, double *hazard,
               double *cumhaz) {
    const int32_t n = *np;
    double S = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (strata[i] == 1 || i == n - 1) S = 0;
        S += score[i];
        score[i] = S;
    }
    double C = 0;
    for (int32_t i = 0; i < n; i++) {
        hazard[i] = status[i] / score[i];
        C += hazard[i];
        cumhaz[i] = C;
        if (strata[i] == 1) C = 0;
    }
}
