// Auto- and cross-covariances of several series at lags 0..K: mlag8_
// centres and accumulates the lagged cross-product sums (element (i, j, k+1)
// the sum of x(t + k, i)·x(t, j)), mlag18_ reorders them lag-fastest,
// divides by n and optionally turns them into correlations; transp8_ is
// its in-place transposition.
#include "stats/timeseries/ar_kernels.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

KELB_ARG_SIGNATURES(ts_lagged_covariance_signatures) = {
    {"mlag8", "n:int[1] ld:int[1] s:int[1] k:int[1] x:dbl[ld*s] mean:dbl[s] acov:dbl[s*s*(k+1)]"},
    {"mlag18", "n:int[1] s:int[1] k:int[1] acov:dbl[s*s*(k+1)] flag:int[1]"},
    {"transp8", "a:dbl[m*c] m:int[1] c:int[1]"},
};

// Lags are summed a block at a time in one pass over the series: each lag
// keeps its own sum, added in the order of t, so the sums are those of one
// lag at a time, while the independent sums keep the processor busy.  The
// block is as wide as the registers hold sums: 16 lags in pairs, 32 in
// fours where the processor has them.
constexpr int32_t NARROW_BLOCK = 16, WIDE_BLOCK = 32;

typedef double lane_pair __attribute__((vector_size(16)));
typedef double lane_four __attribute__((vector_size(32)));

// acc[b] = the sum over t < common of xi[t + b]·xj[t], for the L lags
// b < L: the sums of neighbouring lags share a register of type V, so that
// every sum stays in one and each t costs one load per register; the lags
// past the last full register are summed one by one.
template <int32_t L, typename V>
[[gnu::always_inline]] inline void block_sums_of(const double *xi, const double *xj, int32_t common, double *acc) {
    constexpr int32_t lanes = sizeof(V) / sizeof(double), groups = L / lanes, rest = L % lanes;
    V sum[groups > 0 ? groups : 1] = {};
    double tail[rest > 0 ? rest : 1] = {};
    for (int32_t t = 0; t < common; ++t) {
        const double y = xj[t];
        V yy;
        for (int32_t k = 0; k < lanes; ++k) yy[k] = y;
#pragma GCC unroll 16
        for (int32_t g = 0; g < groups; ++g) {
            V w;
            std::memcpy(&w, xi + t + lanes * g, sizeof w);
            sum[g] += w * yy;
        }
#pragma GCC unroll 4
        for (int32_t r = 0; r < rest; ++r) tail[r] += xi[t + lanes * groups + r] * y;
    }
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t k = 0; k < lanes; ++k) acc[lanes * g + k] = sum[g][k];
    for (int32_t r = 0; r < rest; ++r) acc[lanes * groups + r] = tail[r];
}

template <int32_t L>
void narrow_block(const double *xi, const double *xj, int32_t common, double *acc) {
    block_sums_of<L, lane_pair>(xi, xj, common, acc);
}

// Only vector instructions of that width: no contraction into fused
// multiply-adds, which would round differently.
template <int32_t L>
[[gnu::target("avx2")]] void wide_block(const double *xi, const double *xj, int32_t common, double *acc) {
    block_sums_of<L, lane_four>(xi, xj, common, acc);
}

using block_fn = void (*)(const double *, const double *, int32_t, double *);

template <size_t... I>
constexpr std::array<block_fn, sizeof...(I)> narrow_table(std::index_sequence<I...>) {
    return {&narrow_block<static_cast<int32_t>(I) + 1>...};
}

template <size_t... I>
constexpr std::array<block_fn, sizeof...(I)> wide_table(std::index_sequence<I...>) {
    return {&wide_block<static_cast<int32_t>(I) + 1>...};
}

// The block sums for 1 lag up to a whole block.
constexpr auto NARROW_BLOCKS = narrow_table(std::make_index_sequence<NARROW_BLOCK>());
constexpr auto WIDE_BLOCKS = wide_table(std::make_index_sequence<WIDE_BLOCK>());

// Asked of the processor's description, which the run-time library reads
// once at start-up.
bool wide_registers() { return __builtin_cpu_supports("avx2"); }

// sums[b] = the sum over t < len - b of xi[t + b]·xj[t], for b < lags, at
// most a block.
void lagged_sums(const double *xi, const double *xj, int32_t len, int32_t lags, double *sums) {
    double acc[WIDE_BLOCK] = {};
    // Every lag of the block has the terms t < common; the longer sums of
    // the smaller lags go on after.
    const int32_t common = std::max(0, len - (lags - 1));
    (wide_registers() ? WIDE_BLOCKS[lags - 1] : NARROW_BLOCKS[lags - 1])(xi, xj, common, acc);
    for (int32_t b = 0; b < lags; ++b)
        for (int32_t u = common; u < len - b; ++u) acc[b] += xi[u + b] * xj[u];
    std::copy(acc, acc + lags, sums);
}

}  // namespace

extern "C" {

void mlag8_(const int32_t *n_, const int32_t *ld_, const int32_t *s_, const int32_t *k_, double *x, double *mean,
            double *acov) {
    const int32_t n = *n_, s = *s_, K = *k_;
    const long ld = *ld_;
    if (n < 1 || ld < n || s < 1 || K < 0 || K >= n)
        rtl_abort(("Error: mlag8: needs 1 <= n <= ld, s >= 1 and 0 <= lags < n (n " + std::to_string(n) + ", ld " +
                   std::to_string(ld) + ", s " + std::to_string(s) + ", lags " + std::to_string(K) + ")")
                      .c_str());
    for (int32_t j = 0; j < s; ++j) {
        double *xj = x + j * ld, sum = 0;
        for (int32_t t = 0; t < n; ++t) sum += xj[t];
        mean[j] = sum / n;
        for (int32_t t = 0; t < n; ++t) xj[t] -= mean[j];
    }
    const int32_t block = wide_registers() ? WIDE_BLOCK : NARROW_BLOCK;
    for (int32_t k = 0; k <= K; k += block) {
        const int32_t lags = std::min(block, K + 1 - k);
        for (int32_t j = 0; j < s; ++j)
            for (int32_t i = 0; i < s; ++i) {
                double sums[WIDE_BLOCK];
                lagged_sums(x + i * ld + k, x + j * ld, n - k, lags, sums);
                for (int32_t b = 0; b < lags; ++b)
                    acov[i + static_cast<long>(j) * s + static_cast<long>(k + b) * s * s] = sums[b];
            }
    }
}

void transp8_(double *a, const int32_t *m_, const int32_t *c_) {
    const long m = *m_, c = *c_, N = m * c;
    // Cycle following: the element bound for position p comes from
    // q = p·m mod (N - 1); sources below p have moved already, so follow
    // them on until one that has not.
    for (long p = 1; p <= N - 3; ++p) {
        long q = (p * m) % (N - 1);
        while (q < p) q = (q % c) * m + q / c;
        std::swap(a[p], a[q]);
    }
}

void mlag18_(const int32_t *n_, const int32_t *s_, const int32_t *k_, double *acov, const int32_t *flag) {
    const int32_t n = *n_, s = *s_;
    const long L = *k_ + 1, ss = static_cast<long>(s) * s;
    if (n < 1 || s < 1 || L < 1)
        rtl_abort("Error: mlag18: needs n >= 1, s >= 1 and lags >= 0");
    const int32_t rows = static_cast<int32_t>(ss), cols = static_cast<int32_t>(L);
    transp8_(acov, &rows, &cols);
    for (long e = 0; e < ss * L; ++e) acov[e] /= n;
    if (!(*flag & 1)) return;
    auto series = [&](int32_t i, int32_t j) { return acov + (i + static_cast<long>(j) * s) * L; };
    for (int32_t a = 0; a < s; ++a)
        for (int32_t b = a + 1; b < s; ++b) {
            const double v = series(a, a)[0] * series(b, b)[0];
            if (v == 0) continue;
            const double r = std::sqrt(v);
            for (long k = 0; k < L; ++k) series(a, b)[k] /= r, series(b, a)[k] /= r;
        }
    for (int32_t i = 0; i < s; ++i) {
        double *c = series(i, i);
        const double c0 = c[0];
        for (long k = 0; k < L; ++k) c[k] /= c0;
    }
}

}  // extern "C"
