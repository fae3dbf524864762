// Turnbull's self-consistency (EM) iteration over the masses of the
// innermost intervals, truncation entering through ghost observations.
// Masses that should vanish converge slowly, so every few iterations the
// mass with the largest gradient is removed when it is already small, and
// a final cleaning loop repeats that until no mass qualifies.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "stats/survival/cdf_estimate.h"
#include "stats/survival/censored_layout.h"

namespace {

// Sums the 1-based run from..to, both ends included; an empty run gives 0.
double run_sum(const double *p, int32_t from, int32_t to) {
    double s = 0;
    for (int32_t k = from; k <= to; k++) s += p[k - 1];
    return s;
}

// a / b, or 0 when the share would fall below about 1e-31.
double divckd_(double a, double b) {
    // The decimal exponents are truncated to integers: a = 5e-31 and b = 200 give 30 + 2 = 32 and
    // return 0, while a = 5e-29 gives 28 + 2 = 30 and the quotient is kept.
    if (a == 0) return 0;
    const float af = static_cast<float>(a), bf = static_cast<float>(b);
    const int e1 = static_cast<int>(std::log10(std::fabs(1 / af))), e2 = static_cast<int>(std::log10(std::fabs(bf)));
    return e1 + e2 > 31 ? 0 : a / b;
}

void cdfemi_(const double *p, double *pnew, int32_t m, const int32_t *first, const int32_t *last,
             const float *weights, int32_t nty, const int32_t *tfirst, const int32_t *tlast, int32_t nrow,
             double total) {
    // Without truncation dividing by total makes the new masses sum to 1 at once; with it the
    // ghosts add an amount not known beforehand, so the sum is divided out at the end.
    const double scale = nty > 0 ? 1 : total;
    for (int32_t k = 0; k < m; k++) pnew[k] = 0;
    for (int32_t i = 0; i < nrow; i++) {
        const int32_t f = first[i], l = last[i];
        if (f <= 0 || l <= 0) continue;
        // A set whose every mass was removed carries nothing more.
        const double s = run_sum(p, f, l);
        if (!(s > 0)) continue;
        // The row's weight is split over its set in proportion to p. Weight 2 of total 10 over
        // masses 0.2 and 0.3 gives q = 0.4 and shares 0.08 and 0.12, together 2/10.
        const double q = weights[i] / (scale * s);
        for (int32_t k = f; k <= l; k++) pnew[k - 1] += q * p[k - 1];
        if (nty > 0) {
            const double st = run_sum(p, tfirst[i], tlast[i]);
            if (!(st > 0)) continue;
            // Ghosts stand for what truncation hid: with st = 0.8 and unit weight, the masses
            // outside the window share 0.2/0.8 = 0.25 among them.
            const double c = weights[i] / st;
            for (int32_t k = 1; k < tfirst[i]; k++) pnew[k - 1] += c * p[k - 1];
            for (int32_t k = tlast[i] + 1; k <= m; k++) pnew[k - 1] += c * p[k - 1];
        }
    }
    if (nty > 0) {
        double tot = 0;
        for (int32_t k = 0; k < m; k++) tot += pnew[k];
        for (int32_t k = 0; k < m; k++) pnew[k] = divckd_(pnew[k], tot);
    }
}

// Zeroes at most one mass of pnew and says whether it did. The masses are not rescaled here: the
// next cdfemi_ pass shares the weights out again over what is left.
bool cdfezk_(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast,
             const float *weights, int32_t nty, int32_t nrow, double *pnew, int32_t m, double *g, double factor,
             double threshold) {
    if (m <= 2) return false;
    cdfegr_(first, last, tfirst, tlast, weights, nty, nrow, pnew, m, g);
    int32_t best = 1;
    // The last mass is left out because the gradient treats it as 1 minus the others; on a tie the
    // later index wins.
    for (int32_t k = 1; k <= m - 1; k++)
        if (std::fabs(g[k - 1]) >= std::fabs(g[best - 1])) best = k;
    if (std::fabs(g[best - 1]) >= factor && pnew[best - 1] <= threshold) {
        pnew[best - 1] = 0;
        g[best - 1] = 0;
        return true;
    }
    return false;
}

}  // namespace

void cdfegr_(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast,
             const float *weights, int32_t nty, int32_t nrow, const double *p, int32_t m, double *g) {
    for (int32_t k = 0; k < m; k++) g[k] = 0;
    for (int32_t i = 0; i < nrow; i++) {
        const int32_t f = first[i], l = last[i];
        if (f <= 0) continue;
        const double s = run_sum(p, f, l);
        const double st = nty > 0 ? run_sum(p, tfirst[i], tlast[i]) : 1;
        if (!(s > 0) || !(st > 0)) continue;
        // Raising p[k] lowers the last mass by as much, so a set reaching m contributes -1/s for
        // each k. With s = 0.5 and the set 2..m, k = 1 gets -2 while k = 2 gets -2 + 2 = 0.
        double base = l == m ? -1 / s : 0;
        if (nty > 0 && tlast[i] == m) base += 1 / st;
        for (int32_t k = 1; k <= m - 1; k++) {
            // A zero mass keeps gradient 0, which is below the removal factor, so cdfezk_ does not
            // pick it again.
            if (!(p[k - 1] > 0)) continue;
            double t = base;
            if (f <= k && k <= l) t += 1 / s;
            if (nty > 0 && tfirst[i] <= k && k <= tlast[i]) t -= 1 / st;
            g[k - 1] += t * weights[i];
        }
    }
}

double cdf_loglik(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast,
                  const float *weights, int32_t nty, int32_t nrow, const double *p, int32_t m) {
    double ll = 0;
    for (int32_t i = 0; i < nrow; i++) {
        if (first[i] <= 0) continue;
        // A row of positive weight whose masses are all zero makes the result minus infinity.
        ll += weights[i] * std::log(run_sum(p, first[i], last[i]));
        if (nty > 0) ll -= weights[i] * std::log(run_sum(p, tfirst[i], tlast[i]));
    }
    (void)m;
    return ll;
}

void cdfema_(const float *weights, const float *codes, const int32_t *first, const int32_t *last,
             const int32_t *tfirst, const int32_t *tlast, double *prob, double *p, double *pnew, int32_t nrow,
             int32_t m, int32_t nty, int32_t nstart, int32_t maxit, float tol, float *change) {
    double total = 0, A = 0, B = 0;
    for (int32_t i = 0; i < nrow; i++) {
        const int32_t c = censored_code(codes[i]);
        if (c == 0) continue;
        total += weights[i];
        if (c != 3) A += weights[i];
        if (c != 2) B += weights[i];
    }
    // With total 100, of which 30 has code 3 and 10 has code 2, A = 70 and B = 90, so the limit on
    // the largest change is 0.7 tol.
    const double crit = std::fmin(A, B) * tol / total;
    const double factor = 1.01, threshold = static_cast<float>(1 / total);
    static const int period[3] = {10, 5, 2};
    for (int32_t j = 0; j < m; j++) p[j] = nstart > 0 ? prob[j] : 1.0 / m;
    // The starting masses must have been copied into p before this, since each gradient overwrites
    // prob.
    double *g = prob;  // the gradient's work, until the result is written
    int phase = 1;
    // No iteration run: no last change to report.
    *change = maxit > 0 ? 0 : std::numeric_limits<float>::quiet_NaN();
    bool converged = false;
    double dmax = 0;
    for (int32_t k = 1; k <= maxit; k++) {
        // Removal is tried more often as the iterations run out. For maxit = 200 it comes at k =
        // 11, 21 and so on, every fifth iteration from 100, and every second from 150.
        if (k == maxit - 100) phase = 2;
        if (k == maxit - 50) phase = 3;
        cdfemi_(p, pnew, m, first, last, weights, nty, tfirst, tlast, nrow, total);
        if (k >= 10 && k % period[phase - 1] == 1)
            cdfezk_(first, last, tfirst, tlast, weights, nty, nrow, pnew, m, g, factor, threshold);
        dmax = 0;
        for (int32_t j = 0; j < m; j++) {
            dmax = std::fmax(dmax, std::fabs(p[j] - pnew[j]));
            p[j] = pnew[j];
        }
        if (dmax <= crit) {
            converged = true;
            break;
        }
    }
    if (!converged && maxit > 0) *change = static_cast<float>(dmax);
    // This ends because a zeroed mass stays zero under the multiplicative update, so there are at
    // most m - 1 removals. The pass that removes nothing also leaves pnew shared out afresh after
    // the last removal.
    for (;;) {
        cdfemi_(p, pnew, m, first, last, weights, nty, tfirst, tlast, nrow, total);
        const bool removed = cdfezk_(first, last, tfirst, tlast, weights, nty, nrow, pnew, m, g, factor, threshold);
        for (int32_t j = 0; j < m; j++) p[j] = pnew[j];
        if (!removed) break;
    }
    // From here prob holds cumulative probabilities, no longer the gradient.
    long double acc = 0;
    for (int32_t j = 0; j < m; j++) {
        acc += pnew[j];
        prob[j] = static_cast<double>(acc);
    }
}
