// Iteratively reweighted least squares of MM regression (see mm_irls.h).
// The weighted design is factored by the Householder kernels each
// iteration; its pivots, factors and transformations live in the caller's
// work arrays.
#include "stats/robust/mm_irls.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/robust/mm_householder.h"
#include "stats/robust/mm_losses.h"
#include "stats/robust/mm_scale.h"

// Fits regression coefficients by repeated weighted least squares. Each pass takes residuals from
// theta, may update the scale through s_rsigmm_, turns residuals into weights, factors the
// weighted copy sx and adds the solved step to theta. The loop ends when both step and scale have
// settled, at maxit, when the scale collapses or when the weighted design has rank zero. x, y and
// wgt stay unchanged, while rs, sx, sc and delta are reused by each pass.
KELB_ARG_SIGNATURES(robust_mm_irls_signatures) = {
    {"s_rwagmm_",
     "x:dbl[mdx*np] y:dbl[n] theta:dbl[np] wgt:dbl[n] "
     "cov:dbl[ncov] psp0:dbl[1] sigmai:dbl[1] n:int np:int "
     "mdx:int ignored:any ncov:int tol:dbl[1] gam:dbl[1] "
     "tau:dbl[1] itype:int[1] isigma:int[1] icnv:int[1] "
     "maxit:int[1] maxis:int[1] nit:int[1] sigmaf:dbl[1] "
     "rs:dbl[n] delta:dbl[np] sc:dbl[n] sf:dbl[np] "
     "sg:dbl[np] sh:dbl[np] ip:int[np] sw:dbl[n] sx:dbl[mdx*np] "
     "ipsi:int[1] c:dbl[1] b:dbl[1] bet0:dbl[1]"},
    {"s_icthmm_",
     "np:int ncov:int delta:dbl[np] sigma:dbl[1] cov:dbl[ncov] "
     "tol:dbl[1] icnv:int[1]"},
};

namespace {

constexpr double COLLAPSED = 1e-10;  // a scale at or below it ends the iteration

}  // namespace

extern "C" {

// Code 2 tests the length sqrt(delta' cov delta) as a whole; the others test each coefficient
// against its diagonal element of cov, code 3 multiplying by the root and the rest comparing with
// it.
int32_t s_icthmm_(const int32_t *np, const int32_t *ncov, const double *delta, const double *sigma, const double *cov,
                  const double *tol, const int32_t *icnv) {
    const double t = *tol * *sigma;
    if (*icnv == 2) {
        double q = 0;
        s_xsymm_(delta, delta, cov, np, ncov, &q);
        return std::sqrt(q) <= t ? 1 : 0;
    }
    for (int64_t i = 1; i <= *np; i++) {
        // The diagonal element of row i closes that row in packed storage: i = 3 gives offset 5.
        const double d = std::sqrt(cov[i * (i + 1) / 2 - 1]);
        const double a = std::fabs(delta[i - 1]);
        // The negated comparisons make a NaN count as not converged.
        if (*icnv == 3 ? !(a * d <= t) : !(a <= t * d)) return 0;
    }
    return 1;
}

void s_rwagmm_(const double *x, const double *y, double *theta, const double *wgt, const double *cov,
               const double *psp0, const double *sigmai, const int32_t *n_, const int32_t *np_, const int32_t *mdx_,
               const int32_t *, const int32_t *ncov, const double *tol, const double *gam, const double *tau,
               const int32_t *itype, const int32_t *isigma, const int32_t *icnv, const int32_t *maxit,
               const int32_t *maxis, int32_t *nit, double *sigmaf, double *rs, double *delta, double *sc, double *sf,
               double *sg, double *sh, int32_t *ip, double *sw, double *sx, const int32_t *ipsi, const double *c,
               const double *b, const double *bet0) {
    const int64_t n = *n_, np = *np_, mdx = *mdx_;
    const int32_t mn = static_cast<int32_t>(std::min(n, np));
    int32_t type = *itype;
    if (type != 1) {
        bool any = false;
        for (int64_t i = 0; i < n; i++) {
            // sw holds the root of the weight for type 2 and its square otherwise, with -1 marking
            // a row to leave out. If no weight is positive, the fit goes on unweighted.
            sw[i] = wgt[i] > 0 ? (type == 2 ? std::sqrt(wgt[i]) : wgt[i] * wgt[i]) : -1;
            any = any || wgt[i] > 0;
        }
        if (!any) type = 1;
    }
    double sigma = *sigmai, sigma_old = *sigmai;
    // By the time the loop ends rs may hold weighted and rotated values, so the residuals are
    // computed afresh for the final theta.
    auto finish = [&] {
        *sigmaf = sigma;
        s_resdmm_(x, y, theta, n_, np_, mdx_, rs);
    };
    for (*nit = 1;; ++*nit) {
        const bool first = *nit == 1;
        s_resdmm_(x, y, theta, n_, np_, mdx_, rs);
        // A negative isigma keeps the initial scale for the first pass; zero keeps it throughout.
        if (*isigma != 0 && !(*isigma < 0 && first)) {
            sigma_old = sigma;
            int32_t steps = 0;
            // sigma equals sigma_old on entry, which tells s_rsigmm_ that sw is already filled. A
            // refused estimate leaves sigma as it was.
            s_rsigmm_(rs, wgt, &sigma_old, n_, np_, tol, &type, isigma, maxis, &steps, &sigma, sw, sc, ipsi, c, b,
                      bet0);
            if (sigma <= COLLAPSED) {
                finish();
                return;
            }
        }
        for (int64_t i = 0; i < n; i++) {
            // An observation whose weight is not positive stays out of a
            // weighted fit, even with a zero residual.
            if (type != 1 && !(wgt[i] > 0)) {
                sc[i] = 0;
            } else if (rs[i] == 0) {
                // psi(u)/u would be 0/0 here, so the caller supplies the value.
                sc[i] = *psp0;
            } else {
                double u = rs[i] / sigma;
                if (type == 3) u /= wgt[i];
                sc[i] = s_psimm_(&u, ipsi, c) / u;
            }
            // Multiplying a row by the root of its weight gives the squared residual the full
            // weight. A rejected observation becomes a row of zeros.
            double w = std::sqrt(sc[i]);
            if (type == 2) w *= sw[i];
            rs[i] *= w;
            for (int64_t j = 0; j < np; j++) sx[i + j * mdx] = w * x[i + j * mdx];
        }
        const int32_t intch = 1;
        int32_t k = 0;
        s_rmtrmm_(sx, n_, np_, mdx_, &intch, tau, &k, sf, sg, sh, ip);
        if (k == 0) {
            finish();
            return;
        }
        // The left transformations need the diagonal as it was before the
        // right ones overwrote it; sf kept it.
        const int32_t diag = static_cast<int32_t>(mdx + 1), one = 1, two = 2;
        if (k < np) s_swapmm_(sx, sf, &k, &diag, &one, nullptr, nullptr);
        for (int32_t j = 1; j <= mn; j++) {
            const int32_t j1 = j + 1;
            s_h12mm_(&two, &j, &j1, n_, &sx[(j - 1) * mdx], &one, &sh[j - 1], rs, &one, n_, &one, nullptr);
        }
        // Back substitution needs the diagonal left by the right transformations, so it is swapped
        // back.
        if (k < np) s_swapmm_(sx, sf, &k, &diag, &one, nullptr, nullptr);
        // The step is solved in delta, which holds np values even when
        // there are fewer observations.
        for (int64_t i = 0; i < np; i++) delta[i] = i < k ? rs[i] : 0;
        s_solvmm_(sx, delta, np_, &k, mdx_, nullptr);
        // The solution for the first k pivots, padded with zeros, is carried back through the
        // right transformations. They run from 1 to k, the reverse of the order in which they were
        // built, and yield the step of minimum length.
        if (k < np) {
            const int32_t k1 = k + 1, nv = static_cast<int32_t>(np);
            for (int32_t j = 1; j <= k; j++)
                s_h12mm_(&two, &j, &k1, np_, &sx[j - 1], mdx_, &sg[j - 1], delta, &one, &nv, &one, nullptr);
        }
        for (int64_t i = 0; i < np; i++) delta[i] *= *gam;
        // ip has entries just for the min(n, np) factorisation steps.
        s_permmm_(delta, ip, &mn, nullptr);
        for (int64_t i = 0; i < np; i++) theta[i] += delta[i];
        if (*nit >= *maxit) break;
        // The first pass cannot count as converged while its re-estimation of the scale was put
        // off. With a fixed scale the second test compares equal values.
        if (!(*isigma < 0 && first) && s_icthmm_(np_, ncov, delta, &sigma_old, cov, tol, icnv) &&
            s_isigmm_(&sigma_old, &sigma, tol))
            break;
    }
    finish();
}

}  // extern "C"
