// The MM loss functions (see mm_losses.h), exactly as the families define
// them: the boundaries are <= 2 and <= 3 (in units of c) for the optimal
// family, |x| < c for bisquare and |x| <= c for Huber.
#include "stats/robust/mm_losses.h"

#include <cmath>
#include <limits>

#include "ffi/ffi_types.h"

// Evaluates the loss families and sums them over scaled residuals. psi, rho, psp and chi each pick
// a branch by family and work in s = x / c; the exported scalar, vector and objective functions
// all go through them. s_rwagmm_ builds its weights from psi and s_nsigmm_ its scale sums from
// chi, so a change to a branch alters both the fit and the scale. c must not be zero.
KELB_ARG_SIGNATURES(robust_mm_loss_signatures) = {
    {"s_psiamm_", "n:int x:dbl[n] y:dbl[n] ipsi:int[1] c:dbl[1]"},
    {"s_rhoamm_", "n:int x:dbl[n] y:dbl[n] ipsi:int[1] c:dbl[1]"},
    {"s_pspamm_", "n:int x:dbl[n] y:dbl[n] ipsi:int[1] c:dbl[1]"},
    {"s_chiamm_", "n:int x:dbl[n] y:dbl[n] ipsi:int[1] c:dbl[1]"},
    {"s_qrshmm_", "rs:dbl[n] n:int np:int[1] sigma:dbl[1] q:dbl[1] ipsi:int[1] c:dbl[1]"},
    {"s_qrssmm_", "rs:dbl[n] wgt:dbl[n] cnst:dbl[n] n:int itype:int[1] sigma:dbl[1] add:dbl[1] q:dbl[1] "
                  "ipsi:int[1] c:dbl[1]"},
};

namespace {

enum family { OPTIMAL = 1, BISQUARE = 2, HUBER = 3 };

family family_of(int32_t ipsi) { return ipsi == BISQUARE ? BISQUARE : ipsi == HUBER ? HUBER : OPTIMAL; }

// For the optimal family psi is x up to 2c, a polynomial up to 3c and zero beyond. The pieces
// meet: at s = 2 the bracket is -3.888 + 13.824 - 9.984 + 2.048 = 2, giving 2c, and at s = 3 it is
// 0.
double psi(double x, int32_t ipsi, double c) {
    const double s = x / c, t = s * s;
    switch (family_of(ipsi)) {
    case BISQUARE: return std::fabs(x) < c ? 6 * s / c * (1 - t) * (1 - t) : 0;
    // Clips at c and keeps the sign: with c = 1.5, x = -4 gives -1.5.
    case HUBER: return std::copysign(std::fmin(std::fabs(x), c), x);
    default: {
        const double a = std::fabs(s);
        if (a <= 2) return x;
        if (a > 3) return 0;
        const double s3 = s * t, s5 = s3 * t, s7 = s5 * t;
        const double v = c * (-1.944 * s + 1.728 * s3 - 0.312 * s5 + 0.016 * s7);
        // Near s = 3 the polynomial approaches zero and rounding could flip its sign. Forcing the
        // sign of x keeps psi(u)/u from going negative, and s_rwagmm_ takes its square root.
        return s > 0 ? std::fmax(v, 0.0) : -std::fabs(v);
    }
    }
}

double rho(double x, int32_t ipsi, double c) {
    const double s = x / c, t = s * s;
    switch (family_of(ipsi)) {
    case BISQUARE: return std::fabs(x) < c ? ((t - 3) * t + 3) * t : 1;
    case HUBER: return std::fabs(x) <= c ? x * x / 2 : c * (std::fabs(x) - c / 2);
    default: {
        const double a = std::fabs(s);
        if (a <= 2) return x * x / 2;
        if (a > 3) return 3.25 * c * c;
        // Joins its neighbours without a jump: the bracket is 2 at s = 2, matching x * x / 2 = 2 c
        // * c, and 3.25 at s = 3.
        return c * c * (1.792 - 0.972 * t + 0.432 * t * t - 0.052 * t * t * t + 0.002 * t * t * t * t);
    }
    }
}

// The derivative of psi, branch by branch with the same boundaries. It can be negative where psi
// falls back towards zero; for bisquare that is t between 0.2 and 1.
double psp(double x, int32_t ipsi, double c) {
    const double s = x / c, t = s * s;
    switch (family_of(ipsi)) {
    case BISQUARE: return std::fabs(x) < c ? 6 * (1 - t) * (1 - 5 * t) / (c * c) : 0;
    case HUBER: return std::fabs(x) <= c ? 1 : 0;
    default: {
        const double a = std::fabs(s);
        if (a <= 2) return 1;
        if (a > 3) return 0;
        return -1.944 + 5.184 * t - 1.56 * t * t + 0.112 * t * t * t;
    }
    }
}

// Differs from rho just for Huber, where it stays bounded so that one huge residual cannot
// dominate a scale sum. With c = 1.5 and x = 4, chi is 1.125 while rho is 4.875.
double chi(double x, int32_t ipsi, double c) {
    if (family_of(ipsi) == HUBER) {
        const double m = std::fmin(std::fabs(x), c);
        return m * m / 2;
    }
    return rho(x, ipsi, c);
}

// Element i is read before it is written, so y may be the same array as x.
template <double (*F)(double, int32_t, double)>
void over(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c) {
    for (int64_t i = 0; i < *n; i++) y[i] = F(x[i], *ipsi, *c);
}

}  // namespace

extern "C" {

double s_psimm_(const double *x, const int32_t *ipsi, const double *c) { return psi(*x, *ipsi, *c); }
double s_rhomm_(const double *x, const int32_t *ipsi, const double *c) { return rho(*x, *ipsi, *c); }
double s_pspmm_(const double *x, const int32_t *ipsi, const double *c) { return psp(*x, *ipsi, *c); }
double s_chimm_(const double *x, const int32_t *ipsi, const double *c) { return chi(*x, *ipsi, *c); }

void s_psiamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c) {
    over<psi>(n, x, y, ipsi, c);
}
void s_rhoamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c) {
    over<rho>(n, x, y, ipsi, c);
}
void s_pspamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c) {
    over<psp>(n, x, y, ipsi, c);
}
void s_chiamm_(const int32_t *n, const double *x, double *y, const int32_t *ipsi, const double *c) {
    over<chi>(n, x, y, ipsi, c);
}

void s_qrshmm_(const double *rs, const int32_t *n, const int32_t *np, const double *sigma, double *q,
               const int32_t *ipsi, const double *c) {
    if (*n <= *np) {
        *q = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double s = 0;
    for (int64_t i = 0; i < *n; i++) s += rho(rs[i] / *sigma, *ipsi, *c);
    *q = s / static_cast<double>(*n - *np);
}

// Type 1 ignores the weights, type 2 multiplies rho by the weight, and other types divide the
// residual by it and multiply rho by cnst, which is read in that case alone. A sum of 3 with add =
// 1 and sigma = 2 gives q = 8.
void s_qrssmm_(const double *rs, const double *wgt, const double *cnst, const int32_t *n, const int32_t *itype,
               const double *sigma, const double *add, double *q, const int32_t *ipsi, const double *c) {
    double s = 0;
    for (int64_t i = 0; i < *n; i++) {
        if (*itype == 1) {
            s += rho(rs[i] / *sigma, *ipsi, *c);
        } else if (*itype == 2) {
            // Zero adds nothing, and -1 is the marker for a row left out.
            if (wgt[i] == 0 || wgt[i] == -1) continue;
            s += rho(rs[i] / *sigma, *ipsi, *c) * wgt[i];
        } else {
            if (!(wgt[i] > 0)) continue;  // -1 marks a skipped row; 0 must never divide
            s += rho(rs[i] / (*sigma * wgt[i]), *ipsi, *c) * cnst[i];
        }
    }
    *q = (s + *add) * *sigma;
}

}  // extern "C"
