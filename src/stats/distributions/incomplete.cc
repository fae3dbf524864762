// Incomplete gamma (series below the point, continued fraction above) and
// incomplete beta (continued fraction on its better side), their inverses
// (Newton from the Wilson-Hilferty cube; bracketing, bisection and regula
// falsi), and the gamma density.  Every iteration is capped: a fraction or
// series that does not settle ends with the value it has (NaN when it has
// none), never loops.
#include "stats/distributions/incomplete.h"

#include <cfloat>
#include <cmath>

#include "stats/distributions/distributions_state.h"
#include "numerical/elementary/elementary.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "stats/distributions/normal.h"

namespace {

constexpr double eps = 2.220446049250313e-16;
constexpr double sqrt_2pi = 2.5066282746310007;
// Far more terms than any argument in the domain needs.
constexpr long iteration_cap = 100000;

inline double lgam(double x) { return S_lgamma(x); }
inline double phi(double z) { return std::exp(-z * z / 2) / sqrt_2pi; }

}  // namespace

double gamma_density(double x, double a) {
    // The density vanishes at infinity, where x^(a-1) e^-x would be Inf/Inf.
    if (std::isinf(x)) return 0;
    if (a < distributions_st().gamma_normal_approx_min_df) return std::exp((a - 1) * std::log(x) - x - lgam(a));
    double z = (x - a) / std::sqrt(a);
    double d = phi(z) / std::sqrt(a);
    return d < 0 ? 0 : d;
}

// ---- Full-precision forms ----
//
// The leading factors x^a e^-x / Gamma(a + 1) and x^a y^b / B(a, b) are
// formed as Loader's saddle-point expressions (the Stirling remainder and
// the deviance term bd0), so they keep their relative precision where the
// exponents and the log-gamma values are large; the series and continued
// fractions that multiply them then carry no cancellation, and each tail
// is computed on its own side rather than as one minus the other.

namespace {

constexpr double log_sqrt_2pi = 0.91893853320467274178;

// log Gamma(n + 1) - (n + 1/2) log n + n - log sqrt(2 pi), for n > 0.
double stirling_remainder(double n) {
    if (n <= 15) return lgam(n + 1) - (n + 0.5) * std::log(n) + n - log_sqrt_2pi;
    const double n2 = n * n;
    if (n > 500) return (1.0 / 12 - 1.0 / 360 / n2) / n;
    return (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - (1.0 / 1680 - 1.0 / 1188 / n2) / n2) / n2) / n2) / n;
}

// k log(k / m) + m - k without cancellation when k is near m.
double deviance(double k, double m) {
    if (std::fabs(k - m) < 0.1 * (k + m)) {
        double v = (k - m) / (k + m), s = (k - m) * v, ej = 2 * k * v;
        v *= v;
        for (int j = 1; j < 1000; j++) {
            ej *= v;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s) return s;
            s = s1;
        }
        return s;
    }
    return k * std::log(k / m) + m - k;
}

// log of x^a e^-x / Gamma(a + 1), for x > 0, a > 0.
double log_gamma_front(double x, double a) {
    if (a < 1) return a * std::log(x) - x - lgam(a + 1);
    return -stirling_remainder(a) - deviance(a, x) - log_sqrt_2pi - 0.5 * std::log(a);
}

// P(a, x) by the series, for x < a + 1.
double gamma_series(double x, double a) {
    double term = 1, sum = 1;
    for (long k = 1; k < iteration_cap; k++) {
        term *= x / (a + k);
        sum += term;
        if (term <= eps / 4 * sum) break;
    }
    return std::exp(log_gamma_front(x, a)) * sum;
}

// Q(a, x) by the continued fraction (modified Lentz), for x >= a + 1.
double gamma_fraction(double x, double a) {
    constexpr double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (long i = 1; i < iteration_cap; i++) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) <= eps / 4) break;
    }
    // x^a e^-x / Gamma(a) = a x^a e^-x / Gamma(a + 1)
    return std::exp(log_gamma_front(x, a) + std::log(a)) * h;
}

// log of x^a y^b / B(a, b) with y = 1 - x given, for 0 < x < 1.  The
// smaller of x and y carries the digits; the log of the larger is taken
// from it.
double log_beta_front(double x, double y, double a, double b) {
    const double lx = x < 0.5 ? std::log(x) : std::log1p(-y), ly = y < 0.5 ? std::log(y) : std::log1p(-x);
    if (a < 1 || b < 1) {
        const double lo = std::fmin(a, b), hi = std::fmax(a, b);
        if (hi < 15) return a * lx + b * ly - (lgam(a) + lgam(b) - lgam(a + b));
        // log Gamma(hi) - log Gamma(hi + lo) by Stirling's series, without
        // the cancellation of two large log-gamma values.
        const double ratio = -(hi - 0.5) * std::log1p(lo / hi) - lo * std::log(hi + lo) + lo +
                             stirling_remainder(hi) - stirling_remainder(hi + lo);
        return a * lx + b * ly - lgam(lo) - ratio;
    }
    const double n = a + b;
    return 0.5 * std::log(a * b / n) - log_sqrt_2pi + stirling_remainder(n) - stirling_remainder(a) -
           stirling_remainder(b) - deviance(a, n * x) - deviance(b, n * y);
}

// The continued fraction of I_x(a, b) (modified Lentz), for x below the mean.
double beta_fraction(double x, double a, double b) {
    constexpr double tiny = 1e-300;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double h = d;
    for (long m = 1; m < iteration_cap; m++) {
        const long m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) <= eps / 4) break;
    }
    return h;
}

}  // namespace

double incomplete_gamma(double x, double a) { return incomplete_gamma_tail(x, a, false); }

double incomplete_gamma_tail(double x, double a, bool upper) {
    if (std::isnan(x) || std::isnan(a)) return x + a;
    if (x <= 0 || std::isinf(a)) return upper ? 1 : 0;
    if (std::isinf(x)) return upper ? 0 : 1;
    if (a >= distributions_st().gamma_normal_approx_min_df) {
        double z = (x - a) / std::sqrt(a);
        if (upper) z = -z;
        double v = normal_cdf(z) - (upper ? -1 : 1) * (2 / std::sqrt(a)) / 6 * phi(z) * (z * z - 1);
        return v < 0 ? 0 : v > 1 ? 1 : v;
    }
    if (x < a + 1) {
        const double p = gamma_series(x, a);
        return upper ? 1 - p : p;
    }
    const double q = gamma_fraction(x, a);
    return upper ? q : 1 - q;
}

double incomplete_beta(double x, double a, double b) {
    if (std::isnan(x)) return x;
    return incomplete_beta_xy(x, 1 - x, a, b);
}

double incomplete_beta_xy(double x, double y, double a, double b) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(a) || std::isnan(b)) return x + y + a + b;
    if (x <= 0) return 0;
    if (y <= 0) return 1;
    // An infinite shape puts all mass at an end of [0, 1].
    if (std::isinf(a)) return std::isinf(b) ? std::nan("") : 0;
    if (std::isinf(b)) return 1;
    // The fraction converges fast below the mean; above it, the other tail.
    if (x * (a + b + 2) < a + 1)
        return std::exp(log_beta_front(x, y, a, b)) * beta_fraction(x, a, b) / a;
    return 1 - std::exp(log_beta_front(y, x, b, a)) * beta_fraction(y, b, a) / b;
}

double invibeta(double p, double a, double b) {
    distributions_state &st = distributions_st();
    if (p == 0 || p == 1) return p;
    if (!(p > 0 && p < 1) || std::isnan(a) || std::isnan(b)) return std::nan("");
    double mu = a / (a + b);
    double sigma = std::sqrt(a * b / ((a + b + 1) * (a + b) * (a + b)));
    double x = mu + sigma * normal_quantile_approx(p);
    if (!(x >= 0)) x = 0;
    if (x > 1) x = 1;
    double f = incomplete_beta(x, a, b);
    if (f == p) return x;
    double lo = x, hi = x, flo = f, fhi = f;
    if (f < p) {
        for (;;) {
            hi += 0.05;
            if (hi >= 1) {
                hi = 1, fhi = 1;
                break;
            }
            fhi = incomplete_beta(hi, a, b);
            if (fhi == p) return hi;
            if (fhi > p) break;
            lo = hi, flo = fhi;
        }
    } else {
        for (;;) {
            lo -= 0.05;
            if (lo <= 0) {
                lo = 0, flo = 0;
                break;
            }
            flo = incomplete_beta(lo, a, b);
            if (flo == p) return lo;
            if (flo < p) break;
            hi = lo, fhi = flo;
        }
    }
    auto step = [&](double mid, double tol) {
        double fm = incomplete_beta(mid, a, b);
        if (std::fabs(hi - lo) < tol * mid || std::fabs(fm - p) < tol) return true;
        if (fm - p >= 0) hi = mid, fhi = fm;
        else lo = mid, flo = fm;
        return false;
    };
    for (int32_t round = 0; round < st.invibeta_rounds; round++) {
        for (int32_t k = 0; k < st.invibeta_bisections; k++) {
            double mid = (lo + hi) / 2;
            if (step(mid, eps)) return mid;
        }
        for (int32_t k = 0; k < st.invibeta_secants; k++) {
            double mid = lo + (hi - lo) * (p - flo) / (fhi - flo);
            if (step(mid, 2 * eps)) return mid;
        }
    }
    s_warning(S_evaluator, "Nonconvergence in invibeta (p=%g,df1=%g,df2=%g)", p, a, b);
    return std::nan("");
}

namespace {

// Coefficients c1 ... c18 of the Wilson-Hilferty start of invigamma.
constexpr double c[19] = {0,          0.01264616,    -0.01425296,  0.01400483,  -0.00588609,
                          -0.01091214, -0.02304527,  0.003135411,  -0.0002728484, -0.009699681,
                          0.01316872, 0.02618914,    -0.2222222,   5.406674e-05, 3.483789e-05,
                          -0.0007274761, 0.003292181, -0.008729713, 0.4714045};

}  // namespace

double invigamma(double p, double a) {
    if (p == 0) return 0;
    if (!(p > 0 && p < 1) || std::isnan(a)) return p == 1 ? HUGE_VAL : std::nan("");
    double x;
    if (a < 0.5) {
        x = std::exp((std::log(p * a) + lgam(a)) / a);
    } else if (a == 0.5) {
        double z = normal_quantile((1 - p) / 2);
        return z * z / 2;
    } else if (a == 1) {
        return -std::log(1 - p);
    } else {
        double u = 0.5 / a, s = std::sqrt(u), t = s * normal_quantile(p);
        double A = c[2] * t + c[1];
        double B = ((c[4] * t + c[3]) * t + c[5]) * t + c[6];
        double C = ((((c[8] * t + c[7]) * t + c[9]) * t + c[10]) * t + c[11]) * t + c[12];
        double D = (((((c[13] * t + c[14]) * t + c[15]) * t + c[16]) * t + c[17]) * t * t + c[18]) * t;
        double w = 1 + D + u * (C + u * (B + u * A));
        x = a * w * w * w;
        if (a >= 30 || (a >= 15 && 0.49 < p && p <= 0.99) ||
            (0.01 <= p && p <= 0.99 && a > 25.2 - 20.8 * p))
            return x;
    }
    double step = 0, previous_e = 0, e = 0;
    for (int k = 0; k < 50; k++) {
        double d = p - incomplete_gamma(x, a);
        e = std::fabs(d);
        if (e <= eps) return x;
        if (k > 0 && e >= previous_e) {
            step = -0.5 * step;
        } else {
            step = (d < 0 ? -1 : 1) * std::exp(std::log(e) - (a - 1) * std::log(x) + x + lgam(a));
            if (-step > x) step = -0.9 * x;
        }
        previous_e = e;
        x = std::fmax(x + step, DBL_MIN);
        if (std::fabs(step) <= eps * x) return x;
        if (std::isnan(x)) break;
    }
    if (e > 7.105427357601002e-15 || std::isnan(x)) {
        s_warning(S_evaluator, "Nonconvergence in invigamma (p=%g,df=%g)", p, a);
        return std::nan("");
    }
    return x;
}

extern "C" {

void s_set_gamma_normal_approx_min_df(double *v) {
    distributions_state &st = distributions_st();
    double given = *v;
    *v = st.gamma_normal_approx_min_df;
    if (given > 0) st.gamma_normal_approx_min_df = given;
}

void s_set_invibeta_params(int32_t *bisections, int32_t *secants, int32_t *rounds) {
    distributions_state &st = distributions_st();
    int32_t *args[3] = {bisections, secants, rounds};
    int32_t *values[3] = {&st.invibeta_bisections, &st.invibeta_secants, &st.invibeta_rounds};
    for (int i = 0; i < 3; i++) {
        int32_t given = *args[i];
        *args[i] = *values[i];
        if (given >= 0) *values[i] = given;
    }
}

}  // extern "C"
