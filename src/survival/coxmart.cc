// S_coxmart: observations by stratum, ascending time within a stratum.  The
// backward pass leaves each run's risk-set total on its first observation;
// the run's denominator is taken at that position, not from the value there
// (a risk set whose scores are all 0 is a zero total, and its residuals NaN:
// the S caller refuses such a fit).
#include "survival/coxmart.h"

#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(survival_coxmart_signatures) = {
    {"S_coxmart", "n:int method:int time:dbl[n] status:int[n] strata:int[n] score:dbl[n] weights:dbl[n] "
                  "resid:dbl[n]"},
};

void S_coxmart(const int32_t *np, const int32_t *method, const double *time, const int32_t *status,
               int32_t *strata, const double *score, const double *weights, double *resid) {
    const int32_t n = *np;
    if (n == 0) return;
    strata[n - 1] = 1;
    auto run_start = [&](int32_t i) { return i == 0 || strata[i - 1] == 1 || time[i - 1] != time[i]; };
    double total = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (strata[i] == 1) total = 0;
        total += score[i] * weights[i];
        resid[i] = run_start(i) ? total : 0;
    }
    double hazard = 0, denom = 0, d = 0, v = 0, e = 0;
    int32_t s = 0;
    for (int32_t i = 0; i < n; i++) {
        if (run_start(i)) denom = resid[i];
        resid[i] = status[i];
        d += status[i];
        v += status[i] * weights[i];
        e += status[i] * score[i] * weights[i];
        if (strata[i] == 1 || time[i + 1] != time[i]) {
            if (d < 2 || *method == 0) {
                hazard += v / denom;
                for (int32_t k = s; k <= i; k++) resid[k] -= hazard * score[k];
            } else {
                double he = hazard;
                for (int32_t j = 0; j < d; j++) {
                    const double f = j / d, step = (v / d) / (denom - e * f);
                    hazard += step;
                    he += (1 - f) * step;
                }
                for (int32_t k = s; k <= i; k++) resid[k] = status[k] == 0 ? -score[k] * hazard : resid[k] - he * score[k];
            }
            s = i + 1;
            d = v = e = 0;
        }
        if (strata[i] == 1) hazard = 0;
    }
}
