// Auto- and cross-covariances of several series at lags 0..K: mlag8_
// centres and accumulates the lagged cross-product sums (element (i, j, k+1)
// the sum of x(t + k, i)·x(t, j)), mlag18_ reorders them lag-fastest,
// divides by n and optionally turns them into correlations; transp8_ is
// its in-place transposition.
#include "stats/timeseries/ar_kernels.h"

#include "ffi/arg_signatures.h"
#include "ffi/line_output.h"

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

// Lags are summed LAG_BLOCK at a time in one pass over the series: each
// lag keeps its own sum, added in the order of t, so the sums are those of
// one lag at a time, while the independent sums keep the processor busy.
constexpr int32_t LAG_BLOCK = 16;

typedef double lane_pair __attribute__((vector_size(16)));

// acc[b] = the sum over t < common of xi[t + b]·xj[t], for the L lags
// b < L: the sums of two neighbouring lags share a register, so that
// every sum stays in one and each t costs one load per pair.
template <int32_t L>
void block_sums(const double *xi, const double *xj, int32_t common, double *acc) {
    constexpr int32_t pairs = L / 2;
    lane_pair sum[pairs > 0 ? pairs : 1] = {};
    double last = 0;
    for (int32_t t = 0; t < common; ++t) {
        const double y = xj[t];
        const lane_pair yy = {y, y};
#pragma GCC unroll 16
        for (int32_t v = 0; v < pairs; ++v) {
            lane_pair w;
            std::memcpy(&w, xi + t + 2 * v, sizeof w);
            sum[v] += w * yy;
        }
        if constexpr (L % 2 != 0) last += xi[t + L - 1] * y;
    }
    for (int32_t v = 0; v < pairs; ++v) acc[2 * v] = sum[v][0], acc[2 * v + 1] = sum[v][1];
    if constexpr (L % 2 != 0) acc[L - 1] = last;
}

using block_fn = void (*)(const double *, const double *, int32_t, double *);

template <size_t... I>
constexpr std::array<block_fn, sizeof...(I)> block_table(std::index_sequence<I...>) {
    return {&block_sums<static_cast<int32_t>(I) + 1>...};
}

// block_sums for 1 to LAG_BLOCK lags.
constexpr auto BLOCKS = block_table(std::make_index_sequence<LAG_BLOCK>());

// sums[b] = the sum over t < len - b of xi[t + b]·xj[t], for b < lags.
void lagged_sums(const double *xi, const double *xj, int32_t len, int32_t lags, double *sums) {
    double acc[LAG_BLOCK] = {};
    // Every lag of the block has the terms t < common; the longer sums of
    // the smaller lags go on after.
    const int32_t common = std::max(0, len - (lags - 1));
    BLOCKS[lags - 1](xi, xj, common, acc);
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
    for (int32_t k = 0; k <= K; k += LAG_BLOCK) {
        const int32_t lags = std::min(LAG_BLOCK, K + 1 - k);
        for (int32_t j = 0; j < s; ++j)
            for (int32_t i = 0; i < s; ++i) {
                double sums[LAG_BLOCK];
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
