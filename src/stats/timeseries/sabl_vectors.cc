// The seasonal adjustment's small shared routines: the three sorts, the
// median of a sorted vector, ranges, the zero level, elementwise arithmetic
// and a single-precision normal distribution function with its inverse.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi.h"
#include "ffi/ffi_types.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// rvec's length comes from its real arguments, which no declaration can
// state: its result vector is checked for one value only.
KELB_ARG_SIGNATURES(ts_sabl_vector_signatures) = {
    {"bsorti", "x:real[n] n:int ind:int[n]"},
    {"sortx", "x:real[n] n:int ranks:int[nr] nr:int"},
    {"sort0", "x:real[n] n:int"},
    {"xmed", "x:real[n] n:int"},
    {"rangc", "x:real[n] n:int lo:real[1] hi:real[1]"},
    {"zrol", "z:real[1]"},
    {"bpnorm", "x:real[1]"},
    {"bqnorm", "p:real[1]"},
    {"absv", "x:real[n] n:int y:real[n]"},
    {"add", "x:real[n] y:real[n] n:int z:real[n]"},
    {"subt", "x:real[n] y:real[n] n:int z:real[n]"},
    {"vexalpslmult", "x:real[n] y:real[n] n:int z:real[n]"},
    {"div", "x:real[n] y:real[n] n:int z:real[n]"},
    {"radd", "c:real[1] x:real[n] n:int z:real[n]"},
    {"rmult", "c:real[1] x:real[n] n:int z:real[n]"},
    {"rdiv", "c:real[1] x:real[n] n:int z:real[n]"},
    {"rmovf", "x:real[n] n:int y:real[n]"},
    {"brput", "c:real[1] x:real[n] n:int"},
    {"ivec", "n:int iv:int[n]"},
    {"rvec", "a:real[1] b:real[1] h:real[1] x:real[1]"},
    {"sumx", "x:real[n] n:int"},
    {"sxy", "x:real[n] y:real[n] n:int"},
};

// Segments of at most this many values are finished by straight insertion.
constexpr long insertion_span = 11;

// Quicksort of x[lo..hi] (0-based, inclusive) carrying ind when it is not
// null.  The smaller part of each partition is sorted first and the larger
// one stacked, so the stack never holds more than log2(n) segments.  With
// wanted, a part is sorted only when it holds a rank in [first, last] of
// wanted (ascending, 1-based): the partial sort at given ranks.
void quicksort(float *x, int32_t *ind, long n, const int32_t *wanted = nullptr, long nwanted = 0) {
    struct segment {
        long lo, hi;
    };
    // Sixty-four slots are ample: when both parts need work, the loop goes on with the smaller
    // one, which spans at most half of the segment. Each push therefore at least halves the
    // current span.
    segment stack[64];
    int depth = 0;
    // A segment lo..hi covers the ranks lo + 1 to hi + 1. The binary search finds the first wanted
    // rank not below lo + 1, and the segment matters if that rank is also within hi + 1. With
    // wanted {5, 20}, the segment 5..18 covers ranks 6 to 19; the search finds 20, so it is
    // skipped.
    auto holds_rank = [&](long lo, long hi) {
        if (!wanted) return true;
        const int32_t *r = std::lower_bound(wanted, wanted + nwanted, static_cast<int32_t>(lo + 1));
        return r != wanted + nwanted && *r <= hi + 1;
    };
    auto swap = [&](long a, long b) {
        std::swap(x[a], x[b]);
        if (ind) std::swap(ind[a], ind[b]);
    };
    long lo = 0, hi = n - 1;
    for (;;) {
        if (hi - lo >= insertion_span) {
            const long mid = lo + (hi - lo) / 2;
            // Three ordered swaps leave x[lo] <= x[mid] <= x[hi]. Besides giving a middling pivot,
            // this puts a value at either end that stops the scans below, which have no bounds
            // test of their own.
            if (x[mid] < x[lo]) swap(mid, lo);
            if (x[hi] < x[lo]) swap(hi, lo);
            if (x[hi] < x[mid]) swap(hi, mid);
            const float pivot = x[mid];
            long i = lo, j = hi;
            while (i <= j) {
                while (x[i] < pivot) i++;
                while (pivot < x[j]) j--;
                // Values equal to the pivot stop both scans and are swapped too. That looks
                // wasteful, but it moves both indices inwards and keeps the split balanced when
                // there are many duplicates.
                if (i <= j) swap(i++, j--);
            }
            // Now x[lo..j] <= pivot <= x[i..hi], and values between are the pivot.
            segment small{lo, j}, large{i, hi};
            if (j - lo > hi - i) std::swap(small, large);
            const bool want_small = holds_rank(small.lo, small.hi), want_large = holds_rank(large.lo, large.hi);
            if (want_small && want_large) {
                stack[depth++] = large;
                lo = small.lo, hi = small.hi;
                continue;
            }
            if (want_small || want_large) {
                // With one part wanted, nothing is stacked and the other part stays unordered,
                // though its values are already on the correct side of the pivot.
                const segment next = want_small ? small : large;
                lo = next.lo, hi = next.hi;
                continue;
            }
        } else {
            // A short segment is sorted completely, even in a partial sort. Stopping at lo keeps
            // the insertion inside the segment.
            for (long i = lo + 1; i <= hi; i++)
                for (long j = i; j > lo && x[j] < x[j - 1]; j--) swap(j, j - 1);
        }
        if (depth == 0) return;
        lo = stack[depth - 1].lo, hi = stack[depth - 1].hi;
        depth--;
    }
}

// A polynomial interval of the normal distribution function: h(z) for z up
// to the bound approximates erf(z)/2 about the centre.
struct erf_piece {
    // The coefficients run from the highest power down to the constant, the order Horner's scheme
    // in bpnorm_ consumes them. The last one is thus the value at the centre itself.
    float bound, centre, a[10];
};

// The pieces must stay in ascending order of bound, since bpnorm_ takes the first whose bound is
// not below z.
constexpr erf_piece erf_pieces[] = {
    {0.625f, 0.3f, {0.000679824036f, 0.005102864f, -0.00601608632f, -0.0227256119f, 0.0335557722f,
                    0.0727033094f, -0.140938953f, -0.154689133f, 0.515630484f, 0.164313376f}},
    {1.25f, 0.925f, {-0.00127097534f, -0.00148226495f, 0.00877189636f, -0.00202004146f, -0.0346816741f,
                     0.0476424024f, 0.0568502918f, -0.221806154f, 0.239790425f, 0.404588372f}},
    {2.0f, 1.625f, {0.00067964528f, -0.00034589885f, -0.00308834016f, 0.00721410848f, -0.00106770394f,
                    -0.0248597506f, 0.0574203171f, -0.0653837025f, 0.0402361304f, 0.489221871f}},
    {2.45f, 2.225f, {-8.85003174e-5f, 0.00056826073f, -0.000450155319f, -0.00138723897f, 0.00554221869f,
                     -0.0102211293f, 0.0118501959f, -0.0088864034f, 0.00399388839f, 0.499174178f}},
    {3.5f, 2.95f, {1.47915543e-7f, -6.19650164e-5f, 0.000222667106f, -0.000443900179f, 0.000629787508f,
                   -0.0006638263f, 0.000512656756f, -0.000276571634f, 9.37514124e-5f, 0.49998489f}},
    {4.62f, 4.15f, {5.48790752e-7f, -8.66561265e-7f, 6.68777716e-7f, -6.40846565e-7f, 6.24717813e-7f,
                    -4.21050032e-7f, 2.07421337e-7f, -7.68560398e-8f, 1.87220213e-8f, 0.5f}},
};

template <class F> void each(const int32_t *n, F f) {
    for (long i = 0; i < *n; i++) f(i);
}

} // namespace

extern "C" {

// On return ind[i] is the 1-based position that the value now in x[i] had on entry: x = {3, 1, 2}
// becomes {1, 2, 3} with ind = {2, 3, 1}. Equal values need not keep their original order.
void bsorti_(float *x, const int32_t *n, int32_t *ind) {
    for (int32_t i = 0; i < *n; i++) ind[i] = i + 1;
    if (*n > 1) quicksort(x, ind, *n);
}

// Afterwards x[r - 1] holds the r-th smallest value for a rank r listed in ranks, while the rest
// may be out of order. The ranks must ascend, because quicksort looks them up by binary search.
// With no ranks x is left as it was.
void sortx_(float *x, const int32_t *n, const int32_t *ranks, const int32_t *nr) {
    if (*n > 1 && *nr > 0) quicksort(x, nullptr, *n, ranks, *nr);
}

// The scan finishes before any value is moved, and it also covers a vector of one value, which
// needs no sorting.
void sort0_(float *x, const int32_t *n) {
    const int32_t real_mode = 3;
    for (long i = 0; i < *n; i++)
        if (nnatst_(&x[i], &real_mode) || std::isnan(x[i])) rtl_abort("Error: sort0: Cannot sort NaNs");
    if (*n > 1) quicksort(x, nullptr, *n);
}

// Needs x in ascending order and n of at least 1. For n = 5 the result is x[2]; for n = 4 it is
// the mean of x[1] and x[2].
float xmed_(const float *x, const int32_t *n) {
    const long k = *n / 2;
    return *n % 2 ? x[k] : (x[k - 1] + x[k]) / 2;
}

// The range widens whatever lo and hi hold on entry, so the caller has to set them first and can
// run several vectors into one range. A NaN in x fails both comparisons and is passed over.
void rangc_(const float *x, const int32_t *n, float *lo, float *hi) {
    each(n, [&](long i) {
        *lo = std::min(*lo, x[i]);
        *hi = std::max(*hi, x[i]);
    });
}

float zrol_(float *z) { return *z = zero_level; }

// The distribution function is 1/2 plus or minus erf(z)/2 with z = |x| / sqrt(2). For x = 1, z is
// 0.7071, which falls in the second piece; h is about 0.3413 and the result 0.8413. For x = -1 the
// same h gives 0.1587.
float bpnorm_(const float *x) {
    if (*x == 0) return 0.5f;
    const float z = std::fabs(*x) * 0.70710677f;
    // This value stands when z lies beyond the last bound, making the result exactly 1 or 0.
    float h = 0.5f;
    for (const erf_piece &p : erf_pieces) {
        if (z > p.bound) continue;
        const float u = z - p.centre;
        h = p.a[0];
        for (int i = 1; i < 10; i++) h = h * u + p.a[i];
        break;
    }
    return *x > 0 ? 0.5f + h : 0.5f - h;
}

float bqnorm_(const float *p) {
    if (*p <= 0) return -7;
    if (*p >= 1) return 7;
    if (*p == 0.5f) return 0;
    // The work is done for the smaller tail q, so x is the positive quantile and the sign is
    // restored at the end. For p = 0.025, t is 2.716, the rational formula gives about 1.960, and
    // the result is about -1.96.
    const float q = std::min(*p, 1 - *p);
    float x = 6.41f;
    if (q >= 1e-10f) {
        const float t = std::sqrt(std::log(1 / (q * q)));
        x = t - (2.515517f + 0.802853f * t + 0.010328f * t * t) /
                    (1 + 1.432788f * t + 0.189269f * t * t + 0.001308f * t * t * t);
        // Two Newton steps refine the start: the error in the distribution function at x is
        // divided by the normal density there. The accuracy thus depends on bpnorm_.
        for (int step = 0; step < 2; step++)
            x -= (bpnorm_(&x) - (1 - q)) / (0.3989423f * std::exp(-x * x / 2));
    }
    return *p < 0.5f ? -x : x;
}

void absv_(const float *x, const int32_t *n, float *y) {
    each(n, [&](long i) { y[i] = std::fabs(x[i]); });
}
// The elementwise routines read index i before writing it and touch no other index, so the result
// may be the same array as an operand.
void add_(const float *x, const float *y, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] + y[i]; });
}
void subt_(const float *x, const float *y, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] - y[i]; });
}
void vexalpslmult_(const float *x, const float *y, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] * y[i]; });
}
void div_(const float *x, const float *y, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] / y[i]; });
}
void radd_(const float *c, const float *x, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] + *c; });
}
void rmult_(const float *c, const float *x, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = *c * x[i]; });
}
void rdiv_(const float *c, const float *x, const int32_t *n, float *z) {
    each(n, [&](long i) { z[i] = x[i] / *c; });
}
void rmovf_(const float *x, const int32_t *n, float *y) {
    each(n, [&](long i) { y[i] = x[i]; });
}
void brput_(const float *c, float *x, const int32_t *n) {
    each(n, [&](long i) { x[i] = *c; });
}
void ivec_(const int32_t *n, int32_t *iv) {
    each(n, [&](long i) { iv[i] = static_cast<int32_t>(i + 1); });
}

// The step count is rounded to the nearest whole number and one is added for the starting value.
// From 0 to 1 by 0.25 gives 5.5, hence 5 values; by 0.35 it gives 4.36, hence 4 values, the last
// being 1.05. The end can therefore be passed by up to about half a step, and x must have room for
// that value.
void rvec_(const float *a, const float *b, const float *h, float *x) {
    const float count = (*b - *a) / *h + 1.5f;
    if (!(count >= 1) || count > 2147483647.0f) return;  // NaN, a wrong-signed step
    const long m = static_cast<long>(count);
    x[0] = *a;
    // Multiplying from the start, rather than adding h repeatedly, keeps rounding errors from
    // piling up.
    for (long i = 1; i < m; i++) x[i] = *a + static_cast<float>(i) * *h;
}

float sumx_(const float *x, const int32_t *n) {
    float s = 0;
    each(n, [&](long i) { s += x[i]; });
    return s;
}

float sxy_(const float *x, const float *y, const int32_t *n) {
    float s = 0;
    each(n, [&](long i) { s += x[i] * y[i]; });
    return s;
}

} // extern "C"
