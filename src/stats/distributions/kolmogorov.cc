// Null distributions of the Kolmogorov-Smirnov statistics: the exact
// one-sided one-sample probability (continuous and discontinuous
// hypotheses), the limiting two-sided distribution, the exact two-sided
// one-sample distribution for small samples and the exact two-sample one.
#include <S.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "stats/distributions/distributions_state.h"

namespace {

// base^e for e >= 0 by repeated squaring.
double ipow(double base, long e) {
    double r = 1;
    for (; e > 0; e >>= 1) {
        if (e & 1) r *= base;
        base *= base;
    }
    return r;
}

// The factorial and recursion tables of pks2_ bound n.
constexpr int pks2_max = 140;

}  // namespace

extern "C" {

S_EXPORT void S_birnTing(int32_t *n, double *d, double *p) {
    double dd = *d, nn = *n;
    if (dd <= 0.001) {
        *p = 1;
        return;
    }
    long J = static_cast<long>((1 - dd) * nn);
    double sum = std::pow(1 - dd, nn) / dd, c = 1;
    for (long j = 1; j <= J; j++) {
        c = c * (nn - j + 1) / j;
        sum += c * std::pow(1 - dd - j / nn, nn - j) * std::pow(dd + j / nn, j - 1.0);
    }
    *p = dd * sum;
}

// f[j] is 1 - F at the j-th boundary point, non-increasing.
S_EXPORT void S_conover(int32_t *n, double *f, int32_t *m, double *p) {
    long mm = *m, nn = *n;
    if (mm < 1) {
        *p = NAN;
        return;
    }
    std::vector<double> e(mm < 2 ? 2 : mm, 0.0);
    e[0] = 1;
    e[1] = 1 - f[0];
    for (long j = 2; j < mm; j++) {
        check_signals(S_evaluator);
        if (!(f[j] > 0)) continue;
        double sum = std::pow(f[0], static_cast<double>(j)), c = 1;
        for (long i = 1; i < j; i++) {
            c = c * (j - i + 1) / i;
            sum += c * std::pow(f[i], static_cast<double>(j - i)) * e[i];
        }
        e[j] = 1 - sum;
    }
    double result = std::pow(f[0], static_cast<double>(nn)), c = 1;
    long last = 0;
    for (long j = 1; j < mm; j++) {
        if (!(f[j] > 0)) continue;
        for (long i = last + 1; i <= j; i++) c = c * (nn - i + 1) / i;
        last = j;
        result += c * std::pow(f[j], static_cast<double>(nn - j)) * e[j];
    }
    *p = result;
}

S_EXPORT void S_smirnov(double *x, double *p) {
    double t[1000];
    double x2 = *x * *x;
    t[1] = std::exp(-1.233701 / x2);
    for (int k = 2; k <= 999; k++) t[k] = std::exp(-(2.0 * k - 1) * (2.0 * k - 1) * 1.233701 / x2);
    double sum = 0;
    for (int k = 998; k >= 1; k--) sum += t[k];
    *p = 1 - (2.506628 / *x) * sum;
}

// u has n + 1 entries.  The products m n and i n - j m are formed in 64
// bits, so large samples cannot overflow them; a negative size gives NaN.
S_EXPORT void ks2exact_(int32_t *m, int32_t *n, double *d, double *u, double *p) {
    int64_t mm = *m, nn = *n;
    if (mm < 0 || nn < 0) {
        *p = NAN;
        return;
    }
    double kd = static_cast<double>(mm * nn) * *d + 0.5;
    int64_t k = kd >= 9.0e18 ? INT64_MAX : kd <= -9.0e18 ? INT64_MIN : static_cast<int64_t>(kd);
    u[0] = 1;
    for (int64_t j = 1; j <= nn; j++) u[j] = j * mm <= k ? 1 : 0;
    for (int64_t i = 1; i <= mm; i++) {
        check_signals(S_evaluator);
        double w = static_cast<double>(i) / static_cast<double>(nn + i);
        u[0] = i * nn <= k ? w * u[0] : 0;
        for (int64_t j = 1; j <= nn; j++) {
            int64_t gap = i * nn - j * mm;
            u[j] = (gap < 0 ? -gap : gap) <= k ? w * u[j] + u[j - 1] : 0;
        }
    }
    *p = u[nn];
}

// P(D < d) for a sample of size n; NaN beyond the size of its tables.
S_EXPORT double pks2_(int32_t *n, double *d) {
    int nn = *n;
    double dd = *d;
    if (nn == 1) return 2 * dd - 1;
    if (nn < 1 || nn > pks2_max || std::isnan(dd)) return NAN;
    double F[pks2_max + 1], Q[pks2_max + 1];
    float t = static_cast<float>(nn * dd);
    float s = 2 * t;
    // Past d = 1 every term comes from the first recursion; capping t there
    // keeps the integer conversions in range without changing the result.
    if (t > nn) t = static_cast<float>(nn), s = 2 * t;
    int k = static_cast<int>(s);
    if (k < 1) return 0;
    int h = static_cast<int>(t);
    int m = 2 * h < nn ? 2 * h : nn;
    int p = h + 1;
    const double tv = t, sv = s;  // the single-precision values, in double from here
    F[0] = 1;
    for (int i = 1; i <= nn; i++) F[i] = i * F[i - 1];
    Q[0] = 1;
    for (int i = 1; i <= m; i++) Q[i] = ipow(i, i) / F[i];
    if (p <= nn && m >= p) {
        int J = static_cast<int>(p - tv) + 1;
        for (int i = p; i <= m; i++, J++) {
            double sum = 0;
            for (int j = 0; j < J; j++) {
                double first = j == 0 ? 1 / tv : ipow(tv + j, j - 1);
                sum += first / F[j] * ipow(i - tv - j, i - j) / F[i - j];
            }
            Q[i] -= sv * sum;
        }
    }
    if (m < nn)
        for (int i = m + 1; i <= nn; i++) {
            double sum = 0;
            for (int j = 1; j <= k; j++) {
                double term = ipow(sv - j, j) / F[j] * Q[i - j];
                sum += (j % 2 == 1) ? term : -term;
            }
            Q[i] = sum;
        }
    return Q[nn] * F[nn] / ipow(nn, nn);
}

S_EXPORT void spomeranz_(int32_t *n, double *d, double *p) { *p = pks2_(n, d); }

}  // extern "C"
