// Product-limit passes of the nonparametric estimate, with Greenwood
// standard errors: forward for exact and right-censored observations with
// delayed entry, reverse for exact and left-censored ones with right
// truncation.  Observations are classified by the run of innermost
// intervals they cover, not by their code.  Computed in double precision.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "stats/survival/cdf_estimate.h"

namespace {

// One pass; arrays indexed 1..m (element 0 unused).
void plestx_(const std::vector<double> &enter, const std::vector<double> &d, const std::vector<double> &add,
             const std::vector<double> &remove, int32_t m, int32_t lmax, int32_t rmin, bool reverse, double *prob,
             double *se) {
    // r carries the weight still at risk into the next step. With m = 3, unit weights in each
    // interval and all entering at 1, j = 1 has N = 3 and D = 1, so S = 2/3, V = 1/6 and the
    // standard error is sqrt(4/9 * 1/6), about 0.272.
    double r = 0, S = 1, V = 0;
    for (int32_t k = 1; k <= m; k++) {
        const int32_t j = reverse ? m - k + 1 : k;
        const double N = r + enter[j], D = d[j] + add[j];
        const double q = N > 0 ? D / N : 0;
        S *= 1 - q;
        double sej = 0;
        // When D uses up the whole risk set the Greenwood term would divide by zero, so V is left
        // as it was and the error stays 0.
        if ((N - D) * N > 0) {
            V += D / ((N - D) * N);
            sej = std::sqrt(S * S * V);
        }
        r = N - D - remove[j];
        if (!reverse && j >= lmax) {
            prob[j - 1] = std::fabs(1 - S);
            se[j - 1] = sej;
        }
        // Going down, S after step j estimates the probability up to j - 1, hence slot j - 2; j =
        // 1 has nothing below it.
        if (reverse && j != 1 && j < rmin) {
            prob[j - 2] = S;
            se[j - 2] = sej;
        }
    }
    prob[m - 1] = 1;
    se[m - 1] = 0;
}

}  // namespace

void cdfgkm_(const float *weights, const int32_t *first, const int32_t *last, const int32_t *tfirst,
             const int32_t *tlast, int32_t nrow, int32_t m, int32_t nty, double *prob, double *se, int32_t *ier) {
    std::fill(prob, prob + m, 5.0);
    std::fill(se, se + m, 7.0);
    const size_t cells = static_cast<size_t>(m) + 2;
    std::vector<double> d(cells), rc(cells), lc(cells), entry(cells), exit(cells);
    int32_t lmax = 1, rmin = m;
    bool left_cens = false, right_cens = false, left_trunc = false, right_trunc = false;
    *ier = 0;
    for (int32_t i = 0; i < nrow; i++) {
        const int32_t f = first[i], l = last[i];
        if (f == 0 || (f == 1 && l == m)) continue;
        const int32_t tf = nty > 0 ? tfirst[i] : 1, tl = nty > 0 ? tlast[i] : m;
        if (tl < l || f < tf) {
            *ier = 16;
            return;
        }
        const double w = weights[i];
        // Without truncation all the weight enters at 1 and leaves at m, so both passes start from
        // the full risk set.
        exit[tl] += w;
        entry[tf] += w;
        if (tl != m) right_trunc = true;
        if (tf != 1) left_trunc = true;
        if (f == 1 && l >= 2) {
            lc[l + 1] += w;
            lmax = std::max(lmax, l);
            left_cens = true;
        } else if (f < m && l == m) {
            rc[f - 1] += w;
            rmin = std::min(rmin, f);
            right_cens = true;
        } else if (f != l) {
            *ier = -25;
            return;
        } else {
            d[f] += w;
        }
    }
    if (left_trunc && left_cens) {
        *ier = -22;
        return;
    }
    if (right_trunc && (right_cens || left_trunc)) {
        *ier = -23;
        return;
    }
    // The forward pass books left-censored weight at l + 1, so its value at lmax is incomplete and
    // must be overwritten by the reverse pass, which fills slots 1 to rmin - 2. With lmax = 3,
    // rmin = 5 passes and rmin = 4 is refused.
    if (left_cens && right_cens && lmax + 1 >= rmin) {
        *ier = -24;
        return;
    }
    if (!right_trunc) plestx_(entry, d, lc, rc, m, lmax, rmin, false, prob, se);
    if (left_trunc) return;
    // With rmin beyond m the reverse pass writes each slot below m.
    if (!right_cens) rmin = m + 1;
    plestx_(exit, d, rc, lc, m, lmax, rmin, true, prob, se);
}
