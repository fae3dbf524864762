// Quantiles of Dunnett's many-to-one statistic, of the maximum of
// equicorrelated t statistics and of the studentized range: bisection on a
// double integral, the outer one over s (the scaled chi density of the
// variance estimate's root, 64-point Gauss-Legendre on the caller's
// interval), the inner one over the common normal variable.  Each family
// hands its parameters to its integrands through statics of its own, so no
// family is reentrant.
#include <S.h>

#include <cmath>
#include <cstdint>

#include "stats/distributions/distributions_state.h"
#include "numerical/elementary/elementary.h"
#include "stats/distributions/normal.h"
#include "stats/distributions/quadrature.h"

namespace {

// Scales the Gauss-Hermite sums: their weight exp(-x^2) integrates to sqrt(pi), so this factor
// makes them averages over a normal variable.
constexpr double inv_sqrt_pi = 0.5641895835477563;

double phi(double y) { return 0.5 * (1 + erf(y / std::sqrt(2.0))); }

// Density of sqrt(chi^2_nu / nu) at s.
double chi_density(double s, double nu) {
    // The density 2 (nu/2)^(nu/2) s^(nu-1) exp(-nu s^2/2) / gamma(nu/2), summed in logs so that a
    // large nu does not overflow the power or the gamma function. At nu = 2 it reduces to 2 s
    // exp(-s^2). s must be positive; the Legendre nodes lie inside the interval, so a lower limit
    // of 0 is not itself evaluated.
    double half = nu / 2;
    return std::exp((nu - 1) * std::log(s) - nu * s * s / 2 + half * std::log(nu) - vexallgamma_(&half) -
                    (half - 1) * 0.6931471805599453);
}

// Bisection of C F(q) - target between w[0] and w[1], midpoints into
// w[2], w[3], ... up to w[limit - 1].
template <typename Eval>
double bisect(double *w, int limit, double target, double tol, double lower, Eval F) {
    // F must increase with q. A root outside the two ends makes the search close in on the nearer
    // one. From 0 and 4 the first midpoint is 2; if F is too small there, the next is 3.
    double lo = w[0], hi = w[1];
    for (int i = 2; i < limit; i++) {
        double q = (lo + hi) * 0.5;
        w[i] = q;
        double d = F(q) - target;
        // Tukey passes lower equal to tol, so lo also moves inside the tolerance band, but the
        // return below follows at once and the result is the same.
        if (d < lower) lo = q;
        if (d > tol) hi = q;
        if (std::fabs(d) < tol) return q;
    }
    // The tolerance was not met: the last midpoint is the answer. A NaN from F also ends here,
    // since it moves neither end.
    return w[limit - 1];
}

// ---- Dunnett ----

}  // namespace

extern "C" {

S_EXPORT double vexalf1dun1_(double *x) {
    distributions_state &st = distributions_st();
    // Given the common variable z the comparisons are independent, hence a plain product. z =
    // sqrt(2) x matches the rule's weight exp(-x^2) to the normal density. Every lambda equal to 1
    // means correlation 1/2.
    double z = std::sqrt(2.0) * *x, h = 1;
    for (int i = 0; i < st.dun_n; i++)
        h *= phi(std::sqrt(st.dun_lambda[i]) * z + st.dun_q * st.dun_s * std::sqrt(1 + st.dun_lambda[i]));
    return h;
}

S_EXPORT double vexalf1dun2_(double *x) {
    distributions_state &st = distributions_st();
    double z = std::sqrt(2.0) * *x, h = 1;
    for (int i = 0; i < st.dun_n; i++) {
        double c = std::sqrt(st.dun_lambda[i]) * z, e = st.dun_q * st.dun_s * std::sqrt(1 + st.dun_lambda[i]);
        h *= phi(c + e) - phi(c - e);
    }
    return h;
}

S_EXPORT double vexalfdun_(double *s) {
    distributions_state &st = distributions_st();
    // Must be set before the inner rule runs: its integrands receive only x and read s from the
    // state.
    st.dun_s = *s;
    double inner;
    // Any type other than 1 is two-sided.
    vexaldqh32_(st.dun_type == 1 ? vexalf1dun1_ : vexalf1dun2_, &inner);
    return chi_density(*s, st.dun_df) * inner;
}

S_EXPORT void vexalqdun_(int32_t *n, double *df, double *alpha, double *a, double *b, double *w,
                         double *lambda, int32_t *type, double *result) {
    distributions_state &st = distributions_st();
    // Too many comparisons: the lower end of the bracket comes back and the state stays untouched.
    if (*n > dunnett_max) {
        *result = w[0];
        return;
    }
    st.dun_n = *n;
    st.dun_df = *df;
    st.dun_type = *type;
    for (int i = 0; i < st.dun_n; i++) st.dun_lambda[i] = lambda[i];
    *result = bisect(w, 1000, 1 - *alpha, 1e-8, -1e-8, [&](double q) {
        // Each trial q costs 64 * 32 = 2048 inner evaluations.
        st.dun_q = q;
        double F;
        vexaldq64_(a, b, vexalfdun_, &F);
        return inv_sqrt_pi * F;
    });
}

}  // extern "C"

extern "C" {

S_EXPORT double vexalf1mvt1_(double *x) {
    distributions_state &st = distributions_st();
    // Needs 0 < rho < 1: r is the spread left once the common variable is fixed, and it divides
    // below.
    double A = std::sqrt(st.mvt_rho) * std::sqrt(2.0) * *x, r = std::sqrt(1 - st.mvt_rho);
    return std::pow(phi((st.mvt_q * st.mvt_s - A) / r), st.mvt_n);
}

S_EXPORT double vexalf1mvt2_(double *x) {
    distributions_state &st = distributions_st();
    double A = std::sqrt(st.mvt_rho) * std::sqrt(2.0) * *x, r = std::sqrt(1 - st.mvt_rho);
    return std::pow(phi((st.mvt_q * st.mvt_s - A) / r) - phi(-(st.mvt_q * st.mvt_s + A) / r), st.mvt_n);
}

S_EXPORT double vexalfmvt_(double *s) {
    distributions_state &st = distributions_st();
    st.mvt_s = *s;
    double inner, qs = st.mvt_q * *s / std::sqrt(2.0);
    // Without correlation the inner integral is a constant. Dividing by inv_sqrt_pi cancels the
    // factor vexalqmvt_ applies later: one-sided with q = 0 and n = 2, p^n is 0.25 and stays 0.25.
    if (st.mvt_rho == 0) {
        double p = st.mvt_type == 1 ? 0.5 * (1 + erf(qs)) : 0.5 * (erf(qs) - erf(-qs));
        inner = std::pow(p, st.mvt_n) / inv_sqrt_pi;
    } else {
        vexaldqh32_(st.mvt_type == 1 ? vexalf1mvt1_ : vexalf1mvt2_, &inner);
    }
    return chi_density(*s, st.mvt_df) * inner;
}

S_EXPORT void vexalqmvt_(double *n, double *df, double *rho, double *alpha, double *a, double *b,
                         double *w, int32_t *type, double *result) {
    distributions_state &st = distributions_st();
    st.mvt_n = *n;
    st.mvt_df = *df;
    st.mvt_rho = *rho;
    st.mvt_type = *type;
    *result = bisect(w, 100, 1 - *alpha, 1e-8, -1e-8, [&](double q) {
        st.mvt_q = q;
        double F;
        vexaldq64_(a, b, vexalfmvt_, &F);
        return inv_sqrt_pi * F;
    });
}

}  // extern "C"

namespace {
// Where exp(-x^2) reaches 1e-10.
constexpr double tuk_limit = 4.798525912188081;
}  // namespace

extern "C" {

S_EXPORT double vexalf1tuk_(double *x) {
    distributions_state &st = distributions_st();
    // x places the largest of the k values, and the power is the chance that the other k - 1 lie
    // within q s below it. The weight is written out because the Legendre rule supplies none.
    return std::exp(-*x * *x) * std::pow(erf(*x) - erf(*x - st.tuk_q * st.tuk_s / std::sqrt(2.0)), st.tuk_k - 1);
}

S_EXPORT double vexalftuk_(double *s) {
    distributions_state &st = distributions_st();
    st.tuk_s = *s;
    double lo = -tuk_limit, hi = tuk_limit, inner;
    vexaldq64a_(&lo, &hi, vexalf1tuk_, &inner);
    return chi_density(*s, st.tuk_df) * inner;
}

S_EXPORT void vexalqtukey_(double *k, double *df, double *alpha, double *a, double *b, double *w,
                           double *result) {
    distributions_state &st = distributions_st();
    st.tuk_k = *k;
    st.tuk_df = *df;
    // Equals k 0.5^(k-1) / sqrt(pi), the 0.5 turning each erf difference into a normal
    // probability; about 0.5642 at k = 2.
    double C = std::exp(std::log(*k) - 0.9189385332046727) * (std::pow(0.5, *k - 1) * 1.4142135623730951);
    *result = bisect(w, 100, 1 - *alpha, 1e-7, 1e-7, [&](double q) {
        st.tuk_q = q;
        double F;
        vexaldq64_(a, b, vexalftuk_, &F);
        return C * F;
    });
}

}  // extern "C"
