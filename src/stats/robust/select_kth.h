// Partition-exchange selection (Hoare's FIND) shared by the subset searches:
// the pivot value is taken from the target position, comparisons are
// strict, so values equal to the pivot stop both scans and are exchanged.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/select_kth.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <cstdint>
#include <utility>

// The k-th smallest of v[1..n] (v one-based); v is partly reordered and
// exchanged(i, j) is told of every exchange of positions i and j.
template <typename F>
double select_kth(double *v, int64_t n, int64_t k, F exchanged) {
    int64_t l = 1, r = n;
    while (l < r) {
        const double x = v[k];
        int64_t i = l, j = r;
        while (i <= j) {
            while (v[i] < x) i++;
            while (x < v[j]) j--;
            if (i <= j) {
                std::swap(v[i], v[j]);
                exchanged(i++, j--);
            }
        }
        if (j < k) l = i;
        if (k < i) r = j;
    }
    return v[k];
}
