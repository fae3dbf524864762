// The standard families of the censored-data library and their guarded
// arithmetic.  The normal family's F and S come from Cody's rational
// approximation of erfc (calerf_), its quantile's Newton step and the
// vector survival entry from the engine's own erfc, as the library has
// always done: the two kernels agree to a few units of the last place.
#include "stats/survival/censored_families.h"

#include <cmath>
#include <limits>

#include "stats/distributions/distributions.h"
#include "ffi/ffi_types.h"
#include "stats/survival/survival_state.h"

// Evaluates the extreme value, normal and logistic families at standardised values, in scalar
// workers that family_of steers by distribution code and in vector entries that overwrite x in
// place. The vector entries run a worker through each, which first clears the error flag held in
// survival_st. Workers that use E and L may raise that flag through err_, and cderr_ then reports
// and clears it, so it must be called before the next vector entry. Workers that call std::exp and
// std::log directly leave the flag alone and let infinities through.
KELB_ARG_SIGNATURES(survival_censored_family_signatures) = {
    {"squant_", "x:dbl[n] n:int kdist:int[1]"}, {"sphibf_", "x:dbl[n] n:int kdist:int[1]"},
    {"sphisl_", "x:dbl[n] n:int kdist:int[1]"}, {"sphibm_", "x:dbl[n] n:int kdist:int[1]"},
    {"sphbml_", "x:dbl[n] n:int kdist:int[1]"}, {"cderr_", "ier:int[1]"},
};

namespace {

// Codes come in pairs that share a family: 1 and 2, 3 and 4, 5 and 6. The difference inside a
// pair, plain or log scale, plays no part in these functions, which take values already
// standardised.
enum class family { extreme, normal, logistic };

// Codes outside 3..6, including 7, 0 and negative ones, fall through to the extreme value family,
// so no code is rejected here.
family family_of(int32_t kdist) {
    if (kdist == 3 || kdist == 4) return family::normal;
    if (kdist == 5 || kdist == 6) return family::logistic;
    return family::extreme;
}

// (lower, upper) for codes 1..7; any other code takes the extreme value's.
constexpr double bounds[7][2] = {{-19, 4.3}, {-19, 4.3}, {-8, 8}, {-8, 8}, {-19, 19}, {-19, 19}, {-10, 10}};

int bound_row(int32_t kdist) { return kdist >= 1 && kdist <= 7 ? kdist - 1 : 0; }

constexpr double root_half = 0.7071067811865475;
constexpr double half_log_2pi = 0.9189385332046794;

// The site is passed by address because the guarded routines keep the Fortran calling form. The
// sites used below are all positive, so a failure in any of them raises the flag.
double E(int32_t site, double x) { return dexpc_(&site, &x); }
double L(int32_t site, double x) { return dlogc_(&site, &x); }

}  // namespace

double censored_lower_bound(int32_t kdist) { return bounds[bound_row(kdist)][0]; }
double censored_upper_bound(int32_t kdist) { return bounds[bound_row(kdist)][1]; }

// Selector 0 gives erf, any other value erfc. Three ranges of |x| each have their own rational
// approximation: a and b up to 0.46875, c and d up to 4, p and q beyond. The first computes erf
// directly; the other two compute erfc of |x| and restore the sign at the end.
void calerf_(const double *xp, double *result, const int32_t *selector) {
    static const double a[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                                3.20937758913846947e03, 1.85777706184603153e-1};
    static const double b[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                                2.84423683343917062e03};
    static const double c[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                                2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                                2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
    static const double d[8] = {1.57449261107098347e01, 1.17693950891499371e02, 5.37181101862009858e02,
                                1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                                3.43936767414372164e03, 1.23033935480374942e03};
    static const double p[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                                1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
    static const double q[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                                6.05183413124413191e-2, 2.33520497626869185e-3};
    const double x = *xp, y = std::fabs(x);
    const bool want_erf = *selector == 0;
    double r;
    if (y <= 0.46875) {
        // Squaring a tiny y could underflow; with ysq at 0 the ratio is a[3]/b[3], which is
        // accurate enough there.
        const double ysq = y > 4.2e-16 ? y * y : 0;
        // The coefficients are not in power order: the numerator's leading one is the last element
        // of a, then a[0], a[1] and so on follow. The denominator's leading coefficient is an
        // implied 1, which is why den starts as bare ysq. The loops for c, d and p, q work alike.
        double num = a[4] * ysq, den = ysq;
        for (int i = 0; i < 3; i++) {
            num = (num + a[i]) * ysq;
            den = (den + b[i]) * ysq;
        }
        r = x * (num + a[3]) / (den + b[3]);
        *result = want_erf ? r : 1 - r;
        return;
    }
    if (y <= 4) {
        double num = c[8] * y, den = y;
        for (int i = 0; i < 7; i++) {
            num = (num + c[i]) * y;
            den = (den + d[i]) * y;
        }
        r = std::exp(-y * y) * (num + c[7]) / (den + d[7]);
    } else if (y >= 9.269) {
        // So far out erfc is taken as exactly 0, which makes erf exactly 1 or -1. Callers that
        // take a logarithm of the result must expect that 0.
        r = 0;
    } else {
        const double ysq = 1 / (y * y);
        double num = p[5] * ysq, den = ysq;
        for (int i = 0; i < 4; i++) {
            num = (num + p[i]) * ysq;
            den = (den + q[i]) * ysq;
        }
        const double R = ysq * (num + p[4]) / (den + q[4]);
        // The constant is 1/sqrt(pi), the leading term of the tail expansion
        // exp(-y*y)/(y*sqrt(pi)); R is the correction to it in powers of 1/y^2.
        r = std::exp(-y * y) * (0.5641895835477563 - R) / y;
    }
    if (want_erf) {
        r = (0.5 - r) + 0.5;
        if (x < 0) r = -r;
    } else if (x < 0) {
        // Uses erfc(-y) = 2 - erfc(y), since r was computed for |x|.
        r = 2 - r;
    }
    *result = r;
}

double dxerc_(const double *x) {
    static const int32_t one = 1;
    double r;
    calerf_(x, &r, &one);
    return r;
}

// The cut at 8 matches the normal row of bounds, so the density reaches 0 at the same place as in
// phiall_.
double phin_(const double *x) {
    if (std::fabs(*x) > 8) return 0;
    return std::exp(-*x * *x / 2) * 0.39894228040143;
}

// F(x) = erfc(-x/sqrt(2))/2. Using erfc of the negated argument keeps the relative precision of a
// small F in the lower tail, which 1 - S would lose.
double fcdfn_(const double *x) {
    const double v = -*x * root_half;
    return 0.5 * dxerc_(&v);
}

// Gives F, S, the density f and its derivative fp together. At z = 0 the extreme value family has
// t = 1, so S and f are both 0.3679, F is 0.6321 and fp is 0, the density's peak. Outside the
// bounds the limits are exact 0 and 1, so a logarithm of S or F there needs its own handling.
void phiall_(double *F, double *S, double *f, double *fp, const double *zp, const int32_t *kdist) {
    const double z = *zp;
    if (z > censored_upper_bound(*kdist)) {
        *F = 1, *S = 0, *f = 0, *fp = 0;
        return;
    }
    if (z < censored_lower_bound(*kdist)) {
        *F = 0, *S = 1, *f = 0, *fp = 0;
        return;
    }
    if (*kdist == 7) return;  // a code with bounds but no family
    switch (family_of(*kdist)) {
        case family::extreme: {
            const double t = std::exp(z);
            *S = std::exp(-t);
            *f = *S * t;
            *F = -std::expm1(-t);
            *fp = (1 - t) * *f;
            break;
        }
        case family::normal: {
            *f = phin_(&z);
            *F = fcdfn_(&z);
            const double v = z * root_half;
            *S = 0.5 * dxerc_(&v);
            *fp = -z * *f;
            break;
        }
        case family::logistic: {
            const double e = std::exp(-z);
            *F = 1 / (1 + e);
            *S = e / (1 + e);
            *f = *S * *F;
            *fp = (1 - 2 * *F) * *f;
            break;
        }
    }
}

double phibf_(const double *zp, const int32_t *kdist) {
    const double z = *zp;
    switch (family_of(*kdist)) {
        case family::normal: return fcdfn_(zp);
        case family::logistic: return 1 / (1 + std::exp(-z));
        case family::extreme: break;
    }
    // By expm1: 1 - exp(-e^z) loses every digit far in the lower tail, and
    // a cap in the upper tail would make F step away from the family.
    return -std::expm1(-std::exp(z));
}

double phibl_(const double *z, const int32_t *kdist) { return std::log(phibf_(z, kdist)); }

// Logarithm of S, unguarded. For the normal family at z = 14 the erfc argument is 9.9, past the
// kernel's cut, so the result is -Inf with the flag untouched; phibml_ gives -1e15 and raises it.
double fcdfml_(const double *zp, const int32_t *kdist) {
    const double z = *zp;
    switch (family_of(*kdist)) {
        case family::normal: {
            const double v = z * root_half;
            return std::log(0.5 * dxerc_(&v));
        }
        case family::logistic: return -(z + std::log(1 + std::exp(-z)));
        case family::extreme: break;
    }
    return -std::exp(z);
}

// Log density of the unstandardised response: lsig is the logarithm of the scale, and subtracting
// it accounts for the division by the scale in z.
double fpdfl_(const double *zp, const double *lsig, const int32_t *kdist) {
    const double z = *zp;
    switch (family_of(*kdist)) {
        case family::normal: return -half_log_2pi - *lsig - z * z / 2;
        case family::logistic: return -(2 * std::log(1 + std::exp(-z)) + z + *lsig);
        case family::extreme: break;
    }
    return z - std::exp(z) - *lsig;
}

// Upper-tail normal quantile: the z whose S(z) is q, for q in (0, 0.5]. A rational function of t
// gives the start z0, and one Newton step on S(z) - q refines it. Larger q must be reflected
// first, as quant_ does.
double pinv_(const double *qp) {
    static const double a[6] = {0.0129635913467631, 0.252771250307626,  0.713433125153414,
                                0.472899800222222,  0.0722351199288358, 0.00221326694412374};
    static const double b[7] = {0.0505300845045718, 0.6207981783784,    1.0,
                                0.255758400033573,  0.0120012384541901, 2.74100549062517e-05,
                                -1.0984661773239e-07};
    const double q = *qp;
    if (q == 0.5) return 0;
    const double t = std::sqrt(-2 * std::log(q));
    double A = a[5], B = b[6];
    for (int i = 4; i >= 0; i--) A = A * t + a[i];
    for (int i = 5; i >= 0; i--) B = B * t + b[i];
    const double z0 = t - B / A;
    double u = z0 / 1.4142135623730951;
    return z0 - (q - 0.5 * vexalerfc_(&u)) / (std::exp(-z0 * z0 / 2) / 2.5066282746310007);
}

double quant_(const double *pp, const int32_t *kdist) {
    double p = *pp;
    // Both clamps keep the logarithms below finite: p at or below 0 gives the quantile of 1e-25,
    // and p at or above 1 that of the value just under 1.
    if (p < 1e-25) p = 1e-25;
    if (p >= 1) p = 0.999999999999999;
    switch (family_of(*kdist)) {
        case family::logistic: return std::log(p) - std::log1p(-p);  // not 1/p - 1, near p = 1
        case family::normal: {
            // pinv_ works on the upper tail, so the lower half is mirrored: p = 0.025 gives -1.96,
            // while p = 0.975 passes 1 - p = 0.025 and gives 1.96.
            if (p < 0.5) return -pinv_(&p);
            const double u = 1 - p;
            return pinv_(&u);
        }
        case family::extreme: break;
    }
    return std::log(-std::log1p(-p));  // 1 - p would lose the digits of a small p
}

// Log density of the standardised value, with no scale term. At z = 0 the logistic gives -2 log 2
// = -1.386 and the extreme value -1. Within the bounds the exponents stay far below the guard's
// limit of 70.
double phisl_(const double *zp, const int32_t *kdist) {
    const double z = *zp;
    // Past the bounds the density is taken as 0: its logarithm is -Inf.
    if (z > censored_upper_bound(*kdist) || z < censored_lower_bound(*kdist))
        return -std::numeric_limits<double>::infinity();
    switch (family_of(*kdist)) {
        case family::normal: return -half_log_2pi - z * z / 2;
        case family::logistic: return -(2 * std::log(1 + E(3, -z)) + z);
        case family::extreme: break;
    }
    return z - E(1, z);
}

double phibm_(const double *zp, const int32_t *kdist, const double *) {
    const double z = *zp;
    switch (family_of(*kdist)) {
        case family::normal: {
            double v = z * root_half;
            return 0.5 * vexalerfc_(&v);
        }
        case family::logistic: {
            const double e = E(5, -z);
            return e / (1 + e);
        }
        case family::extreme: break;
    }
    // The inner call caps e^z and the outer one has a floor, so S never reaches 0. At z = 5 the
    // outer argument is -148.4 and the result is 3.975e-31 without a flag; at z = 80 the inner
    // call also raises the flag.
    return E(4, -E(4, z));
}

double phibml_(const double *zp, const int32_t *kdist, const double *p) {
    const double z = *zp;
    // With p below 1 the distribution function is p times F, so S levels off at 1 - p: for p = 0.6
    // and large z the result tends to log 0.4 = -0.916. At p = 1 the direct forms below avoid the
    // cancellation in 1 - F.
    if (*p < 1) return L(6, 1 - *p * phibf_(zp, kdist));
    switch (family_of(*kdist)) {
        case family::normal: {
            const double v = -z;
            return L(7, fcdfn_(&v));
        }
        case family::logistic: return -(z + L(8, 1 + E(8, -z)));
        case family::extreme: break;
    }
    return -E(9, z);
}

// The two returned constants are e^70 and e^-70, so the result is held at the ends of the range
// instead of overflowing or reaching 0. The lower end raises no flag.
double dexpc_(const int32_t *site, const double *x) {
    if (*x > 70) {
        if (*site > 0) err_(site);
        return 2.515e30;
    }
    if (*x < -70) return 3.975e-31;
    return std::exp(*x);
}

// NaN also fails the test and takes the -1e15 path.
double dlogc_(const int32_t *site, const double *x) {
    if (*x > 0) return std::log(*x);
    if (*site > 0) err_(site);
    return -1e15;
}

void err_(const int32_t *code) {
    if (*code >= 0) survival_st().censored_error = 1;
}

int32_t censored_error_indicator() { return survival_st().censored_error; }
void censored_clear_error_indicator() { survival_st().censored_error = 0; }

// Polynomial approximation of the arccosine on [0, 1], reflected by pi - v for negative x. For |x|
// above 1, v stays 0, giving 0 or pi.
float svrgacos_(const float *xp) {
    const float a = std::fabs(*xp);
    float v = 0;
    if (a <= 1)
        v = std::sqrt(1 - a) * (1.5707288f - 0.2121144f * a + 0.0742610f * a * a - 0.0187293f * a * a * a);
    if (*xp < 0) v = 3.14159265f - v;
    return v;
}

float qchis_(const float *, const float *) { return 1.0f; }

void where_(const float *) {}

namespace {

// The flag covers the whole vector: one failing element sets it and later ones do not reset it.
// With n at or below 0, x is untouched but the flag is still cleared.
template <typename F>
void each(double *x, const int32_t *n, F fn) {
    censored_clear_error_indicator();
    for (int32_t i = 0; i < *n; i++) x[i] = fn(&x[i]);
}

// Passed as p: phibm_ ignores it, and phibml_ takes its direct forms because it is not below 1.
const double full_population = 1.0;

}  // namespace

void squant_(double *x, const int32_t *n, const int32_t *kdist) {
    each(x, n, [&](const double *v) { return quant_(v, kdist); });
}
void sphibf_(double *x, const int32_t *n, const int32_t *kdist) {
    each(x, n, [&](const double *v) { return phibf_(v, kdist); });
}
void sphisl_(double *x, const int32_t *n, const int32_t *kdist) {
    each(x, n, [&](const double *v) { return phisl_(v, kdist); });
}
void sphibm_(double *x, const int32_t *n, const int32_t *kdist) {
    each(x, n, [&](const double *v) { return phibm_(v, kdist, &full_population); });
}
void sphbml_(double *x, const int32_t *n, const int32_t *kdist) {
    each(x, n, [&](const double *v) { return phibml_(v, kdist, &full_population); });
}

extern "C" S_EXPORT void cderr_(int32_t *ier) {
    *ier = censored_error_indicator();
    // Clearing comes after the read, so a second call in a row reports 0.
    censored_clear_error_indicator();
}
