// Non-recursive quicksort of an index vector with a last-element pivot;
// the smaller part of each split is sorted first, so the pending ranges
// never number more than about log2(n) (the stack grows as needed).
#include "stats/survival/cdf_sorts.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(survival_cdf_sort_signatures) = {
    {"sortr_", "x:real[abs(n)] n:int ind:int[abs(n)]"},
    {"sortd_", "x:dbl[abs(n)] n:int ind:int[abs(n)]"},
    {"sortii_", "x:int[abs(n)] n:int ind:int[abs(n)]"},
    {"points_",
     "a:real[nrows] b:real[nrows] prob:real[nrows] se:real[nrows] sefl:int[1] nrows:int xpts:real[nrows] "
     "ppts:real[nrows] spts:real[nrows] npts:int[1]"},
};

void exchan_(int32_t *a, int32_t *b) { std::swap(*a, *b); }

// Compares the values behind two 1-based indices. A NaN difference fails both tests and counts as
// equal, so NaN values get no definite place in the order.
int32_t icompr_(const int32_t *i, const int32_t *j, const void *x) {
    const float d = static_cast<const float *>(x)[*i - 1] - static_cast<const float *>(x)[*j - 1];
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
int32_t icompd_(const int32_t *i, const int32_t *j, const void *x) {
    const double d = static_cast<const double *>(x)[*i - 1] - static_cast<const double *>(x)[*j - 1];
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
int32_t icompi_(const int32_t *i, const int32_t *j, const void *x) {
    // Compared directly, because a difference such as 2000000000 - (-2000000000) would overflow
    // int32.
    const int32_t a = static_cast<const int32_t *>(x)[*i - 1], b = static_cast<const int32_t *>(x)[*j - 1];
    return a < b ? -1 : a > b ? 1 : 0;
}

// Orders ind and leaves x untouched. For x = {3, 1, 2} the pivot is index 3; the first swap gives
// {2, 1, 3}, and moving the pivot into place gives {2, 3, 1}, the values 1, 2, 3. Equal values may
// change their relative order.
void sortxx_(const void *x, const int32_t *n, int32_t *ind, censored_compare cmp) {
    const int32_t nn = *n < 0 ? -*n : *n;
    if (*n >= 0)
        for (int32_t k = 0; k < nn; k++) ind[k] = k + 1;
    if (nn <= 1) return;
    // A given order must point into x; one that does not is left alone
    // rather than read outside the values.
    for (int32_t k = 0; k < nn; k++)
        if (ind[k] < 1 || ind[k] > nn) return;
    // ind is addressed 1-based below, as the ranges are.
    auto at = [&](int32_t k) -> int32_t & { return ind[k - 1]; };
    std::vector<std::pair<int32_t, int32_t>> pending{{1, nn}};
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        if (lo >= hi) continue;
        const int32_t pivot = at(hi);
        int32_t i = lo - 1, j = hi;
        for (;;) {
            // This scan needs no bound, as it stops at hi on the pivot itself; the downward scan
            // has no such stop and needs j > i.
            do i++;
            while (cmp(&at(i), &pivot, x) < 0);
            do j--;
            while (j > i && cmp(&at(j), &pivot, x) > 0);
            if (i > j) break;
            exchan_(&at(i), &at(j));
            if (i == j) break;
        }
        exchan_(&at(i), &at(hi));
        std::pair<int32_t, int32_t> left{lo, i - 1}, right{i + 1, hi};
        const bool left_larger = (i - lo) >= (hi - i);
        // The list is taken from its end, so the part pushed last is sorted next.
        pending.push_back(left_larger ? left : right);
        pending.push_back(left_larger ? right : left);
    }
}

void sortr_(const float *x, const int32_t *n, int32_t *ind) { sortxx_(x, n, ind, icompr_); }
void sortd_(const double *x, const int32_t *n, int32_t *ind) { sortxx_(x, n, ind, icompd_); }
void sortii_(const int32_t *x, const int32_t *n, int32_t *ind) { sortxx_(x, n, ind, icompi_); }

// Writes at most one point per row, packed to the front of the output arrays, with npts counting
// them.
void points_(const float *a, const float *b, const float *prob, const float *se, const int32_t *sefl,
             const int32_t *nrows, float *xpts, float *ppts, float *spts, int32_t *npts) {
    *npts = 0;
    for (int32_t k = 0; k < *nrows; k++) {
        if (!(prob[k] > 0)) continue;
        float P = prob[k], E = *sefl == 1 ? se[k] : 0;
        if (k > 0) {
            float w = 1;
            // With b going from 2 to 6 and the previous a at 4, w = 0.5 * 2 / 4 = 0.25, so P is a
            // quarter of the previous probability plus three quarters of this one. Where b does
            // not rise, w stays 1 and the previous probability is taken.
            if (b[k] - b[k - 1] > 0) w = 0.5f * (a[k - 1] - b[k - 1]) / (b[k] - b[k - 1]);
            P = w * prob[k - 1] + (1 - w) * prob[k];
            E = w * se[k - 1] + (1 - w) * se[k];
        }
        // Points at exactly 0 or 1 are dropped, which a final probability of 1 with w = 0 would
        // otherwise give.
        if (P > 0 && P < 1) {
            xpts[*npts] = b[k];
            ppts[*npts] = P;
            spts[*npts] = E;
            ++*npts;
        }
    }
}
