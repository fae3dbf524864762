// The data of the nonparametric estimate: its checks, Turnbull's innermost
// intervals (each opened by a lower end directly followed, in the sorted
// ends, by an upper end) and each observation's run of them inside its own
// interval and inside its truncation range.  Exact values are widened and
// censoring points moved inward by a relative 1e-5 to 4e-5, so that ties
// order as they must.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "stats/survival/cdf_estimate.h"
#include "stats/survival/cdf_sorts.h"
#include "stats/survival/censored_layout.h"

namespace {

// cdfstr_ turns each observation into a pair of shifted ends, sorts them all, picks out the
// innermost intervals and gives each observation its run through run_of; cdftru_ then does the
// same for the truncation ranges. cdfckd_ has to pass first, as the later steps rely on its codes
// and ordered ends. Ends of 1e30 in size stand for infinity and 1e31 marks an observation left
// out, so the comparisons depend on these sizes. The shift is k * 1e-5 times the size of x, but at
// least k * 1e-5, so it works at zero too.
float delta(int k, float x) { return std::max(k * 1e-5f * std::fabs(x), k * 1e-5f); }

// The difference is relative to a: 100 and 100.05 count as equal, 100 and 101 do not. The floor of
// 0.001 keeps the divisor positive.
bool differ(float a, float b) { return std::fabs(a - b) / std::max(a, 0.001f) > 0.001f; }

// The first k (1-based) with lo <= L_k and the last with R_k <= hi after it.
void run_of(float lo, float hi, const float *L, const float *R, int32_t m, int32_t *first, int32_t *last) {
    const int32_t f = static_cast<int32_t>(std::lower_bound(L, L + m, lo) - L);  // 0-based
    // No interval starts at or after lo; a first of 0 makes cdfcm_ skip the observation.
    if (f == m) {
        *first = 0;
        *last = m;
        return;
    }
    *first = f + 1;
    // The search starts after interval f, so f itself belongs to the run whatever hi is, and last
    // is never below first. L and R must both ascend.
    const int32_t l = static_cast<int32_t>(std::upper_bound(R + f + 1, R + m, hi) - R);
    *last = l;  // the first 0-based index past hi, which is the 1-based last
}

}  // namespace

void cdfckd_(const float *y, int32_t ny, const float *ty, int32_t nty, const float *codes, const float *weights,
             const float *tcodes, int32_t nrow, float tol, int32_t *ier) {
    *ier = 0;
    if (nrow < 1) { *ier = 1; return; }
    if (ny != 1 && ny != 2) { *ier = 2; return; }
    if (nty < 0 || nty > 2) { *ier = 3; return; }
    if (tol > 0.1f || tol < 0) { *ier = 4; return; }
    const size_t n = static_cast<size_t>(nrow);
    for (size_t i = 0; i < n; i++) {
        if (weights[i] < 0) { *ier = 5; return; }
        const int32_t code = censored_code(codes[i]);
        // Code 0 takes the row out, so its times and truncation are not checked.
        if (code == 0) continue;
        if (code < 0 || code > 5) { *ier = 6; return; }
        const float a = y[i], b = y[(ny - 1) * n + i];
        if (code == 4) {
            if (a >= b) { *ier = 8; return; }
            if (ny == 1) { *ier = 9; return; }
        } else if (differ(a, b)) {
            *ier = 7;
            return;
        }
        if (nty > 0) {
            const int32_t t = censored_code(tcodes[i]);
            if (t < 1 || t > 4) { *ier = 10; return; }
            const float t1 = ty[i], tn = ty[(nty - 1) * n + i];
            if ((t == 2 || t == 3) && differ(t1, tn)) { *ier = 11; return; }
            if (t == 4) {
                if (t1 >= tn) { *ier = 12; return; }
                if (nty == 1) { *ier = 13; return; }
            }
        }
    }
}

void cdfstr_(const float *y, int32_t ny, float *ends, int32_t *order, int32_t *first, int32_t *last,
             const float *codes, const float *weights, int32_t nrow, float *lower, float *upper, int32_t *mp) {
    const size_t n = static_cast<size_t>(nrow);
    for (size_t i = 0; i < n; i++) {
        const int32_t code = censored_code(codes[i]);
        const float a = y[i], b = y[(ny - 1) * n + i];
        float lo = 1e31f, hi = 1e31f;
        if (static_cast<int32_t>(weights[i] + 0.01f) != 0 && code >= 1 && code <= 5) {
            // At time 5 an exact value spans 4.99995 to 5.00005, right censoring starts at 5.0001
            // and left censoring ends at 4.9999, so neither censored range takes in the exact
            // value.
            switch (code) {
                case 2: lo = a + delta(2, a), hi = 1e30f; break;
                case 3: lo = -1e30f, hi = b - delta(2, b); break;
                case 4: lo = a + delta(3, a), hi = b - delta(3, b); break;
                default: lo = a - delta(1, a), hi = b + delta(1, b); break;
            }
        }
        ends[i] = lo;
        ends[n + i] = hi;
    }
    const int32_t two_n = 2 * nrow;
    sortr_(ends, &two_n, order);
    std::vector<int32_t> open, close;
    int32_t pending = 0;
    for (int32_t s = 0; s < two_n; s++) {
        const int32_t j = order[s];
        const float v = ends[j - 1];
        if (v >= 1e31f) continue;
        // A later lower end replaces the pending one, and upper ends with none pending are passed
        // over. The ranges 1 to 4, 2 to 3 and 5 to 6 leave the intervals 2 to 3 and 5 to 6.
        if (j <= nrow) {
            pending = j;
        } else if (pending) {
            lower[open.size()] = ends[pending - 1];
            upper[open.size()] = v;
            open.push_back(pending);
            close.push_back(j - nrow);
            pending = 0;
        }
    }
    const int32_t m = static_cast<int32_t>(open.size());
    *mp = m;
    for (int32_t k = 0; k < m; k++) {
        order[k] = open[k];
        order[m + k] = close[k];
    }
    for (size_t i = 0; i < n; i++) {
        first[i] = last[i] = 0;
        if (ends[i] >= 1e31f) continue;
        run_of(ends[i], ends[n + i], lower, upper, m, &first[i], &last[i]);
    }
}

void cdftru_(const float *ends, const float *ty, int32_t nty, const float *tcodes, int32_t nrow, const float *lower,
             const float *upper, int32_t m, int32_t *tfirst, int32_t *tlast, int32_t *ier) {
    const size_t n = static_cast<size_t>(nrow);
    for (size_t i = 0; i < n; i++) {
        tfirst[i] = 1;
        tlast[i] = m;
        if (nty <= 0 || ends[i] >= 1e31f) continue;
        float tlo = -1e32f, thi = 1e32f;
        const int32_t t = censored_code(tcodes[i]);
        const float t1 = ty[i], tn = ty[(nty - 1) * n + i];
        if (t == 2) thi = t1 + delta(4, t1);
        if (t == 3) tlo = tn - delta(4, tn);
        if (t == 4) tlo = t1 - delta(4, t1), thi = tn + delta(4, tn);
        // The range was widened by the largest shift, so an exact 5 with an upper bound of 5 still
        // fits: 5.00005 against 5.0002. An unbounded side, at 1e32, lies beyond the 1e30 of an
        // infinite end.
        if (ends[i] < tlo || thi < ends[n + i]) {
            *ier = 16;
            return;
        }
        int32_t f, l;
        run_of(tlo, thi, lower, upper, m, &f, &l);
        tfirst[i] = f == 0 ? 1 : f;
        tlast[i] = l;
    }
}
