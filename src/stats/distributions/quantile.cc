// Quantile kernels: closed forms, the inverses of the incomplete gamma and
// beta functions, and the searches of the discrete distributions for the
// smallest whole k with F(k) >= p.  Called directly (by reference, without
// the loop's checks) with p = 1, p outside [0, 1] or NaN, every search ends:
// +Inf at p = 1, NaN outside.
#include <cmath>

#include "core/core.h"
#include "stats/distributions/incomplete.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/large_df.h"
#include "stats/distributions/normal.h"

namespace {

constexpr double pi = 3.141592653589793;

// Integer bisection between lo (F(lo) < p) and hi (F(hi) >= p).
template <typename F>
double bisect_whole(double p, double lo, double hi, F cdf) {
    while (hi - lo != 1) {
        double mid = std::floor((lo + hi) / 2);
        if (mid <= lo || mid >= hi) break;  // beyond the whole doubles
        double fm = cdf(mid);
        if (fm == p) return mid;
        if (fm > p) hi = mid;
        else lo = mid;
    }
    return hi;
}

// Outside (0, 1): the answer without a search, or -1 to search.
inline double search_end(double p) {
    if (p == 1) return HUGE_VAL;
    if (!(p >= 0 && p < 1)) return std::nan("");
    return -1;
}

// hi = 5, 10, 20 ... while F(hi) <= p; +Inf when the doubling passes every
// finite double.
template <typename F>
double double_up(double p, F cdf) {
    double hi = 5;
    while (cdf(hi) <= p) {
        hi *= 2;
        if (std::isinf(hi)) return hi;
    }
    return hi;
}

}  // namespace

extern "C" {

double S_qbeta(double p, double a, double b) { return invibeta(p, a, b); }

double S_qbinom(double p, double n, double prob) {
    if (p == 1) return n;
    if (std::isnan(p)) return p;
    if (S_pbinom(0, n, prob) >= p) return 0;
    if (std::isinf(n)) return n;
    return bisect_whole(p, 0, n, [&](double k) { return S_pbinom(k, n, prob); });
}

double S_qcauchy(double p) { return std::tan((p - 0.5) * pi); }
double S_qchisq(double p, double df) { return 2 * invigamma(p, df / 2); }
double S_qexp(double p) { return -std::log(1 - p); }

double S_qf(double p, double m, double n) {
    if (double v; large_df_qf(p, m, n, &v)) return v;
    double x = invibeta(p, m / 2, n / 2);
    return x * n / ((1 - x) * m);
}

double S_qgamma(double p, double a) { return invigamma(p, a); }
double S_qgeom(double p, double prob) {
    return std::ceil(std::log(1 - p) / std::log(1 - prob)) - 1;
}
double S_qlnorm(double p, double mu, double sigma) {
    return std::exp(mu + sigma * normal_quantile(p));
}
double S_qlogis(double p) { return -std::log(1 / p - 1); }

double S_qnbinom(double p, double n, double prob) {
    if (double end = search_end(p); end != -1) return end;
    auto cdf = [&](double k) { return S_pnbinom(k, n, prob); };
    if (cdf(0) >= p) return 0;
    double hi = double_up(p, cdf);
    if (std::isinf(hi)) return hi;
    return bisect_whole(p, 0, hi, cdf);
}

double S_qnorm(double p) { return normal_quantile(p); }

double S_qpois(double p, double lambda) {
    if (double end = search_end(p); end != -1) return end;
    double f0 = std::exp(-lambda);
    if (f0 >= p) return 0;
    auto cdf = [&](double k) { return S_ppois(k, lambda); };
    double hi = 5;
    do {
        hi *= 2;
        if (std::isinf(hi)) return hi;
    } while (!(cdf(hi) > p));
    double lo = 0, flo = f0;
    for (;;) {
        if (hi - lo == 1) return flo == p ? lo : hi;
        double mid = std::floor((lo + hi + 1) / 2);
        if (mid == lo || mid == hi) return mid;
        double fm = cdf(mid);
        if (fm == p) return mid;
        if (fm > p) hi = mid;
        else lo = mid, flo = fm;
    }
}

double S_qstab(double, double, double, evaluator_record *ev) {
    s_error(ev, "No stable quantile function");
}

double S_qt(double p, double df) {
    if (double v; large_df_qt(p, df, &v)) return v;
    double x = invibeta(std::fabs(2 * p - 1), 0.5, df / 2);
    double s = p <= 0.5 ? -1 : 1;
    return s * std::sqrt(x * df / (1 - x));
}

double S_qunif(double p) { return p; }
double S_qweibull(double p, double c) { return std::pow(-std::log(1 - p), 1 / c); }

}  // extern "C"
