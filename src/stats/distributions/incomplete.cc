// Incomplete gamma (series below the point, continued fraction above) and
// incomplete beta (continued fraction on its better side), their inverses
// (Newton from the Wilson-Hilferty cube; bracketing, bisection and regula
// falsi), and the gamma density.  Every iteration is capped: a fraction or
// series that does not settle ends with the value it has (NaN when it has
// none), never loops.
#include "stats/distributions/incomplete.h"

#include <cfloat>
#include <cmath>

#include "stats/distributions/distrib_state.h"
#include "numerical/elementary/lgamma.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "stats/distributions/normal.h"

namespace {

constexpr double eps = 2.220446049250313e-16;
constexpr double big = 1e30, small = 1e-30;
constexpr double sqrt_2pi = 2.5066282746310007;
// Far more terms than any argument in the domain needs.
constexpr long iteration_cap = 100000;

inline double lgam(double x) { return S_lgamma(x); }
inline double phi(double z) { return std::exp(-z * z / 2) / sqrt_2pi; }

}  // namespace

double gamma_density(double x, double a) {
    if (a < distrib_st().gamma_normal_approx_min_df) return std::exp((a - 1) * std::log(x) - x - lgam(a));
    double z = (x - a) / std::sqrt(a);
    double d = phi(z) / std::sqrt(a);
    return d < 0 ? 0 : d;
}

double incomplete_gamma(double x, double a) {
    if (std::isnan(x) || std::isnan(a)) return x + a;
    if (x <= 0 || std::isinf(a)) return 0;
    if (std::isinf(x)) return 1;
    if (a >= distrib_st().gamma_normal_approx_min_df) {
        double z = (x - a) / std::sqrt(a);
        double v = normal_cdf(z) - (2 / std::sqrt(a)) / 6 * phi(z) * (z * z - 1);
        return v < 0 ? 0 : v;
    }
    double pre = 0, a1 = a;
    if (a < 1) {
        pre = std::exp(a * std::log(x) - x - lgam(a + 1));
        a1 = a + 1;
    }
    double f = std::exp(a1 * std::log(x) - x - lgam(a1));
    double result;
    if (x <= 1 || x < a1) {
        double term = 1, sum = 1, n = a1;
        for (long k = 0; k < iteration_cap && eps * sum < term; k++) {
            n += 1;
            term *= x / n;
            sum += term;
        }
        result = f / a1 * sum;
    } else {
        double am = 0, bm = 1, A = 1, B = x, rm = 1 / x, r = rm;
        for (long i = 2; i < iteration_cap; i++) {
            long m = i / 2;
            double alpha = (i % 2 == 0) ? m - a1 : m, beta = (i % 2 == 0) ? 1 : x;
            double A1 = beta * A + alpha * am, B1 = beta * B + alpha * bm;
            r = A1 / B1;
            am = A, bm = B, A = A1, B = B1;
            if (A1 > big) am /= big, bm /= big, A /= big, B /= big;
            if (std::fabs(rm - r) <= eps * r || std::isnan(r)) break;
            rm = r;
        }
        result = 1 - f * r;
    }
    return pre + result;
}

double incomplete_beta(double x, double a, double b) {
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) return x + a + b;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // An infinite shape puts all mass at an end of [0, 1].
    if (std::isinf(a)) return std::isinf(b) ? std::nan("") : 0;
    if (std::isinf(b)) return 1;
    bool complement = false;
    if (a + 1 < (a + b + 1) * x) {
        double t = a;
        a = b, b = t;
        x = 1 - x;
        complement = true;
        if (x >= 1) return 1;
    }
    double y = x / (1 - x);
    double am = 0, bm = 1, A = 1, B = 1, rm = 1, r = 1;
    for (long i = 2; i < iteration_cap; i++) {
        double m = static_cast<double>(i / 2);
        double d = (i % 2 == 0)
                       ? -(a + m - 1) * (b - m) * y / ((a + 2 * m - 2) * (a + 2 * m - 1))
                       : m * (a + b + m - 1) * y / ((a + 2 * m - 1) * (a + 2 * m));
        double A1 = A + d * am, B1 = B + d * bm;
        r = A1 / B1;
        am = A, bm = B, A = A1, B = B1;
        if (std::fabs(A1) >= big) am /= big, bm /= big, A /= big, B /= big;
        else if (std::fabs(A1) <= small) am /= small, bm /= small, A /= small, B /= small;
        if (std::fabs(r - rm) <= eps * rm || std::isnan(r)) break;
        rm = r;
    }
    double v = std::exp(a * std::log(x) + (b - 1) * std::log(1 - x) -
                        (lgam(a + 1) + lgam(b) - lgam(a + b))) * r;
    return complement ? 1 - v : v;
}

double invibeta(double p, double a, double b) {
    distrib_state &st = distrib_st();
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
    distrib_state &st = distrib_st();
    double given = *v;
    *v = st.gamma_normal_approx_min_df;
    if (given > 0) st.gamma_normal_approx_min_df = given;
}

void s_set_invibeta_params(int32_t *bisections, int32_t *secants, int32_t *rounds) {
    distrib_state &st = distrib_st();
    int32_t *args[3] = {bisections, secants, rounds};
    int32_t *values[3] = {&st.invibeta_bisections, &st.invibeta_secants, &st.invibeta_rounds};
    for (int i = 0; i < 3; i++) {
        int32_t given = *args[i];
        *args[i] = *values[i];
        if (given >= 0) *values[i] = given;
    }
}

}  // extern "C"
