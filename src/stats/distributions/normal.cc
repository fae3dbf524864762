// erf and erfc in three ranges (breakpoints 0.46875 and 4), the standard
// normal distribution function and the normal quantile.
#include "stats/distributions/normal.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double P1[] = {242.66795523053176, 21.979261618294153, 6.996383488619135,
                         -0.035609843701815386};
constexpr double Q1[] = {215.0588758698612, 91.1649054045149, 15.082797630407788, 1.0};
constexpr double P2[] = {300.4592610201616,  451.9189537118729,  339.3208167343437,
                         152.9892850469404,  43.162227222056735, 7.2117582508830935,
                         0.564195517478974,  -1.368648573827167e-07};
constexpr double Q2[] = {300.4592609569833,  790.9509253278981,  931.3540948506096,
                         638.9802644656312,  277.58544474398764, 77.00015293522948,
                         12.782727319629423, 1.0};
constexpr double P3[] = {-0.002996107077035422, -0.04947309106232507, -0.22695659353968692,
                         -0.2786613086096478, -0.02231924597341847};
constexpr double Q3[] = {0.010620923052846792, 0.19130892610782985, 1.051675107067932,
                         1.9873320181713525, 1.0};
constexpr double one_over_sqrt_pi = 0.5641895835477563;
constexpr double sqrt2 = 1.4142135623730951;

// Horner's rule from the highest coefficient down.
template <int N>
inline double horner(const double (&c)[N], double x) {
    double r = c[N - 1];
    for (int i = N - 2; i >= 0; i--) r = r * x + c[i];
    return r;
}

inline double xmax() { return std::sqrt(std::log(DBL_MAX)); }

double erf_positive(double x);

// erfc for x > 0.
double erfc_positive(double x) {
    if (x < 0.46875) return 1 - erf_positive(x);
    if (x > xmax()) return 0;
    const double e = std::exp(-x * x);
    if (x < 4) return e * horner(P2, x) / horner(Q2, x);
    double z = 1 / (x * x);
    return e / x * (z * horner(P3, z) / horner(Q3, z) + one_over_sqrt_pi);
}

// erf for x > 0.
double erf_positive(double x) {
    if (x < 0.46875) {
        double x2 = x * x;
        return x * horner(P1, x2) / horner(Q1, x2);
    }
    if (x > xmax()) return 1;
    return 1 - erfc_positive(x);
}

inline double erf_odd(double x) {
    if (std::isnan(x) || x == 0) return x;  // a zero keeps its sign
    if (x < 0) return -erf_positive(-x);
    return erf_positive(x);
}

// Phi(x).
inline double cdf(double x) {
    if (x == 0) return 0.5;
    if (x < 0) return erfc_positive(-x / sqrt2) / 2;
    return (erf_odd(x / sqrt2) + 1) / 2;
}

}  // namespace

extern "C" {

S_EXPORT double erf(double x) noexcept { return erf_odd(x); }

S_EXPORT double erfc(double x) noexcept {
    if (std::isnan(x)) return x;
    if (x < 0) return 2 - erfc_positive(-x);
    return x == 0 ? 1 : erfc_positive(x);
}

double vexalerf_(double *x) { return erf(*x); }
double vexalerfc_(double *x) { return erfc(*x); }

}  // extern "C"

double normal_cdf(double x) { return cdf(x); }

double normal_quantile_approx(double p) {
    if (p == 0.5) return 0;
    double pp = p >= 0.5 ? 1 - p : p;
    double t = std::sqrt(-2 * std::log(pp));
    double r = (2.515517 + 0.802853 * t + 0.010328 * t * t) /
               (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p >= 0.5 ? t - r : r - t;
}

namespace {

// The quantile as three rational functions of degree 7 over 7, fitted in
// relative error by tests/unit/stats/distributions/golden/make_qnorm_rational.py
// to mpmath's quantile, each within 8e-17 of it before rounding, so that the
// value is the quantile to a few units in the last place: in the central
// range |p - 1/2| <= 0.425 of q = p - 1/2 and r = 0.180625 - q^2 (x = q
// P(r) / Q(r)), beyond it of r = sqrt(-log(min(p, 1 - p))) shifted by 1.6
// up to r = 5 and by 5 above (|x| = P(r) / Q(r)); 1 - p is exact above one
// half.
constexpr double central_p[] = {3.3871328727963665, 133.14160988191242, 1971.589321402416,
                                13731.678729429574, 45921.90290734112,  67265.7256286621,
                                33430.59163745821,  2509.087507232022};
constexpr double central_q[] = {1.0,                42.31331357505934,  687.1864751129666,
                                5394.190360089398,  21213.770399558092, 39307.86243998974,
                                28729.085562391072, 5226.503755708641};
constexpr double near_p[] = {1.4234371107496837,     4.633628393476457,      5.77960803872883,
                             3.659115655222143,      1.276257095389979,      0.2432019661349618,
                             0.022874581026500213,   0.0007795529867290715};
constexpr double near_q[] = {1.0,                    2.0555033180325295,     1.6807145116793305,
                             0.6926883029877025,     0.14895705984720758,    0.015299621642869023,
                             0.0005511347088515558,  1.0510971271081582e-09};
constexpr double far_p[] = {6.657904643501104,     5.4622305687416235,     1.7836598220058628,
                            0.2962216361560236,    0.026484201548251665,   0.0012392556956537135,
                            2.7005193707175452e-05, 1.9983315631192282e-07};
constexpr double far_q[] = {1.0,                    0.5995987483575933,     0.13680619378401404,
                            0.014851461239332705,   0.0007848274775456427,  1.8389386040278794e-05,
                            1.4130245865282309e-07, 2.010074436936483e-15};

}  // namespace

double normal_quantile(double p) {
    if (p == 0.5) return 0;
    if (!(p > 0 && p < 1)) return p == 0 ? -HUGE_VAL : p == 1 ? HUGE_VAL : std::nan("");
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * horner(central_p, r) / horner(central_q, r);
    }
    const double r = std::sqrt(-std::log(q < 0 ? p : 1 - p));
    const double x = r <= 5 ? horner(near_p, r - 1.6) / horner(near_q, r - 1.6)
                            : horner(far_p, r - 5) / horner(far_q, r - 5);
    return q < 0 ? -x : x;
}
