// Variance components by maximum likelihood (mlxz_, with the fixed
// effects) and by the restricted likelihood of projected cross-products
// (zonly_), over the PORT minimisers with function values, the analytic
// gradient or gradient and Hessian.  The minimiser works in
// x = (s_1 .. s_ncomp, sigma[, beta]) with s_k = sigma_k / sigma; nothing
// here depends on the observation count except through the cross-products.
#include <S.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/positions.h"
#include "stats/models/varcomp_kernels.h"

using namespace port::positions;

namespace {

using varcomp::dot;

// The lower triangle is stored row by row, so row a starts after the a(a-1)/2 entries of the rows
// above it: packed(3, 2) = 3 + 1 = 4, the fifth entry.
long packed(long a, long b) { return a * (a - 1) / 2 + b - 1; }  // (a, b), 1-based, b <= a

// One fit's data and the cache of the last factorised point.  p = 0 is
// the model without fixed effects.
struct ml_fit {
    int p, q, ncomp, nvar, npar, nobs;
    const int32_t *ncol;
    // The three X products are null when p = 0, so code that reads them must do so only under a
    // count of p.
    const double *xtx, *xty, *xtz, *zty, *ztz;
    double yty;
    // The caller's arrays, refilled by each evaluate(). The gradient and Hessian kernels read
    // them, so they must belong to the x being differentiated.
    double *nmat, *uvec, *rmat, *xvx, *wp1, *wp2;
    double Q = 0, sig2 = 0;  // at the cached point

    // Factor W at x and form u, N, X'V^-1 X, X'V^-1 y (wp1), X'V^-1 X beta
    // (wp2) and Q; the LINPACK code of a failed factorisation or solve.
    int32_t evaluate(const double *x, double *rcond) {
        double quad = 0;
        const int32_t info = varcomp::generalised_point(p, q, ncomp, ncol, xtx, xty, xtz, yty, zty, ztz, x, x + nvar,
                                                        rmat, nmat, uvec, xvx, wp2, wp1, rcond, &quad);
        // After a failure sig2 and Q still hold the previous point while the arrays may not, so
        // the cached state must not be used.
        if (info != 0) return info;
        sig2 = x[nvar - 1] * x[nvar - 1];
        Q = quad / sig2;
        return 0;
    }

    // Minus the log-likelihood without its constant, read from rmat and Q, so evaluate() must have
    // succeeded at the same x. The absolute value is needed because the minimiser is unconstrained
    // and may try a negative sigma, which stands for the same variance.
    double criterion(const double *x) const {
        return nobs * std::log(std::fabs(x[nvar - 1])) + detlog_(&q, rmat) + Q / 2;
    }
};

// Where minimise() reports. info is -1 for a refused start, 0 when the minimiser itself ended the
// search, 1 when sigma collapsed, and otherwise the code of the failed factorisation or solve;
// conv stays -1 unless info is 0.
struct ml_outputs {
    double *fval, *rcond, *gnorm;
    int32_t *niter, *nfeval, *nfcall, *ngcall, *conv, *info;
};

// The signatures tie iv and v only to the lengths the caller states, so this floor is enforced
// before minimise() indexes either array.
void check_work(int32_t liv, int32_t lv) {
    evaluator_record *ev = S_evaluator;
    if (liv < 45) s_error(ev, "the integer work array has %d entries: at least 45 are needed", liv);
    if (lv < 45) s_error(ev, "the real work array has %d entries: at least 45 are needed", lv);
}

// The shared minimisation.  The state of the starting point is always
// computed here, never taken from the caller's arrays.
void minimise(ml_fit &F, int32_t *method, double *par, double *gsave, double *dscale, double *grad, double *hess,
              int32_t *liv, int32_t *iv, int32_t *lv, double *v, double *mmat, double *xvz, double *zvz,
              double *evec, double tol, double xctol, double *yty_out, const ml_outputs &o) {
    *o.niter = *o.nfeval = *o.nfcall = *o.ngcall = 0;
    *o.conv = *o.info = -1;
    *o.fval = 0;
    *o.rcond = 1;
    *o.gnorm = -1;
    // par arrives as variances, so a bound of sqrt(tol) on sigma is a bound of tol on the error
    // variance: tol = 1e-8 gives t = 1e-4.
    const double t = std::sqrt(tol);
    const int nvar = F.nvar, ncomp = F.ncomp, npar = F.npar, p = F.p, q = F.q;
    for (int k = 0; k < nvar; ++k) {
        // Written as a negated comparison so that a NaN is refused along with a negative variance.
        if (!(par[k] >= 0)) return;
        par[k] = std::sqrt(par[k]);
    }
    if (par[nvar - 1] < t) return;
    // Variances (4, 16) have become the deviations (2, 4) and now turn into x = (0.5, 4); any beta
    // after them is left as it is.
    for (int k = 0; k < ncomp; ++k) par[k] /= par[nvar - 1];
    ++*o.nfeval;
    *o.info = F.evaluate(par, o.rcond);
    if (*o.info != 0) return;
    *o.info = -1;
    *yty_out = F.Q;

    // divset_ fills iv and v with defaults, so the iteration limit, the x tolerance and the unit
    // scales have to be set after it. The limit is only ever raised: npar = 5 guarantees at least
    // 50 iterations.
    iv[IV_STATUS - 1] = 0;
    const int32_t alg = 2;
    divset_(&alg, iv, liv, lv, v);
    iv[IV_MXITER - 1] = std::max(iv[IV_MXITER - 1], 10 * npar);
    v[V_XCTOL - 1] = xctol;
    for (int i = 0; i < npar; ++i) dscale[i] = 1;
    *method = std::clamp(*method, 0, 2);
    const int32_t lh = npar * (npar + 1) / 2, n = npar;
    // During the search gsave records the x that the cached factorisation belongs to; it receives
    // the gradient only after the loop.
    if (*method > 0) std::copy(par, par + npar, gsave);

    std::vector<double> work(q);
    bool have_grad = false, have_hess = false;
    // The minimiser may try further points after its last Hessian, which moves F.sig2 and par on.
    // The scale and ratios of the Hessian's own point are therefore kept for the conversions after
    // the loop.
    double hess_sig2 = 1;
    std::vector<double> hess_s(ncomp);
    bool tiny = false;
    // Reverse communication: the minimiser returns with status 1 to ask for the criterion at par,
    // with 2 to ask for derivatives, and with 3 or more when it has finished. Each continue hands
    // the answer back to it.
    for (;;) {
        if (*method == 0) drmnf_(dscale, o.fval, iv, liv, lv, &n, v, par);
        else if (*method == 1) drmng_(dscale, o.fval, grad, iv, liv, lv, &n, v, par);
        else drmnh_(dscale, o.fval, grad, hess, iv, &lh, liv, lv, &n, v, par);
        if (iv[IV_STATUS - 1] >= 3) break;
        const double sigma = par[nvar - 1];
        // The ratios and Q both divide by sigma, so a collapsing sigma ends the search before
        // evaluate() sees it. par is still converted back to variances below.
        if (std::fabs(sigma) < t) {
            *o.info = 1;
            tiny = true;
            break;
        }
        // Derivatives are usually asked for at the point whose criterion was just computed, and an
        // exact match with gsave then saves a factorisation. Any difference forces a new one,
        // because the kernels read the cached arrays.
        if (*method == 0 || !std::equal(par, par + npar, gsave)) {
            if (*method > 0) std::copy(par, par + npar, gsave);
            ++*o.nfeval;
            const int32_t code = F.evaluate(par, o.rcond);
            if (code != 0) {
                *o.info = code;
                return;
            }
        }
        if (*method == 0 || iv[IV_STATUS - 1] == 1) {
            *o.fval = F.criterion(par);
            continue;
        }
        // rawv is the derivative of 2f in sigma^2. With nobs = 100, Q = 80 and sigma = 2 it is 20
        // / 4 = 5, and the derivative of f in sigma is sigma times that, 10.
        const double sig2 = F.sig2, Q = F.Q, rawv = (F.nobs - Q) / sig2;
        const double *beta = par + nvar;
        int32_t code = 0;
        if (*method == 1) {
            gmlxz_(&p, &q, &F.ncomp, F.ncol, F.xtz, F.zty, F.ztz, par, &sig2, beta, F.rmat, F.nmat, F.uvec,
                   work.data(), grad, &code);
            if (code != 0) {
                *o.info = code;
                return;
            }
            // The kernel differentiates 2f in gamma_k = s_k^2, so the derivative of f in s_k is
            // s_k times its value. mmat keeps the unscaled value for the final report.
            for (int k = 0; k < ncomp; ++k) {
                mmat[k] = grad[k];
                grad[k] *= par[k];
            }
            mmat[nvar - 1] = rawv;
            grad[nvar - 1] = (F.nobs - Q) / sigma;
            // The derivative in beta is X'V^-1 (X beta - y) / sigma^2, which vanishes when beta
            // solves the generalised least squares equations.
            for (int i = 0; i < p; ++i) grad[nvar + i] = (F.wp2[i] - F.wp1[i]) / sig2;
            have_grad = true;
            continue;
        }
        hmlxz_(&p, &q, &F.ncomp, &F.nvar, F.ncol, F.xtz, F.zty, F.ztz, par, nullptr, &sig2, beta, F.rmat, F.nmat,
               F.uvec, mmat, xvz, zvz, evec, grad, hess, &code);
        if (code != 0) {
            *o.info = code;
            return;
        }
        grad[nvar - 1] = rawv;
        // The second derivative of f, not 2f, in sigma^2: nobs = 100, Q = 80 and sigma^2 = 4 give
        // 30 / 16 = 1.875.
        hess[packed(nvar, nvar)] = (Q - F.nobs / 2.0) / (sig2 * sig2);
        for (int k = 1; k <= nvar; ++k) {
            for (int l = 1; l <= k; ++l) {
                const long at = packed(k, l);
                zvz[at] = hess[at];
                // Chain rule from squares to x: the diagonal gains the first-derivative term, so
                // grad[k - 1] must still be unscaled here and is multiplied only after its row is
                // done. Continuing the numbers above, 4 * 2 * 2 * 1.875 + 5 = 35, which equals (3Q
                // - nobs) / sigma^2.
                hess[at] = 4 * par[k - 1] * par[l - 1] * hess[at] + (l == k ? grad[k - 1] : 0);
            }
            mmat[k - 1] = grad[k - 1];
            grad[k - 1] *= par[k - 1];
        }
        // Beta enters x unsquared, so its mixed entries take a single factor 2 s_l or 2 sigma and
        // its own block takes none. zvz keeps the unscaled form throughout.
        for (int i = 0; i < p; ++i) {
            const int row = nvar + i + 1;
            for (int l = 1; l <= ncomp; ++l) {
                const long at = packed(row, l);
                zvz[at] = hess[at];
                hess[at] = 2 * par[l - 1] * hess[at];
            }
            grad[row - 1] = mmat[row - 1] = (F.wp2[i] - F.wp1[i]) / sig2;
            const long av = packed(row, nvar);
            zvz[av] = -grad[row - 1] / sig2;
            hess[av] = 2 * sigma * zvz[av];
            for (int j = 0; j <= i; ++j) {
                const long ab = packed(row, nvar + j + 1);
                zvz[ab] = hess[ab] = F.xvx[long(j) * p + i] / sig2;
            }
        }
        have_grad = have_hess = true;
        hess_sig2 = sig2;
        std::copy(par, par + ncomp, hess_s.begin());
    }
    // info = 0 says only that the minimiser stopped of its own accord, perhaps at its iteration
    // limit; conv, its status less 2, tells why.
    if (!tiny) {
        *o.niter = iv[IV_NITER - 1];
        *o.conv = iv[IV_STATUS - 1] - 2;
        *o.gnorm = v[V_DGNORM - 1];
        *o.nfcall = iv[IV_NFCALL - 1];
        *o.ngcall = iv[IV_NGCALL - 1];
        *o.fval = v[V_F - 1];
        *o.info = 0;
    }
    if (*method > 0 && have_grad) {
        std::copy(mmat, mmat + nvar, gsave);
        for (int i = 0; i < p; ++i) gsave[nvar + i] = grad[nvar + i];
    }
    // The Hessian in natural variances, at the point where it was formed.
    if (*method == 2 && have_hess) {
        const double s4 = hess_sig2 * hess_sig2;
        // Rows 1 to ncomp come first in packed order, so this covers exactly the component block.
        // Each derivative in a ratio of variances brings one factor 1 / sigma^2, hence two here
        // and one in the beta rows.
        for (long a = 0; a < long(ncomp) * (ncomp + 1) / 2; ++a) zvz[a] /= s4;
        std::copy(zvz, zvz + lh, hess);
        for (int i = 0; i < p; ++i)
            for (int l = 1; l <= ncomp; ++l) hess[packed(nvar + i + 1, l)] /= hess_sig2;
    }
    // Undoes the scaling at the start, (0.5, 4) to (2, 4) to (4, 16). The multiplication must come
    // before the squaring, while the last entry is still sigma; squaring also drops any negative
    // signs.
    for (int k = 0; k < ncomp; ++k) par[k] *= par[nvar - 1];
    for (int k = 0; k < nvar; ++k) par[k] *= par[k];
    if (*method == 2 && have_hess) {
        // evec has one entry per column of Z with the columns of a component adjacent, so j runs
        // on across components.
        int j = 0;
        for (int k = 0; k < ncomp; ++k)
            for (int c = 0; c < F.ncol[k]; ++c, ++j) evec[j] *= hess_s[k] * hess_s[k];
    }
    *yty_out = F.Q;
    *liv = iv[IV_LIVNEED - 1];
    *lv = iv[IV_LVNEED - 1];
    (void)q;
}

}  // namespace

// mmat and zvz serve first as kernel workspace and then hold the unscaled gradient and packed
// Hessian, hence the larger of two sizes: q = 2, nvar = 3 and p = 4 need 7 and 28 entries, not 4.
KELB_ARG_SIGNATURES(varcomp_likelihood_signatures) = {
    {"mlxz_", "method:int nobs:int p:int q:int ncomp:int nvar:int ncol:int[ncomp] xtx:dbl[p*p] xty:dbl[p] "
              "xtz:dbl[p*q] yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] par:dbl[nvar+p] gsave:dbl[nvar+p] "
              "dscale:dbl[nvar+p] grad:dbl[nvar+p] hess:dbl[(nvar+p)*(nvar+p+1)/2] liv:int iv:int[liv] "
              "lv:int v:dbl[lv] nmat:dbl[q*p] uvec:dbl[q] mmat:dbl[max(q*q,nvar+p)] xvz:dbl[p*q] "
              "zvz:dbl[max(q*q,(nvar+p)*(nvar+p+1)/2)] evec:dbl[q] rmat:dbl[q*q] xvx:dbl[p*p] wp1:dbl[p] "
              "wp2:dbl[p] tol:dbl[1] xctol:dbl[1] fval:dbl[1] rcond:dbl[1] gnorm:dbl[1] niter:int[1] "
              "nfeval:int[1] nfcall:int[1] ngcall:int[1] conv:int[1] info:int[1]"},
    {"zonly_", "method:int nobs:int q:int ncomp:int nvar:int ncol:int[ncomp] yty:dbl[1] zty:dbl[q] "
               "ztz:dbl[q*q] par:dbl[nvar] gsave:dbl[nvar] dscale:dbl[nvar] grad:dbl[nvar] "
               "hess:dbl[nvar*(nvar+1)/2] liv:int iv:int[liv] lv:int v:dbl[lv] uvec:dbl[q] "
               "mmat:dbl[max(q*q,nvar)] zvz:dbl[max(q*q,nvar*(nvar+1)/2)] evec:dbl[q] rmat:dbl[q*q] "
               "tol:dbl[1] xctol:dbl[1] fval:dbl[1] rcond:dbl[1] gnorm:dbl[1] niter:int[1] nfeval:int[1] "
               "nfcall:int[1] ngcall:int[1] conv:int[1] info:int[1]"},
};

extern "C" {

// par holds nvar variances followed by p effects. On a normal finish it comes back in that form,
// yty has been replaced by Q, and liv and lv by the sizes the minimiser reports as needed.
S_EXPORT void mlxz_(int32_t *method, const int32_t *nobs, const int32_t *p, const int32_t *q, const int32_t *ncomp,
                    const int32_t *nvar, const int32_t *ncol, const double *xtx, const double *xty,
                    const double *xtz, double *yty, const double *zty, const double *ztz, double *par,
                    double *gsave, double *dscale, double *grad, double *hess, int32_t *liv, int32_t *iv,
                    int32_t *lv, double *v, double *nmat, double *uvec, double *mmat, double *xvz, double *zvz,
                    double *evec, double *rmat, double *xvx, double *wp1, double *wp2, const double *tol,
                    const double *xctol, double *fval, double *rcond, double *gnorm, int32_t *niter,
                    int32_t *nfeval, int32_t *nfcall, int32_t *ngcall, int32_t *conv, int32_t *info) {
    varcomp::check_components(*ncomp, *nvar, ncol, *q);
    check_work(*liv, *lv);
    // yty is copied by value, so overwriting the caller's yty with Q does not disturb later
    // evaluations.
    ml_fit F{*p, *q, *ncomp, *nvar, *nvar + *p, *nobs, ncol, xtx, xty, xtz, zty, ztz, *yty,
             nmat, uvec, rmat, xvx, wp1, wp2};
    minimise(F, method, par, gsave, dscale, grad, hess, liv, iv, lv, v, mmat, xvz, zvz, evec, *tol, *xctol, yty,
             {fval, rcond, gnorm, niter, nfeval, nfcall, ngcall, conv, info});
}

S_EXPORT void zonly_(int32_t *method, const int32_t *nobs, const int32_t *q, const int32_t *ncomp,
                     const int32_t *nvar, const int32_t *ncol, double *yty, const double *zty, const double *ztz,
                     double *par, double *gsave, double *dscale, double *grad, double *hess, int32_t *liv,
                     int32_t *iv, int32_t *lv, double *v, double *uvec, double *mmat, double *zvz, double *evec,
                     double *rmat, const double *tol, const double *xctol, double *fval, double *rcond,
                     double *gnorm, int32_t *niter, int32_t *nfeval, int32_t *nfcall, int32_t *ngcall,
                     int32_t *conv, int32_t *info) {
    varcomp::check_components(*ncomp, *nvar, ncol, *q);
    check_work(*liv, *lv);
    // With p = 0 the loops over fixed effects do not run and npar equals nvar. nobs is used as
    // given; nothing is subtracted here for effects projected out beforehand.
    ml_fit F{0, *q, *ncomp, *nvar, *nvar, *nobs, ncol, nullptr, nullptr, nullptr, zty, ztz, *yty,
             nullptr, uvec, rmat, nullptr, nullptr, nullptr};
    minimise(F, method, par, gsave, dscale, grad, hess, liv, iv, lv, v, mmat, nullptr, zvz, evec, *tol, *xctol,
             yty, {fval, rcond, gnorm, niter, nfeval, nfcall, ngcall, conv, info});
}

}  // extern "C"
