// Within-group serial correlation for the mixed-effects fits: the
// correlation matrix of one group for each structure, the map from
// unconstrained parameters to the structure's own, and the pre-whitening
// of a group's rows by the Cholesky factor of its matrix.
#include <S.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

// Lags between whole times: each time truncated toward zero first.
long lag(const double *t, int i, int j) { return long(std::trunc(t[j])) - long(std::trunc(t[i])); }

// Writes gamma(i, j) = rho(lag(i, j)) for a lag table rho(0 .. H).
void fill_from_table(const std::vector<double> &rho, int n, const double *t, double *G) {
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            long h = lag(t, i, j);
            if (h < 0) h = -h;
            const double v = h < long(rho.size()) ? rho[h] : 0.0;
            G[long(j) * n + i] = G[long(i) * n + j] = v;
        }
}

long largest_lag(int n, const double *t) {
    long h = n > 0 ? lag(t, 0, n - 1) : 0;
    for (int i = 1; i < n; ++i) h = std::max(h, std::abs(lag(t, 0, i)));
    return h < 1 ? 1 : h;
}

double to_unit(double t) {
    const double e = std::exp(t);
    return (e - 1) / (e + 1);
}

}  // namespace

extern "C" {

S_EXPORT void lme_ar1(const double *phi, const int32_t *np, const double *t, double *G) {
    const int n = *np;
    for (int i = 0; i < n; ++i) {
        G[long(i) * n + i] = 1;
        for (int j = i + 1; j < n; ++j)
            G[long(j) * n + i] = G[long(i) * n + j] = *phi == 0 ? 0.0 : std::pow(*phi, std::fabs(t[i] - t[j]));
    }
}

S_EXPORT void lme_ar2(const double *phi, const int32_t *np, const double *t, double *G) {
    const int n = *np;
    const long H = largest_lag(n, t);
    std::vector<double> rho(H + 1);
    rho[0] = 1;
    rho[1] = phi[0] / (1 - phi[1]);
    for (long k = 2; k <= H; ++k) rho[k] = phi[0] * rho[k - 1] + phi[1] * rho[k - 2];
    fill_from_table(rho, n, t, G);
}

S_EXPORT void lme_arma11(const double *par, const int32_t *np, const double *t, double *G) {
    const int n = *np;
    const double phi = par[0], theta = par[1];
    const long H = largest_lag(n, t);
    std::vector<double> rho(H + 1);
    rho[0] = 1;
    rho[1] = (1 - phi * theta) * (phi - theta) / (theta * theta + 1 - 2 * phi * theta);
    for (long k = 2; k <= H; ++k) rho[k] = phi * rho[k - 1];
    fill_from_table(rho, n, t, G);
}

S_EXPORT void lme_compsymm(const double *rho, const int32_t *np, const double *, double *G) {
    const int n = *np;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) G[long(j) * n + i] = i == j ? 1.0 : *rho;
}

// The band builders look only at neighbours one and two positions apart
// and count on zeros elsewhere.
S_EXPORT void lme_ma1(const double *theta, const int32_t *np, const double *t, double *G) {
    const int n = *np;
    if (n < 1) return;
    const double r1 = -*theta / (*theta * *theta + 1);
    for (int i = 0; i + 1 < n; ++i) {
        G[long(i) * n + i] = 1;
        if (lag(t, i, i + 1) == 1) G[long(i) * n + i + 1] = G[long(i + 1) * n + i] = r1;
    }
    G[long(n - 1) * n + n - 1] = 1;
}

S_EXPORT void lme_ma2(const double *theta, const int32_t *np, const double *t, double *G) {
    const int n = *np;
    if (n < 1) return;
    const double d = theta[1] * theta[1] + theta[0] * theta[0] + 1;
    const double r1 = (1 - theta[1]) * (-theta[0]) / d, r2 = -theta[1] / d;
    for (int i = 0; i + 1 < n; ++i) {
        G[long(i) * n + i] = 1;
        if (lag(t, i, i + 1) == 1) G[long(i) * n + i + 1] = G[long(i + 1) * n + i] = r1;
        if (i + 2 < n && lag(t, i, i + 2) == 2) G[long(i) * n + i + 2] = G[long(i + 2) * n + i] = r2;
    }
    G[long(n - 1) * n + n - 1] = 1;
}

// Factors gamma (overwritten by R, R'R = gamma) and replaces the response and
// the p + q columns by R^-T times them; adds log det(R) to logdet.  A matrix
// that is not positive definite is an S error: whitening by a partial factor
// would give a fit of some other model.
S_EXPORT void lme_preChol(double *x, double *y, const int32_t *ldx, const int32_t *np, const int32_t *p,
                          const int32_t *q, double *G, double *logdet) {
    const int n = *np;
    if (n < 1) return;
    std::vector<double> work(n);
    std::vector<int> pivot(n);
    int job = 0, info = 0;
    chol_(G, np, work.data(), pivot.data(), &job, &info);
    if (info != n) s_error(S_evaluator, "the correlation matrix of a group is not positive definite");
    for (int k = 0; k < n; ++k) *logdet += std::log(std::fabs(G[long(k) * n + k]));
    int tjob = 11, tinfo = 0;
    dtrsl_(G, np, np, y, &tjob, &tinfo);
    for (int c = 0; c < *p + *q; ++c) dtrsl_(G, np, np, x + long(c) * *ldx, &tjob, &tinfo);
}

}  // extern "C"

namespace {

using builder = void (*)(const double *, const int32_t *, const double *, double *);

// Maps the unconstrained parameters in place and returns the builder.
builder structure(double *par, int code, int nmax, evaluator_record *ev) {
    switch (code) {
    case 1: par[0] = to_unit(par[0]); return lme_ar1;
    case 2: {
        const double e = std::exp(par[0]);
        par[0] = e / (e + 1);
        return lme_ar1;
    }
    case 3: {
        const double e = std::exp(par[0]);
        par[0] = nmax > 1 ? (e - 1.0 / (nmax - 1)) / (e + 1) : (e - 1) / (e + 1);
        return lme_compsymm;
    }
    // The moving-average maps keep the coefficients: the builders turn
    // them into autocorrelations, and doing that here as well would fit
    // a different, narrower structure.
    case 4: par[0] = to_unit(par[0]); return lme_ma1;
    case 5: {
        const double th2 = to_unit(par[1]), e1 = std::exp(par[0]);
        par[0] = (e1 * (1 - th2) + th2 - 1) / (e1 + 1);
        par[1] = th2;
        return lme_ma2;
    }
    case 6: {
        const double ph2 = to_unit(par[1]), e1 = std::exp(par[0]);
        par[1] = ph2;
        par[0] = (e1 * (1 - ph2) + ph2 - 1) / (e1 + 1);
        return lme_ar2;
    }
    case 7:
        par[0] = to_unit(par[0]);
        par[1] = to_unit(par[1]);
        return lme_arma11;
    }
    s_error(ev, "serial structure code %d is not one of 1 to 7", code);
}

}  // namespace

extern "C" {

S_EXPORT void lme_serial(double *x, double *y, const double *t, const int32_t *dims, const int32_t *ng,
                         const int32_t *og, const int32_t *nmax, double *par, const int32_t *code,
                         double *logdet) {
    evaluator_record *ev = S_evaluator;
    const int p = dims[0], q = dims[1], N = dims[2], M = dims[3];
    for (int g = 0; g < M; ++g)
        if (ng[g] < 0 || ng[g] > *nmax || og[g] < 0 || long(og[g]) + ng[g] > N)
            s_error(ev, "group %d's rows lie outside the %d observations", g + 1, N);
    builder build = structure(par, *code, *nmax, ev);
    std::vector<double> G(long(*nmax) * *nmax);
    for (int g = 0; g < M; ++g) {
        // A cleared matrix for every group: the band builders write only
        // their band.
        std::fill(G.begin(), G.end(), 0.0);
        const int32_t n = ng[g];
        build(par, &n, t + og[g], G.data());
        lme_preChol(x + og[g], y + og[g], &N, &n, &p, &q, G.data(), logdet);
    }
}

// The factors R_g (R_g'R_g = gamma_g) of every group's correlation
// matrix, one n_g x n_g block after another, for the nonlinear fit; the
// caller passes the output zero-filled (the band builders write only their
// band).  A matrix that is not positive definite is an S error, as in the
// pre-whitening.
S_EXPORT void nlme_lambda(double *par, const int32_t *ng, const int32_t *og, const int32_t *nmax,
                          const int32_t *Mp, const double *t, const int32_t *code, double *out) {
    evaluator_record *ev = S_evaluator;
    const int M = *Mp;
    long rows = 0;
    for (int g = 0; g < M; ++g) rows += ng[g];
    for (int g = 0; g < M; ++g)
        if (ng[g] > *nmax || og[g] < 0 || long(og[g]) + ng[g] > rows)
            s_error(ev, "group %d's %d rows at offset %d lie outside the %ld rows or exceed %d", g + 1,
                    ng[g], og[g], rows, *nmax);
    builder build = structure(par, *code, *nmax, ev);
    std::vector<double> work(*nmax);
    std::vector<int> pivot(*nmax);
    long at = 0;
    for (int g = 0; g < M; ++g) {
        const int32_t n = ng[g];
        if (n < 1) continue;
        double *G = out + at;
        build(par, &n, t + og[g], G);
        int job = 0, info = 0;
        chol_(G, &n, work.data(), pivot.data(), &job, &info);
        if (info != n) s_error(ev, "the correlation matrix of group %d is not positive definite", g + 1);
        at += long(n) * n;
    }
}

}  // extern "C"

KELB_ARG_SIGNATURES(mixed_serial_signatures) = {
    {"lme_ar1", "phi:dbl[1] n:int times:dbl[n] gamma:dbl[n*n]"},
    {"lme_ar2", "phi:dbl[2] n:int times:dbl[n] gamma:dbl[n*n]"},
    {"lme_compsymm", "rho:dbl[1] n:int times:any gamma:dbl[n*n]"},
    {"lme_ma1", "theta:dbl[1] n:int times:dbl[n] gamma:dbl[n*n]"},
    {"lme_ma2", "theta:dbl[2] n:int times:dbl[n] gamma:dbl[n*n]"},
    {"lme_arma11", "par:dbl[2] n:int times:dbl[n] gamma:dbl[n*n]"},
    {"lme_preChol", "x:dbl[ldx*(p+q)] y:dbl[n] ldx:int n:int p:int q:int gamma:dbl[n*n] logdet:dbl[1]"},
    {"lme_serial", "x:dbl[dims@3*(dims@1+dims@2)] y:dbl[dims@3] times:dbl[dims@3] dims:int[4] ng:int[dims@4] "
                   "og:int[dims@4] nmax:int par:dbl[2] code:int logdet:dbl[1]"},
    // The blocks take sum n_g^2 <= M nmax^2 doubles; the bound is what a
    // signature can state, so the factors' vector must hold M nmax^2.  The
    // times hold the sum of n_g rows, and every group lies inside them.
    {"nlme_lambda", "par:dbl[2] ng:int[M] og:int[M] nmax:int M:int times:dbl[ng@1:1] code:int "
                    "out:dbl[M*nmax*nmax]"},
};
