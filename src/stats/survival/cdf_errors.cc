// Standard errors of the nonparametric estimate from the observed
// information in the free masses (the positive ones but the last, whose
// mass is one minus the others): the packed information, its inverse by
// Cholesky factors, and the variances of the cumulative sums.  Intervals
// without mass repeat the error of the one before them; the first, when
// it has none, has no error (NaN); a failed inversion leaves NaN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "stats/survival/cdf_estimate.h"

namespace {

// The work runs from cdfesi_, which counts the positive masses, through cdfcm_, which sums one
// rank-one term per observation and one per truncation range, to invpx_ and then cdfcs_. They
// share one packed layout, the lower triangle by rows with v at most u: (1,1), (2,1), (2,2), (3,1)
// sit at 0, 1, 2, 3. cdfesi_, cdfcm_ and cdfcs_ must use the same test for a positive mass, its
// float value above eps, or the free indices stop matching the intervals.
inline size_t packed(int32_t u, int32_t v) { return static_cast<size_t>(u) * (u - 1) / 2 + v - 1; }  // v <= u

// For a term w log s, s being the mass in from..to, the negative second derivative is w/s^2 times
// au*av, the derivatives of s in two free masses. A truncation range divides the likelihood, hence
// the minus sign.
void cdffac_(int32_t from, int32_t to, std::vector<double> &I, const double *p, double w, bool truncation,
             double eps, int32_t nfree, int32_t nty, const std::vector<int32_t> &positive_before) {
    if (truncation && nty == 0) return;
    double s = 0;
    for (int32_t k = from; k <= to; k++) s += static_cast<float>(p[k - 1]);
    if (s == 0) return;
    const double c = (truncation ? -w : w) / (s * s);
    const int32_t jf = 1 + positive_before[from - 1];
    const int32_t jl = positive_before[to];  // jf - 1 + positives in from..to
    if (jl < jf) return;
    (void)eps;
    // The last positive mass is one minus the others, so a run holding it loses 1 in each
    // derivative. With nfree 2 and a run over positives 2 and 3, s is 1 - p1 and the derivatives
    // are -1 and 0.
    const double last_dep = jl == nfree + 1 ? 1 : 0;
    for (int32_t u = 1; u <= nfree; u++) {
        const double au = (jf <= u && u <= jl ? 1 : 0) - last_dep;
        if (au == 0) continue;
        for (int32_t v = 1; v <= u; v++) {
            const double av = (jf <= v && v <= jl ? 1 : 0) - last_dep;
            I[packed(u, v)] += c * au * av;
        }
    }
}

}  // namespace

void invpx_(double *a, int32_t n, int32_t *ier) {
    *ier = 0;
    auto A = [&](int32_t i, int32_t j) -> double & { return a[packed(i, j)]; };
    const double small = static_cast<float>(0.0625 / n);
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = 1; j <= i; j++) {
            double s = A(i, j);
            for (int32_t k = 1; k < j; k++) s -= A(i, k) * A(j, k);
            if (j < i) {
                A(i, j) = s * A(j, j);
            } else {
                const double before = A(i, i);
                // The pivot s is judged against the diagonal before elimination: a zero or
                // negative s fails, and so does one too small to change that value once scaled.
                // The matrix is then left half factored.
                if (before + s * small <= before) {
                    *ier = 1;
                    return;
                }
                A(i, i) = 1 / std::sqrt(s);
            }
        }
    // T = inverse of L, in place: the diagonal already holds 1/L_ii.
    for (int32_t i = 2; i <= n; i++)
        for (int32_t j = 1; j < i; j++) {
            double s = 0;
            // Rows above i already hold T, while A(i,k) for k >= j is still L. This needs i and j
            // to ascend, since each result overwrites an element that later columns no longer
            // read.
            for (int32_t k = j; k < i; k++) s += A(i, k) * (k == j ? A(j, j) : A(k, j));
            A(i, j) = -A(i, i) * s;
        }
    // Inverse = T' T.
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = 1; j <= i; j++) {
            double s = 0;
            // Rows i and below are still T here; A(i,i) is overwritten last in its row, after each
            // A(i,j) has used it.
            for (int32_t k = i; k <= n; k++) s += A(k, i) * A(k, j);
            A(i, j) = s;
        }
}

void cdfcm_(const int32_t *first, const int32_t *last, const int32_t *tfirst, const int32_t *tlast, const double *p,
            double *I, const float *weights, int32_t m, int32_t nrow, int32_t, int32_t nty, int32_t, int32_t,
            double eps, int32_t ntri, int32_t nfree) {
    std::vector<int32_t> positive_before(static_cast<size_t>(m) + 1);  // positives among 1..k at [k]
    for (int32_t k = 1; k <= m; k++)
        positive_before[k] = positive_before[k - 1] + (static_cast<float>(p[k - 1]) > eps ? 1 : 0);
    std::vector<double> packed_I(static_cast<size_t>(ntri));
    for (int32_t i = 0; i < nrow; i++) {
        if (first[i] <= 0) continue;
        const double w = weights[i];
        cdffac_(first[i], last[i], packed_I, p, w, false, eps, nfree, nty, positive_before);
        cdffac_(nty > 0 ? tfirst[i] : 1, nty > 0 ? tlast[i] : m, packed_I, p, w, true, eps, nfree, nty,
                positive_before);
    }
    std::copy(packed_I.begin(), packed_I.end(), I);
}

void cdfmat_(const double *, int32_t, int32_t, double, const double *, int32_t, int32_t, int32_t) {}

void cdfcs_(double *se, const double *V, int32_t m, int32_t, int32_t, int32_t, const double *p, double eps, int32_t,
            int32_t nfree) {
    double acc = 0;
    for (int32_t j = 1; j <= nfree; j++) {
        // The variance of the first j masses' sum grows by the new diagonal element and twice its
        // covariances with the earlier ones.
        acc += V[packed(j, j)];
        for (int32_t t = 1; t < j; t++) acc += 2 * V[packed(j, t)];
        se[j - 1] = std::sqrt(acc);
    }
    for (int32_t k = nfree + 1; k <= m; k++) se[k - 1] = 0;
    for (int32_t k = 1; k <= m - 1; k++) {
        if (static_cast<float>(p[k - 1]) > eps) continue;
        // Spreads the errors from free masses to intervals. With masses +, 0, +, + the errors a,
        // b, 0, 0 become a, a, b, 0; k must ascend, so that the entry copied is already in its
        // final place.
        for (int32_t t = m - 2; t >= k; t--) se[t] = se[t - 1];  // se(t+1) = se(t), 1-based
        se[k - 1] = k == 1 ? std::numeric_limits<double>::quiet_NaN() : se[k - 2];
    }
}

void cdfzs_(int32_t m, int32_t *ier, double *se, int32_t nfree, int32_t maxfree) {
    for (int32_t k = 0; k < m; k++) se[k] = 0;
    *ier = nfree > maxfree ? 21 : 23;
}

void cdfesi_(const float *weights, const int32_t *first, const int32_t *last, const int32_t *tfirst,
             const int32_t *tlast, const double *p, double *se, int32_t m, int32_t nrow, double eps, int32_t nty,
             int32_t *ier, int32_t maxfree) {
    int32_t npos = 0;
    for (int32_t k = 0; k < m; k++) npos += static_cast<float>(p[k]) > eps ? 1 : 0;
    const int32_t nfree = npos - 1;
    if (!(nfree > 0 && nfree <= maxfree)) {
        cdfzs_(m, ier, se, nfree, maxfree);
        return;
    }
    const int32_t ntri = nfree * (nfree + 1) / 2, mm = m * (m - 1) / 2, kprint = 0;
    std::vector<double> I(static_cast<size_t>(ntri));
    cdfcm_(first, last, tfirst, tlast, p, I.data(), weights, m, nrow, kprint, nty, mm, m - 1, eps, ntri, nfree);
    cdfmat_(I.data(), m - 1, kprint, eps, p, ntri, m, nfree);
    invpx_(I.data(), nfree, ier);
    if (*ier) {
        *ier = 22;
        for (int32_t k = 0; k < m; k++) se[k] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    cdfmat_(I.data(), m - 1, kprint, eps, p, ntri, m, nfree);
    cdfcs_(se, I.data(), m, mm, m - 1, kprint, p, eps, ntri, nfree);
}
