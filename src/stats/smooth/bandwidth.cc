// The binned bandwidth criteria.  Counts n², 64n², n(n-1) and the like are
// formed in doubles: n = 50 000 already wraps n² in 32 bits.
#include "stats/smooth/bandwidth.h"

#include <cmath>
#include <cstdlib>

#include "ffi/ffi.h"

namespace {

constexpr double sqrt_pi = 1.7724538509055160273;
constexpr double sqrt_2pi = 2.5066282746310005024;
constexpr double sqrt_8 = 2.8284271247461900976;

// Σ term(δ)·cnt(i) over the bins, δ = (i·d/s)², stopping where δ reaches 1000.
template <typename Term>
double binned_sum(int32_t nb, double d, const int32_t *cnt, double s, Term term) {
    double sum = 0;
    for (int32_t i = 0; i < nb; i++) {
        const double q = i * d / s, delta = q * q;
        if (delta >= 1000) break;
        sum += term(delta) * cnt[i];
    }
    return sum;
}

void need_two(int32_t n, const char *line) {
    if (n < 2) rtl_abort(line);
}

} // namespace

extern "C" {

void S_zu_den_bin8(const int32_t *n, const int32_t *nb, double *d, const double *x,
                   int32_t *cnt) {
    for (int32_t i = 0; i < *nb; i++) cnt[i] = 0;
    if (*n < 1 || *nb < 1) {
        *d = 0;
        return;
    }
    double lo = x[0], hi = x[0];
    for (int32_t i = 1; i < *n; i++) {
        if (x[i] < lo) lo = x[i];
        if (x[i] > hi) hi = x[i];
    }
    const double dd = (hi - lo) * 1.01 / *nb;
    *d = dd;
    if (!(dd > 0)) {
        // Every distance is 0.
        cnt[0] = static_cast<int32_t>(static_cast<double>(*n) * (*n - 1) / 2);
        return;
    }
    // Bins are offsets from the smallest value: quotients of the values
    // themselves would make bin 0 twice as wide for pairs on both sides of
    // 0 and pass 32 bits far from 0.  The largest offset stays below nb;
    // the last bin takes anything rounding would put past it.
    for (int32_t i = 1; i < *n; i++) {
        const long long bi = static_cast<long long>((x[i] - lo) / dd);
        for (int32_t j = 0; j < i; j++) {
            long long k = std::llabs(bi - static_cast<long long>((x[j] - lo) / dd));
            if (k >= *nb) k = *nb - 1;
            cnt[k]++;
        }
    }
}

void S_zu_ucv_bin8(const int32_t *n, const int32_t *nb, const double *d, const int32_t *cnt,
                   const double *h, double *u) {
    const double s = *h / 4, nn = *n;
    const double sum = binned_sum(*nb, *d, cnt, s, [](double delta) {
        return std::exp(-delta / 4) - sqrt_8 * std::exp(-delta / 2);
    });
    *u = 1 / (2 * nn * s * sqrt_pi) + sum / (nn * nn * s * sqrt_pi);
}

void S_zu_bcv_bin8(const int32_t *n, const int32_t *nb, const double *d, const int32_t *cnt,
                   const double *h, double *u) {
    const double s = *h / 4, nn = *n;
    const double sum = binned_sum(*nb, *d, cnt, s, [](double delta) {
        return std::exp(-delta / 4) * (delta * delta - 12 * delta + 12);
    });
    *u = 1 / (2 * nn * s * sqrt_pi) + sum / (64 * nn * nn * s * sqrt_pi);
}

void S_zu_phi4_bin8(const int32_t *n, const int32_t *nb, const double *d, const int32_t *cnt,
                    const double *h, double *u) {
    need_two(*n, "Error: phi4: fewer than two values");
    const double nn = *n;
    const double sum = binned_sum(*nb, *d, cnt, *h, [](double delta) {
        return std::exp(-delta / 2) * (delta * delta - 6 * delta + 3);
    });
    *u = (2 * sum + 3 * nn) / (nn * (nn - 1) * std::pow(*h, 5) * sqrt_2pi);
}

void S_zu_phi6_bin8(const int32_t *n, const int32_t *nb, const double *d, const int32_t *cnt,
                    const double *h, double *u) {
    need_two(*n, "Error: phi6: fewer than two values");
    const double nn = *n;
    const double sum = binned_sum(*nb, *d, cnt, *h, [](double delta) {
        return std::exp(-delta / 2) * (delta * delta * delta - 15 * delta * delta + 45 * delta - 15);
    });
    *u = (2 * sum - 15 * nn) / (nn * (nn - 1) * std::pow(*h, 7) * sqrt_2pi);
}
}
