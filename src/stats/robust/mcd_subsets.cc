// The FAST-MCD subset routines (see mcd_subsets.h).  The generator's
// period is 65536 and from a seed in 0..65535 the product cannot overflow.
#include "stats/robust/mcd_subsets.h"

#include <cmath>
#include <limits>

#include "ffi/ffi_types.h"

// Draws random index subsets from a small generator and enumerates subsets in order. The random
// routines go through draw_upto and advance the caller's seed, so equal seeds repeat the same
// draws. vexalrangen_ rejects repeats, while prdraw_ and vexalrdraw_ draw a rank among the indices
// still free and need no retry.
KELB_ARG_SIGNATURES(robust_mcd_subset_signatures) = {
    {"vexaluniran_", "seed:int[1]"},
    {"vexalrangen_", "n:int k:int idx:int[k] seed:int[1]"},
    {"prdraw_", "a:int[m+1] m:int seed:int[1] n:int"},
    {"vexalrdraw_", "tab:int[2*t] n:int seed:int[1] t:int sizes:int[g] g:int kmax:int"},
    {"vexalgenpn_", "n:int k:int idx:int[k]"},
    {"vexalncomb_", "k:int n:int"},
};

namespace {

// INT(u N) + 1, the product in double precision: 1..N.
int32_t draw_upto(int32_t *seed, int32_t count) {
    // The largest uniform is 65535/65536, exact in a float, so the result never reaches count + 1.
    // A uniform of 0.5 with count 10 gives 6.
    return static_cast<int32_t>(static_cast<double>(vexaluniran_(seed)) * count) + 1;
}

}  // namespace

extern "C" {

float vexaluniran_(int32_t *seed) {
    *seed = (*seed * 5761 + 999) % 65536;
    return static_cast<float>(*seed / 65536.0);
}

void vexalrangen_(const int32_t *n, const int32_t *k, int32_t *idx, int32_t *seed) {
    for (int32_t i = 0; i < *k; i++) {
        int32_t num;
        bool again;
        do {
            num = draw_upto(seed, *n);
            again = false;
            // k must not exceed n, or no unused index would remain and the loop could not end. idx
            // keeps the order of drawing.
            for (int32_t j = 0; j < i; j++) again = again || idx[j] == num;
        } while (again);
        idx[i] = num;
    }
}

void prdraw_(int32_t *a, const int32_t *m, int32_t *seed, const int32_t *n) {
    // num is a rank among the n - m free indices, and each listed index passed adds one. With a =
    // (2, 5), n = 6 the free ones are 1, 3, 4, 6; rank 3 fails 3 < 2, passes 4 < 5 and inserts 4.
    const int32_t num = draw_upto(seed, *n - *m);
    for (int32_t j = 0; j < *m; j++)
        if (num + j < a[j]) {
            for (int32_t l = *m; l > j; l--) a[l] = a[l - 1];
            a[j] = num + j;
            return;
        }
    a[*m] = num + *m;
}

void vexalrdraw_(int32_t *tab, const int32_t *n, int32_t *seed, const int32_t *, const int32_t *sizes,
                 const int32_t *g, const int32_t *) {
    // c runs on across the groups, so no observation lands in two of them; the sizes may not total
    // more than n.
    int32_t c = 0;
    for (int32_t s = 1; s <= *g; s++)
        for (int32_t t = 0; t < sizes[s - 1]; t++) {
            const int32_t num = draw_upto(seed, *n - c);
            c++;
            // Column c - 1 (zero-based) takes the num-th undrawn observation.
            tab[2 * (c - 1)] = num + c - 1;
            tab[2 * (c - 1) + 1] = s;
            // The new column was placed last as if it were the largest. If it belongs earlier, the
            // shift overwrites that entry and the pair goes in at j.
            for (int32_t j = 0; j < c - 1; j++)
                if (num + j < tab[2 * j]) {
                    for (int32_t l = c - 1; l > j; l--) {
                        tab[2 * l] = tab[2 * (l - 1)];
                        tab[2 * l + 1] = tab[2 * (l - 1) + 1];
                    }
                    tab[2 * j] = num + j;
                    tab[2 * j + 1] = s;
                    break;
                }
        }
}

void vexalgenpn_(const int32_t *n, const int32_t *k, int32_t *idx) {
    int32_t *v = idx - 1;  // one-based
    const int32_t kk = *k;
    v[kk]++;
    // Position j can hold at most n - (k - j). With n = 5, k = 3, (1, 2, 5) first becomes (1, 2,
    // 6), then carries to (1, 3, 4).
    for (int32_t j = kk; j > 1 && v[j] > *n - (kk - j); j--) {
        v[j - 1]++;
        for (int32_t m = j; m <= kk; m++) v[m] = v[m - 1] + 1;
    }
}

int32_t vexalncomb_(const int32_t *k, const int32_t *n) {
    long double c = 1;
    // Partial products may be fractions (n = 5, k = 2 runs 2.5, then 10), hence the rounding by
    // 0.5 at the end. The limit is tested before the cast, which could not hold a larger value.
    for (int32_t j = 0; j < *k; j++) c *= static_cast<long double>(*n - j) / (*k - j);
    const long double top = std::numeric_limits<int32_t>::max();
    return c + 0.5L >= top ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(c + 0.5L);
}

}  // extern "C"
