// The subset-sum search.  A subset of a quarter is numbered from 1: number
// t holds the elements whose bit is set in t - 1.  A half's pair code packs
// the numbers of its two quarters, i * 2^(a+1) + j for the left half (and
// likewise with c for the right), so the codes fit 32 bits for n <= 58.
#include "stats/classic/subset_sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/arg_signatures.h"
#include "ffi/line_output.h"
#include "ffi/sorting.h"

KELB_ARG_SIGNATURES(statlib_subset_sums_signatures) = {
    {"napsak_", "x:real[n] n:int target:real[1] k:int dist:real[k] codes:int[2*k] nfound:int[1] which:lgl[n*k]"},
};

namespace {

std::vector<float> all_sums(const float *x, int q) {
    std::vector<float> s(size_t(1) << q, 0.0f);
    for (size_t t = 1; t < s.size(); t++) {
        int bit = 0;
        while (!((t >> bit) & 1)) bit++;
        s[t] = s[t & (t - 1)] + x[bit];  // the sum without its lowest element, plus it
    }
    return s;
}

// Sifts entry i (from 1) of a max-heap of m values down, carrying two
// companion vectors; the larger child wins, the left one on ties.
void sift_down(float *v, int32_t *c1, int32_t *c2, long i, long m) {
    while (i <= m / 2) {
        long child = 2 * i;
        if (child + 1 <= m && v[child] > v[child - 1]) child++;
        if (!(v[child - 1] > v[i - 1])) return;
        std::swap(v[i - 1], v[child - 1]);
        std::swap(c1[i - 1], c1[child - 1]);
        std::swap(c2[i - 1], c2[child - 1]);
        i = child;
    }
}

// A max-heap of rows with a key, a pair code and a position in the sorted
// sums of the row's second quarter.
struct half_heap {
    std::vector<float> key;
    std::vector<int32_t> code, pos;
    long m = 0;

    void sift(long i) { sift_down(key.data(), code.data(), pos.data(), i, m); }

    // Rows i = 1..m: key first(i) + add, code i * 2m + order(1), position 1.
    void build(const std::vector<float> &first, float add, int32_t first_order) {
        m = long(first.size());
        key.resize(m);
        code.resize(m);
        pos.assign(m, 1);
        for (long i = 0; i < m; i++) {
            key[i] = first[i] + add;
            code[i] = int32_t((i + 1) * 2 * m + first_order);
        }
        for (long i = m / 2; i >= 1; i--) sift(i);
    }

    // Moves the root to the next of the sorted sums (keys fall by their
    // step), or drops it when there is none.
    void pass(const std::vector<float> &sorted, const std::vector<int32_t> &order) {
        const long p = pos[0];
        if (p < long(sorted.size())) {
            key[0] -= sorted[p] - sorted[p - 1];
            code[0] += order[p] - order[p - 1];
            pos[0] = int32_t(p + 1);
        } else {
            key[0] = key[m - 1];
            code[0] = code[m - 1];
            pos[0] = pos[m - 1];
            m--;
        }
        sift(1);
    }
};

// The k best so far: a max-heap on the distance, filled from slot k down.
struct best_heap {
    float *dist;
    int32_t *left, *right;
    long k, found = 0;

    void sift(long i, long m) { sift_down(dist, left, right, i, m); }

    void offer(float d, int32_t l, int32_t r) {
        if (found < k) {
            const long slot = k - found;
            dist[slot - 1] = d;
            left[slot - 1] = l;
            right[slot - 1] = r;
            found++;
            sift(slot, k);
        } else if (d < dist[0]) {
            dist[0] = d;
            left[0] = l;
            right[0] = r;
            sift(1, k);
        }
    }

    void sort() {
        for (long m = k; m > 1; m--) {
            std::swap(dist[0], dist[m - 1]);
            std::swap(left[0], left[m - 1]);
            std::swap(right[0], right[m - 1]);
            sift(1, m - 1);
        }
    }
};

// The bits of v, lowest first, as logicals.
void write_bits(long v, int32_t *l) {
    for (long i = 0; v != 0; i++, v >>= 1) l[i] = (v & 1) ? -1 : 0;
}

}  // namespace

void napsak_(const float *x, const int32_t *np, const float *target, const int32_t *kp, float *dist,
             int32_t *codes, int32_t *nfound, int32_t *which) {
    const int n = *np;
    if (n < 1 || n > 58) rtl_abort("Error: napsak: number of values must be 1 to 58");
    if (*kp < 1) rtl_abort("Error: napsak: number of subsets wanted must be positive");
    const long k = *kp;
    const int h = n / 2, a = h / 2, b = h - a, c = (n - h) / 2;
    // Left half: quarter 2 sorted ascending with its numbers, quarter 1 negated.
    std::vector<float> s2 = all_sums(x + a, b), s4 = all_sums(x + a + b + c, n - h - c);
    std::vector<int32_t> o2(s2.size()), o4(s4.size());
    int32_t len = int32_t(s2.size());
    sortl_(s2.data(), &len, o2.data());
    for (float &v : s4) v = -v;
    len = int32_t(s4.size());
    sortl_(s4.data(), &len, o4.data());
    std::vector<float> s1 = all_sums(x, a), s3 = all_sums(x + a + b, c);
    for (float &v : s1) v = -v;
    half_heap lefts, rights;
    lefts.build(s1, -s2[0], o2[0]);
    rights.build(s3, -s4[0], o4[0]);
    best_heap best{dist, codes, codes + k, k};
    while (lefts.m > 0 && rights.m > 0) {
        const float total = rights.key[0] - lefts.key[0];
        const float d = std::fabs(total - *target);
        best.offer(d, lefts.code[0], rights.code[0]);
        if ((k == 1 && d == 0) || (best.found == k && dist[0] == 0)) break;
        if (total >= *target) rights.pass(s4, o4);
        else lefts.pass(s2, o2);
    }
    *nfound = int32_t(best.found);
    if (best.found == k) best.sort();
    std::fill(which, which + long(n) * best.found, 0);
    const long ml = 2L << a, mr = 2L << c;
    for (long r = 0; r < best.found; r++) {
        const long slot = k - best.found + r;
        int32_t *col = which + r * n;
        const long tl = codes[slot] - ml - 1, tr = codes[k + slot] - mr - 1;
        write_bits(tl / ml, col);
        write_bits(tl % ml, col + a);
        write_bits(tr / mr, col + a + b);
        write_bits(tr % mr, col + a + b + c);
    }
}
