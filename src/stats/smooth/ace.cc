// ACE.  Arrays are column-major and indexed from 0 here: x(i, j) is
// x[i + p*j], tx(j, i, s) is tx[j + n*i + n*p*s], m(k, i) the observation
// (from 1) at rank k of variable i.  Weight sums of a group or a fit that
// are not positive give the group 0 instead of a division by zero.
#include "stats/smooth/ace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ffi/ffi.h"
#include "stats/smooth/by_code.h"
#include "stats/smooth/smooth_state.h"
#include "stats/smooth/supsmu.h"

namespace {

// Weighted mean of y over [first, last), 0 when the weights sum to 0 or less.
float group_mean(const float *y, const float *w, long first, long last) {
    // Summed in double so that long single-precision columns do not lose their small terms.
    double sy = 0, sw = 0;
    for (long j = first; j < last; j++) {
        sy += double(w[j]) * y[j];
        sw += w[j];
    }
    return sw > 0 ? float(sy / sw) : 0.0f;
}

// Subtracts the weighted mean of the non-missing values of v, setting the
// missing ones to 0; false (v all 0) when those weights sum to 0 or less.
bool centre(float *v, const float *w, long n, float missing) {
    double sv = 0, sw = 0;
    for (long j = 0; j < n; j++)
        if (v[j] < missing) {
            sv += double(w[j]) * v[j];
            sw += w[j];
        }
    // The negated test also catches a NaN weight sum, which would otherwise spread through the
    // whole column.
    if (!(sw > 0)) {
        std::fill(v, v + n, 0.0f);
        return false;
    }
    const float mean = float(sv / sw);
    // After centring, 0 is the weighted mean, so a missing value contributes nothing to the
    // additive fit.
    for (long j = 0; j < n; j++) v[j] = v[j] < missing ? v[j] - mean : 0.0f;
    return true;
}

double weighted_sum(const float *a, const float *w, long n) {
    double s = 0;
    for (long j = 0; j < n; j++) s += double(w[j]) * a[j];
    return s;
}

} // namespace

extern "C" {

void acemontne_(float *v, const int32_t *n_) {
    const long n = *n_;
    // Pools adjacent violators in place, each position counting once. From 3, 4, 1 the second
    // block first pools forward to 3, 2.5, 2.5 and then backward to 8/3 three times. Starting eb
    // at -1 makes an empty vector skip the loop.
    long bb, eb = -1;
    while (eb < n - 1) {
        bb = eb + 1;
        eb = bb;
        while (eb < n - 1 && v[bb] == v[eb + 1]) eb++;
        // Pool with the following block while this one lies above it ...
        while (eb < n - 1 && v[eb] > v[eb + 1]) {
            const long br = eb + 1;
            long er = br;
            while (er < n - 1 && v[er + 1] == v[br]) er++;
            // Equal values form one block, so its length is found by scanning and no separate
            // block table is needed; the mean is weighted by both lengths.
            const float pooled = (v[bb] * float(eb - bb + 1) + v[br] * float(er - br + 1)) / float(er - bb + 1);
            eb = er;
            std::fill(v + bb, v + eb + 1, pooled);
        }
        // ... then with the preceding ones while they lie above it.
        while (bb > 0 && v[bb - 1] > v[bb]) {
            const long el = bb - 1;
            long bl = el;
            while (bl > 0 && v[bl - 1] == v[el]) bl--;
            const float pooled = (v[bb] * float(eb - bb + 1) + v[bl] * float(el - bl + 1)) / float(eb - bl + 1);
            // Pooling backward raises the block, perhaps above its successor. The next outer pass
            // starts at that successor and repairs this with its own backward loop.
            bb = bl;
            std::fill(v + bb, v + eb + 1, pooled);
        }
    }
}

void acesmothr_(const int32_t *l, const int32_t *n_, const float *x, const float *y, const float *w,
                float *smo, float *scr) {
    // x must arrive ascending, with y and w in the same order; the span, bass and missing-value
    // threshold come from the shared state, not from arguments.
    const ace_parameters &par = smooth_st().ace;
    // The sign of a code only tells acemace_ where the starting values come from, so the magnitude
    // alone chooses the smoother.
    const int32_t code = std::abs(*l);
    long n = *n_;
    // Missing abscissae sort last and form one group.
    long first_missing = n;
    while (first_missing > 0 && x[first_missing - 1] >= par.missing) first_missing--;
    if (first_missing < n) {
        const float mean = group_mean(y, w, first_missing, n);
        std::fill(smo + first_missing, smo + n, mean);
    }
    // From here on the smoothers see only the observations with known x; if there are none, the
    // group mean above is the whole result.
    n = first_missing;
    if (n == 0) return;
    if (code == ACE_CATEGORICAL) return run_means(n, x, y, w, smo);
    if (code == ACE_LINEAR) return weighted_line(n, x, y, w, smo);
    const int32_t count = static_cast<int32_t>(n);
    // The smooth, periodic and monotone codes all come here; the monotone one then has its result
    // adjusted in a second step that reuses scr.
    acesupsmu_(&count, x, y, w, &code, &par.span, &par.bass, smo, scr);
    if (code == ACE_MONOTONE) nearer_monotone(n, smo, scr);
}

void acescale_(const int32_t *p_, const int32_t *n_, const float *w, const double *sw, const float *ty,
               float *tx, const float *eps, const int32_t *maxit, float *r, float *sc) {
    const long p = *p_, n = *n_;
    // sc is divided into four vectors of length p: coefficients, gradient, direction, and the
    // coefficients at the start of the pass.
    float *c = sc, *g = sc + p, *d = sc + 2 * p, *c0 = sc + 3 * p;
    std::fill(c, c + p, 0.0f);
    auto along = [&](const float *coef, long j) {  // Σ coef(i)·tx(j, i)
        double s = 0;
        for (long i = 0; i < p; i++) s += double(coef[i]) * tx[j + n * i];
        return s;
    };
    double h = 0;
    // Finds the coefficients of the least-squares fit of ty on the columns of tx by conjugate
    // gradients, at most p steps to a pass. Each pass restarts from the plain gradient, which
    // sheds accumulated rounding error.
    for (int32_t pass = 1;; pass++) {
        std::copy(c, c + p, c0);
        for (long step = 1; step <= p; step++) {
            // The residual is stored already multiplied by its weight, so the gradient and the
            // numerator below need no further weighting.
            for (long j = 0; j < n; j++) r[j] = float((ty[j] - along(c, j)) * w[j]);
            double s = 0;
            for (long i = 0; i < p; i++) {
                double gi = 0;
                for (long j = 0; j < n; j++) gi += double(r[j]) * tx[j + n * i];
                g[i] = float(-2 * gi / *sw);
                s += double(g[i]) * g[i];
            }
            // A zero gradient means the minimum is reached; leaving here also keeps the next step
            // from dividing by h = 0.
            if (s <= 0) break;
            // The first step goes straight downhill, so h and the old direction are not read
            // before they are set.
            for (long i = 0; i < p; i++) d[i] = step == 1 ? -g[i] : float(-g[i] + s / h * d[i]);
            h = s;
            double num = 0, den = 0;
            for (long j = 0; j < n; j++) {
                const double dt = along(d, j);
                num += dt * r[j];
                den += w[j] * dt * dt;
            }
            if (!(den > 0)) break;
            // The exact minimum along d. For tx = (1, -1), ty = (2, -2) and unit weights, g = -4,
            // d = 4 and delta = 16/32, so c becomes 2 in one step.
            const double delta = num / den;
            for (long i = 0; i < p; i++) c[i] = float(c[i] + delta * d[i]);
        }
        float change = 0;
        for (long i = 0; i < p; i++) change = std::max(change, std::fabs(c[i] - c0[i]));
        if (change < *eps || pass >= *maxit) break;
    }
    // A column of zeros, as an unused predictor has, gets a zero gradient and so keeps the
    // coefficient 0.
    for (long i = 0; i < p; i++)
        for (long j = 0; j < n; j++) tx[j + n * i] *= c[i];
}

void acemace_(const int32_t *p_, const int32_t *n_, const float *x, const float *y, const float *w,
              const int32_t *l, const float *delrsq, const int32_t *ns, float *tx, float *ty, float *rsq,
              int32_t *ierr, int32_t *m, float *z, int32_t *counts) {
    ace_parameters &par = smooth_st().ace;
    const long p = *p_, n = *n_;
    *ierr = 0;
    // There are p + 1 codes, the last one for the response. They are checked before anything is
    // written to tx or ty.
    for (long i = 0; i <= p; i++)
        if (l[i] < -5 || l[i] > 5) {
            *ierr = 6;
            return;
        }
    if (l[p] == 0) {
        *ierr = 4;
        return;
    }
    long used = 0;
    for (long i = 0; i < p; i++) used += l[i] != 0;
    if (used == 0) {
        *ierr = 5;
        return;
    }
    double sw = 0;
    for (long j = 0; j < n; j++) sw += w[j];
    if (!(sw > 0)) {
        *ierr = 1;
        return;
    }
    // The scaling step's work area lies in the scratch from column 6 on.
    if (5 * p > 7 * n) rtl_abort("Error: ace: more predictors than 7n/5");
    // Five columns of z have fixed roles and the remaining seven, from work on, are handed to the
    // scaling step and the smoothers as scratch. z1 to z4 hold values in rank order, while e is in
    // observation order.
    float *z1 = z, *z2 = z + n, *z3 = z + 2 * n, *z4 = z + 3 * n, *e = z + 4 * n, *work = z + 5 * n;
    const int32_t count = static_cast<int32_t>(n), pcount = static_cast<int32_t>(p);
    auto X = [&](long i, long j) { return x[i + p * j]; };
    auto sum_tx = [&](const float *t, long j) {
        float s = 0;
        for (long i = 0; i < p; i++)
            if (l[i] != 0) s += t[j + n * i];
        return s;
    };
    // Each solution has its own slices of tx and ty; later ones are kept apart from earlier ones
    // only by the projection in the response step.
    for (long s = 0; s < *ns; s++) {
        float *txs = tx + n * p * s, *tys = ty + n * s;
        // A positive response code starts from y itself; a negative one keeps what the caller left
        // in ty. Predictors follow the same rule for tx.
        if (l[p] > 0) std::copy(y, y + n, tys);
        for (long i = 0; i < p; i++) {
            float *t = txs + n * i;
            if (l[i] == 0) std::fill(t, t + n, 0.0f);
            else if (l[i] > 0)
                for (long j = 0; j < n; j++) t[j] = X(i, j);
            if (l[i] != 0) centre(t, w, n, par.missing);
        }
        if (!centre(tys, w, n, par.missing)) {
            *ierr = 1;
            return;
        }
        double qq = 0;
        for (long j = 0; j < n; j++) qq += double(w[j]) * tys[j] * tys[j];
        // Code 2 reports a constant y, code 3 a constant starting transformation supplied by the
        // caller.
        if (!(qq / sw > 0)) {
            *ierr = l[p] > 0 ? 2 : 3;
            return;
        }
        // ty gets weighted mean square 1, so sw is its total sum of squares, and every R² below
        // can be computed as 1 - residual sum / sw.
        const float scale = float(1 / std::sqrt(qq / sw));
        for (long j = 0; j < n; j++) tys[j] *= scale;
        // The ranks depend only on x and y, so they are found once and serve all solutions.
        if (s == 0) {
            for (long i = 0; i <= p; i++) {
                if (i < p && l[i] == 0) continue;
                int32_t *mi = m + n * i;
                for (long j = 0; j < n; j++) {
                    mi[j] = static_cast<int32_t>(j + 1);
                    z1[j] = i < p ? X(i, j) : y[j];
                }
                const int32_t one = 1;
                acesort_(z1, mi, &one, &count);
            }
        }
        // Scales the starting transformations jointly before the first pass; e and work serve only
        // as scratch here, and e is recomputed before it is next read.
        acescale_(&pcount, &count, w, &sw, tys, txs, delrsq, &pcount, e, work);
        rsq[s] = 0;
        if (par.window > 10) par.window = 10;
        float window[10];
        // R² is at most 1 with non-negative weights, so the 100s keep the spread large until each
        // slot in use is overwritten. With a window of 3 and a small threshold, the outer loop
        // cannot stop by convergence before its third iteration.
        std::fill(window, window + 10, 100.0f);
        int32_t outer = 0, slot = 0;
        for (;;) {
            outer++;
            int32_t inner = 0;
            float r0;
            do {
                r0 = rsq[s];
                inner++;
                // Recomputed at the start of each inner pass because the response step changes ty,
                // and to discard drift from the updates.
                for (long j = 0; j < n; j++) e[j] = tys[j] - sum_tx(txs, j);
                for (long i = 0; i < p; i++) {
                    if (l[i] == 0) continue;
                    const int32_t *mi = m + n * i;
                    float *t = txs + n * i;
                    for (long k = 0; k < n; k++) {
                        const long j = mi[k] - 1;
                        // Adding back the predictor's own term gives the partial residual, that
                        // is, what the other predictors leave unexplained. It is gathered in rank
                        // order since the smoother needs ascending abscissae.
                        z1[k] = e[j] + t[j];
                        z2[k] = X(i, j);
                        z4[k] = w[j];
                    }
                    const int32_t code = std::abs(l[i]);
                    acesmothr_(&code, &count, z2, z1, z4, z3, work);
                    const float mean = float(weighted_sum(z3, z4, n) / sw);
                    double sv = 0;
                    for (long k = 0; k < n; k++) {
                        z3[k] -= mean;
                        sv += double(z4[k]) * (z1[k] - z3[k]) * (z1[k] - z3[k]);
                    }
                    const float fit = float(1 - sv / sw);
                    if (!(fit > rsq[s])) continue;  // an update that does not raise R² is refused
                    rsq[s] = fit;
                    // Scattered back through the ranks. t and e change together, so e stays ty
                    // minus the sum of the transformations; a refused update leaves both as they
                    // were.
                    for (long k = 0; k < n; k++) {
                        const long j = mi[k] - 1;
                        t[j] = z3[k];
                        e[j] = z1[k] - z3[k];
                    }
                }
            } while (used > 1 && inner < par.max_iterations && rsq[s] - r0 > *delrsq);
            const int32_t *mr = m + n * p;
            for (long k = 0; k < n; k++) {
                const long j = mr[k] - 1;
                z2[k] = y[j];
                z4[k] = w[j];
                // The roles are reversed here: the sum of the predictor transformations is
                // smoothed against y to give the new response transformation.
                z1[k] = sum_tx(txs, j);
            }
            const int32_t code = std::abs(l[p]);
            acesmothr_(&code, &count, z2, z1, z4, z3, work);
            // Removes the projection on each earlier solution. Those have mean square 1, so the
            // weighted mean product c is itself the coefficient; without this step a later
            // solution could converge to the first one again.
            for (long t = 0; t < s; t++) {
                const float *tyt = ty + n * t;
                double c = 0;
                for (long k = 0; k < n; k++) c += double(z4[k]) * z3[k] * tyt[mr[k] - 1];
                c /= sw;
                for (long k = 0; k < n; k++) z3[k] = float(z3[k] - c * tyt[mr[k] - 1]);
            }
            const float mean = float(weighted_sum(z3, z4, n) / sw);
            double sq = 0;
            for (long k = 0; k < n; k++) {
                z3[k] -= mean;
                sq += double(z4[k]) * z3[k] * z3[k];
            }
            if (!(sq / sw > 0)) {
                *ierr = 3;
                return;
            }
            const float unit = float(std::sqrt(sq / sw));
            // Restoring mean square 1 is what keeps the R² formula valid in the next iteration,
            // and it prevents the transformations from shrinking towards 0.
            for (long k = 0; k < n; k++) tys[mr[k] - 1] = z3[k] / unit;
            double sr = 0;
            for (long j = 0; j < n; j++) {
                const double r = tys[j] - sum_tx(txs, j);
                sr += w[j] * r * r;
            }
            // Measured afresh against the new ty, so it can lie below the value the inner loop
            // reached, and the next inner pass starts from it.
            rsq[s] = float(1 - sr / sw);
            window[slot] = rsq[s];
            slot = (slot + 1) % par.window;
            float lo = 100, hi = -100;
            for (int32_t k = 0; k < par.window; k++) {
                lo = std::min(lo, window[k]);
                hi = std::max(hi, window[k]);
            }
            if (hi - lo <= *delrsq || outer >= par.max_iterations) break;
        }
        if (par.recording > 0) counts[s] = outer;
    }
}
}
