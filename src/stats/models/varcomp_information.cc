// A fitted variance-components model evaluated at given variances: the
// criterion, its gradient norm and the predicted random effects (getb_),
// the gradient and Hessian in natural variances at fixed residual variance
// (coz_, coxz_), and the residual variance's Hessian row by differences
// (fdz_, fdxz_); together the observed information of the estimates.
#include <S.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/models/varcomp_kernels.h"

namespace {

using varcomp::dot;

// The indices (1, 1), (2, 1), (2, 2), (3, 1) map to 0, 1, 2, 3, so adding rows for fixed effects
// does not move the entries of the variances.
long packed(long a, long b) { return a * (a - 1) / 2 + b - 1; }  // (a, b), 1-based, b <= a

// e_j = s_k^2 e_j over the columns j of each component k.
void scale_effects(int ncomp, const int32_t *ncol, const double *s, double *e) {
    // Multiplying Z'V^-1 r by gamma_k = s_k^2 turns it into the predicted random effects.
    int j = 0;
    for (int k = 0; k < ncomp; ++k)
        for (int c = 0; c < ncol[k]; ++c, ++j) e[j] *= s[k] * s[k];
}

// The natural-variance form of the component rows: the gamma block over
// sigma^4 and the (beta, gamma) entries over sigma^2.
void to_natural(int ncomp, int nvar, int p, double sig2, double *h) {
    // The gamma block is the first ncomp (ncomp + 1) / 2 packed entries, 3 of them for two
    // components. As gamma_k = sigma_k^2 / sig2, each derivative in a natural variance brings one
    // factor 1 / sig2, so two here and one below. The row of the residual variance is left as it
    // is.
    for (long a = 0; a < long(ncomp) * (ncomp + 1) / 2; ++a) h[a] /= sig2 * sig2;
    for (int i = 0; i < p; ++i)
        for (int l = 1; l <= ncomp; ++l) h[packed(nvar + i + 1, l)] /= sig2;
}

// The difference step for a residual variance sig2 and a step base b.
double fd_step(double sig2, double b) {
    // Adding 1 keeps the step from shrinking to nothing with sig2: b = 1e-16 and sig2 = 1 give
    // 1e-8 * 2 = 2e-8. When sig2 is so small that the sum rounds to 1, the fourth root of b gives
    // a longer step.
    const double a = 1 + sig2;
    return a > 1 ? std::sqrt(b) * a : std::pow(b, 0.25) * a;
}

// The criterion at natural component variances sk2, residual variance
// sig2 and fixed effects beta (p = 0: none), with the factor in R and u
// (and N, w1 = X'V^-1 X beta, w2 = X'V^-1 y) left for the gradient; s
// receives the ratios.  The LINPACK code of a failure.
int32_t criterion_at(int nobs, int p, int q, int ncomp, const int32_t *ncol, const double *xtx, const double *xty,
                     const double *xtz, double yty, const double *zty, const double *ztz, const double *sk2,
                     double sig2, const double *beta, double *N, double *u, double *w1, double *w2, double *R,
                     double *s, double *f) {
    const double sigma = std::sqrt(sig2);
    // The factor routines take ratios of standard deviations, not variances: sk2 = 4 with sig2 =
    // 16 gives 2 / 4 = 0.5.
    for (int k = 0; k < ncomp; ++k) s[k] = std::sqrt(sk2[k]) / sigma;
    double rc = 1, quad = 0;
    const int32_t info = varcomp::generalised_point(p, q, ncomp, ncol, xtx, xty, xtz, yty, zty, ztz, s, beta, R, N,
                                                    u, nullptr, w1, w2, &rc, &quad);
    // The criterion is the negative normal log-likelihood without its constant. The log of the
    // factor's diagonal already is half of log|V|, because |V| = |W|. On failure f keeps its old
    // value.
    if (info == 0) *f = nobs * std::log(sigma) + detlog_(&q, R) + quad / sig2 / 2;
    return info;
}

// The residual-variance row by differences: hvv, hkv (ncomp) and, with
// fixed effects, hbv (p).
void difference_row(int nobs, int p, int q, int ncomp, const int32_t *ncol, const double *xtx, const double *xty,
                    const double *xtz, double yty, const double *zty, const double *ztz, double *N, double *u,
                    double *work, double *w1, double *w2, const double *sk2, double sig2, const double *beta,
                    const double *g0, double *R, double *s, double *hvv, double *hkv, double *hbv, double f0,
                    double b, int32_t *info) {
    // The component variances stay fixed in natural units while the residual variance moves, so
    // criterion_at() has to recompute the ratios and the factor at each of the two points.
    const int nvar = ncomp + 1;
    const double d = fd_step(sig2, b);
    const double s1 = sig2 + d, s2 = sig2 + 2 * d;
    double f1 = 0, f2 = 0;
    *info = criterion_at(nobs, p, q, ncomp, ncol, xtx, xty, xtz, yty, zty, ztz, sk2, s1, beta, N, u, w1, w2, R, s,
                         &f1);
    if (*info != 0) return;
    // X'V^-1 X beta - X'V^-1 y over s1 is the gradient in beta at s1. The given g0 holds the same
    // at sig2 from entry nvar on, so the quotient is a forward difference.
    for (int i = 0; i < p; ++i) hbv[i] = ((w1[i] - w2[i]) / s1 - g0[nvar + i]) / d;
    // Must run before the second criterion_at(), which overwrites R, N, u and s with their values
    // at s2. hkv serves first as the buffer for this gradient.
    if (p > 0) gmlxz_(&p, &q, &ncomp, ncol, xtz, zty, ztz, s, &s1, beta, R, N, u, work, hkv, info);
    else gradz_(&q, &ncomp, ncol, zty, ztz, s, &s1, R, u, work, hkv, info);
    if (*info != 0) return;
    // Dividing by the residual variance of each point turns the derivative in gamma_k into one in
    // the natural variance. The 2 in the divisor is there because g is twice the derivative.
    for (int k = 0; k < ncomp; ++k) hkv[k] = (hkv[k] / s1 - g0[k] / sig2) / (2 * d);
    *info = criterion_at(nobs, p, q, ncomp, ncol, xtx, xty, xtz, yty, zty, ztz, sk2, s2, beta, N, u, w1, w2, R, s,
                         &f2);
    // With both points known, hvv is the second forward difference, so f0 must be the same
    // criterion at sig2. For f = x^2 at 1, 2, 3 it gives (9 + 1 - 2 * 4) / 1 = 2. R, u and s now
    // belong to s2, not to sig2.
    if (*info != 0) return;
    *hvv = (f2 + f0 - 2 * f1) / (d * d);
}

}  // namespace

// Arguments marked any are not read by these routines; some are only passed on to a routine that
// ignores them too. The length nvar + p of g in coxz_ and of g0 in fdxz_ shows that they share one
// layout: components, residual variance, fixed effects.
KELB_ARG_SIGNATURES(varcomp_information_signatures) = {
    {"getb_", "nobs:int q:int ncomp:int unused:any ncol:int[ncomp] yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] "
              "gam:dbl[ncomp] sig2:dbl[1] u:dbl[q] work:dbl[q] R:dbl[q*q] fval:dbl[1] rcond:dbl[1] "
              "gnorm:dbl[1] info:int[1]"},
    {"coz_", "unused:any nobs:int q:int ncomp:int nvar:int ncol:int[ncomp] zty:dbl[q] ztz:dbl[q*q] u:dbl[q] "
             "M:dbl[q*q] zvz:dbl[q*q] unused2:any unused3:any Q:dbl[1] s:dbl[ncomp] sigma:any sig2:dbl[1] "
             "e:dbl[q] R:dbl[q*q] g:dbl[nvar] h:dbl[nvar*(nvar+1)/2] info:int[1]"},
    {"coxz_", "flag:int nobs:int p:int q:int ncomp:int nvar:int ncol:int[ncomp] xtx:dbl[p*p] xty:dbl[p] "
              "xtz:dbl[p*q] zty:dbl[q] ztz:dbl[q*q] N:dbl[q*p] u:dbl[q] M:dbl[q*q] xvz:dbl[p*q] zvz:dbl[q*q] "
              "xvx:dbl[p*p] unused1:any unused2:any unused3:any Q:dbl[1] s:dbl[ncomp] sigma:any sig2:dbl[1] "
              "beta:dbl[p] e:dbl[q] R:dbl[q*q] g:dbl[nvar+p] h:dbl[(nvar+p)*(nvar+p+1)/2] info:int[1]"},
    {"fdz_", "nobs:int q:int ncomp:int unused:any ncol:int[ncomp] yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] u:dbl[q] "
             "work:dbl[q] sk2:dbl[ncomp] sig2:dbl[1] g0:dbl[ncomp] R:dbl[q*q] s:dbl[ncomp] hvv:dbl[1] "
             "hkv:dbl[ncomp] f0:dbl[1] b:dbl[1] info:int[1]"},
    {"fdxz_", "nobs:int p:int q:int ncomp:int nvar:int ncol:int[ncomp] xtx:dbl[p*p] xty:dbl[p] xtz:dbl[p*q] "
              "yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] N:dbl[q*p] u:dbl[q] work:dbl[q] w1:dbl[p] w2:dbl[p] "
              "sk2:dbl[ncomp] sig2:dbl[1] beta:dbl[p] g0:dbl[nvar+p] R:dbl[q*q] s:dbl[ncomp] hvv:dbl[1] "
              "hkv:dbl[ncomp] hbv:dbl[p] f0:dbl[1] b:dbl[1] info:int[1]"},
};

extern "C" {

// Several arguments change meaning: gam comes in as variances and leaves as ratios, sig2 comes in
// as a variance and leaves as a standard deviation, and zty is replaced by the predicted effects.
// A gnorm of -1 on return means that the evaluation did not reach its end.
S_EXPORT void getb_(const int32_t *nobs, const int32_t *qp, const int32_t *ncomp, const void *, const int32_t *ncol,
                    const double *yty, double *zty, const double *ztz, double *gam, double *sig2, double *u,
                    double *work, double *R, double *fval, double *rcond, double *gnorm, int32_t *info) {
    const int q = *qp, nc = *ncomp;
    varcomp::check_components(nc, -1, ncol, q);
    *rcond = 1;
    *fval = 0;
    *gnorm = -1;
    for (int k = 0; k < nc; ++k) {
        // Written as a negated test so that a NaN is turned away together with negative variances.
        if (!(gam[k] >= 0)) return;
        gam[k] = std::sqrt(gam[k]);
    }
    if (!(*sig2 > 0)) return;
    // The variance is kept in s2 because sig2 is overwritten with its root on the next line.
    const double sigma = std::sqrt(*sig2), s2 = sigma * sigma;
    *sig2 = sigma;
    for (int k = 0; k < nc; ++k) gam[k] /= sigma;
    double rc = 1;
    getsmw_(qp, ncomp, ncol, ztz, gam, u, R, &rc, info);
    *rcond = std::min(rc, 1.0);
    if (*info != 0) return;
    const int32_t none = 0;
    // With no fixed effects requested, just u is computed, so the null arrays are not touched.
    upxz_(&none, qp, ncomp, ncol, nullptr, nullptr, nullptr, zty, gam, R, nullptr, u, info);
    if (*info != 0) return;
    // The quadratic form y'V^-1 y in units of the residual variance, so that the criterion needs
    // only half of it.
    const double Q = (*yty - dot(u, u, q)) / s2;
    *fval = *nobs * std::log(sigma) + detlog_(qp, R) + Q / 2;
    // The derivative of the criterion in sigma at fixed ratios; its square starts the sum for the
    // norm.
    double acc = (*nobs - Q) / sigma;
    acc *= acc;
    std::vector<double> g(nc), e(q);
    // Called directly and not through gradz_(), because the entries of Z'V^-1 y are wanted as well
    // as the gradient.
    varcomp::gradient(0, q, nc, ncol, nullptr, zty, ztz, gam, s2, nullptr, R, nullptr, u, work, g.data(), e.data(),
                      info);
    if (*info != 0) return;
    // g is twice the derivative in gamma_k = s_k^2, so g times s_k is the derivative in the ratio
    // s_k itself. The norm is thus taken in sigma and the ratios.
    for (int k = 0; k < nc; ++k) acc += g[k] * gam[k] * g[k] * gam[k];
    // Overwriting zty has to wait until here, since the gradient reads it.
    for (int j = 0; j < q; ++j) zty[j] = e[j];
    scale_effects(nc, ncol, gam, zty);
    *gnorm = std::sqrt(acc);
}

// Expects R and u at the ratios s, and Q as the residual quadratic form over sig2. On return e
// holds the predicted effects.
S_EXPORT void coz_(const void *, const int32_t *nobs, const int32_t *q, const int32_t *ncomp, const int32_t *nvar,
                   const int32_t *ncol, const double *zty, const double *ztz, const double *u, double *M,
                   double *zvz, const void *, const void *, const double *Q, const double *s, const void *sigma,
                   const double *sig2, double *e, double *R, double *g, double *h, int32_t *info) {
    hessz_(q, ncomp, nvar, ncol, zty, ztz, s, sigma, sig2, R, u, M, zvz, e, g, h, info);
    const double v = *sig2;
    // Twice the derivative in the residual variance, the same scale as the component entries of g.
    g[*nvar - 1] = (*nobs - *Q) / v;
    // The second derivative at fixed ratios. hvv from fdz_() is taken at fixed natural variances,
    // so the two numbers differ in meaning.
    h[packed(*nvar, *nvar)] = (*Q - *nobs / 2.0) / (v * v);
    // Comes after hessz_() has written the gamma block; p = 0 because there are no rows for fixed
    // effects.
    to_natural(*ncomp, *nvar, 0, v, h);
    scale_effects(*ncomp, ncol, s, e);
}

S_EXPORT void coxz_(const int32_t *flag, const int32_t *nobs, const int32_t *pp, const int32_t *qp,
                    const int32_t *ncomp, const int32_t *nvar, const int32_t *ncol, const double *xtx,
                    const double *xty, const double *xtz, const double *zty, const double *ztz, const double *N,
                    const double *u, double *M, double *xvz, double *zvz, double *xvx, const void *, const void *,
                    const void *, const double *Q, const double *s, const void *sigma, const double *sig2,
                    const double *beta, double *e, double *R, double *g, double *h, int32_t *info) {
    const int p = *pp, q = *qp, nv = *nvar;
    varcomp::check_components(*ncomp, nv, ncol, q);
    // Forms X'V^-1 X from the columns of N, which must match the ratios s. The lower triangle is
    // computed and mirrored.
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
            xvx[long(j) * p + i] = xvx[long(i) * p + j] =
                xtx[long(j) * p + i] - dot(N + long(i) * q, N + long(j) * q, q);
    hmlxz_(pp, qp, ncomp, nvar, ncol, xtz, zty, ztz, s, sigma, sig2, beta, R, N, u, M, xvz, zvz, e, g, h, info);
    const double v = *sig2;
    // With a nonzero flag the fixed-effect part of g stays as it came in. It is still read below,
    // so the caller must have filled it.
    if (*flag == 0)
        for (int i = 0; i < p; ++i) {
            double row = 0;
            for (int j = 0; j < p; ++j) row += xvx[long(j) * p + i] * beta[j];
            g[nv + i] = (row - (xty[i] - dot(N + long(i) * q, u, q))) / v;
        }
    h[packed(nv, nv)] = (*Q - *nobs / 2.0) / (v * v);
    for (int i = 0; i < p; ++i) {
        // The gradient in beta has the form c / v, and its derivative in v is -c / v^2, that is,
        // the gradient itself over -v.
        h[packed(nv + i + 1, nv)] = -g[nv + i] / v;
        for (int j = 0; j <= i; ++j) h[packed(nv + i + 1, nv + j + 1)] = xvx[long(j) * p + i] / v;
    }
    // Rescales the gamma block and the (beta, gamma) entries only; the (beta, beta) entries above
    // already have their final scale.
    to_natural(*ncomp, nv, p, v, h);
    scale_effects(*ncomp, ncol, s, e);
}

// With p = 0 the null arrays and the entries of g0 beyond the components are not read.
S_EXPORT void fdz_(const int32_t *nobs, const int32_t *q, const int32_t *ncomp, const void *, const int32_t *ncol,
                   const double *yty, const double *zty, const double *ztz, double *u, double *work,
                   const double *sk2, const double *sig2, const double *g0, double *R, double *s, double *hvv,
                   double *hkv, const double *f0, const double *b, int32_t *info) {
    varcomp::check_components(*ncomp, -1, ncol, *q);
    difference_row(*nobs, 0, *q, *ncomp, ncol, nullptr, nullptr, nullptr, *yty, zty, ztz, nullptr, u, work, nullptr,
                   nullptr, sk2, *sig2, nullptr, g0, R, s, hvv, hkv, nullptr, *f0, *b, info);
}

// g0 must be laid out like the g of coxz_(), as the fixed-effect differences start at entry nvar.
S_EXPORT void fdxz_(const int32_t *nobs, const int32_t *p, const int32_t *q, const int32_t *ncomp,
                    const int32_t *nvar, const int32_t *ncol, const double *xtx, const double *xty,
                    const double *xtz, const double *yty, const double *zty, const double *ztz, double *N,
                    double *u, double *work, double *w1, double *w2, const double *sk2, const double *sig2,
                    const double *beta, const double *g0, double *R, double *s, double *hvv, double *hkv,
                    double *hbv, const double *f0, const double *b, int32_t *info) {
    varcomp::check_components(*ncomp, *nvar, ncol, *q);
    difference_row(*nobs, *p, *q, *ncomp, ncol, xtx, xty, xtz, *yty, zty, ztz, N, u, work, w1, w2, sk2, *sig2,
                   beta, g0, R, s, hvv, hkv, hbv, *f0, *b, info);
}

}  // extern "C"
