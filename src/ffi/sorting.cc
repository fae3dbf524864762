// Singleton's quicksort (median of three, deferred larger part, straight
// insertion of short segments) over keys with an optional companion.
//
// The scans and the insertion are bounded by the segment and the vector:
// for ordered keys the bounds never bind (the pivot choice and the sentinel
// stop them first); with NaN keys or an inconsistent comparison they keep
// every access inside x(1..n).
#include "ffi/sorting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/line_output.h"
#include "ffi/missing_values.h"

namespace {

struct no_companion {};

// Keys x and an optional companion c, 1-based; an item is a key with the
// companion's value.
template <typename K, typename C>
struct sort_view {
    K *x;
    C *c;
    struct item {
        K key;
        C comp;
    };
    item get(long i) const { return {x[i - 1], c ? c[i - 1] : C{}}; }
    void put(long i, const item &v) const {
        x[i - 1] = v.key;
        if (c) c[i - 1] = v.comp;
    }
};

template <typename K>
struct natural_order {
    bool gt(K a, K b) const { return a > b; }
    bool lt(K a, K b) const { return a < b; }
    bool le(K a, K b) const { return a <= b; }
};

struct routine_order {
    sort_compare compare;
    bool gt(int32_t a, int32_t b) const { return compare(&a, &b) > 0; }
    bool lt(int32_t a, int32_t b) const { return compare(&a, &b) < 0; }
    bool le(int32_t a, int32_t b) const { return compare(&a, &b) <= 0; }
};

// Positions of the caller's list of wanted positions (partial sorts).
struct wanted {
    const int32_t *ind = nullptr;
    long count = 0;
};

template <typename V, typename O>
void singleton_sort(const V &v, long n, const O &o, const wanted &w) {
    if (n < 1) return;
    const bool partial = w.ind != nullptr;
    long il[65], iu[65], rlo[65], rhi[65];
    long m = 1, i = 1, j = n, lo = 1, hi = w.count;
    long k, l;
    typename V::item t, tt;
    auto key = [&](long p) { return v.get(p).key; };

step2:
    if (i >= j) goto step10;
step3: {
    k = i;
    long ij = (i + j) / 2;
    t = v.get(ij);
    if (o.gt(key(i), t.key)) {
        v.put(ij, v.get(i));
        v.put(i, t);
        t = v.get(ij);
    }
    l = j;
    if (o.lt(key(j), t.key)) {
        v.put(ij, v.get(j));
        v.put(j, t);
        t = v.get(ij);
        if (o.gt(key(i), t.key)) {
            v.put(ij, v.get(i));
            v.put(i, t);
            t = v.get(ij);
        }
    }
}
step4:
    l--;
    while (l > i && o.gt(key(l), t.key)) l--;
    tt = v.get(l);
    k++;
    while (k < j && o.lt(key(k), t.key)) k++;
    if (k <= l) {
        v.put(l, v.get(k));
        v.put(k, tt);
        goto step4;
    }
    if (partial && lo > hi) goto step10;
    if (l - i > j - k) {
        il[m] = i;
        iu[m] = l;
        if (partial) {
            long old_lo = lo;
            while (lo <= hi && w.ind[lo - 1] < k) lo++;
            rlo[m] = old_lo;
            rhi[m] = lo - 1;
        }
        i = k;
    } else {
        il[m] = k;
        iu[m] = j;
        if (partial) {
            long old_hi = hi;
            while (hi >= lo && w.ind[hi - 1] > l) hi--;
            rlo[m] = hi + 1;
            rhi[m] = old_hi;
        }
        j = l;
    }
    m++;
    if (partial && lo > hi) goto step10;
step8:
    if (j - i > 10) goto step3;
    if (i == 1) goto step2;
    for (long q = i; q <= j - 1; q++) {
        t = v.get(q + 1);
        if (!o.le(key(q), t.key)) {
            long r = q;
            do {
                v.put(r + 1, v.get(r));
                r--;
            } while (r >= 1 && o.gt(key(r), t.key));
            v.put(r + 1, t);
        }
    }
step10:
    m--;
    if (m == 0) return;
    i = il[m];
    j = iu[m];
    if (partial) {
        lo = rlo[m];
        hi = rhi[m];
        if (lo > hi) goto step10;
    }
    goto step8;
}

template <typename K, typename C = no_companion>
void sort_keys(K *x, const int32_t *n, C *c = nullptr) {
    singleton_sort(sort_view<K, C>{x, c}, *n, natural_order<K>{}, wanted{});
}

template <typename K>
void partial_sort(K *x, const int32_t *n, const int32_t *ind, const int32_t *ni) {
    if (*ni < 0 || *n < 0) rtl_abort("Error: psort: number of items<0");
    const int32_t mode = sizeof(K) == 4 ? 3 : 4;
    for (int32_t k = 0; k < *n; k++)
        if (nnatst_(&x[k], &mode)) rtl_abort("Error: No NAs/NaNs allowed in psort");
    if (*ni == 0 || *n < 2) return;
    // The search narrows the wanted list from both ends, so it must be in
    // increasing order; a list given otherwise is put in order first
    // rather than answered wrongly.
    std::vector<int32_t> ordered;
    if (!std::is_sorted(ind, ind + *ni)) {
        ordered.assign(ind, ind + *ni);
        std::sort(ordered.begin(), ordered.end());
        ind = ordered.data();
    }
    singleton_sort(sort_view<K, no_companion>{x, nullptr}, *n, natural_order<K>{}, wanted{ind, *ni});
}

template <typename K>
void order_of(K *x, const int32_t *n, int32_t *order) {
    for (int32_t k = 0; k < *n; k++) order[k] = k + 1;
    sort_keys(x, n, order);
}

}  // namespace

extern "C" {

void sort_(float *x, const int32_t *n) { sort_keys(x, n); }
void sortr8_(double *x, const int32_t *n) { sort_keys(x, n); }
void sorti_(int32_t *x, const int32_t *n) { sort_keys(x, n); }
void sortp_(float *x, const int32_t *n, int32_t *p) { sort_keys(x, n, p); }
void sortp8_(double *x, const int32_t *n, int32_t *p) { sort_keys(x, n, p); }
void sortpi_(int32_t *x, const int32_t *n, int32_t *p) { sort_keys(x, n, p); }
void sortpr_(float *x, const int32_t *n, float *y) { sort_keys(x, n, y); }

void sortpf_(int32_t *x, const int32_t *n, int32_t *p, sort_compare compare) {
    singleton_sort(sort_view<int32_t, int32_t>{x, p}, *n, routine_order{compare}, wanted{});
}

void sortl_(float *x, const int32_t *n, int32_t *order) { order_of(x, n, order); }
void sortl8_(double *x, const int32_t *n, int32_t *order) { order_of(x, n, order); }

void psort_(float *x, const int32_t *n, const int32_t *ind, const int32_t *ni) { partial_sort(x, n, ind, ni); }
void psort8_(double *x, const int32_t *n, const int32_t *ind, const int32_t *ni) { partial_sort(x, n, ind, ni); }

}  // extern "C"
