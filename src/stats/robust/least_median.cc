// Least median of squares by elemental subsets (see least_median.h).  The
// subsets come in order from vexalgenpn_ or at random from the search's own
// generator, seeded with 0 in every call, so equal inputs give equal fits.
#include "stats/robust/least_median.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/robust/lms_helpers.h"
#include "stats/robust/mcd_subsets.h"

// Fits m responses on p predictors by trying subsets of p observations, solving each exactly and
// keeping per response the coefficients with the smallest criterion. sublms_ chooses the subset,
// exact_fit solves it for all responses at once, and the residuals of all n observations give the
// criterion. A response whose criterion falls below tol keeps its fit and is skipped from then on
// through active. A last pass turns the criteria of the remaining ones into scale and rsq.
KELB_ARG_SIGNATURES(robust_least_median_signatures) = {
    {"sublms_", "m:int p:int n:int intercept:int[1] ld:int[1] tol:dbl[1] xt:dbl[p*n] yt:dbl[m*n] yloc:dbl[p+m] "
                "yscl:dbl[p+m] diag:int[1] method:chr[1] h:int nsamp:int coef:dbl[(p+1)*m] best:int[p*m] "
                "r:dbl[n] w:dbl[n*m] rsq:dbl[m] active:int[m] nsing:int[1] count:int[1] xs:dbl[p*p] ys:dbl[p*m] "
                "b:dbl[p*m] idx:int[p] wa:dbl[n] wb:dbl[n] jpvt:int[p] qraux:dbl[p] wq:dbl[2*p] crit:dbl[m] "
                "scale:dbl[m] const:dbl[1]"},
};

namespace {

constexpr double QR_TOL = 1e-7;

// The exact fit through the subset: false when it is singular.
bool exact_fit(int32_t m, int32_t p, int32_t n, const double *xt, const double *yt, const int32_t *idx, double *xs,
               double *ys, double *b, int32_t *jpvt, double *qraux, double *wq, std::vector<double> &qty) {
    for (long j = 0; j < p; j++) {
        const long obs = idx[j] - 1;
        // xt and yt hold one observation per column, xs and ys one per row, so the copy
        // transposes.
        for (long c = 0; c < p; c++) xs[j + c * p] = xt[c + obs * p];
        for (long k = 0; k < m; k++) ys[j + k * p] = yt[k + obs * m];
    }
    (void)n;
    if (p == 1) {
        if (xs[0] == 0) return false;
        for (long k = 0; k < m; k++) b[k] = ys[k] / xs[0];
        return true;
    }
    for (int32_t j = 0; j < p; j++) jpvt[j] = j + 1;
    const int dims[2] = {p, p};
    int rank = 0;
    dqr_(xs, dims, jpvt, qraux, &QR_TOL, wq, &rank);
    if (rank != p) return false;
    const int job = 100, ny = m;
    int info = 0;
    dqrsl1_(xs, &dims[0], qraux, &dims[1], ys, &ny, qty.data(), b, &job, &info);
    return true;
}

}  // namespace

extern "C" {

void sublms_(const int32_t *m_, const int32_t *p_, const int32_t *n_, const int32_t *intercept, int32_t *ld,
             const double *tol_, const double *xt, const double *yt, const double *yloc, const double *yscl,
             const int32_t *diag, const char *method, const int32_t *h_, const int32_t *nsamp_, double *coef,
             int32_t *best, double *r, double *w, double *rsq, int32_t *active, int32_t *nsing, int32_t *count,
             double *xs, double *ys, double *b, int32_t *idx, double *wa, double *wb, int32_t *jpvt, double *qraux,
             double *wq, double *crit, double *scale, const double *cnst, size_t method_len) {
    const int32_t m = *m_, p = *p_, n = *n_, h = *h_, nsamp = *nsamp_;
    const double tol = *tol_;
    const long lc = p + 1;  // coef's leading dimension from here on
    *nsing = 0;
    *ld = p + 1;
    for (long k = 0; k < m; k++) active[k] = 0;
    // The scale factor divides by n - p and the criterion needs h in 1..n.
    if (p < 1 || p >= n || h < 1 || h > n) return;
    for (long k = 0; k < m; k++) active[k] = 1;
    const char how = method_len > 0 ? method[0] : 'A';
    const bool all = how == 'A', replace = how == 'R';
    int32_t seed = 0;
    bool seen = false;
    std::vector<double> qty(static_cast<size_t>(p) * m);
    if (all) {
        for (int32_t j = 0; j < p; j++) idx[j] = j + 1;
        // vexalgenpn_ is called before the first fit too, so the start is one short: p = 3 gives
        // 1, 2, 2.
        idx[p - 1] = p - 1;
    }
    int32_t it = 0, used = 0;
    const int32_t maxcount = 3 * nsamp;
    while (used < nsamp) {
        ++it;
        if (all) {
            vexalgenpn_(n_, p_, idx);
            ++*count;
        } else if (it <= 2) {
            // The first two subsets are fixed, the first p and the last p observations: n = 10 and
            // p = 3 give 1, 2, 3 and 10, 9, 8.
            for (int32_t j = 0; j < p; j++) idx[j] = it == 1 ? j + 1 : n - j;
            ++*count;
        } else {
            if (*count > maxcount) break;
            ranpn_(n_, p_, idx, nullptr, &seed, count, &maxcount);
            if (*count > maxcount) break;
        }
        if (!exact_fit(m, p, n, xt, yt, idx, xs, ys, b, jpvt, qraux, wq, qty)) {
            ++*nsing;
            // With method R a singular random subset is not charged to nsamp, so another is drawn;
            // maxcount is the limit on such a search.
            if (!(replace && it > 2 && p >= 2)) used++;
            continue;
        }
        used++;
        for (long k = 0; k < m; k++) {
            if (!active[k]) continue;
            double *bk = b + k * p;
            for (long i = 0; i < n; i++) {
                double fit = 0;
                for (long j = 0; j < p; j++) fit += bk[j] * xt[j + i * p];
                // wa is sorted below for the location step while r stays in observation order.
                r[i] = wa[i] = yt[k + i * m] - fit;
            }
            if (*intercept == 1) {
                double loc, s;
                rangs_(wa, n_);
                lmsloc_(wa, n_, h_, &loc, &s, tol_, wb, cnst);
                // The shift goes into coefficient and residuals alike, which agrees only if the
                // first row of xt is all ones.
                bk[0] += loc;
                for (long i = 0; i < n; i++) r[i] -= loc;
            }
            for (long i = 0; i < n; i++) wb[i] = std::fabs(r[i]);
            const double c = pull_(wa, wb, n_, h_);
            double *wk = w + k * static_cast<long>(n);
            const auto store = [&] {
                for (long j = 0; j < p; j++) coef[j + k * lc] = bk[j];
                coef[p + k * lc] = c;
                for (long j = 0; j < p; j++) best[j + k * p] = idx[j];
            };
            // Until a first regular subset has been stored, coef and w hold nothing to compare
            // with.
            if (seen) {
                if (c < tol) active[k] = 0;
                // w collects each observation's largest residual relative to the criterion over
                // the subsets tried.
                if (*diag == 1) {
                    // A zero criterion (tol = 0) gives no ratio to take.
                    for (long i = 0; i < n; i++)
                        wk[i] = !active[k] ? 0 : c > 0 ? std::max(wk[i], std::fabs(r[i]) / c) : wk[i];
                }
                // Strictly smaller, so the earliest subset wins a tie. A response switched off
                // just above is still stored here.
                if (c < coef[p + k * lc]) store();
            } else {
                store();
                if (c < tol) active[k] = 0;
                if (*diag != 0 && active[k] && c > 0)
                    for (long i = 0; i < n; i++) wk[i] = std::fabs(r[i]) / c;
            }
        }
        seen = true;
        double largest = 0;
        for (long k = 0; k < m; k++) largest = std::max(largest, coef[p + k * lc]);
        // All criteria are within tol, so the search ends with scale and rsq unwritten.
        if (largest <= tol) return;
    }
    if (!seen) {
        // Every subset was singular: nothing is fitted.
        for (long k = 0; k < m; k++) active[k] = 0;
        return;
    }
    // Widens the scale in small samples: n = 12, p = 2, h = 6 give f = 1 and F = 1.5, while h = n
    // gives F = 1.
    const double f = 10.0 / (n - p), F = 1 + f - f * (static_cast<double>(h) / n);
    for (long k = 0; k < m; k++) {
        if (!active[k]) continue;
        crit[k] = coef[p + k * lc];
        const double s = crit[k] * *cnst * F;
        // The last row of coef changes here from raw criterion to scale; crit keeps the raw value.
        scale[k] = coef[p + k * lc] = rsq[k] = s;
        for (long i = 0; i < n; i++) r[i] = yt[k + i * m];
        double s0;
        if (*intercept != 1) {
            for (long i = 0; i < n; i++) {
                // Without an intercept the spread is taken about zero, so the response goes back
                // to its original location and scale first, and s is multiplied by yscl to match.
                r[i] = r[i] * yscl[p + k] + yloc[p + k];
                wb[i] = std::fabs(r[i]);
            }
            rsq[k] = s * yscl[p + k];
            s0 = pull_(wa, wb, n_, h_) * *cnst;
        } else {
            double loc;
            rangs_(r, n_);
            lmsloc_(r, n_, h_, &loc, &s0, tol_, wb, cnst);
        }
        // F is in both scales and cancels; a ratio of 0.5 gives 0.75. 0 / 0 becomes 0, and a fit
        // with more spread than the bare response is clamped to 0.
        const double v = 1 - std::pow(rsq[k] / (s0 * F), 2);
        rsq[k] = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    }
}

}  // extern "C"
