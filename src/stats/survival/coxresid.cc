// Cox residuals.  The right-censored routines take the rows by stratum and
// ascending time and walk back from the last one, so each risk set is a
// running sum and a run of tied times is settled at its earliest member;
// the (start, stop] routines scan forward from each death time's first
// event to its stratum's end.  A risk set whose total is 0 gives
// undefined values here; the S caller turns them into NA with a warning.
#include "stats/survival/coxresid.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/survival/agfit.h"
#include "stats/survival/cholesky.h"

KELB_ARG_SIGNATURES(survival_coxresid_signatures) = {
    {"S_coxscore", "n:int p:int y:dbl[2*n] x:dbl[n*p] strata:int[n] score:dbl[n] weights:dbl[n] method:int "
                   "resid:dbl[n*p] work:dbl[2*p]"},
    {"S_coxres12", "n:int p:int y:dbl[2*n] x:dbl[n*p] strata:int[n] score:dbl[n] method:int work:dbl[2*p]"},
    {"S_coxscho", "n:int p:int y:dbl[3*n] x:dbl[n*p] score:dbl[n] strata:int[n] method:int work:dbl[3*p]"},
    {"S_agmart", "n:int method:int start:dbl[n] stop:dbl[n] event:int[n] score:dbl[n] wt:dbl[n] strata:int[n] "
                 "resid:dbl[n]"},
    {"S_agmart2", "n:int method:int start:dbl[n] stop:dbl[n] event:int[n] nstrat:int strata:int[nstrat] "
                  "sort1:int[n] sort2:int[n] score:dbl[n] wt:dbl[n] resid:dbl[n] work:dbl[2*n]"},
    {"S_aghaz2", "n:int start:dbl[n] stop:dbl[n] event:int[n] score:dbl[n] strata:int[n] hazard:dbl[n] "
                 "cumhaz:dbl[n]"},
    {"S_agres12", "n:int p:int y:dbl[3*n] x:dbl[n*p] strata:int[n] score:dbl[n] method:int resid:dbl[n*p] "
                  "work:dbl[3*p]"},
    {"S_agscore", "n:int p:int y:dbl[3*n] x:dbl[n*p] strata:int[n] score:dbl[n] weights:dbl[n] method:int "
                  "resid:dbl[n*p] work:dbl[6*p]"},
};

namespace {

// The last observation of the stratum that holds i (the stratum ends are
// 1 on each stratum's last row, and on row n - 1).
int32_t stratum_last(const int32_t *strata, int32_t n, int32_t i) {
    while (i < n - 1 && strata[i] != 1) i++;
    return i;
}

bool run_first(const int32_t *strata, const double *time, int32_t i) {
    return i == 0 || strata[i - 1] == 1 || time[i] != time[i - 1];
}

// The hazard increments of one death time for the martingale residuals:
// h for a subject at risk that is not one of its d events, he for each
// event; the j-th tied event sees the risk set less j·method/d of the
// events' risk e.
void ag_increments(int32_t method, int32_t d, double wsum, double denom, double e, double &h, double &he) {
    h = he = 0;
    for (int32_t j = 0; j < d; j++) {
        const double tj = method * static_cast<double>(j) / d;
        const double inc = (wsum / d) / (denom - tj * e);
        h += inc;
        he += (1 - tj) * inc;
    }
}

void zero(double *v, int32_t p) {
    for (int32_t k = 0; k < p; k++) v[k] = 0;
}

// A death time of (start, stop] data opened at person: the risk-set sums
// over the rows from person to the stratum's end whose start is before t.
struct ag_death {
    double t = 0, denom = 0, e = 0, wsum = 0;
    int32_t deaths = 0, last = 0;
};

// Sums risk r = score·weight (weight 1 where weights is null) and r·x of
// the risk set into a and of the events into a2 (either may be null).
ag_death gather(int32_t n, int32_t p, const double *start, const double *stop, const double *event,
                double *const *x, const int32_t *strata, const double *score, const double *weights, int32_t person,
                double *a, double *a2) {
    ag_death g;
    g.t = stop[person];
    g.last = stratum_last(strata, n, person);
    if (a) zero(a, p);
    if (a2) zero(a2, p);
    for (int32_t k = person; k <= g.last; k++) {
        if (start[k] >= g.t) continue;
        const double r = score[k] * (weights ? weights[k] : 1);
        g.denom += r;
        if (a)
            for (int32_t q = 0; q < p; q++) a[q] += r * x[q][k];
        if (stop[k] == g.t && event[k] == 1) {
            g.deaths++;
            g.e += r;
            g.wsum += weights ? weights[k] : 1;
            if (a2)
                for (int32_t q = 0; q < p; q++) a2[q] += r * x[q][k];
        }
    }
    return g;
}

}  // namespace

namespace {

// The sums of a run of tied times in the backward walk.
struct run_sums {
    double D, e, v;  // risk-set total, the events' risk and weight
    int32_t d;       // the number of events
};

// The backward walk of the right-censored residuals: risk-set sums a and
// event sums ae of risk·x (risk = score·weight, weight 1 without weights);
// on_row(i) after each row joins, on_run(i, last, sums) at the earliest
// row i of each run with events, last the end of i's stratum.
template <class Row, class Run>
void backward_runs(int32_t n, int32_t p, const double *time, const double *status, int32_t *strata,
                   const double *score, const double *weights, double *const *x, double *a, double *ae,
                   Row on_row, Run on_run) {
    strata[n - 1] = 1;
    run_sums r{0, 0, 0, 0};
    int32_t last = n - 1;
    zero(ae, p);
    for (int32_t i = n - 1; i >= 0; i--) {
        if (strata[i] == 1) {
            r.D = 0;
            zero(a, p);
            last = i;
        }
        const double w = weights ? weights[i] : 1, rho = score[i] * w;
        r.D += rho;
        const bool event = status[i] == 1;
        if (event) {
            r.d++;
            r.e += rho;
            r.v += w;
        }
        for (int32_t k = 0; k < p; k++) {
            if (event) ae[k] += rho * x[k][i];
            a[k] += rho * x[k][i];
        }
        on_row(i);
        if (r.d == 0 || !run_first(strata, time, i)) continue;
        on_run(i, last, r);
        r.d = 0;
        r.e = r.v = 0;
        zero(ae, p);
    }
}

}  // namespace

void S_coxscore(const int32_t *np, const int32_t *pp, const double *y, double *covar, int32_t *strata,
                const double *score, const double *weights, const int32_t *method, double *resid_data,
                double *work) {
    const int32_t n = *np, p = *pp;
    if (n == 0) return;
    const double *time = y, *status = y + n;
    double **x = S_dmatrix(covar, n, p), **resid = S_dmatrix(resid_data, n, p);
    double *a = work, *ae = work + p;
    auto on_row = [&](int32_t i) {
        for (int32_t k = 0; k < p; k++) resid[k][i] = 0;
    };
    auto on_run = [&](int32_t i, int32_t last, const run_sums &r) {
        auto tied_event = [&](int32_t j) { return time[j] == time[i] && status[j] == 1; };
        if (r.d < 2 || *method == 0) {
            for (int32_t k = 0; k < p; k++) {
                const double m = a[k] / r.D;
                for (int32_t j = i; j <= last; j++) {
                    const double delta = x[k][j] - m;
                    if (tied_event(j)) resid[k][j] += delta;
                    resid[k][j] -= delta * score[j] * r.v / r.D;
                }
            }
            return;
        }
        for (int32_t q = 0; q < r.d; q++) {
            const double f = static_cast<double>(q) / r.d, D2 = r.D - f * r.e, h = (r.v / r.d) / D2;
            for (int32_t k = 0; k < p; k++) {
                const double m = (a[k] - f * ae[k]) / D2;
                for (int32_t j = i; j <= last; j++) {
                    const double delta = x[k][j] - m;
                    if (tied_event(j))
                        resid[k][j] += delta / r.d - (1 - f) * delta * score[j] * h;
                    else
                        resid[k][j] -= delta * score[j] * h;
                }
            }
        }
    };
    backward_runs(n, p, time, status, strata, score, weights, x, a, ae, on_row, on_run);
}

void S_coxres12(const int32_t *np, const int32_t *pp, const double *y, double *covar, int32_t *strata,
                const double *score, const int32_t *method, double *work) {
    const int32_t n = *np, p = *pp;
    if (n == 0) return;
    const double *time = y, *status = y + n;
    double **x = S_dmatrix(covar, n, p);
    double *a = work, *ae = work + p;
    // x is the output: each row is cleared once it has joined the sums.
    auto on_row = [&](int32_t i) {
        for (int32_t k = 0; k < p; k++) x[k][i] = 0;
    };
    auto on_run = [&](int32_t i, int32_t last, const run_sums &r) {
        const double lambda = r.d / r.D;
        const double c = static_cast<double>(*method * (r.d - 1)) / 2;
        for (int32_t k = 0; k < p; k++) {
            const double m = (a[k] - c * ae[k]) / (r.D - c * r.e);
            for (int32_t j = i; j <= last; j++) {
                if (time[j] == time[i])
                    x[k][j] = (status[j] - lambda * score[j]) * m;
                else
                    x[k][j] -= m * score[j] * lambda;
            }
        }
    };
    backward_runs(n, p, time, status, strata, score, nullptr, x, a, ae, on_row, on_run);
}

void S_coxscho(const int32_t *np, const int32_t *pp, const double *y, double *covar, const double *score,
               const int32_t *strata, const int32_t *method, double *work) {
    const int32_t n = *np, p = *pp;
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p);
    double *a = work, *ae = work + p, *mean = work + 2 * p;
    int32_t i = 0;
    while (i < n) {
        if (event[i] == 0) {
            i++;
            continue;
        }
        const double t = stop[i];
        double D = 0, e = 0, d = 0;
        zero(a, p);
        zero(ae, p);
        for (int32_t j = i; j < n; j++) {
            if (start[j] < t) {
                D += score[j];
                const bool ev = stop[j] == t && event[j] == 1;
                if (ev) {
                    d += 1;
                    e += score[j];
                }
                for (int32_t k = 0; k < p; k++) {
                    a[k] += score[j] * x[k][j];
                    if (ev) ae[k] += score[j] * x[k][j];
                }
            }
            if (strata[j] == 1) break;
        }
        zero(mean, p);
        for (int32_t q = 0; q < d; q++) {
            const double f = *method * q / d;
            for (int32_t k = 0; k < p; k++) mean[k] += (a[k] - f * ae[k]) / ((D - f * e) * d);
        }
        for (; i < n && stop[i] == t;) {
            if (event[i] == 1)
                for (int32_t k = 0; k < p; k++) x[k][i] -= mean[k];
            const bool end = strata[i] == 1;
            i++;
            if (end) break;
        }
    }
}

void S_agmart(const int32_t *np, const int32_t *method, const double *start, const double *stop,
              const int32_t *event, const double *score, const double *wt, int32_t *strata, double *resid) {
    const int32_t n = *np;
    if (n == 0) return;
    strata[n - 1] = 1;
    for (int32_t i = 0; i < n; i++) resid[i] = event[i];
    int32_t person = 0;
    while (person < n) {
        if (event[person] == 0) {
            person++;
            continue;
        }
        const double t = stop[person];
        const int32_t last = stratum_last(strata, n, person);
        double denom = 0, e = 0, wsum = 0;
        int32_t deaths = 0;
        for (int32_t k = person; k <= last; k++) {
            if (start[k] >= t) continue;
            denom += score[k] * wt[k];
            if (stop[k] == t && event[k] == 1) {
                deaths++;
                wsum += wt[k];
                e += score[k] * wt[k];
            }
        }
        double h, he;
        ag_increments(*method, deaths, wsum, denom, e, h, he);
        const int32_t first = person;
        for (int32_t k = first; k <= last; k++) {
            if (start[k] < t) resid[k] -= (stop[k] == t && event[k] == 1 ? he : h) * score[k];
            if (stop[k] == t) person++;
        }
    }
}

// The walk of S_agfit3: along sort1 (decreasing stop, censored first at a
// tie) the risk set grows, along sort2 (decreasing start) it loses those
// that enter at or after the death time.  Each death time's increment h
// is kept with its time (work: haz, then dtime, both in decreasing time);
// the observations tied at a death time take their own increment at
// once, and at the stratum's end each observation takes the increments of
// the death times strictly inside its interval.
void S_agmart2(const int32_t *np, const int32_t *method, const double *start, const double *stop,
               const int32_t *event, const int32_t *nstrat, const int32_t *strata, const int32_t *sort1,
               const int32_t *sort2, const double *score, const double *wt, double *resid, double *work) {
    const int32_t n = *np;
    if (!ag_orders_sound(n, *nstrat, strata, sort1, sort2)) {
        // Order vectors that do not index the data give no residuals.
        for (int32_t i = 0; i < n; i++) resid[i] = NAN;
        return;
    }
    for (int32_t i = 0; i < n; i++) resid[i] = event[i];
    double *haz = work, *dtime = work + n;
    double denom = 0;
    int32_t pos = 0, pos2 = 0, s = 0, nt = 0, sp = 0;
    while (pos < n) {
        const int32_t i = sort1[pos];
        if (event[i] == 0) {
            denom += score[i] * wt[i];
            pos++;
        } else {
            const double t = stop[i];
            double e = 0, wsum = 0;
            int32_t deaths = 0, q2 = pos;
            for (; q2 < strata[s] && stop[sort1[q2]] >= t; q2++) {
                const int32_t k = sort1[q2];
                denom += score[k] * wt[k];
                if (event[k] == 1) {
                    deaths++;
                    wsum += wt[k];
                    e += score[k] * wt[k];
                }
            }
            for (; pos2 < strata[s] && start[sort2[pos2]] >= t; pos2++) denom -= score[sort2[pos2]] * wt[sort2[pos2]];
            double h, he;
            ag_increments(*method, deaths, wsum, denom, e, h, he);
            dtime[nt] = t;
            haz[nt++] = h;
            for (int32_t j = pos - 1; j >= sp && stop[sort1[j]] <= t; j--) resid[sort1[j]] -= h * score[sort1[j]];
            for (; pos < q2; pos++) resid[sort1[pos]] -= he * score[sort1[pos]];
        }
        if (pos == strata[s]) {
            for (int32_t j = sp, q = 0; j < pos; j++) {
                const int32_t k = sort1[j];
                while (q < nt && dtime[q] >= stop[k]) q++;
                for (int32_t v = q; v < nt && start[k] < dtime[v]; v++) resid[k] -= score[k] * haz[v];
            }
            s++;
            denom = 0;
            nt = 0;
            pos2 = pos;
            sp = pos;
        }
    }
}

void S_aghaz2(const int32_t *np, const double *start, const double *stop, const int32_t *event,
              const double *score, const int32_t *strata, double *hazard, double *cumhaz) {
    const int32_t n = *np;
    int32_t person = 0;
    while (person < n) {
        if (event[person] != 1) {
            person++;
            continue;
        }
        const double t = stop[person];
        const int32_t last = stratum_last(strata, n, person);
        double denom = 0, deaths = 0;
        for (int32_t k = person; k <= last; k++) {
            if (start[k] < t) denom += score[k];
            if (stop[k] == t) deaths += event[k];
        }
        hazard[person] = deaths / denom;
        while (person <= last && stop[person] == t) person++;
    }
    int32_t first = 0;
    for (int32_t i = 0; i < n; i++) {
        double h = 0;
        for (int32_t k = first; k <= i; k++)
            if (start[i] < stop[k]) h += hazard[k];
        cumhaz[i] = h;
        if (strata[i] == 1) first = i + 1;
    }
}

void S_agres12(const int32_t *np, const int32_t *pp, const double *y, double *covar, const int32_t *strata,
               const double *score, const int32_t *method, double *resid_data, double *work) {
    const int32_t n = *np, p = *pp;
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p), **resid = S_dmatrix(resid_data, n, p);
    double *a = work, *a2 = work + p, *mean = work + 2 * p;
    int32_t person = 0;
    while (person < n) {
        if (event[person] == 0) {
            person++;
            continue;
        }
        const ag_death g = gather(n, p, start, stop, event, x, strata, score, nullptr, person, a, a2);
        const double c = static_cast<double>(*method * (g.deaths - 1)) / 2;
        for (int32_t q = 0; q < p; q++) mean[q] = (a[q] - c * a2[q]) / (g.denom - c * g.e);
        const int32_t first = person;
        for (int32_t k = first; k <= g.last; k++) {
            if (stop[k] == g.t) person++;
            if (start[k] >= g.t) continue;
            for (int32_t q = 0; q < p; q++) {
                resid[q][k] -= (x[q][k] - mean[q]) * score[k] * g.deaths / g.denom;
                if (stop[k] == g.t && event[k] == 1) resid[q][k] += x[q][k] - mean[q];
            }
        }
    }
}

void S_agscore(const int32_t *np, const int32_t *pp, const double *y, double *covar, const int32_t *strata,
               const double *score, const double *weights, const int32_t *method, double *resid_data,
               double *work) {
    const int32_t n = *np, p = *pp;
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p), **resid = S_dmatrix(resid_data, n, p);
    double *a = work, *a2 = work + p, *mean = work + 2 * p, *m1 = work + 3 * p, *m2 = work + 4 * p,
           *m3 = work + 5 * p;
    int32_t person = 0;
    while (person < n) {
        if (event[person] == 0) {
            person++;
            continue;
        }
        const ag_death g = gather(n, p, start, stop, event, x, strata, score, weights, person, a, a2);
        const int32_t first = person;
        if (g.deaths < 2 || *method == 0) {
            for (int32_t q = 0; q < p; q++) mean[q] = a[q] / g.denom;
            for (int32_t k = first; k <= g.last; k++) {
                if (stop[k] == g.t) person++;
                if (start[k] >= g.t) continue;
                for (int32_t q = 0; q < p; q++) {
                    resid[q][k] -= (x[q][k] - mean[q]) * score[k] * g.wsum / g.denom;
                    if (stop[k] == g.t && event[k] == 1) resid[q][k] += x[q][k] - mean[q];
                }
            }
            continue;
        }
        double hz = 0, hz2 = 0;
        zero(m1, p);
        zero(m2, p);
        zero(m3, p);
        for (int32_t j = 0; j < g.deaths; j++) {
            const double f = static_cast<double>(j) / g.deaths, d = g.denom - f * g.e;
            const double c = (g.wsum / g.deaths) / d;
            hz += c;
            hz2 += (1 - f) * c;
            for (int32_t q = 0; q < p; q++) {
                const double m = (a[q] - f * a2[q]) / d;
                m1[q] += c * m;
                m2[q] += (1 - f) * c * m;
                m3[q] += m / g.deaths;
            }
        }
        for (int32_t k = first; k <= g.last; k++) {
            if (stop[k] == g.t) person++;
            if (start[k] >= g.t) continue;
            const bool ev = stop[k] == g.t && event[k] == 1;
            for (int32_t q = 0; q < p; q++) {
                if (ev)
                    resid[q][k] += (x[q][k] - m3[q]) - score[k] * x[q][k] * hz2 + score[k] * m2[q];
                else
                    resid[q][k] -= (hz * x[q][k] - m1[q]) * score[k];
            }
        }
    }
}
