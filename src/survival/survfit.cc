// S_survfit2: observations contiguous by stratum, ascending time within
// one.  A backward walk gathers the weighted risk set and events of each
// distinct time on its first observation; a forward walk builds the curve
// and packs the points to the front of the output arrays.
#include "survival/survfit.h"

#include <cmath>

#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(survival_survfit_signatures) = {
    {"S_survfit2",
     "n:int y:dbl[2*n] unused:any weights:dbl[n] strata:int[n] method:int[1] error:int[1] mark:dbl[n] "
     "surv:dbl[n] varh:dbl[n] risksum:dbl[n] np:int[1]"},
};

void S_survfit2(const int32_t *np_in, double *y, const void *, const double *weights, int32_t *strata,
                int32_t *method, const int32_t *error, double *mark, double *surv, double *varh, double *risksum,
                int32_t *np) {
    const int32_t n = *np_in;
    double *time = y;
    const double *status = y + n;
    const bool greenwood = *error == 1;
    *np = 0;
    if (n == 0) {
        *method = 0;
        return;
    }
    strata[n - 1] = 1;
    mark[0] = 1;
    for (int32_t i = 1; i < n; i++) mark[i] = (time[i] == time[i - 1] && strata[i - 1] == 0) ? -1 : 1;

    double risk = 0, deaths = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (strata[i] == 1) risk = 0;
        risk += weights[i];
        deaths += status[i] * weights[i];
        if (mark[i] == 1) {
            mark[i] = deaths;
            risksum[i] = risk;
            deaths = 0;
        }
    }

    double s = 1, h = 0, v = 0;
    int32_t out = 0, ns = 0;
    for (int32_t i = 0; i < n; i++) {
        if (mark[i] > 0) {
            const double d = mark[i], r = risksum[i];
            if (*method == 3) {
                for (int32_t j = 0; j < d; j++) {
                    h += 1 / (r - j);
                    v += greenwood ? 1 / ((r - j - 1) * (r - j)) : 1 / ((r - j) * (r - j));
                }
                s = std::exp(-h);
            } else {
                if (*method == 1) {
                    s *= (r - d) / r;
                } else {
                    h += d / r;
                    s = std::exp(-h);
                }
                v += greenwood ? d / ((r - d) * r) : d / (r * r);
            }
        }
        if (mark[i] >= 0) {
            time[out] = time[i];
            mark[out] = mark[i];
            risksum[out] = risksum[i];
            surv[out] = s;
            varh[out] = v;
            out++;
        }
        if (strata[i] == 1) {
            strata[ns++] = out;
            if (out < n) {
                surv[out] = 1;
                varh[out] = 0;
            }
            s = 1;
            h = 0;
            v = 0;
        }
    }
    *method = ns;
    *np = out;
}
