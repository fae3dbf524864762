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
#include "stats/survival/survfit.h"

#include <bit>
#include <cmath>

#include "core/core.h"

#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(survival_survfit_signatures) = {
    {"S_survfit2",
     "n:int y:dbl[2*n] unused:any weights:dbl[n] strata:int[n] method:int[1] error:int[1] mark:dbl[n] "
     "surv:dbl[n] varh:dbl[n] risksum:dbl[n] np:int[1]"},
    {"S_survfit4", "n:int d:int[n] x1:dbl[n] x2:dbl[n]"},
    {"S_survfit3",
     "n:int y:dbl[3*n] wt:dbl[n] strata:int[n] method:int[1] error:int[1] nstrat:int ntime:int[nstrat] "
     "times:dbl[ntime@1:1] nevent:dbl[ntime@1:1] surv:dbl[ntime@1:1] varh:dbl[ntime@1:1] nrisk:dbl[ntime@1:1] "
     "nenter:dbl[ntime@1:1] ncensor:dbl[ntime@1:1]"},
    {"S_survindex3",
     "n:int stime:dbl[n] strata:int[n] nt:int times:dbl[nt] ns:int nrisk:int[n] nevent:int[n] ncens:int[n] "
     "nenter:int[n] surv:dbl[n] se:dbl[n] lower:dbl[n] upper:dbl[n] o_risk:int[ns*nt] o_event:int[ns*nt] "
     "o_cens:int[ns*nt] o_enter:int[ns*nt] o_surv:dbl[ns*nt] o_se:dbl[ns*nt] o_lower:dbl[ns*nt] "
     "o_upper:dbl[ns*nt] tstart:dbl[1] extend:int[1] placed:int[ns] ptimes:dbl[ns*nt]"},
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


// S_survfit3: (start, stop] rows by stratum, ascending stop time.  Each
// output time scans the stratum from its first row not yet passed (stop
// beyond the previous output time) to its end.  Tied events of the
// tie-corrected form come off the risk set one at a time, each with the
// mean event weight, so that with case weights the hazard still sums to
// about d/n; the row of an output time without events keeps the number
// at risk.
void S_survfit3(const int32_t *np, const double *y, const double *wt, int32_t *strata, const int32_t *method,
                const int32_t *error, const int32_t *nstrat, const int32_t *ntime, const double *times,
                double *nevent, double *surv, double *varh, double *nrisk, double *nenter, double *ncensor) {
    const int32_t n = *np, ns = *nstrat;
    if (n == 0) return;
    const double *start = y, *stop = y + n, *status = y + 2 * n;
    const bool greenwood = *error == 1;
    strata[n - 1] = 1;
    int32_t first = 0, row = 0, tix = 0;
    for (int32_t s = 0; s < ns && first < n; s++) {
        int32_t last = first;
        while (strata[last] != 1) last++;
        double S = 1, H = 0, V = 0;
        int32_t f = first;
        for (int32_t q = 0; q < ntime[s]; q++, row++) {
            const double t = times[tix++];
            double at = 0, d = 0, entered = 0, censored = 0;
            int32_t events = 0;
            for (int32_t k = f; k <= last; k++) {
                if (start[k] < t && t <= stop[k]) at += wt[k];
                if (start[k] == t) entered++;
                if (stop[k] <= t && k == f) f++;
                if (stop[k] == t) {
                    if (status[k] == 0) {
                        censored++;
                    } else {
                        events++;
                        d += status[k] * wt[k];
                    }
                }
            }
            if (d > 0) {
                const int32_t form = *method;
                if (form == 3) {
                    const double w = d / events;
                    for (int32_t j = 0; j < events; j++) {
                        const double r = at - j * w;
                        H += w / r;
                        V += greenwood ? w * w / ((r - w) * r) : w * w / (r * r);
                    }
                    S = std::exp(-H);
                } else {
                    if (form == 1) {
                        S *= (at - d) / at;
                    } else {
                        H += d / at;
                        S = std::exp(-H);
                    }
                    V += d / ((greenwood ? at - d : at) * at);
                }
            }
            nevent[row] = d;
            nrisk[row] = at;
            nenter[row] = entered;
            ncensor[row] = censored;
            surv[row] = S;
            varh[row] = V;
        }
        first = last + 1;
    }
    int32_t m = 0;
    for (int32_t i = 0; i < n; i++)
        if (strata[i] == 1) strata[m++] = i;
}

namespace {

// The NA words of the engine, for rows that hold no value.
constexpr int32_t int_na = static_cast<int32_t>(na_pattern);
const double dbl_na = std::bit_cast<double>((uint64_t{na_pattern} << 32) | na_pattern);

}  // namespace

// S_survindex3: the summary row at each requested time, per stratum.  The
// counts of a point are cumulative from the start time; a requested time
// between two points takes the later point's number at risk and the
// earlier point's curve.  A requested time after the first that lies at or
// before the last point preceding the start time has no row of values: it
// is NA.  Rows are written for at most ns strata, nt per stratum.
void S_survindex3(const int32_t *np, const double *stime, const int32_t *strata, const int32_t *ntp,
                  const double *times, const int32_t *nsp, const int32_t *nrisk, const int32_t *nevent,
                  const int32_t *ncens, const int32_t *nenter, const double *surv, const double *se,
                  const double *lower, const double *upper, int32_t *o_risk, int32_t *o_event, int32_t *o_cens,
                  int32_t *o_enter, double *o_surv, double *o_se, double *o_lower, double *o_upper,
                  const double *tstart, const int32_t *extend, int32_t *placed, double *ptimes) {
    const int32_t n = *np, nt = *ntp, ns = *nsp;
    const int64_t rows = static_cast<int64_t>(ns) * nt;
    int64_t r = 0, c = 0;
    int32_t g = -1;
    double z = 0, pv = 0;
    int32_t ev = 0, ce = 0, en = 0, u = 0, k = 0;
    auto put = [&](int32_t risk, int32_t e1, int32_t c1, int32_t n1, double s1, double s2, double l1,
                   double u1) {
        o_risk[r] = risk;
        o_event[r] = e1;
        o_cens[r] = c1;
        o_enter[r] = n1;
        o_surv[r] = s1;
        o_se[r] = s2;
        o_lower[r] = l1;
        o_upper[r] = u1;
        r++;
    };
    for (int32_t i = 0; i < n; i++) {
        if (i == 0 || strata[i] != strata[i - 1]) {
            if (g >= 0) placed[g] = u;
            if (++g >= ns) return;
            z = stime[i] - 1;
            pv = z;
            ev = ce = en = u = k = 0;
        }
        const bool stratum_end = i == n - 1 || strata[i + 1] != strata[i];
        if (stime[i] >= *tstart) {
            ev += nevent[i];
            ce += ncens[i];
            en += nenter[i];
            for (; k < nt && times[k] <= stime[i] && r < rows; k++) {
                ptimes[c++] = times[k];
                u++;
                if (times[k] <= pv && k == 0) {
                    put(0, 0, 0, 0, 1, 0, 1, 1);
                } else if (times[k] == stime[i]) {
                    put(nrisk[i], ev, ce, en, surv[i], se[i], lower[i], upper[i]);
                } else if (pv <= z) {
                    put(nrisk[i], 0, 0, 0, 1, 0, 1, 1);
                } else if (times[k] <= pv) {
                    put(int_na, int_na, int_na, int_na, dbl_na, dbl_na, dbl_na, dbl_na);
                } else {
                    put(nrisk[i], ev - nevent[i], ce - ncens[i], en - nenter[i], surv[i - 1], se[i - 1],
                        lower[i - 1], upper[i - 1]);
                }
            }
            if (stratum_end && *extend == 1)
                for (int32_t q = k; q < nt && r < rows; q++)
                    if (times[q] > stime[i]) put(0, ev, ce, en, surv[i], se[i], lower[i], upper[i]);
        }
        pv = stime[i];
    }
    if (g >= 0) placed[g] = u;
}
