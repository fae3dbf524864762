// erf and erfc in three ranges (breakpoints 0.46875 and 4), the standard
// normal distribution function and the normal quantile search.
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
constexpr double eps = 2.220446049250313e-16;

// Horner's rule from the highest coefficient down.
template <int N>
inline double horner(const double (&c)[N], double x) {
    double r = c[N - 1];
    for (int i = N - 2; i >= 0; i--) r = r * x + c[i];
    return r;
}

inline double xmax() { return std::sqrt(std::log(DBL_MAX)); }

double erf_positive(double x);

// erfc for x > 0; *gauss (when given) receives exp(-x^2) where the range
// makes it.
double erfc_positive(double x, double *gauss = nullptr) {
    if (x < 0.46875) return 1 - erf_positive(x);
    if (x > xmax()) return 0;
    const double e = std::exp(-x * x);
    if (gauss) *gauss = e;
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

// Phi(x); *gauss (when given) receives exp(-x^2/2) where the lower tail's
// evaluation makes it.
inline double cdf_parts(double x, double *gauss) {
    if (x == 0) return 0.5;
    if (x < 0) return erfc_positive(-x / sqrt2, gauss) / 2;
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

double normal_cdf(double x) { return cdf_parts(x, nullptr); }

double normal_quantile_approx(double p) {
    if (p == 0.5) return 0;
    double pp = p >= 0.5 ? 1 - p : p;
    double t = std::sqrt(-2 * std::log(pp));
    double r = (2.515517 + 0.802853 * t + 0.010328 * t * t) /
               (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p >= 0.5 ? t - r : r - t;
}

namespace {

// The search's first approximation, for 0 < p < 0.5: rational functions
// fitted in relative error by tests/unit/stats/distributions/golden/make_qnorm_start.py,
// within 3e-10 relative of the quantile, so that one Halley step from it
// is the answer (the A&S form is 4.5e-4 off and takes two).
constexpr double central_p[] = {2.506628275359207, -21.612873741895992, 60.69035159052431,
                                -58.94789159461322, 11.084035240570532};
constexpr double central_q[] = {1.0, -9.669486537847702, 32.03488890382538, -41.04574788876498,
                                15.298452490505293};
constexpr double tail_near_p[] = {-3.125758536530099, -9.416528858001724, 6.260122626626092,
                                  10.054360914529186, 1.7156592767893613};
constexpr double tail_near_q[] = {1.0, 6.897768708771366, 7.151698291893422, 1.211924723972178,
                                  2.462069844710868e-05};
constexpr double tail_far_p[] = {-2.3847397724492345, -0.008777528566859878, 2.745913400853258,
                                 0.8551676427059804, 0.04324420937431754};
constexpr double tail_far_q[] = {1.0, 2.0227949062454105, 0.6049984562727307,
                                 0.030575876950778024, 1.2307910537100175e-08};

double quantile_start(double p) {
    const double q = p - 0.5;
    if (q >= -0.425) {
        const double s = q * q;
        return q * horner(central_p, s) / horner(central_q, s);
    }
    const double r = std::sqrt(-std::log(p));
    if (r <= 5) return -horner(tail_near_p, r) / horner(tail_near_q, r);
    return -horner(tail_far_p, r) / horner(tail_far_q, r);
}

// The bracket about the first approximation, relative to it: a few times its
// error, and widened should the root fall outside.
constexpr double start_bound = 1e-9;
constexpr double inv_sqrt_2pi = 0.3989422804014327;

// Lower-tail quantile (0 < p < 0.5; normal_quantile takes it in the tails):
// Halley steps on normal_cdf kept inside a bracket that each evaluation
// narrows, bisection when a step leaves it.
// The stop is relative, so the tails keep full precision (an absolute test
// on |cdf - p| ends at once for tiny p).
double lower_quantile(double p) {
    double x = quantile_start(p);
    double step = start_bound * std::fabs(x);
    if (step < DBL_MIN) step = DBL_MIN;
    double lo = x - step, hi = x + step;
    // The bound holds where the fit was made; check the ends only when an
    // iterate reaches them, widening (by doubling steps) while the root is
    // not inside.
    bool lo_checked = false, hi_checked = false;
    // Near the middle cdf - p is taken as (erf - (2p - 1))/2: 2p - 1 is exact
    // from p = 0.25 up and erf is accurate relative to its small value there,
    // while cdf - p would leave only the absolute precision of a value near
    // 0.5 to a quantile near 0.
    double centred = p >= 0.25 ? 2 * p - 1 : 0;
    auto residual = [&](double v, double *gauss = nullptr) {
        if (p >= 0.25 && std::fabs(v) < 0.46875 * sqrt2) return (erf_odd(v / sqrt2) - centred) / 2;
        return cdf_parts(v, gauss) - p;
    };
    for (int k = 0; k < 100; k++) {
        double gauss = -1;  // exp(-x^2/2), when the evaluation made it
        double f = residual(x, &gauss);
        if (f == 0) return x;
        if (f < 0) lo = x;
        else hi = x;
        // Halley's step x - t / (1 + x t / 2), t = f / density, with one
        // division.
        double density = inv_sqrt_2pi * (gauss >= 0 ? gauss : std::exp(-0.5 * x * x));
        double next = x - f / (density + 0.5 * x * f);
        if (density > 0 && next > lo && next < hi) {
            // Halley's error after a step s is about (x^2 + 2)/12 s^3: once
            // that is below 1e-17 |next|, next is the answer without another
            // evaluation.
            double s = std::fabs(next - x);
            if (s * s * s * (x * x + 2) <= 1.2e-16 * std::fabs(next)) return next;
        } else {
            // Out of the bracket (or no density left): make sure the bracket
            // holds the root, then halve it.
            for (double w = 2 * step; !lo_checked && residual(lo) > 0; w *= 2) hi = lo, lo -= w;
            lo_checked = true;
            for (double w = 2 * step; !hi_checked && residual(hi) < 0; w *= 2) lo = hi, hi += w;
            hi_checked = true;
            next = lo + (hi - lo) / 2;
        }
        if (std::fabs(next - x) <= eps * std::fabs(x) || next == lo || next == hi)
            return next;
        x = next;
    }
    return x;
}

}  // namespace

namespace {

// The central range |p - 1/2| <= 0.425 at once, without the search: a
// rational function fitted in relative error by
// tests/unit/stats/distributions/golden/make_qnorm_central.py, within
// 8e-17 of the quantile, so that the value is the quantile to a few units
// in the last place.
constexpr double central_full_p[] = {3.3871328727963665, 133.14160988191242, 1971.589321402416,
                                     13731.678729429574, 45921.90290734112,  67265.7256286621,
                                     33430.59163745821,  2509.087507232022};
constexpr double central_full_q[] = {1.0,                42.31331357505934,  687.1864751129666,
                                     5394.190360089398,  21213.770399558092, 39307.86243998974,
                                     28729.085562391072, 5226.503755708641};

}  // namespace

double normal_quantile(double p) {
    if (p == 0.5) return 0;
    // Outside the domain: no search (it could not bracket).
    if (!(p > 0 && p < 1)) return p == 0 ? -HUGE_VAL : p == 1 ? HUGE_VAL : std::nan("");
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * horner(central_full_p, r) / horner(central_full_q, r);
    }
    // 1 - p is exact above one half, and the lower tail of normal_cdf is
    // accurate relative to its value: the upper half is the mirror image.
    if (p > 0.5) return -lower_quantile(1 - p);
    return lower_quantile(p);
}
