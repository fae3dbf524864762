// The counting-process Cox fits.  An observation is in the risk set of an
// event at t when start < t <= stop within the event's stratum.  Both
// passes gather, per death time, the risk-set sums (denom, a, cmat) and
// the sums over that time's events (e, a2, cmat2); the tied events are then
// settled one by one, the j-th of d seeing the risk set less j·m/d of the
// events' risk (m = 0 Breslow, 1 Efron).
#include "stats/survival/agfit.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/survival/cox_newton.h"

// Each fit entry lays pointers over the caller's arrays and work space in an ag_data, then hands
// cox_newton a function that evaluates one set of coefficients. That function is a full pass:
// begin_pass refreshes eta and zeroes u and imat, the pass builds the sums of each death time, and
// event_terms turns them into log likelihood, score and information. The sums live in work and are
// overwritten from one death time to the next, so they must be complete before event_terms runs.
// S_agfit_null shares none of this and walks the offsets directly.
KELB_ARG_SIGNATURES(survival_agfit_signatures) = {
    {"S_agfit2",
     "maxiter:int n:int p:int start:dbl[n] stop:dbl[n] event:int[n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] "
     "strata:int[n] means:dbl[p] beta:dbl[p] u:dbl[p] imat:dbl[p*p] loglik:dbl[2] flag:int[1] "
     "work:dbl[2*p*p+3*p+n] end:int[n] eps:dbl[1] toler:dbl[1] method:dbl[1]"},
    {"S_agfit3",
     "maxiter:int n:int p:int start:dbl[n] stop:dbl[n] event:int[n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] "
     "nstrat:int strata:int[nstrat] sort1:int[n] sort2:int[n] means:dbl[p] beta:dbl[p] u:dbl[p] imat:dbl[p*p] "
     "loglik:dbl[2] flag:int[1] work:dbl[2*p*p+3*p+n] eps:dbl[1] toler:dbl[1] method:dbl[1]"},
    {"S_agfit_null",
     "n:int method:int start:dbl[n] stop:dbl[n] event:int[n] offset:dbl[n] weights:dbl[n] strata:int[n] "
     "loglik:dbl[1]"},
};

namespace {

// Holds pointers only, so a const ag_data still lets the helpers write eta and the sums.
struct ag_data {
    int32_t n, p;
    const double *start, *stop;
    const int32_t *event;
    double **x;  // p rows of n values
    const double *offset, *weights;
    // Only cells [q][l] with l <= q are kept. a and cmat cover the whole risk set; a2 and cmat2
    // cover just the events of the current death time.
    double **cmat, **cmat2;
    double *a, *a2, *eta;
    double method;
};

// The sums of one death time.
struct death_sums {
    // denom is the risk of the whole risk set, e the part of it that belongs to the tied events,
    // and wsum the events' case weights without their risk scores.
    double denom = 0, e = 0, wsum = 0;
    int32_t deaths = 0;
};

// With risk_too false, a and cmat survive, which ag3_pass needs because it carries the risk set
// over from one death time to the next.
void clear_sums(const ag_data &c, bool risk_too) {
    for (int32_t q = 0; q < c.p; q++) {
        c.a2[q] = 0;
        for (int32_t l = 0; l <= q; l++) c.cmat2[q][l] = 0;
        if (risk_too) {
            c.a[q] = 0;
            for (int32_t l = 0; l <= q; l++) c.cmat[q][l] = 0;
        }
    }
}

// Adds risk r of observation k (negative r removes it) into a and cmat.
void add_risk(const ag_data &c, int32_t k, double r, double *a, double **cmat) {
    for (int32_t q = 0; q < c.p; q++) {
        const double xr = r * c.x[q][k];
        a[q] += xr;
        for (int32_t l = 0; l <= q; l++) cmat[q][l] += xr * c.x[l][k];
    }
}

// The case weight is already inside the risk, so sums built from it must not be weighted again.
// eta must come from begin_pass for the current coefficients.
double risk_of(const ag_data &c, int32_t k) { return std::exp(c.eta[k]) * c.weights[k]; }

// Adds to the events' share only; the caller has already counted the same r in denom, a and cmat.
void add_event(const ag_data &c, int32_t k, double r, death_sums &s) {
    s.deaths++;
    s.e += r;
    s.wsum += c.weights[k];
    add_risk(c, k, r, c.a2, c.cmat2);
}

// The j-th tied event k of a death time: its terms of L, u and I.
void event_terms(const ag_data &c, int32_t k, int32_t j, const death_sums &s, double *u, double **imat,
                 double &loglik) {
    // Tied events share their mean weight, so weights 1 and 3 give each logarithm the factor 2 and
    // the split does not depend on row order.
    const double wtave = s.wsum / s.deaths;
    // With two deaths, denom 10 and e 4, method 1 gives t = 0 then 0.5, hence d = 10 then 8;
    // method 0 leaves d at 10 for both.
    const double t = j * c.method / s.deaths;
    const double d = s.denom - t * s.e;
    loglik += c.weights[k] * c.eta[k] - wtave * std::log(d);
    for (int32_t q = 0; q < c.p; q++) {
        const double zq = (c.a[q] - t * c.a2[q]) / d;
        u[q] += c.weights[k] * c.x[q][k] - wtave * zq;
        // The sums are stored with l <= q but the information goes to imat[l][q], so a pass fills
        // the upper triangle and leaves the cells below the diagonal at zero.
        for (int32_t l = 0; l <= q; l++)
            imat[l][q] += wtave * ((c.cmat[q][l] - t * c.cmat2[q][l]) / d - zq * (c.a[l] - t * c.a2[l]) / d);
    }
}

void begin_pass(const ag_data &c, const double *b, double *u, double **imat) {
    for (int32_t i = 0; i < c.n; i++) {
        double eta = c.offset[i];
        for (int32_t q = 0; q < c.p; q++) eta += b[q] * c.x[q][i];
        c.eta[i] = eta;
    }
    // event_terms only adds, so whatever the previous evaluation left in u and imat has to go
    // first.
    for (int32_t q = 0; q < c.p; q++) {
        u[q] = 0;
        for (int32_t l = 0; l < c.p; l++) imat[q][l] = 0;
    }
}

// S_agfit2's pass over the sorted data; the first pass records in end the
// last observation of each death time's risk set.
double ag2_pass(const ag_data &c, const int32_t *strata, int32_t *end, bool first, const double *b, double *u,
                double **imat) {
    begin_pass(c, b, u, imat);
    double loglik = 0;
    int32_t person = 0;
    while (person < c.n) {
        // Rows passed here never enter a later risk set, so at a tied stop time events must be
        // sorted before censored rows, or the latter would be lost from the sums.
        if (c.event[person] == 0) {
            person++;
            continue;
        }
        const double time = c.stop[person];
        clear_sums(c, true);
        death_sums s;
        // Starts, stops and strata do not change with the coefficients, so later passes can stop
        // at the recorded row. If row 4 is the last at risk in a stratum ending at row 9, they
        // skip rows 5 to 9.
        const int32_t last = first ? c.n - 1 : end[person];
        if (first) end[person] = person;
        for (int32_t k = person; k <= last; k++) {
            // Stop times ascend within the stratum, so rows from person on already have stop >=
            // time and only the start needs testing.
            if (c.start[k] < time) {
                if (first) end[person] = k;
                const double r = risk_of(c, k);
                s.denom += r;
                add_risk(c, k, r, c.a, c.cmat);
                if (c.stop[k] == time && c.event[k] == 1) add_event(c, k, r, s);
            }
            // Needed only while end is being found; a recorded end already lies inside the
            // stratum.
            if (first && strata[k] == 1) break;
        }
        const int32_t endp = end[person];
        int32_t j = 0;
        // The endp bound keeps an equal stop time in the next stratum from being taken as part of
        // this tie.
        for (int32_t k = person; k <= endp && c.stop[k] == time; k++) {
            if (c.event[k] == 1) event_terms(c, k, j++, s, u, imat, loglik);
            person++;
        }
    }
    return loglik;
}

// S_agfit3's pass: sort1 by decreasing stop, sort2 by decreasing start,
// stratum by stratum; strata holds the cumulative stratum sizes.
double ag3_pass(const ag_data &c, const int32_t *strata, const int32_t *sort1, const int32_t *sort2,
                const double *b, double *u, double **imat) {
    begin_pass(c, b, u, imat);
    double loglik = 0, denom = 0;
    int32_t pos = 0, pos2 = 0, s = 0;
    clear_sums(c, true);
    while (pos < c.n) {
        const int32_t i = sort1[pos];
        if (c.event[i] == 0) {
            // Stops descend, so a censored row joins before any death time at or below its stop is
            // settled.
            const double r = risk_of(c, i);
            denom += r;
            add_risk(c, i, r, c.a, c.cmat);
            pos++;
        } else {
            const double time = c.stop[i];
            // Intervals are open at the start: (5, 9] counts for a death at 6 but leaves for one
            // at 5. Death times fall within a stratum, so a removed row never has to return and
            // pos2 only moves forward.
            for (; pos2 < strata[s] && c.start[sort2[pos2]] >= time; pos2++) {
                const int32_t k = sort2[pos2];
                const double r = risk_of(c, k);
                denom -= r;
                add_risk(c, k, -r, c.a, c.cmat);
            }
            clear_sums(c, false);
            death_sums ds;
            int32_t q2 = pos;
            // Takes every remaining row at this time, censored ones too. The terms wait for a
            // second walk because each needs the full denom, e and death count.
            for (; q2 < strata[s] && c.stop[sort1[q2]] >= time; q2++) {
                const int32_t k = sort1[q2];
                const double r = risk_of(c, k);
                denom += r;
                add_risk(c, k, r, c.a, c.cmat);
                if (c.event[k] == 1) add_event(c, k, r, ds);
            }
            ds.denom = denom;
            int32_t j = 0;
            for (int32_t q = pos; q < q2; q++)
                if (c.event[sort1[q]] == 1) event_terms(c, sort1[q], j++, ds, u, imat, loglik);
            pos = q2;
        }
        // Zeroing drops the rows still at risk at the stratum's end. Both order vectors hold a
        // stratum in the same positions, so pos2 can jump to pos.
        if (pos == strata[s]) {
            s++;
            denom = 0;
            clear_sums(c, true);
            pos2 = pos;
        }
    }
    return loglik;
}

ag_data make_data(const int32_t *np, const int32_t *pp, const double *start, const double *stop,
                  const int32_t *event, double *covar, const double *offset, const double *weights, double *work,
                  double method) {
    const int32_t n = *np, p = *pp;
    // Widened before multiplying, since p = 50000 gives 2.5e9, beyond int32_t.
    const int64_t pp2 = static_cast<int64_t>(p) * p;
    // work holds cmat, cmat2, a, a2, then p values left for cox_newton, then eta; the gap before
    // eta is the slice the fit entries pass separately.
    return ag_data{n,
                   p,
                   start,
                   stop,
                   event,
                   S_dmatrix(covar, n, p),
                   offset,
                   weights,
                   S_dmatrix(work, p, p),
                   S_dmatrix(work + pp2, p, p),
                   work + 2 * pp2,
                   work + 2 * pp2 + p,
                   work + 2 * pp2 + 3 * p,
                   method};
}

}  // namespace

// The order vectors must index the data and the stratum sizes must add up
// to n, as they do when the S caller makes them.
bool ag_orders_sound(int32_t n, int32_t nstrat, const int32_t *strata, const int32_t *sort1, const int32_t *sort2) {
    if (n == 0) return true;
    if (nstrat < 1 || strata[nstrat - 1] != n) return false;
    // Sizes must rise strictly from zero, so an empty stratum fails: 3, 3, 5 is refused at the
    // second entry.
    for (int32_t s = 0, prev = 0; s < nstrat; prev = strata[s], s++)
        if (strata[s] <= prev) return false;
    for (int32_t i = 0; i < n; i++)
        if (sort1[i] < 0 || sort1[i] >= n || sort2[i] < 0 || sort2[i] >= n) return false;
    return true;
}

void S_agfit2(int32_t *maxiter, const int32_t *np, const int32_t *pp, const double *start, const double *stop,
              const int32_t *event, double *covar, const double *offset, const double *weights,
              const int32_t *strata, double *means, double *beta, double *u, double *imat_data, double *loglik,
              int32_t *flag, double *work, int32_t *end, const double *eps, const double *toler, double *method) {
    const int32_t p = *pp;
    ag_data c = make_data(np, pp, start, stop, event, covar, offset, weights, work, *method);
    double **imat = S_dmatrix(imat_data, p, p);
    centre_covariates(c.x, c.n, p, means);
    bool first = true;
    cox_newton(
        [&](const double *b, double *uu, double **im) {
            // The first evaluation fills end, and clearing first afterwards makes the later ones
            // read it.
            const double l = ag2_pass(c, strata, end, first, b, uu, im);
            first = false;
            return l;
        },
        p, maxiter, beta, work + 2 * static_cast<int64_t>(p) * p + 2 * p, c.a, u, imat, loglik, flag, *eps,
        *toler, method);
}

void S_agfit3(int32_t *maxiter, const int32_t *np, const int32_t *pp, const double *start, const double *stop,
              const int32_t *event, double *covar, const double *offset, const double *weights,
              const int32_t *nstrat, const int32_t *strata, const int32_t *sort1, const int32_t *sort2,
              double *means, double *beta, double *u, double *imat_data, double *loglik, int32_t *flag,
              double *work, const double *eps, const double *toler, double *method) {
    const int32_t p = *pp;
    // Tested before anything is written, so beta, u, imat, means and covar go back as they came
    // in.
    if (!ag_orders_sound(*np, *nstrat, strata, sort1, sort2)) {
        // Nothing is computed from order vectors that do not index the data.
        *flag = 1000;
        *maxiter = 0;
        loglik[0] = loglik[1] = NAN;
        return;
    }
    ag_data c = make_data(np, pp, start, stop, event, covar, offset, weights, work, *method);
    double **imat = S_dmatrix(imat_data, p, p);
    centre_covariates(c.x, c.n, p, means);
    cox_newton([&](const double *b, double *uu, double **im) { return ag3_pass(c, strata, sort1, sort2, b, uu, im); },
               p, maxiter, beta, work + 2 * static_cast<int64_t>(p) * p + 2 * p, c.a, u, imat, loglik, flag, *eps,
               *toler, method);
}

void S_agfit_null(const int32_t *np, const int32_t *method, const double *start, const double *stop,
                  const int32_t *event, const double *offset, const double *weights, const int32_t *strata,
                  double *loglik) {
    const int32_t n = *np;
    double L = 0;
    int32_t person = 0;
    while (person < n) {
        if (event[person] != 1) {
            person++;
            continue;
        }
        const double time = stop[person];
        double denom = 0, e = 0, wsum = 0;
        int32_t deaths = 0;
        for (int32_t k = person; k < n; k++) {
            const double r = std::exp(offset[k]) * weights[k];
            // Tied events stay in denom in full; their share is taken off at the logarithm below.
            if (start[k] < time) denom += r;
            if (stop[k] == time && event[k] == 1) {
                deaths++;
                e += r;
                L += offset[k] * weights[k];
                wsum += weights[k];
            }
            if (strata[k] == 1) break;
        }
        // The row at person is itself an event at this time, so deaths is at least 1.
        const double wtave = wsum / deaths;
        int32_t j = 0;
        for (int32_t k = person; k < n && stop[k] == time; k++) {
            // j advances on events only, so censored rows in the tie do not shift the Efron
            // fraction.
            if (event[k] == 1) L -= wtave * std::log(denom - (*method * static_cast<double>(j++) / deaths) * e);
            person++;
            // Without this stop, a next stratum that opens with the same stop time would be
            // charged to this denom.
            if (strata[k] == 1) break;
        }
    }
    *loglik = L;
}
