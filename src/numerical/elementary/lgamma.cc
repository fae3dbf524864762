// Log-gamma: a rational gamma on [2, 3] moved by the recurrence, Stirling's
// series above 8 and reflection below 0; the complex log-gamma by a 15-term
// series or Stirling's series; and S_ecvt, the decimal digits of a double.
#include "numerical/elementary/elementary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numerical/elementary/elementary_state.h"

namespace {

constexpr double kLnSqrt2Pi = 0.9189385332046728;
constexpr double kLnPi = 1.1447298858494002;
constexpr double kPi = 3.141592653589793;
constexpr double kLargest = 1.7976931348623157e308;

// gamma on [2, 3]: P(t) / Q(t), t = x - 2.
constexpr double kP[8] = {-42353.68950974409,  -20886.861789269886, -8762.710297852149,
                          -2008.5274013072792, -439.3304440600257,  -50.10869375297095,
                          -6.744950724592529,  0.0};
constexpr double kQ[8] = {-42353.68950974409, -2980.385330925665, 9940.30741508277,
                          -1528.607273779522, -499.028526621439,  189.498234157028,
                          -23.081551524580124, 1.0};
// Stirling series of the real log-gamma in w = 1 / x^2.
constexpr double kS[6] = {0.0833333333333331,  -0.00277777777735865, 0.000793650576493454,
                          -0.0005951896861197, 0.00083645878922,     -0.001633436431};
// Series of the complex log-gamma.
constexpr double kC[16] = {41.624436916439066,     -51.22424102237478,     11.338755813488977,
                           -0.7477326877723884,    0.0087828774930613,     -1.8990302637668305e-06,
                           1.9463345544563955e-09, -1.9934523088635118e-10, 8.433184281450492e-12,
                           1.4861113954815714e-12, -8.060560502839788e-13, 2.92594972165911e-13,
                           -1.021829785106229e-13, 3.6652539317433764e-14, -1.3732900272275489e-14,
                           5.391489815839846e-15};
// Stirling coefficients of the complex asymptotic form.
constexpr double kB[8] = {0.08333333333333333,    -0.002777777777777778, 0.0007936507936507937,
                          -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176,
                          0.00641025641025641,    -0.029550653594771242};

double gamma_rational(double t) {
    double p = kP[7], q = kQ[7];
    for (int i = 6; i >= 0; i--) {
        p = p * t + kP[i];
        q = q * t + kQ[i];
    }
    return p / q;
}

// gamma(x) for x > 0.  The recurrence is unrolled into loops that multiply
// in the order the recursion would.
double gamma_small(double x) {
    if (x < 2) {
        // gamma(x) = gamma(x + k) / (x (x + 1) ... (x + k - 1))
        double shifted[2];
        int k = 0;
        double y = x;
        while (y < 2) {
            shifted[k++] = y;
            y = y + 1;
        }
        double g = gamma_small(y);
        while (k > 0) g = g / shifted[--k];
        return g;
    }
    if (x <= 3) return gamma_rational(x - 2);
    if (x > 172) return HUGE_VAL;  // gamma overflows from 171.7 on
    double base = x;
    long steps = 0;
    while (base > 3) {
        base = base - 1;
        steps++;
    }
    double g = gamma_rational(base - 2);
    double factor = base;
    for (long i = 0; i < steps; i++) {
        g = factor * g;
        factor = factor + 1;
    }
    return g;
}

// sin(pi y) with the argument reduced exactly, so that whole y give 0.
double sin_pi(double y) {
    double r = std::fmod(y, 2.0);
    return std::sin(kPi * r);
}

struct cx {
    double re, im;
};
cx add(cx a, cx b) { return {a.re + b.re, a.im + b.im}; }
cx sub(cx a, cx b) { return {a.re - b.re, a.im - b.im}; }
cx mul(cx a, cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
cx scale(cx a, double s) { return {a.re * s, a.im * s}; }
// a / b as a times the conjugate of b over |b|^2.
cx div(cx a, cx b) {
    double m = b.re * b.re + b.im * b.im;
    cx n = mul(a, {b.re, -b.im});
    return {n.re / m, n.im / m};
}
cx principal_log(cx z) { return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)}; }

cx lgamma_series(cx z) {
    cx w = {z.re - 1, z.im};
    cx w55 = {w.re + 5.5, w.im};
    cx r = sub(mul({w.re + 0.5, w.im}, principal_log(w55)), w55);
    r.re += kLnSqrt2Pi;
    cx s = {kC[0], 0};
    cx p = {1, 0};
    for (int k = 1; k <= 15; k++) {
        p = mul(p, div({w.re - k + 1, w.im}, {w.re + k, w.im}));
        s = add(s, scale(p, kC[k]));
    }
    return add(r, principal_log(s));
}

cx lgamma_stirling(cx z) {
    cx r = sub(mul({z.re - 0.5, z.im}, principal_log(z)), z);
    r.re += kLnSqrt2Pi;
    cx z2 = mul(z, z);
    cx p = z;
    for (int k = 0; k < 8; k++) {
        p = div(p, z2);
        r = add(r, scale(p, kB[k]));
    }
    return r;
}

// log gamma for Re z >= 1.
cx lgamma_right(cx z) {
    return z.re * z.re + z.im * z.im <= 100 ? lgamma_series(z) : lgamma_stirling(z);
}

}  // namespace

extern "C" {

S_EXPORT double S_lgamma(double x) {
    elementary_st().gamma_sign = 1;
    if (std::isinf(x) && x > 0) return x;  // the series would give Inf - Inf
    if (x > 8) {
        double w = 1 / (x * x);
        double s = kS[5];
        for (int i = 4; i >= 0; i--) s = s * w + kS[i];
        return std::log(x) * (x - 0.5) - x + kLnSqrt2Pi + s / x;
    }
    if (x > 0) return std::log(gamma_small(x));
    if (std::isnan(x)) return kLargest;
    double y = -x;
    if (std::floor(y) == y) return kLargest;  // a pole
    double s = sin_pi(y);
    if (s > 0) elementary_st().gamma_sign = -1;
    return -std::log(gamma_small(y) * y * std::fabs(s) / kPi);
}

S_EXPORT double vexallgamma_(double *x) { return S_lgamma(*x); }

S_EXPORT void cx_lgamma(s_complex *z) {
    cx v = {z->re, z->im};
    cx r;
    if (v.re >= 1) {
        r = lgamma_right(v);
    } else {
        // Reflection: log gamma(z) = log pi - log sin(pi z) - log gamma(1 - z).
        double px = kPi * v.re, py = kPi * v.im;
        cx s = {std::sin(px) * std::cosh(py), std::cos(px) * std::sinh(py)};
        cx l = lgamma_right({1 - v.re, -v.im});
        r.re = kLnPi - std::log(std::hypot(s.re, s.im)) - l.re;
        r.im = -(std::atan2(s.im, s.re) + l.im);
    }
    const double two_pi = 2 * kPi;
    double im = r.im - std::floor(r.im / two_pi) * two_pi;
    if (im > kPi) im -= two_pi;
    z->re = r.re;
    z->im = im;
}

S_EXPORT void cx_gamma(s_complex *z) {
    cx_lgamma(z);
    double m = std::exp(z->re), t = z->im;
    z->re = m * std::cos(t);
    z->im = m * std::sin(t);
}

S_EXPORT char *S_ecvt(double value, int ndigit, int *decpt, int *sign) {
    char *digits = elementary_st().ecvt_digits;
    if (ndigit < 1) ndigit = 1;
    if (ndigit > 17) ndigit = 17;
    *sign = std::signbit(value) ? 1 : 0;
    double a = std::fabs(value);
    if (std::isnan(a) || std::isinf(a)) {
        std::snprintf(digits, sizeof elementary_st().ecvt_digits, "%s", std::isnan(a) ? "nan" : "inf");
        *decpt = 0;
        return digits;
    }
    // "%.*e" rounds the exact binary value correctly: d.ddd...e+XX.
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", ndigit - 1, a);
    int n = 0;
    const char *p = text;
    for (; *p && *p != 'e'; p++)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    digits[n] = 0;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    *decpt = exponent + 1;
    return digits;
}

}  // extern "C"
