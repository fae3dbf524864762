// Distance matrices.  A pair of values is used only when neither is
// missing; the sums over the pairs used are rescaled to all p variables, and
// a pair of rows with nothing to compare gets NA.  Running sums are single
// precision, as the stored layout's readers expect.
#include "stats/classic/distances.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/evaluator.h"
#include "core/signals.h"

#include "ffi/index_memory.h"
#include "ffi/missing_values.h"
#include "ffi/old_s.h"
#include "stats/classic/classic_state.h"
#include "stats/classic/command_args.h"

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

// Four single-precision values side by side, as a vector register holds
// them; the metrics' arithmetic on them is that of each value alone.
using lanes = float __attribute__((vector_size(16)));
constexpr long lane_count = 4;

lanes load(const float *at) {
    lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

lanes absolute(lanes v) {
    using words = int32_t __attribute__((vector_size(16)));
    return reinterpret_cast<lanes>(reinterpret_cast<words>(v) & 0x7fffffff);
}

// The larger of two values as std::max(s, v) takes it: s unless s < v.
lanes larger(lanes s, lanes v) { return s < v ? v : s; }
lanes smaller(lanes a, lanes b) { return b < a ? b : a; }

// The steps of each metric over one variable of many pairs, s (and t)
// running as in the metric's own loop above, and the distance they end
// in (negative for NA).  Square roots of single values are taken in
// single precision: a correctly rounded single square root is the double
// one rounded to single, so these are the metric's values to the bit.
struct euclidean_steps : euclidean {
    static void add(lanes &s, lanes &, lanes a, lanes b) {
        const lanes e = a - b;
        s += e * e;
    }
    static float distance(float s, float) { return std::sqrt(s); }
};

struct maximum_steps : maximum {
    static void add(lanes &s, lanes &, lanes a, lanes b) { s = larger(s, absolute(a - b)); }
    static float distance(float s, float) { return s; }
};

struct manhattan_steps : manhattan {
    static void add(lanes &s, lanes &, lanes a, lanes b) { s += absolute(a - b); }
    static float distance(float s, float) { return s; }
};

struct binary_steps : binary {
    static void add(lanes &both, lanes &either, lanes a, lanes b) {
        both += smaller(a, b);
        either += larger(a, b);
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

// The distances from row i to the lane_count * W rows from j on, none of
// them with a missing value, into out[0 ...]: the columns x + m n hold
// those rows side by side, so the pairs go a vector at a time.
template <typename Metric, int W>
void block_of_pairs(const float *x, long n, long p, long i, long j, float *out) {
    lanes s[W] = {}, t[W] = {};
    for (long m = 0; m < p; m++) {
        const float *column = x + m * n;
        const float v = column[i];
        const lanes a = {v, v, v, v};
#pragma GCC unroll 4
        for (int w = 0; w < W; w++) Metric::add(s[w], t[w], a, load(column + j + lane_count * w));
    }
    if constexpr (std::is_same_v<Metric, euclidean_steps>) {
#if defined(__SSE__)
        for (int w = 0; w < W; w++) {
            const __m128 r = _mm_sqrt_ps(reinterpret_cast<__m128>(s[w]));
            std::memcpy(out + lane_count * w, &r, sizeof r);
        }
        return;
#endif
    }
    float sums[lane_count * W], others[lane_count * W];
    std::memcpy(sums, s, sizeof sums);
    std::memcpy(others, t, sizeof others);
    for (long k = 0; k < lane_count * W; k++) put(out + k, Metric::distance(sums[k], others[k]));
}

// Every pair of rows of the n x p matrix x (by columns) into d.  Pairs of
// rows without a missing value go a block at a time; the others, and the
// few left at the end of a row, one by one through the metric itself.
template <typename Metric>
void distances_of(const float *x, long n, const int32_t *p, float *d) {
    const long width = *p;
    constexpr long wide = 4, narrow = 1;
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
            if (clear >= lane_count * wide) {
                block_of_pairs<Metric, wide>(x, n, width, i, j, out(j));
                j += lane_count * wide;
            } else if (clear >= lane_count * narrow) {
                block_of_pairs<Metric, narrow>(x, n, width, i, j, out(j));
                j += lane_count * narrow;
            } else {
                put(out(j), Metric::of(x + i, stride, x + j, stride, *p));
                j++;
            }
        }
        row += n - i - 1;
    }
}

}  // namespace

void distan_(const float *x, const int32_t *n, const int32_t *p, float *d, distance_metric metric) {
    if (*n <= 1) return;
    if (metric == diseuc_) return distances_of<euclidean_steps>(x, *n, p, d);
    if (metric == dismax_) return distances_of<maximum_steps>(x, *n, p, d);
    if (metric == disman_) return distances_of<manhattan_steps>(x, *n, p, d);
    if (metric == disbin_) return distances_of<binary_steps>(x, *n, p, d);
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
