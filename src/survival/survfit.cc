// S_survfit2: observations contiguous by stratum, ascending time within
// one.  A backward walk gathers the weighted risk set and events of each
// distinct time on its first observation; a forward walk builds the curve
// and packs the points to the front of the output arrays.
// S_survfit4: per time, the hazard and variance terms of d tied events
// taken one at a time, the j-th seeing the risk set less j/d of the
// events' weight, averaged over the d events.
// S_survindex2: the points of all strata one after another, each in
// ascending time, the requested times ascending; each stratum has nt
// slots, one per requested time.
#include "survival/survfit.h"

#include <cmath>

#include "ffi/arg_signatures.h"

KELB_ARG_SIGNATURES(survival_survfit_signatures) = {
    {"S_survfit2",
     "n:int y:dbl[2*n] unused:any weights:dbl[n] strata:int[n] method:int[1] error:int[1] mark:dbl[n] "
     "surv:dbl[n] varh:dbl[n] risksum:dbl[n] np:int[1]"},
    {"S_survfit4", "n:int d:int[n] x1:dbl[n] x2:dbl[n]"},
    {"S_survindex2",
     "n:int stime:dbl[n] strata:int[n] nt:int times:dbl[nt] ns:int indx:int[ns*nt] indx2:int[ns*nt]"},
};

void S_survfit4(const int32_t *np, const int32_t *d, double *x1, double *x2) {
    for (int32_t i = 0; i < *np; i++) {
        const int32_t k = d[i];
        const double r = x1[i], w = x2[i];
        if (k < 0) {
            // a negative count of events has no terms
            x1[i] = x2[i] = NAN;
        } else if (k == 0) {
            x1[i] = x2[i] = 1;
        } else {
            double s1 = 1 / r, s2 = 1 / (r * r);
            for (int32_t j = 1; j < k; j++) {
                const double c = 1 / (r - j * w / k);
                s1 += c;
                s2 += c * c;
            }
            x1[i] = s1 / k;
            x2[i] = s2 / k;
        }
    }
}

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

// The point in force at each requested time (numbered from 1; -1 after a
// stratum's last point) and a flag: 2 for a time equal to a point, 1 for a
// time before the stratum's first point.  Whether a point came before is
// kept as such, not read off the previous time, so curves with times at or
// below 0 are indexed like any other; and a stratum beyond ns slots is
// left unwritten rather than written past the output.
void S_survindex2(const int32_t *np, const double *stime, const int32_t *strata, const int32_t *ntp,
                  const double *times, const int32_t *nsp, int32_t *indx, int32_t *indx2) {
    const int32_t n = *np, nt = *ntp;
    const int64_t slots = static_cast<int64_t>(*nsp) * nt;
    for (int64_t q = 0; q < slots; q++) indx[q] = -1;
    if (n == 0) return;
    int64_t base = 0;
    int32_t k = 0, cur = strata[0];
    bool earlier = false;
    for (int32_t i = 0; i < n; i++) {
        if (strata[i] != cur) {
            base += nt;
            k = 0;
            earlier = false;
            cur = strata[i];
        }
        if (base >= slots) break;
        for (; k < nt && times[k] <= stime[i]; k++) {
            const int64_t q = base + k;
            if (times[k] == stime[i]) {
                indx[q] = i + 1;
                indx2[q] = 2;
            } else if (!earlier) {
                indx[q] = i + 1;
                indx2[q] = 1;
            } else {
                indx[q] = i;
            }
        }
        earlier = true;
    }
}

