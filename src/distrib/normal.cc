// erf and erfc in three ranges (breakpoints 0.46875 and 4), the standard
// normal distribution function and the normal quantile search.
#include "distrib/normal.h"

#include <cfloat>
#include <cmath>

namespace {

// Coefficients run from the constant term up, so element i multiplies power i. Each P is divided
// by its Q: the first pair takes x squared, the second x itself, the third 1 / x squared.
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

// About 26.64, where exp(-x * x) has fallen to about 1 / DBL_MAX; beyond it erfc counts as 0 and
// erf as 1.
inline double xmax() { return std::sqrt(std::log(DBL_MAX)); }

// Declared early because the two helpers call each other. Both switch at 0.46875, so the call
// across lands in a branch that computes directly; moving only one breakpoint could make them
// recurse without end.
double erf_positive(double x);

// erfc for x > 0.
double erfc_positive(double x) {
    if (x < 0.46875) return 1 - erf_positive(x);
    if (x < 4) return std::exp(-x * x) * horner(P2, x) / horner(Q2, x);
    if (x > xmax()) return 0;
    double z = 1 / (x * x);
    return std::exp(-x * x) / x * (z * horner(P3, z) / horner(Q3, z) + one_over_sqrt_pi);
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

}  // namespace

extern "C" {

S_EXPORT double erf(double x) noexcept {
    if (std::isnan(x) || x == 0) return x;  // a zero keeps its sign
    if (x < 0) return -erf_positive(-x);
    return erf_positive(x);
}

S_EXPORT double erfc(double x) noexcept {
    if (std::isnan(x)) return x;
    if (x < 0) return 2 - erfc_positive(-x);
    return x == 0 ? 1 : erfc_positive(x);
}

double vexalerf_(double *x) { return erf(*x); }
double vexalerfc_(double *x) { return erfc(*x); }

}  // extern "C"

double normal_cdf(double x) {
    if (x == 0) return 0.5;
    // The lower tail goes through erfc because 1 - erf would cancel: at x = -10 erf(10 / sqrt2)
    // rounds to 1 and the tail would come out as 0.
    if (x < 0) return erfc(-x / sqrt2) / 2;
    return (erf(x / sqrt2) + 1) / 2;
}

double normal_quantile_approx(double p) {
    if (p == 0.5) return 0;
    // Works on the smaller tail and restores the sign at the end: p = 0.975 gives pp = 0.025, t
    // about 2.716, r about 0.756 and a result near 1.960; p = 0.025 gives the negative.
    double pp = p >= 0.5 ? 1 - p : p;
    double t = std::sqrt(-2 * std::log(pp));
    double r = (2.515517 + 0.802853 * t + 0.010328 * t * t) /
               (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p >= 0.5 ? t - r : r - t;
}

double normal_quantile(double p) {
    if (p == 0.5) return 0;
    // Outside the domain: no search (it could not bracket).
    if (!(p > 0 && p < 1)) return p == 0 ? -HUGE_VAL : p == 1 ? HUGE_VAL : std::nan("");
    double x = normal_quantile_approx(p), f = normal_cdf(x);
    if (f == p) return x;
    double lo, hi, flo, fhi;
    if (f < p) {
        // Only the far end walks, in steps of 0.001, until the bracket holds flo < p < fhi.
        lo = x, flo = f, hi = x;
        do {
            hi += 0.001;
            fhi = normal_cdf(hi);
            if (fhi == p) return hi;
        } while (fhi < p);
    } else {
        hi = x, fhi = f, lo = x;
        do {
            lo -= 0.001;
            flo = normal_cdf(lo);
            if (flo == p) return lo;
        } while (flo > p);
    }
    double mid = x;
    // Tests m, or else moves the end on its side of p, so p stays strictly between flo and fhi and
    // the division in the interpolation below never meets a zero difference.
    auto settle = [&](double m) {
        double fm = normal_cdf(m);
        if (std::fabs(hi - lo) < eps * m || std::fabs(fm - p) < eps) return true;
        if (fm < p) lo = m, flo = fm;
        else hi = m, fhi = fm;
        return false;
    };
    // Five halvings cut the bracket to 1/32 before interpolation takes over.
    for (int k = 0; k < 5; k++) {
        mid = (lo + hi) / 2;
        if (settle(mid)) return mid;
    }
    for (int k = 0; k < 20; k++) {
        mid = lo + (hi - lo) * (p - flo) / (fhi - flo);
        if (settle(mid)) return mid;
    }
    // After 25 unsettled tries the last point is returned as it is, without an error.
    return mid;
}
