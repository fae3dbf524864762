// The t and F kernels at huge and infinite degrees of freedom: limits and
// asymptotic forms accurate to about the double precision where the beta
// forms of the general kernels fail.
#include "stats/distributions/large_df.h"

#include <cmath>

#include "stats/distributions/incomplete.h"
#include "stats/distributions/normal.h"

namespace {

constexpr double sqrt_2pi = 2.5066282746310007;

// The general beta forms lose digits from about 1e7 df on.  One df at
// least this many times the other (1e7 at most): I_w(m/2, n/2) is P(m/2, y)
// with y = (n/2 + (m - 2)/4) log(1 + m x / n), to about (m/n)^2.
constexpr double gamma_form_ratio = 1e5;
// Both df at least this: the cube root of F is normal, to about 1e-2 / df.
constexpr double cube_root_form_min = 1e7;
// t: the Cornish-Fisher and Stirling forms from here on.
constexpr double t_asymptotic_min = 1e5;

enum class Form { none, step, gamma, gamma_swapped, cube_root };

// Which form gives F(m, n); gamma_swapped means 1/F ~ F(n, m) in the gamma form.
Form f_form(double m, double n) {
    if (std::isinf(m) && std::isinf(n)) return Form::step;
    if (std::isinf(n)) return Form::gamma;
    if (std::isinf(m)) return Form::gamma_swapped;
    if (std::fmin(m, n) >= cube_root_form_min) return Form::cube_root;
    if (n >= gamma_form_ratio * std::fmax(m, 1)) return Form::gamma;
    if (m >= gamma_form_ratio * std::fmax(n, 1)) return Form::gamma_swapped;
    return Form::none;
}

// The gamma form of F(m, n) with n >> m: P(F <= x) = P(m/2, y(x)); the
// coefficient and log(1 + m x/n) become m x/2 at n = Inf.
struct GammaForm {
    double a, y, dy;  // shape, y(x), y'(x)
    GammaForm(double x, double m, double n) : a(m / 2) {
        if (std::isinf(n)) {
            y = m * x / 2;
            dy = m / 2;
        } else {
            double c = n / 2 + (m - 2) / 4, r = m / n;
            y = c * std::log1p(r * x);
            dy = c * r / (1 + r * x);
        }
    }
};

// Paulson's normal form of the cube root of F.
struct CubeRootForm {
    double a, b;  // 2/(9m), 2/(9n)
    CubeRootForm(double m, double n) : a(2 / (9 * m)), b(2 / (9 * n)) {}
    // At huge df only x near 1 matters: the numerator is formed from
    // u - 1 = cbrt(x) - 1 without cancellation (x - 1 is exact there).
    double numerator(double x) const {
        double u1 = std::expm1(std::log1p(x - 1) / 3);
        return (1 - b) * u1 + (a - b);
    }
    double z(double x) const {
        double u = std::cbrt(x);
        return numerator(x) / std::sqrt(b * u * u + a);
    }
    double dz(double x) const {
        double u = std::cbrt(x), s = b * u * u + a;
        return ((1 - b) * s - numerator(x) * b * u) / (s * std::sqrt(s));
    }
    // The u of z: the root of the quadratic on the side of z.
    double u(double z) const {
        double qa = (1 - b) * (1 - b) - z * z * b, qb = -2 * (1 - a) * (1 - b),
               qc = (1 - a) * (1 - a) - z * z * a;
        double d = std::sqrt(qb * qb - 4 * qa * qc);
        return z >= 0 ? (-qb + d) / (2 * qa) : (-qb - d) / (2 * qa);
    }
};

}  // namespace

bool large_df_pf(double x, double m, double n, double *value) {
    switch (f_form(m, n)) {
    case Form::none: return false;
    case Form::step: *value = x < 1 ? 0 : x > 1 ? 1 : 0.5; return true;
    case Form::gamma: *value = incomplete_gamma(GammaForm(x, m, n).y, m / 2); return true;
    case Form::gamma_swapped:
        *value = x <= 0 ? 0 : 1 - incomplete_gamma(GammaForm(1 / x, n, m).y, n / 2);
        return true;
    case Form::cube_root: *value = normal_cdf(CubeRootForm(m, n).z(x)); return true;
    }
    return false;
}

bool large_df_qf(double p, double m, double n, double *value) {
    auto gamma_quantile = [](double p, double m, double n) {
        double y = invigamma(p, m / 2);
        return std::isinf(n) ? 2 * y / m : std::expm1(y / (n / 2 + (m - 2) / 4)) * n / m;
    };
    switch (f_form(m, n)) {
    case Form::none: return false;
    case Form::step: *value = 1; return true;
    case Form::gamma: *value = gamma_quantile(p, m, n); return true;
    case Form::gamma_swapped: *value = 1 / gamma_quantile(1 - p, n, m); return true;
    case Form::cube_root: {
        double u = CubeRootForm(m, n).u(normal_quantile(p));
        *value = u * u * u;
        return true;
    }
    }
    return false;
}

bool large_df_df(double x, double m, double n, double *value) {
    switch (f_form(m, n)) {
    case Form::none: return false;
    case Form::step: *value = x == 1 ? HUGE_VAL : 0; return true;
    case Form::gamma: {
        GammaForm g(x, m, n);
        *value = gamma_density(g.y, g.a) * g.dy;
        return true;
    }
    case Form::gamma_swapped: {
        GammaForm g(1 / x, n, m);
        *value = gamma_density(g.y, g.a) * g.dy / (x * x);
        return true;
    }
    case Form::cube_root: {
        CubeRootForm c(m, n);
        double u = std::cbrt(x), z = c.z(x);
        *value = std::exp(-z * z / 2) / sqrt_2pi * c.dz(x) / (3 * u * u);
        return true;
    }
    }
    return false;
}

// Cornish-Fisher: t = z + g1/df + g2/df^2 + g3/df^3 + g4/df^4.
bool large_df_qt(double p, double df, double *value) {
    if (!(df >= t_asymptotic_min)) return false;
    double z = normal_quantile(p);
    if (std::isinf(df)) {
        *value = z;
        return true;
    }
    double z2 = z * z, v = 1 / df;
    double g1 = (z2 + 1) * z / 4;
    double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
    double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
    double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
    *value = z + v * (g1 + v * (g2 + v * (g3 + v * g4)));
    return true;
}

// Gamma((df+1)/2) / (Gamma(df/2) sqrt(df/2)) by its Stirling series, times
// the power of 1 + t^2/df, over sqrt(2 pi).
bool large_df_dt(double t, double df, double *value) {
    if (!(df >= t_asymptotic_min)) return false;
    if (std::isinf(df)) {
        *value = std::exp(-t * t / 2) / sqrt_2pi;
        return true;
    }
    double v = 1 / df;
    double log_ratio = -v / 4 + v * v * v / 24;
    *value = std::exp(log_ratio - (df + 1) / 2 * std::log1p(t * t * v)) / sqrt_2pi;
    return true;
}
