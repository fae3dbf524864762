// The subset-sum search.  A subset of a quarter is numbered from 1: number
// t holds the elements whose bit is set in t - 1.  A half's pair code packs
// the numbers of its two quarters, i * 2^(a+1) + j for the left half (and
// likewise with c for the right), so the codes fit 32 bits for n <= 58.
#include "stats/classic/subset_sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// codes holds the k left codes followed by the k right ones, and which has one column of n
// logicals for each subset.
KELB_ARG_SIGNATURES(classic_subset_sums_signatures) = {
    {"napsak_", "x:real[n] n:int target:real[1] k:int dist:real[k] codes:int[2*k] nfound:int[1] which:lgl[n*k]"},
};

// For donap_, lrows and rrows give the lengths of the heap arrays on entry and are lowered as rows
// run out.
KELB_ARG_SIGNATURES(classic_subset_sum_step_signatures) = {
    {"napneg_", "s:real[m] m:int"},
    {"makehp_", "s:real[m] m:int code:int[m] pos:int[m] add:real[1] ord:int[1]"},
    {"napify_", "v:real[m] c1:int[m] c2:int[m] i:int[1] m:int"},
    {"napbst_", "d:real[1] code1:int[1] code2:int[1] dist:real[k] k:int codes1:int[k] codes2:int[k] nfound:int[1]"},
    {"napsrt_", "dist:real[k] k:int codes1:int[k] codes2:int[k] nfound:int[1]"},
    {"napdec_", "codes1:int[nfound] codes2:int[nfound] nfound:int which:lgl[n*nfound] n:int a:int b:int c:int"},
    {"napd2_", "v:int[1] l:lgl[32]"},
    {"donap_", "x:real[n] n:int target:real[1] k:int dist:real[k] codes:int[2*k] nfound:int[1] lkey:real[lrows] "
               "lcode:int[lrows] lpos:int[lrows] lrows:int[1] s2:real[n2] o2:int[n2] n2:int rkey:real[rrows] "
               "rcode:int[rrows] rpos:int[rrows] rrows:int[1] s4:real[n4] o4:int[n4] n4:int"},
};

namespace {

// The bits of v, lowest first, as logicals, at most room of them.
void write_bits(int64_t v, int32_t *l, int64_t room) {
    // Stops after the highest set bit and leaves the rest of l untouched, so the caller must have
    // cleared it; 5 writes -1, 0, -1.
    for (int64_t i = 0; v != 0 && i < room; i++, v /= 2) l[i] = (v % 2 != 0) ? -1 : 0;
}

// The root of a half heap passes to the next of its row's sorted sums
// (the key falls by their step), or the row is dropped when there is none.
void pass_root(float *key, int32_t *code, int32_t *pos, int32_t *m, const float *sorted, const int32_t *order,
               int32_t nsorted) {
    const int32_t p = pos[0];
    // pos counts from 1, so sorted[p] is already the next sum. As sorted ascends, the key can only
    // fall, and sifting down from the root is enough to restore the heap.
    if (p >= 1 && p < nsorted) {
        key[0] -= sorted[p] - sorted[p - 1];
        // The low part of the code is the subset number of the second quarter, so adding the
        // difference exchanges that number and leaves the row's part alone.
        code[0] += order[p] - order[p - 1];
        pos[0] = p + 1;
    } else {
        // The row has used all its sums: the last row takes its place and the heap shrinks by one.
        key[0] = key[*m - 1];
        code[0] = code[*m - 1];
        pos[0] = pos[*m - 1];
        --*m;
    }
    const int32_t root = 1;
    napify_(key, code, pos, &root, m);
}

}  // namespace

void allsum_(const float *x, const int32_t *q, float *s) {
    const size_t count = size_t(1) << *q;
    s[0] = 0;
    for (size_t t = 1; t < count; t++) {
        int bit = 0;
        while (!((t >> bit) & 1)) bit++;
        // The index t & (t - 1) is below t, so its sum is ready: s[6] is s[4] + x[1].
        s[t] = s[t & (t - 1)] + x[bit];  // the sum without its lowest element, plus it
    }
}

void napneg_(float *s, const int32_t *m) {
    for (int32_t i = 0; i < *m; i++) s[i] = -s[i];
}

void makehp_(float *s, const int32_t *mp, int32_t *code, int32_t *pos, const float *add, const int32_t *ord) {
    const int32_t m = *mp;
    for (int32_t i = 0; i < m; i++) {
        s[i] += *add;
        // The factor 2m leaves room for a second quarter with one element more than the first.
        // With m = 4, row 3 and number 1 the code is 3 * 8 + 1 = 25.
        code[i] = int32_t((int64_t(i) + 1) * 2 * m + ord[0]);
        pos[i] = 1;
    }
    // Sifts from the last parent back to the root, so both subtrees are heaps before their parent
    // is handled.
    for (int32_t i = m / 2; i >= 1; i--) napify_(s, code, pos, &i, mp);
}

// The larger child wins, the left one on ties.
void napify_(float *v, int32_t *c1, int32_t *c2, const int32_t *ip, const int32_t *mp) {
    // 64 bits, so that doubling the index cannot overflow.
    int64_t i = *ip;
    const int64_t m = *mp;
    if (i < 1) return;
    while (i <= m / 2) {
        int64_t child = 2 * i;
        if (child + 1 <= m && v[child] > v[child - 1]) child++;
        if (!(v[child - 1] > v[i - 1])) return;
        std::swap(v[i - 1], v[child - 1]);
        std::swap(c1[i - 1], c1[child - 1]);
        std::swap(c2[i - 1], c2[child - 1]);
        i = child;
    }
}

void napbst_(const float *d, const int32_t *code1, const int32_t *code2, float *dist, const int32_t *kp,
             int32_t *codes1, int32_t *codes2, int32_t *nfound) {
    const int32_t k = *kp;
    if (*nfound < 0 || *nfound > k) return;
    if (*nfound < k) {
        // The heap fills from the back: with k = 3 the slots are 3, 2, 1. The children of a new
        // slot are then already in place, and after k entries the root is the worst one kept.
        const int32_t slot = k - *nfound;
        dist[slot - 1] = *d;
        codes1[slot - 1] = *code1;
        codes2[slot - 1] = *code2;
        ++*nfound;
        napify_(dist, codes1, codes2, &slot, kp);
    } else if (*d < dist[0]) {
        dist[0] = *d;
        codes1[0] = *code1;
        codes2[0] = *code2;
        const int32_t root = 1;
        napify_(dist, codes1, codes2, &root, kp);
    }
}

void napsrt_(float *dist, const int32_t *kp, int32_t *codes1, int32_t *codes2, const int32_t *nfound) {
    // With fewer than k entries the front slots are still unfilled and would be sorted in as if
    // they were results.
    if (*nfound < *kp) rtl_abort("Error: Must have processed at least k values");
    const int32_t root = 1;
    // Moves the largest distance behind the shrinking heap each time, which leaves the distances
    // ascending with their codes beside them.
    for (int32_t m = *kp; m > 1; m--) {
        std::swap(dist[0], dist[m - 1]);
        std::swap(codes1[0], codes1[m - 1]);
        std::swap(codes2[0], codes2[m - 1]);
        const int32_t rest = m - 1;
        napify_(dist, codes1, codes2, &root, &rest);
    }
}

void napdec_(const int32_t *codes1, const int32_t *codes2, const int32_t *nfound, int32_t *which, const int32_t *np,
             const int32_t *ap, const int32_t *bp, const int32_t *cp) {
    const int64_t n = *np, a = *ap, b = *bp, c = *cp;
    if (*nfound < 1 || a < 0 || b < 0 || c < 0 || a + b + c > n || a > 29 || c > 29) return;
    // write_bits does not write the zeros above the highest set bit, so the columns must be
    // cleared first.
    std::fill(which, which + n * *nfound, 0);
    const int64_t ml = int64_t(2) << a, mr = int64_t(2) << c;
    for (int64_t r = 0; r < *nfound; r++) {
        int32_t *col = which + r * n;
        // Both numbers in a code start at 1; taking off ml + 1 makes them start at 0. With a = 1,
        // ml is 4 and code 9 becomes 4: 4 / 4 = 1 picks the first element of quarter 1, and 4 % 4
        // = 0 picks none of quarter 2.
        const int64_t tl = codes1[r] - ml - 1, tr = codes2[r] - mr - 1;
        write_bits(tl / ml, col, a);
        write_bits(tl % ml, col + a, b);
        write_bits(tr / mr, col + a + b, c);
        write_bits(tr % mr, col + a + b + c, n - a - b - c);
    }
}

void napd2_(const int32_t *v, int32_t *l) { write_bits(*v, l, 32); }

void donap_(const float *, const int32_t *, const float *target, const int32_t *k, float *dist, int32_t *codes,
            int32_t *nfound, float *lkey, int32_t *lcode, int32_t *lpos, int32_t *lrows, const float *s2,
            const int32_t *o2, const int32_t *n2, float *rkey, int32_t *rcode, int32_t *rpos, int32_t *rrows,
            const float *s4, const int32_t *o4, const int32_t *n4) {
    *nfound = 0;
    while (*lrows > 0 && *rrows > 0) {
        // The left keys are negated sums, so this adds the smallest remaining left sum to the
        // largest remaining right one. For 1, 2, 3, 4 and target 5 the walk sees 0 + 7, 0 + 4 and
        // 1 + 4.
        const float total = rkey[0] - lkey[0];
        const float d = std::fabs(total - *target);
        napbst_(&d, &lcode[0], &rcode[0], dist, k, codes, codes + *k, nfound);
        // Nothing can improve once the worst distance kept is 0.
        if ((*k == 1 && d == 0) || (*nfound == *k && dist[0] == 0)) break;
        // At or above the target, larger left sums would only move this right sum further away, so
        // it is finished; below the target the same holds for the left sum.
        if (total >= *target) pass_root(rkey, rcode, rpos, rrows, s4, o4, *n4);
        else pass_root(lkey, lcode, lpos, lrows, s2, o2, *n2);
    }
}

void napsak_(const float *x, const int32_t *np, const float *target, const int32_t *kp, float *dist,
             int32_t *codes, int32_t *nfound, int32_t *which) {
    const int32_t n = *np;
    if (n < 1 || n > 58) rtl_abort("Error: napsak: number of values must be 1 to 58");
    if (*kp < 1) rtl_abort("Error: napsak: number of subsets wanted must be positive");
    const int32_t k = *kp;
    // The first quarter of each half is never larger than the second: n = 58 gives 14, 15, 14, 15.
    // The heaps therefore have a row per subset of the smaller quarter and step through the sorted
    // sums of the other.
    const int32_t h = n / 2, a = h / 2, b = h - a, c = (n - h) / 2, d = n - h - c;
    const int32_t n1 = 1 << a, n2 = 1 << b, n3 = 1 << c, n4 = 1 << d;
    // Left half: quarter 2 sorted ascending with its numbers, quarter 1
    // negated; right half: quarter 4 negated and sorted, quarter 3.
    std::vector<float> s1(n1), s2(n2), s3(n3), s4(n4);
    std::vector<int32_t> o2(n2), o4(n4), lcode(n1), lpos(n1), rcode(n3), rpos(n3);
    allsum_(x + a, &b, s2.data());
    sortl_(s2.data(), &n2, o2.data());
    allsum_(x, &a, s1.data());
    napneg_(s1.data(), &n1);
    // Each left row starts with the smallest sum of quarter 2, so its key is the negative of the
    // row's smallest left sum.
    const float ladd = -s2[0];
    makehp_(s1.data(), &n1, lcode.data(), lpos.data(), &ladd, o2.data());
    allsum_(x + a + b + c, &d, s4.data());
    // Negating before the sort puts the largest sum of quarter 4 first, so the right rows start
    // high and their keys fall by the same steps as on the left.
    napneg_(s4.data(), &n4);
    sortl_(s4.data(), &n4, o4.data());
    allsum_(x + a + b, &c, s3.data());
    const float radd = -s4[0];
    makehp_(s3.data(), &n3, rcode.data(), rpos.data(), &radd, o4.data());
    int32_t lrows = n1, rrows = n3;
    donap_(x, np, target, kp, dist, codes, nfound, s1.data(), lcode.data(), lpos.data(), &lrows, s2.data(), o2.data(),
           &n2, s3.data(), rcode.data(), rpos.data(), &rrows, s4.data(), o4.data(), &n4);
    // napsrt_ stops the program on a partly filled heap, so fewer than k results are left
    // unsorted.
    if (*nfound == k) napsrt_(dist, kp, codes, codes + k, nfound);
    // Results that do not fill the heap sit at its back: k = 5 with 3 found starts at index 2.
    const int32_t first = k - *nfound;
    napdec_(codes + first, codes + k + first, nfound, which, np, &a, &b, &c);
}
