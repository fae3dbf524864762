// Probability kernels: closed forms, and the incomplete gamma and beta
// functions for the gamma, beta and discrete families.
#include <cmath>

#include "core/core.h"
#include "numerical/elementary/elementary.h"
#include "stats/distributions/incomplete.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/large_df.h"
#include "stats/distributions/normal.h"

namespace {
constexpr double pi = 3.141592653589793;

// P(T <= t) with each tail on its own side: the far tail is
// I_w(df/2, 1/2) / 2 with w = df / (df + t^2), never one minus a number
// near 1.  Past the square's range only the leading term of the series
// is left, taken in logs.
double t_distribution(double t, double df) {
    const double at = std::fabs(t);
    double tail;
    if (at > 1e150) {
        const double lw = std::log(df) - 2 * std::log(at);
        tail = std::exp(df / 2 * lw - std::log(df / 2) - (S_lgamma(df / 2) + S_lgamma(0.5) - S_lgamma(df / 2 + 0.5))) / 2;
    } else {
        const double t2 = at * at;
        tail = incomplete_beta_xy(df / (df + t2), t2 / (df + t2), df / 2, 0.5) / 2;
    }
    return t > 0 ? 1 - tail : tail;
}
}

extern "C" {

double S_pbeta(double x, double a, double b) { return incomplete_beta(x, a, b); }

double S_pbinom(double x, double n, double p) {
    if (p <= 0) return 1;
    if (p >= 1) return x < n ? 0 : 1;
    double k = std::floor(x);
    if (k >= n) return 1;
    // P(X <= k) = I_{1-p}(n - k, k + 1), with p itself as the complement.
    return incomplete_beta_xy(1 - p, p, n - k, k + 1);
}

// Below the median the tail is the angle from the far end, not a sum.
double S_pcauchy(double z) { return z < 0 ? std::atan2(1, -z) / pi : std::atan(z) / pi + 0.5; }
double S_pchisq(double x, double df) { return incomplete_gamma(x / 2, df / 2); }
double S_pexp(double z) { return -std::expm1(-z); }

double S_pf(double x, double m, double n) {
    if (std::isinf(x)) return x > 0 ? 1 : 0;
    if (double v; large_df_pf(x, m, n, &v)) return v;
    if (x <= 0) return 0;
    // w = m x / (m x + n) and its complement, each from its own quotient.
    const double mx = m * x;
    if (std::isinf(mx)) return 1;
    return incomplete_beta_xy(mx / (mx + n), n / (mx + n), m / 2, n / 2);
}

double S_pgamma(double x, double a) { return incomplete_gamma(x, a); }
double S_pgeom(double x, double p) { return -std::expm1((std::floor(x) + 1) * std::log1p(-p)); }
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
    return incomplete_gamma_tail(lambda, std::floor(x) + 1, true);
}

double S_pstab(double, double, double, evaluator_record *ev) {
    s_error(ev, "No stable distribution function");
}

double S_pt(double t, double df) {
    if (std::isnan(t) || std::isnan(df)) return t + df;
    if (std::isinf(t)) return t > 0 ? 1 : 0;
    if (std::isinf(df)) return normal_cdf(t);
    // The beta form keeps its digits up to here; beyond, the normal form
    // of t with the first correction in 1/df.
    if (df <= 1e7) return t_distribution(t, df);
    const double r = t * t / df;
    return normal_cdf(t * (1 - 1 / (4 * df)) / std::sqrt(1 + r / 2));
}

double S_punif(double u) { return u; }
double S_pweibull(double z, double c) { return -std::expm1(-std::pow(z, c)); }

}  // extern "C"
