// Distance matrices.  A pair of values is used only when neither is
// missing; the sums over the pairs used are rescaled to all p variables, and
// a pair of rows with nothing to compare gets NA.  Running sums are single
// precision, as the stored layout's readers expect.
#include "stats/classic/classic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/evaluator.h"
#include "core/core.h"

#include "ffi/ffi.h"
#include "stats/classic/classic_state.h"

namespace {

constexpr int32_t single_mode = 3;

// NA is a NaN pattern, and any other NaN counts as missing too.
bool is_missing(const float *v) { return std::isnan(*v); }

// Calls f(a, b) for every pair of values of the two rows that are both
// present; returns how many there were.
template <typename F>
long each_pair(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p, F f) {
    long k = 0;
    for (long m = 0; m < p; m++) {
        const float *a = x + m * incx, *b = y + m * incy;
        if (is_missing(a) || is_missing(b)) continue;
        f(*a, *b);
        k++;
    }
    return k;
}

// S over k of the p pairs, rescaled to all p (k > 0).
double rescaled(float s, long k, int32_t p) { return k == p ? s : static_cast<double>(p) * s / k; }

// The four metrics, kept inside this file so that the loop over pairs of
// rows compiles them in; the exported routines are these.
struct euclidean {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float s = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { s += (a - b) * (a - b); });
        if (k == 0) return p > 0 ? -1 : 0;
        return static_cast<float>(std::sqrt(rescaled(s, k, p)));
    }
};

struct maximum {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float most = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { most = std::max(most, std::fabs(a - b)); });
        return k == 0 ? -1 : most;
    }
};

struct manhattan {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float s = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { s += std::fabs(a - b); });
        if (k == 0) return p > 0 ? -1 : 0;
        return static_cast<float>(rescaled(s, k, p));
    }
};

struct binary {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float both = 0, either = 0;
        each_pair(x, incx, y, incy, p, [&](float a, float b) {
            both += std::min(a, b);
            either += std::max(a, b);
        });
        return either > 0 ? static_cast<float>(1 - static_cast<double>(both) / either) : -1;
    }
};

}  // namespace

float diseuc_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return euclidean::of(x, *incx, y, *incy, *p);
}

float dismax_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return maximum::of(x, *incx, y, *incy, *p);
}

float disman_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return manhattan::of(x, *incx, y, *incy, *p);
}

float disbin_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return binary::of(x, *incx, y, *incy, *p);
}

namespace {

// Single-precision values side by side, Bytes of them as one vector
// register holds them: 16 everywhere, 32 in the x86-64 processors with
// wide registers.  The metrics' arithmetic on them is that of each value
// alone.  Vectors go by reference only, and everything that works on them
// is inlined into the two routines that choose the width, so that no call
// passes a wide vector where the calling convention has no room for one.
template <int Bytes> struct lanes_of;
template <> struct lanes_of<16> {
    using values = float __attribute__((vector_size(16)));
    using words = int32_t __attribute__((vector_size(16)));
    static constexpr long count = 4;
};
template <> struct lanes_of<32> {
    using values = float __attribute__((vector_size(32)));
    using words = int32_t __attribute__((vector_size(32)));
    static constexpr long count = 8;
};
#define KELB_LANES_INLINE inline __attribute__((always_inline))

template <typename V> KELB_LANES_INLINE void load(V &v, const float *at) { std::memcpy(&v, at, sizeof v); }

template <typename L> KELB_LANES_INLINE void make_absolute(typename L::values &v) {
    using words = typename L::words;
    v = reinterpret_cast<typename L::values>(reinterpret_cast<words>(v) & 0x7fffffff);
}

// s the larger of s and v as std::max(s, v) takes it (s unless s < v), or
// the smaller as std::min(s, v) does (s unless v < s).
template <typename V> KELB_LANES_INLINE void raise_to(V &s, const V &v) { s = s < v ? v : s; }
template <typename V> KELB_LANES_INLINE void lower_to(V &s, const V &v) { s = v < s ? v : s; }

// The steps of each metric over one variable of many pairs, s (and t)
// running as in the metric's own loop above, and the distance they end
// in (negative for NA).  Square roots of single values are taken in
// single precision: a correctly rounded single square root is the double
// one rounded to single, so these are the metric's values to the bit.
struct euclidean_steps : euclidean {
    template <typename L, typename V = typename L::values>
    KELB_LANES_INLINE static void add(V &s, V &, const V &a, const V &b) {
        const V e = a - b;
        s += e * e;
    }
    static float distance(float s, float) { return std::sqrt(s); }
};

struct maximum_steps : maximum {
    template <typename L, typename V = typename L::values>
    KELB_LANES_INLINE static void add(V &s, V &, const V &a, const V &b) {
        V e = a - b;
        make_absolute<L>(e);
        raise_to(s, e);
    }
    static float distance(float s, float) { return s; }
};

struct manhattan_steps : manhattan {
    template <typename L, typename V = typename L::values>
    KELB_LANES_INLINE static void add(V &s, V &, const V &a, const V &b) {
        V e = a - b;
        make_absolute<L>(e);
        s += e;
    }
    static float distance(float s, float) { return s; }
};

struct binary_steps : binary {
    template <typename L, typename V = typename L::values>
    KELB_LANES_INLINE static void add(V &both, V &either, const V &a, const V &b) {
        V low = a, high = a;
        lower_to(low, b);
        raise_to(high, b);
        both += low;
        either += high;
    }
    static float distance(float both, float either) {
        return either > 0 ? static_cast<float>(1 - static_cast<double>(both) / either) : -1;
    }
};

void put(float *d, float v) {
    if (v < 0)
        setna2_(d, &single_mode);
    else
        *d = v;
}

// The distances from row i to the L::count * W rows from j on, none of
// them with a missing value, into out[0 ...]: the columns x + m n hold
// those rows side by side, so the pairs go a vector at a time.
template <typename Metric, typename L, int W>
KELB_LANES_INLINE void block_of_pairs(const float *x, long n, long p, long i, long j, float *out) {
    using V = typename L::values;
    V s[W] = {}, t[W] = {};
    for (long m = 0; m < p; m++) {
        const float *column = x + m * n;
        const V a = column[i] - V{};  // every lane the value itself, -0 too
#pragma GCC unroll 4
        for (int w = 0; w < W; w++) {
            V b;
            load(b, column + j + L::count * w);
            Metric::template add<L>(s[w], t[w], a, b);
        }
    }
    if constexpr (std::is_same_v<Metric, euclidean_steps>) {
#if defined(__SSE__)
        for (int w = 0; w < W; w++)
            for (long h = 0; h < L::count; h += 4) {
                __m128 r;
                std::memcpy(&r, reinterpret_cast<const float *>(&s[w]) + h, sizeof r);
                r = _mm_sqrt_ps(r);
                std::memcpy(out + L::count * w + h, &r, sizeof r);
            }
        return;
#endif
    }
    float sums[L::count * W], others[L::count * W];
    std::memcpy(sums, s, sizeof sums);
    std::memcpy(others, t, sizeof others);
    for (long k = 0; k < L::count * W; k++) put(out + k, Metric::distance(sums[k], others[k]));
}

// Every pair of rows of the n x p matrix x (by columns) into d.  Pairs of
// rows without a missing value go sixteen at a time, then a vector at a
// time; the others, and the few left at the end of a row, one by one
// through the metric itself.
template <typename Metric, typename L>
KELB_LANES_INLINE void distances_of(const float *x, long n, const int32_t *p, float *d) {
    const long width = *p;
    constexpr int wide = static_cast<int>(16 / L::count);
    // free_from[j]: the first row from j on with a missing value (n: none).
    std::vector<long> free_from(static_cast<size_t>(n) + 1, n);
    for (long j = n - 1; j >= 0; j--) {
        bool whole = true;
        for (long m = 0; m < width; m++) whole = whole && !is_missing(&x[j + m * n]);
        free_from[static_cast<size_t>(j)] = whole ? free_from[static_cast<size_t>(j) + 1] : j;
    }
    const int32_t stride = static_cast<int32_t>(n);
    float *row = d;  // row[j - i - 1]: the pair (i, j)
    for (long i = 0; i < n - 1; i++) {
        check_signals(S_evaluator);
        const auto out = [&](long j) { return row + (j - i - 1); };
        long j = i + 1;
        // With no variables at all, maximum and binary give NA: one by one.
        const bool blocks = width > 0 && free_from[static_cast<size_t>(i)] > i;
        while (j < n) {
            const long clear = blocks ? free_from[static_cast<size_t>(j)] - j : 0;
            if (clear >= L::count * wide) {
                block_of_pairs<Metric, L, wide>(x, n, width, i, j, out(j));
                j += L::count * wide;
            } else if (clear >= L::count) {
                block_of_pairs<Metric, L, 1>(x, n, width, i, j, out(j));
                j += L::count;
            } else {
                put(out(j), Metric::of(x + i, stride, x + j, stride, *p));
                j++;
            }
        }
        row += n - i - 1;
    }
}

// The loops of the four metrics (kind 0 to 3, in the order of the command's
// table) with vectors of Bytes.
template <int Bytes>
KELB_LANES_INLINE void distances_by_kind(int kind, const float *x, long n, const int32_t *p, float *d) {
    using L = lanes_of<Bytes>;
    if (kind == 0) distances_of<euclidean_steps, L>(x, n, p, d);
    else if (kind == 1) distances_of<maximum_steps, L>(x, n, p, d);
    else if (kind == 2) distances_of<manhattan_steps, L>(x, n, p, d);
    else distances_of<binary_steps, L>(x, n, p, d);
}

void distances_narrow(int kind, const float *x, long n, const int32_t *p, float *d) {
    distances_by_kind<16>(kind, x, n, p, d);
}

#undef KELB_LANES_INLINE

#if defined(__x86_64__) && defined(__GNUC__)
#define KELB_WIDE_LANES 1
__attribute__((target("avx2"))) void distances_wide(int kind, const float *x, long n, const int32_t *p, float *d) {
    distances_by_kind<32>(kind, x, n, p, d);
}
#endif

}  // namespace

void distan_(const float *x, const int32_t *n, const int32_t *p, float *d, distance_metric metric) {
    if (*n <= 1) return;
    const distance_metric known[] = {diseuc_, dismax_, disman_, disbin_};
    for (int kind = 0; kind < 4; kind++) {
        if (metric != known[kind]) continue;
#if defined(KELB_WIDE_LANES)
        if (__builtin_cpu_supports("avx2")) return distances_wide(kind, x, *n, p, d);
#endif
        return distances_narrow(kind, x, *n, p, d);
    }
    long at = 0;
    for (long i = 0; i < *n - 1; i++) {
        check_signals(S_evaluator);
        for (long j = i + 1; j < *n; j++) put(&d[at++], metric(x + i, n, x + j, n, p));
    }
}

int32_t zdist_(int32_t *argdir) {
    command_call call;
    if (!call.open(argdir, classic_st().dist_name, {"x", "metric"})) return 3;
    int32_t x = call.find(0);
    if (x == 0) return call.fail("missing argument x ");
    int32_t data = 0, dim = 0;
    const int32_t single = OLD_S_REAL, allow = 1;
    coemas_(&x, &data, &dim, &single, &allow);
    int32_t metric = call.find(1);
    const int32_t metric_name = metric ? first_string(&metric) : old_s_string("euclidean");
    if (int32_t bad = call.check_leftovers()) return bad;
    const int32_t n = integer_values(dim)[0], p = integer_values(dim)[1];
    const int32_t length = static_cast<int32_t>(static_cast<long>(n) * (n - 1) / 2);
    const int32_t zero = 0, one = 1, integer = OLD_S_INTEGER;
    int32_t d = alcvesr_(&single, &length, nullptr, &zero);
    int32_t size = alcvesi_(&integer, &one, &n, &one);
    static constexpr distance_metric metrics[] = {diseuc_, dismax_, disman_, disbin_};
    const int32_t kind = match_name(metric_name, {"euclidean", "maximum", "manhattan", "binary"});
    if (kind < 1) return call.fail("Invalid metric");
    float *values = single_values(data);
    if (kind == 4) {
        // Presence and absence: every non-zero value counts as 1.
        const long all = static_cast<long>(n) * p;
        for (long k = 0; k < all; k++)
            if (is_missing(&values[k]))
                setna2_(&values[k], &single_mode);
            else
                values[k] = values[k] != 0 ? 1.0f : 0.0f;
    }
    distan_(values, &n, &p, single_values(d), metrics[kind - 1]);
    const int32_t two = 2;
    int32_t result = alcdir_(&two, &call.name, &zero), count = 0;
    const int32_t size_name = old_s_string("Size"), data_name = old_s_string("Data");
    zzrtrn_(&result, &count, &size, &size_name);
    zzrtrn_(&result, &count, &d, &data_name);
    item_address(result)[DIR_COUNT] = count;
    return result;
}
