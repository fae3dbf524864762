// AVAS.  Arrays are column-major and indexed from 0 here: x(j, i) is
// x[j + n*i], tx the same, z(j, c) is z[j + n*(c-1)] for the columns named
// from 1 as below, m(k, i) the observation (from 1) at rank k.
#include "stats/smooth/avas.h"

#include <algorithm>
#include <cmath>

#include "stats/smooth/ace.h"
#include "stats/smooth/by_code.h"
#include "stats/smooth/running_lines.h"
#include "stats/smooth/smooth_state.h"
#include "stats/smooth/supsmu.h"

namespace {

// Alternates between two steps until R² settles: an additive fit of the current response by
// backfitting, and a new response transformation that evens out the spread of the residuals. The
// second step smooths the log residuals against the fitted values, turns the smooth into a
// reciprocal spread and integrates it. The routines share the columns of z, with the fitted sum in
// column 10 and scratch from column 11, so each call overwrites values an earlier one left there.
// Smoothing settings come from the shared state.
float *column(float *z, long n, int c) { return z + n * (c - 1); }

// Flat runs of a monotone smooth become straight rises ending half-way to
// the neighbouring levels (in place, left to right).
void unflatten(long n, float *s) {
    for (long j0 = 0; j0 < n;) {
        long j1 = j0;
        while (j1 + 1 < n && s[j1 + 1] == s[j0]) j1++;
        if (j1 > j0) {
            // For 1, 3, 3, 3, 5 the run has dl = dr = 1 and slope 1, which gives 1, 2, 3, 4, 5. To
            // the left, s[j0 - 1] may already have been raised by the previous run.
            float dl = j0 > 0 ? (s[j0] - s[j0 - 1]) / 2 : 0.0f;
            const float dr = j1 < n - 1 ? (s[j1 + 1] - s[j1]) / 2 : 0.0f;
            float slope = (dl + dr) / float(j1 - j0);
            // A run at either end has one neighbour only, whose half-gap is used on both sides: 3,
            // 3, 5 becomes 2, 4, 5. If the whole vector is flat, both gaps are 0 and it stays
            // unchanged.
            if (dl == 0 || dr == 0) {
                slope *= 2;
                if (dl == 0) dl = dr;
            }
            for (long k = j0; k <= j1; k++) s[k] = s[k] - dl + slope * float(k - j0);
        }
        j0 = j1 + 1;
    }
}

// Every run of equal x gets the plain mean of its smooth values.
void tie_plain_means(long n, const float *x, float *s) {
    // Relies on x being sorted, so that equal values are adjacent.
    for (long j = 0; j < n;) {
        long e = j + 1;
        double sum = s[j];
        for (; e < n && x[e] == x[j]; e++) sum += s[e];
        if (e - j > 1) std::fill(s + j, s + e, float(sum / double(e - j)));
        j = e;
    }
}

} // namespace

extern "C" {

void montne_(float *v, const int32_t *n) { acemontne_(v, n); }

void smothr_(const int32_t *l, const int32_t *n_, const float *x, const float *y, const float *w,
             float *smo, float *scr) {
    const avas_parameters &par = smooth_st().avas;
    const long n = *n_;
    // x is taken as ascending, and unlike acesmothr_ there is no separate group for missing
    // abscissae.
    if (*l >= ACE_CATEGORICAL) return run_means(n, x, y, w, smo);
    if (*l == ACE_LINEAR) return weighted_line(n, x, y, w, smo);
    avassupsmu_(n_, x, y, w, l, &par.span, &par.bass, smo, scr);
    if (*l != ACE_MONOTONE) return;
    nearer_monotone(n, smo, scr);
    unflatten(n, smo);
    // Has to come last: straightening a flat run can give tied x different values, and a
    // transformation needs one value for each x.
    tie_plain_means(n, x, smo);
}

void calcmu_(const int32_t *n_, const int32_t *p_, const int32_t *l, float *z, const float *tx) {
    const long n = *n_, p = *p_;
    // The fitted sum always goes to column 10 of z, which is where avbakfit_ and avas_ pick it up.
    float *fit = column(z, n, 10);
    for (long j = 0; j < n; j++) {
        float s = 0;
        for (long i = 0; i < p; i++)
            if (l[i] > 0) s += tx[j + n * i];
        fit[j] = s;
    }
}

void ctsub_(const int32_t *n_, const float *u, const float *v, const float *y, float *ty) {
    // Integrates v over u from u[0] to each y by trapezoids, holding v constant beyond both ends.
    // With u = (0, 2) and v = (1, 3), y = 1 gives 1.5 and y = 3 gives 4 + 3 = 7. u must be
    // ascending; y need not be.
    const long n = *n_;
    for (long j = 0; j < n; j++) {
        if (y[j] <= u[0]) {
            ty[j] = (y[j] - u[0]) * v[0];
            continue;
        }
        float s = 0;
        long i = 1;
        for (; i < n && u[i] < y[j]; i++) s += (u[i] - u[i - 1]) * (v[i] + v[i - 1]) / 2;
        if (y[j] > u[n - 1]) {
            s += (y[j] - u[n - 1]) * v[n - 1];
        } else {
            // u(i-1) < y <= u(i): the part of trapezoid i up to y.
            const float d = y[j] - u[i - 1];
            // The division is by a positive gap, since u[i - 1] < y <= u[i] here even when u has
            // ties.
            s += 0.5f * d * (2 * v[i - 1] + d * (v[i] - v[i - 1]) / (u[i] - u[i - 1]));
        }
        ty[j] = s;
    }
}

void avbakfit_(const int32_t *iter, const float *delrsq, float *rsq, const double *sw, const int32_t *l,
               float *z, const int32_t *m, const float *x, float *e, float *tx, const float *w,
               const int32_t *n_, const int32_t *p_, const int32_t *np) {
    const avas_parameters &par = smooth_st().avas;
    const long n = *n_, p = *p_;
    float *z1 = column(z, n, 1), *z2 = column(z, n, 2), *z6 = column(z, n, 6), *z7 = column(z, n, 7);
    float *fit = column(z, n, 10), *work = column(z, n, 11);
    calcmu_(n_, p_, l, z, tx);
    // e arrives as a copy of the response and leaves as the residual, so the caller must not pass
    // ty itself.
    for (long j = 0; j < n; j++) e[j] -= fit[j];
    int32_t passes = 0;
    float r0;
    do {
        // Holds the value from the previous pass; the loop ends when a whole pass over the
        // predictors moves R² by no more than the threshold, or at once with a single predictor.
        r0 = *rsq;
        passes++;
        for (long i = 0; i < p; i++) {
            if (l[i] <= 0) continue;
            const int32_t *mi = m + n * i;
            float *t = tx + n * i;
            for (long k = 0; k < n; k++) {
                const long j = mi[k] - 1;
                z1[k] = e[j] + t[j];
                z2[k] = x[j + n * i];
                z7[k] = w[j];
            }
            smothr_(&l[i], n_, z2, z1, z7, z6, work);
            double sm = 0;
            for (long k = 0; k < n; k++) sm += double(z7[k]) * z6[k];
            const float mean = float(sm / *sw);
            double sv = 0;
            for (long k = 0; k < n; k++) {
                z6[k] -= mean;
                sv += double(z7[k]) * (z1[k] - z6[k]) * (z1[k] - z6[k]);
            }
            *rsq = float(1 - sv / *sw);
            // Every update is accepted, even one that lowers R², unlike in acemace_; rsq is
            // therefore the value after the last predictor smoothed.
            for (long k = 0; k < n; k++) {
                const long j = mi[k] - 1;
                t[j] = z6[k];
                e[j] = z1[k] - z6[k];
            }
        }
    } while (passes < par.max_iterations && std::fabs(*rsq - r0) > *delrsq && *np > 1);
    // Applies only to the first fit, before the main loop: if nothing was explained, the
    // predictors themselves become the starting transformations, so that the fitted sum is not
    // flat.
    if (*rsq == 0 && *iter == 0)
        for (long i = 0; i < p; i++)
            if (l[i] > 0) std::copy(x + n * i, x + n * (i + 1), tx + n * i);
}

void avas_(const int32_t *p_, const int32_t *n_, const float *x, const float *y, const float *w,
           const int32_t *l, const float *delrsq, float *tx, float *ty, float *rsq, int32_t *ierr,
           int32_t *m, float *z, float *yspan, int32_t *iter, float *iters) {
    avas_parameters &par = smooth_st().avas;
    const long n = *n_, p = *p_;
    *ierr = 0;
    if (par.max_iterations > 100) {  // the rows of the history
        *ierr = AVAS_TOO_MANY_ITERATIONS;
        return;
    }
    int32_t used = 0;
    // Only positive codes count; zero and negative ones leave a predictor out throughout.
    for (long i = 0; i < p; i++) used += l[i] > 0;
    double sw = 0, sy = 0, syy = 0;
    for (long j = 0; j < n; j++) {
        sw += w[j];
        sy += double(w[j]) * y[j];
        syy += double(w[j]) * y[j] * y[j];
    }
    if (!(sw > 0)) {
        *ierr = AVAS_NO_WEIGHT;
        return;
    }
    // Weighted variance as mean square minus squared mean; a value that is not positive stops
    // here, before the division by its root.
    const double mean = sy / sw, var = syy / sw - mean * mean;
    if (!(var > 0)) {
        *ierr = AVAS_CONSTANT_RESPONSE;
        return;
    }
    const float sd = float(std::sqrt(var));
    // Mean 0 and variance 1 make sw the total sum of squares, as the R² formulas assume.
    for (long j = 0; j < n; j++) ty[j] = float((y[j] - mean) / sd);
    float *z2 = column(z, n, 2), *z4 = column(z, n, 4), *z5 = column(z, n, 5), *z6 = column(z, n, 6);
    float *z7 = column(z, n, 7), *z8 = column(z, n, 8), *z9 = column(z, n, 9), *fit = column(z, n, 10);
    const int32_t one = 1;
    for (long i = 0; i < p; i++) {
        if (l[i] <= 0) continue;
        int32_t *mi = m + n * i;
        for (long j = 0; j < n; j++) {
            mi[j] = static_cast<int32_t>(j + 1);
            z2[j] = x[j + n * i];
        }
        avassort_(z2, mi, &one, n_);
    }
    *rsq = 0;
    *iter = 0;
    if (par.window > 10) par.window = 10;
    float window[10];
    std::fill(window, window + 10, 100.0f);
    int32_t slot = 0;
    // The fit works on a copy because it turns its argument into residuals. It also reads tx
    // before writing it, so the incoming columns of the predictors in use are the starting
    // transformations.
    std::copy(ty, ty + n, z9);
    avbakfit_(iter, delrsq, rsq, &sw, l, z, m, x, z9, tx, w, n_, p_, &used);
    // With a linear response ty stays the standardised y, so the loop only refits once and then
    // leaves.
    const bool linear_response = l[p] == ACE_LINEAR;
    // Column p + 1 of m, counted from 0, so m needs p + 2 columns. It holds the order of the
    // fitted values, which changes in every iteration.
    int32_t *order = m + n * (p + 1);
    for (;;) {
        ++*iter;
        if (!linear_response) {
            calcmu_(n_, p_, l, z, tx);
            for (long j = 0; j < n; j++) {
                float r = ty[j] - fit[j];
                // The floor keeps the logarithm finite for an exact fit.
                if (std::fabs(r) < 1.0e-10f) r = 1.0e-10f;
                z2[j] = std::log(std::sqrt(r * r));
                order[j] = static_cast<int32_t>(j + 1);
            }
            // Sorts fit in place, so until calcmu_ runs again fit[k] belongs to observation
            // order[k] and no longer to k.
            avassort_(fit, order, &one, n_);
            for (long k = 0; k < n; k++) {
                z4[k] = z2[order[k] - 1];
                z5[k] = w[order[k] - 1];
            }
            float dof, rss;
            rlsmo_(fit, z4, z5, yspan, &dof, n_, z6, &rss, z7);
            for (long k = 0; k < n; k++) {
                // The smooth is of log absolute residuals, so this is the reciprocal of the local
                // spread: where residuals are twice as large, the transformation rises half as
                // steeply.
                z7[k] = std::exp(-z6[k]);
                z8[k] = ty[order[k] - 1];
            }
            // Evaluates the integral at the current ty, so the new transformation is composed with
            // the old one rather than built from y again.
            ctsub_(n_, fit, z7, z8, z9);
            double sm = 0;
            for (long k = 0; k < n; k++) sm += double(z5[k]) * z9[k];
            const float centre = float(sm / sw);
            double sv = 0, sf = 0;
            for (long k = 0; k < n; k++) {
                const float v = z9[k] - centre;
                ty[order[k] - 1] = v;
                sv += double(z5[k]) * v * v;
                sf += double(z5[k]) * fit[k] * fit[k];
            }
            // A response or fitted sum without spread is left unscaled.
            if (sv > 0) {
                const float unit = float(std::sqrt(sv / sw));
                for (long j = 0; j < n; j++) ty[j] /= unit;
            }
            if (sf > 0) {
                // The predictor transformations share one divisor, so their relative sizes are
                // kept while their sum gets mean square 1.
                const float unit = float(std::sqrt(sf / sw));
                for (long i = 0; i < p; i++)
                    if (l[i] > 0)
                        for (long j = 0; j < n; j++) tx[j + n * i] /= unit;
            }
        }
        std::copy(ty, ty + n, z9);
        avbakfit_(iter, delrsq, rsq, &sw, l, z, m, x, z9, tx, w, n_, p_, &used);
        // Needed because the last calcmu_ inside the fit ran before the transformations were
        // updated.
        calcmu_(n_, p_, l, z, tx);
        double sr = 0;
        for (long j = 0; j < n; j++) sr += double(w[j]) * (ty[j] - fit[j]) * (ty[j] - fit[j]);
        *rsq = float(1 - sr / sw);
        // The history has two columns of 100 rows, the iteration number and its R²; the iteration
        // limit checked on entry keeps the index within them.
        iters[*iter - 1] = float(*iter);
        iters[100 + *iter - 1] = *rsq;
        window[slot] = *rsq;
        slot = (slot + 1) % par.window;
        float lo = 100, hi = -100;
        for (int32_t k = 0; k < par.window; k++) {
            lo = std::min(lo, window[k]);
            hi = std::max(hi, window[k]);
        }
        if (hi - lo <= *delrsq || *iter >= par.max_iterations || linear_response) break;
    }
}
}
