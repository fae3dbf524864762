// Probability kernels: closed forms, and the incomplete gamma and beta
// functions for the gamma, beta and discrete families.
#include <cmath>

#include "core/errors.h"
#include "stats/distributions/incomplete.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/large_df.h"
#include "stats/distributions/normal.h"

namespace {
constexpr double pi = 3.141592653589793;
}

extern "C" {

double S_pbeta(double x, double a, double b) { return incomplete_beta(x, a, b); }

double S_pbinom(double x, double n, double p) {
    if (p <= 0) return 1;
    if (p >= 1) return x < n ? 0 : 1;
    double k = std::floor(x);
    if (k >= n) return 1;
    if (n * p <= k) return 1 - incomplete_beta(p, k + 1, n - k);
    return incomplete_beta(1 - p, n - k, k + 1);
}

double S_pcauchy(double z) { return std::atan(z) / pi + 0.5; }
double S_pchisq(double x, double df) { return incomplete_gamma(x / 2, df / 2); }
double S_pexp(double z) { return 1 - std::exp(-z); }

double S_pf(double x, double m, double n) {
    if (std::isinf(x)) return x > 0 ? 1 : 0;
    if (double v; large_df_pf(x, m, n, &v)) return v;
    double w = m * x / (m * x + n);
    return incomplete_beta(w, m / 2, n / 2);
}

double S_pgamma(double x, double a) { return incomplete_gamma(x, a); }
double S_pgeom(double x, double p) { return 1 - std::pow(1 - p, std::floor(x) + 1); }
double S_plnorm(double x, double mu, double sigma) {
    return normal_cdf((std::log(x) - mu) / sigma);
}
double S_plogis(double z) { return 1 / (1 + std::exp(-z)); }

double S_pnbinom(double x, double n, double p) {
    if (std::isinf(x)) return x > 0 ? 1 : 0;
    return incomplete_beta(p, n, std::floor(x) + 1);
}

double S_pnorm(double z) { return normal_cdf(z); }

double S_ppois(double x, double lambda) {
    if (std::isinf(x)) return x > 0 ? 1 : 0;
    return 1 - incomplete_gamma(lambda, std::floor(x) + 1);
}

double S_pstab(double, double, double, evaluator_record *ev) {
    s_error(ev, "No stable distribution function");
}

double S_pt(double t, double df) {
    double r = t * t / df;
    double w = r < 1 ? t * t / (t * t + df) : 1 / (1 / r + 1);
    if (std::isinf(t)) return t > 0 ? 1 : 0;
    if (std::isinf(df)) return normal_cdf(t);
    double p1 = 0, p2 = 0;
    if (df <= 100000) {
        double s = t > 0 ? 1 : -1;
        p1 = (s * incomplete_beta(w, 0.5, df / 2) + 1) * 0.5;
        if (df <= 10000) return p1;
    }
    if (df >= 10000) {
        p2 = normal_cdf(t * (1 - 1 / (4 * df)) / std::sqrt(1 + r / 2));
        if (df >= 100000) return p2;
    }
    double lambda = (df - 10000) / 90000;
    return (1 - lambda) * p1 + lambda * p2;
}

double S_punif(double u) { return u; }
double S_pweibull(double z, double c) { return 1 - std::exp(-std::pow(z, c)); }

}  // extern "C"
