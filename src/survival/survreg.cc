// S_survreg and S_survreg_g.  The response is time and status (ny = 2) or
// time1, time2 and status (ny = 3, time2 read for intervals only), on the
// scale of the model.  The extra parameters are values then flags (1 held
// fixed, 0 estimated); the first is log sigma, the only one the likelihood
// sees.  The coefficients are the covariates' then the estimated extras';
// beta, u and imat are declared for every extra estimated, the fit using
// the first nvar2 of them.  The fit's problem is a record handed to the
// Newton driver's callbacks, so nothing lives beyond one call.  A status
// outside 0..3, a distribution code outside 1..4 or a response of other
// than 2 or 3 columns is refused before any work: flag -2, log-likelihood
// NaN.
#include "survival/survreg.h"

#include <cfloat>
#include <cmath>

#include "ffi/arg_signatures.h"
#include "survival/cholesky.h"
#include "survival/rnewton.h"
#include "survival/survreg_dist.h"

KELB_ARG_SIGNATURES(survival_survreg_signatures) = {
    {"S_survreg",
     "maxiter:int[1] n:int nvar:int y:dbl[n*ny] ny:int x:dbl[n*nvar] offset:dbl[n] beta:dbl[nvar+nparm] "
     "nparm:int parms:dbl[2*nparm] u:dbl[3*(nvar+nparm)] imat:dbl[(nvar+nparm)*(nvar+nparm)] loglik:dbl[2] "
     "flag:int[1] eps:dbl[1] deriv:dbl[6*n] dist:int"},
    {"S_survreg_g", "n:int y:dbl[n*ny] ny:int eta:dbl[n] parms:dbl[1] deriv:dbl[6*n] ncol:int dist:int"},
};

namespace {

struct survreg_problem {
    int32_t n, nvar, nparm;
    double *parms;
    const double *flags, *offset, *time, *time2, *status;
    double **x;
    double *deriv;
    survreg_dist dist;

    bool scale_estimated() const { return flags[0] != 1; }
    // sigma, with the estimated extras copied from b into parms
    double take(const double *b) {
        for (int32_t k = 0, j = nvar; k < nparm; k++)
            if (flags[k] != 1) parms[k] = b[j++];
        return std::exp(parms[0]);
    }
    double eta(const double *b, int32_t i) const {
        double e = offset[i];
        for (int32_t j = 0; j < nvar; j++) e += b[j] * x[j][i];
        return e;
    }
};

bool statuses_known(const double *status, int32_t n) {
    for (int32_t i = 0; i < n; i++) {
        const double s = status[i];
        if (!(s == 0 || s == 1 || s == 2 || s == 3)) return false;
    }
    return true;
}

void sr_loglik(int32_t, int32_t, const double *b, double *loglik, void *ctx) {
    auto &pr = *static_cast<survreg_problem *>(ctx);
    const double sigma = pr.take(b);
    const int64_t n = pr.n;
    double total = 0, out[6];
    for (int32_t i = 0; i < pr.n; i++) {
        const double eta = pr.eta(b, i);
        const int32_t st = static_cast<int32_t>(pr.status[i]);
        const double z = (pr.time[i] - eta) / sigma;
        const double z2 = st == sr_interval ? (pr.time2[i] - eta) / sigma : 0;
        survreg_terms(pr.dist, st, z, z2, sigma, out, true, -DBL_MAX, false);
        for (int32_t c = 0; c < 3; c++) pr.deriv[c * n + i] = out[c];
        if (st == sr_interval && pr.flags[0] == 0)
            for (int32_t c = 3; c < 6; c++) pr.deriv[c * n + i] = out[c];
        total += out[0];
    }
    *loglik = total;
}

void sr_infomat(int32_t, int32_t nvar2, const double *b, double *u, double **imat, void *ctx) {
    auto &pr = *static_cast<survreg_problem *>(ctx);
    pr.take(b);
    const int64_t n = pr.n;
    for (int32_t j = 0; j < nvar2; j++) {
        u[j] = 0;
        for (int32_t k = 0; k < nvar2; k++) imat[j][k] = 0;
    }
    const int32_t ps = pr.nvar;
    const bool scale = pr.scale_estimated();
    for (int32_t i = 0; i < pr.n; i++) {
        const double ge = pr.deriv[n + i], gee = pr.deriv[2 * n + i];
        for (int32_t j = 0; j < pr.nvar; j++) {
            const double xj = pr.x[j][i];
            u[j] += ge * xj;
            for (int32_t k = 0; k <= j; k++) imat[k][j] -= xj * pr.x[k][i] * gee;
        }
        if (!scale) continue;
        if (pr.status[i] == 3) {
            u[ps] += pr.deriv[3 * n + i];
            for (int32_t j = 0; j < pr.nvar; j++) imat[j][ps] -= pr.deriv[5 * n + i] * pr.x[j][i];
            imat[ps][ps] -= pr.deriv[4 * n + i];
        } else {
            const double r = pr.time[i] - pr.eta(b, i);
            u[ps] += r * ge - (pr.status[i] == 1 ? 1 : 0);
            for (int32_t j = 0; j < pr.nvar; j++) imat[j][ps] -= (r * gee - ge) * pr.x[j][i];
            imat[ps][ps] -= r * r * gee - r * ge;
        }
    }
}

}  // namespace

void S_survreg(int32_t *maxiter, const int32_t *np, const int32_t *nvarp, const double *y, const int32_t *nyp,
               double *covar, const double *offset, double *beta, const int32_t *nparmp, double *parms, double *u,
               double *imat, double *loglik, int32_t *flag, const double *eps, double *deriv,
               const int32_t *distp) {
    const int32_t n = *np, nvar = *nvarp, ny = *nyp, nparm = *nparmp;
    survreg_problem pr{};
    pr.n = n;
    pr.nvar = nvar;
    pr.nparm = nparm;
    pr.parms = parms;
    pr.flags = parms + nparm;
    pr.offset = offset;
    pr.time = y;
    pr.time2 = ny == 3 ? y + n : y;
    pr.status = y + static_cast<int64_t>(ny - 1) * n;
    pr.deriv = deriv;
    pr.dist = survreg_distribution(*distp);
    if (!pr.dist || (ny != 2 && ny != 3) || nparm < 1 || !statuses_known(pr.status, n)) {
        *flag = rnewton_unusable;
        loglik[0] = loglik[1] = NAN;
        return;
    }
    pr.x = S_dmatrix(covar, n, nvar);
    int32_t nvar2 = nvar;
    for (int32_t k = 0; k < nparm; k++) nvar2 += pr.flags[k] != 1;
    double **im = S_dmatrix(imat, nvar2, nvar2);
    int32_t iter = *maxiter;
    *flag = S_rnewton(&iter, n, nvar2, beta, u, im, loglik, *eps, sr_loglik, sr_infomat, u + nvar2,
                      u + 2 * static_cast<int64_t>(nvar2), 0, &pr);
    *maxiter = iter;
}

void S_survreg_g(const int32_t *np, const double *y, const int32_t *nyp, const double *eta, const double *parms,
                 double *deriv, const int32_t *ncolp, const int32_t *distp) {
    const int32_t n = *np, ny = *nyp;
    const survreg_dist dist = survreg_distribution(*distp);
    const double *status = y + static_cast<int64_t>(ny - 1) * n, *time2 = ny == 3 ? y + n : y;
    const int32_t cols = *ncolp == 6 ? 6 : 3;
    const double sigma = std::exp(parms[0]);
    double out[6];
    for (int32_t i = 0; i < n; i++) {
        const double s = status[i];
        const bool known = dist && (ny == 2 || ny == 3) && (s == 0 || s == 1 || s == 2 || s == 3);
        if (!known) {
            for (int32_t c = 0; c < cols; c++) deriv[static_cast<int64_t>(c) * n + i] = NAN;
            continue;
        }
        const int32_t st = static_cast<int32_t>(s);
        const double z = (y[i] - eta[i]) / sigma;
        const double z2 = st == sr_interval ? (time2[i] - eta[i]) / sigma : 0;
        survreg_terms(dist, st, z, z2, sigma, out, false, 0, true);
        for (int32_t c = 0; c < cols; c++) deriv[static_cast<int64_t>(c) * n + i] = out[c];
    }
}
