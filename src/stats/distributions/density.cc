// Density kernels, on the logarithmic scale where a ratio of gamma
// functions enters.  At an infinite point every density is 0, where the
// logarithmic forms would give Inf - Inf.
#include <cmath>

#include "numerical/elementary/elementary.h"
#include "core/core.h"
#include "stats/distributions/incomplete.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/large_df.h"

namespace {
constexpr double pi = 3.141592653589793;
constexpr double sqrt_2pi = 2.5066282746310007;
inline double lgam(double x) { return S_lgamma(x); }
}  // namespace

extern "C" {

// Sums logarithms and exponentiates once, so large gamma functions cancel before they can
// overflow. Needs 0 < x < 1: at x = 0 with a = 1 the first term would be 0 * -Inf, a NaN.
// d_dist_loop answers 0 outside that open interval.
double S_dbeta(double x, double a, double b) {
    return std::exp((a - 1) * std::log(x) + (b - 1) * std::log(1 - x) + lgam(a + b) - lgam(a) -
                    lgam(b));
}

double S_dbinom(double x, double n, double p) {
    // The two ends of p are settled first because log(0) would meet a zero factor: with p = 1 and
    // x = n the last term is 0 * -Inf. All the mass then sits on one count.
    if (p == 1) return x == n ? 1 : 0;
    if (p == 0) return x == 0 ? 1 : 0;
    return std::exp(lgam(n + 1) - lgam(x + 1) - lgam(n - x + 1) + x * std::log(p) +
                    (n - x) * std::log(1 - p));
}

double S_dcauchy(double z) { return 1 / ((z * z + 1) * pi); }
// Half a chi-square variable is gamma with shape df / 2; the outer division by 2 is the change of
// variable.
double S_dchisq(double x, double df) { return gamma_density(x / 2, df / 2) / 2; }
double S_dexp(double z) { return std::exp(-z); }

double S_df(double x, double m, double n) {
    if (std::isinf(x)) return 0;
    if (double v; large_df_df(x, m, n, &v)) return v;
    return std::exp(lgam((m + n) / 2) + (m / 2) * std::log(m / n) + (m / 2 - 1) * std::log(x) -
                    lgam(m / 2) - lgam(n / 2) - ((m + n) / 2) * std::log(1 + x * m / n));
}

double S_dgamma(double x, double a) { return gamma_density(x, a); }
double S_dgeom(double x, double p) { return std::pow(1 - p, x) * p; }

double S_dlnorm(double x, double mu, double sigma) {
    double z = (std::log(x) - mu) / sigma;
    return std::exp(-z * z / 2) / (x * sigma * sqrt_2pi);
}

double S_dlogis(double z) {
    double e = std::exp(z);
    return e / ((1 + e) * (1 + e));
}

double S_dnbinom(double x, double n, double p) {
    if (std::isinf(x)) return 0;
    return std::exp(lgam(n + x) - lgam(x + 1) - lgam(n) + n * std::log(p) + x * std::log(1 - p));
}

double S_dnorm(double z) { return std::exp(-z * z / 2) / sqrt_2pi; }

double S_dpois(double x, double lambda) {
    if (std::isinf(x)) return 0;
    return std::exp(x * std::log(lambda) - lambda - lgam(x + 1));
}

double S_dstab(double, double, double, evaluator_record *ev) {
    s_error(ev, "No stable density function");
}

double S_dt(double t, double n) {
    if (double v; large_df_dt(t, n, &v)) return v;
    return std::exp(lgam((n + 1) / 2) - ((n + 1) / 2) * std::log(1 + t * t / n) - lgam(n / 2) -
                    std::log(n * pi) / 2);
}

// Density on the unit interval; the caller tests the range and divides by the width, so on [2, 6]
// a point gets 1 / 4.
double S_dunif(double) { return 1; }

double S_dweibull(double z, double c) {
    if (std::isinf(z)) return 0;
    double zc = std::pow(z, c);
    // zc / z is z^(c - 1) without a second pow: z = 2, c = 3 gives 3 * 8 / 2 = 12, times exp(-8).
    return std::exp(-zc) * c * zc / z;
}

}  // extern "C"
