// The covariance of a fitted fractionally differenced ARIMA model: the
// fitted problem restored into the record, the ARMA block of the Hessian of
// the approximate log-likelihood analytically, the row for d by finite
// differences in d, and minus the pseudo-inverse of the Hessian from its
// singular value decomposition.
#include "stats/timeseries/fracdiff_covariance.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "stats/timeseries/fracdiff_filter.h"
#include "stats/timeseries/fracdiff_fit.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The Hessian and covariance arrays are square of their leading dimension,
// which must hold the parameters; the workspace is the fit's, whose length
// the record keeps and these calls check.
KELB_ARG_SIGNATURES(ts_fracdiff_covariance_signatures) = {
    {"fdcom",
     "n:int nterm:int np:int nq:int loglik:dbl[1] epsmax:dbl[1] flmin:dbl[1] flmax:dbl[1] epsdiv:int[1]"},
    {"fdhpq", "h:dbl[ldh*ldh] ldh:int w:dbl"},
    {"fdcov", "x:real[1] d:dbl[1] delta:dbl[1] hd:dbl[ldcov] cov:dbl[ldcov*ldcov] ldcov:int w:dbl info:int[1]"},
};

// The routines that read the workspace check that the restored problem
// fits the workspace the fit was given and that the arrays hold its
// parameters; restoring it (fdcom) only sets the record.
void check_restored(const fracdiff_common &c, int32_t ld, const char *routine) {
    evaluator_record *ev = S_evaluator;
    const long n = c.n_par;
    if (c.lenw_given <= 0 || c.lenw_needed > c.lenw_given + 1 || c.off_y + 3 * n + 2 * n * n > c.lenw_given + 1)
        s_error(ev, "%s: the workspace of the fit does not hold this model", routine);
    if (ld < n) s_error(ev, "%s: the leading dimension is less than the %ld parameters", routine, n);
}

fracdiff_common &common() { return timeseries_st().fracdiff; }

double *area(double *w, int32_t offset) { return w + offset - 1; }

// The BLAS dot product over k values the routines only read.
double dot(long n, const double *a, const double *b) {
    return linpack::dot(static_cast<int>(n), const_cast<double *>(a), const_cast<double *>(b));
}

// The log-likelihood at d' with the fitted ARMA coefficients, its scaled
// gradient into g (ARMA terms only).
double likelihood_at(const float *x, double dd, double *w, double *g) {
    fracdiff_common &c = common();
    double slogv = 0;
    fdfilt_(x, &dd, area(w, c.off_y), &slogv, area(w, c.off_pred), area(w, c.off_mcoef), area(w, c.off_pvar),
            area(w, c.off_phi), area(w, c.off_piw));
    const long n = c.n_obs, k = c.n_resid;
    const double *y = area(w, c.off_y);
    if (c.n_arma == 0) {
        c.innov_var = dot(n, y, y) / static_cast<double>(n);
    } else {
        int32_t one = 1, two = 2;
        const int32_t ld = c.n_resid;
        double *a = area(w, c.off_resid), *J = area(w, c.off_jac);
        ajqp_(area(w, c.off_param), a, J, &ld, &one, y);
        ajqp_(area(w, c.off_param), a, J, &ld, &two, y);
        gradpq_(g, a, J, &ld);
        const double ss = dot(k, a, a);
        for (long j = 0; j < c.n_arma; j++) g[j] /= ss;
        c.innov_var = ss / static_cast<double>(k - 1);
    }
    return -0.5 * (static_cast<double>(n) * (std::log(c.innov_var) + 2.8378) + slogv);
}

} // namespace

extern "C" {

void fdcom_(const int32_t *n, const int32_t *nterm, const int32_t *np, const int32_t *nq, const double *loglik,
            const double *epsmax, const double *flmin, const double *flmax, const int32_t *epsdiv) {
    fracdiff_common &c = common();
    c.loglik = *loglik;
    fracdiff_constants(c, *epsmax, *flmin, *flmax, *epsdiv);
    fracdiff_layout(c, *n, *nterm, *np, *nq);
}

void gradpq_(double *g, const double *resid, const double *jac, const int32_t *ldjac) {
    const fracdiff_common &c = common();
    const long k = c.n_resid, L = *ldjac;
    for (int32_t l = 0; l < c.n_ar; l++) g[l] = dot(k, resid, jac + (c.n_ma + l) * L);
    for (int32_t m = 0; m < c.n_ma; m++) g[c.n_ar + m] = dot(k, resid, jac + m * L);
}

void hesspq_(const double *beta, const double *a, const double *jac, const int32_t *ldjac, double *h,
             const int32_t *ldh, double *D, double *g) {
    const fracdiff_common &c = common();
    const int32_t p = c.n_ar, q = c.n_ma;
    const long k = c.n_resid, L = *ldjac, LH = *ldh;
    const double n = c.n_obs, fac = 1 / ((k - 1) * c.innov_var);
    auto J = [&](long i, long col) { return jac[i + col * L]; };
    auto H = [&](long i, long j) -> double & { return h[(i - 1) + (j - 1) * LH]; };
    if (p + q == 0) return;
    for (long r = 0; r < p + q; r++) g[r] = dot(k, a, jac + r * L);
    const double *theta = beta;
    // D(i) = sum theta_j D(i - j) + the given first-derivative terms.
    auto second = [&](auto extra) {
        for (long i = 0; i < k; i++) {
            double v = extra(i);
            for (int32_t j = 1; j <= q && j <= i; j++) v += theta[j - 1] * D[i - j];
            D[i] = v;
        }
    };
    auto entry = [&](long r, long s, bool with_second) {
        const double jj = dot(k, jac + r * L, jac + s * L), ad = with_second ? dot(k, a, D) : 0;
        return -n * fac * (jj + ad - 2 * fac * g[r] * g[s]);
    };
    for (int32_t l = 1; l <= p; l++)
        for (int32_t m = 1; m <= q; m++) {
            second([&](long i) { return i >= m ? J(i - m, q + l - 1) : 0.0; });
            H(1 + l, 1 + p + m) = entry(q + l - 1, m - 1, true);
        }
    for (int32_t l = 1; l <= q; l++)
        for (int32_t m = l; m <= q; m++) {
            second([&](long i) { return (i >= l ? J(i - l, m - 1) : 0.0) + (i >= m ? J(i - m, l - 1) : 0.0); });
            H(1 + p + l, 1 + p + m) = entry(l - 1, m - 1, true);
        }
    for (int32_t l = 1; l <= p; l++)
        for (int32_t m = l; m <= p; m++) H(1 + l, 1 + m) = entry(q + l - 1, q + m - 1, false);
}

void fdhpq_(double *h, const int32_t *ldh, double *w) {
    fracdiff_common &c = common();
    check_restored(c, *ldh, "fdhpq");
    const int32_t ld = c.n_resid;
    hesspq_(area(w, c.off_param), area(w, c.off_resid), area(w, c.off_jac), &ld, h, ldh, area(w, c.off_wa4),
            area(w, c.off_wa1));
}

void hesdpq_(const float *x, const double *d, double *delta, double *hd, double *w) {
    fracdiff_common &c = common();
    if (*delta <= 0) *delta = (std::fabs(c.loglik) + 1) * c.eps_p5;
    if (*delta > 0.1) *delta = 0.1;
    const double dl = *delta, f0 = c.loglik, n = c.n_obs;
    const int32_t s = c.n_arma;
    double *g1 = area(w, c.off_wa1), *g2 = area(w, c.off_wa2);
    // The two points by where d lies: central, forward at the lower end,
    // backward at the upper.
    const bool central = *d - dl > 0 && *d + dl < 0.5, forward = *d - dl <= 0;
    const double first = central || !forward ? *d - dl : *d + dl;
    const double second = central ? *d + dl : forward ? *d + 2 * dl : *d - 2 * dl;
    const double f1 = likelihood_at(x, first, w, g1), f2 = likelihood_at(x, second, w, g2);
    if (central) {
        hd[0] = (f1 + f2 - 2 * f0) / (dl * dl);
        for (int32_t j = 0; j < s; j++) hd[1 + j] = n / (2 * dl) * (g1[j] - g2[j]);
        return;
    }
    // One-sided: the second difference over the three points, and the
    // difference of the gradient of the log-likelihood, -n times the scaled
    // gradient, between the two points.
    hd[0] = (f0 - 2 * f1 + f2) / (dl * dl);
    const double sign = forward ? 1 : -1;
    for (int32_t j = 0; j < s; j++) hd[1 + j] = sign * n / dl * (g1[j] - g2[j]);
}

void invsvd_(const double *sv, const double *u, const int32_t *ldu, const double *v, const int32_t *ldv, double *cov,
             const int32_t *ldcov) {
    fracdiff_common &c = common();
    const long N = c.n_par, LU = *ldu, LV = *ldv, LC = *ldcov;
    // The rank from the singular values themselves: those whose reciprocal
    // would overflow are dropped, with every later (smaller) one.
    long r = N;
    for (long j = 0; j < N; j++)
        if (sv[j] < 1 && !(sv[j] * c.fl_max > 1)) {
            r = j;
            c.rank_def = 1;
            break;
        }
    for (long i = 0; i < N; i++)
        for (long l = 0; l <= i; l++) cov[l + i * LC] = 0;
    for (long j = 0; j < r; j++)
        for (long i = 0; i < N; i++) {
            const double t = -u[i + j * LU] / sv[j];
            for (long l = 0; l <= i; l++) cov[l + i * LC] += t * v[l + j * LV];
        }
}

void fdcov_(const float *x, const double *d, double *delta, double *hd, double *cov, const int32_t *ldcov,
            double *w, int32_t *info) {
    fracdiff_common &c = common();
    check_restored(c, *ldcov, "fdcov");
    fracdiff_busy busy(c);
    *info = 0;
    c.err_gamma = c.warn_gamma = c.svd_fail = c.rank_def = 0;
    const int32_t N = c.n_par;
    const long L = *ldcov;
    hesdpq_(x, d, delta, hd, w);
    for (int32_t j = 0; j < N; j++) cov[j * L] = hd[j];
    for (long i = 0; i < N; i++)
        for (long j = i + 1; j < N; j++) cov[j + i * L] = cov[i + j * L];
    double *o = area(w, c.off_y);
    double *s = o, *u = o + N + 1, *v = u + static_cast<long>(N) * N, *e = v + static_cast<long>(N) * N,
           *work = o + 2L * N + 1 + 2L * N * N;
    // The decomposition works on a copy: dsvdc overwrites its matrix.
    std::vector<double> a(static_cast<size_t>(N) * N);
    for (long i = 0; i < N; i++)
        for (long j = 0; j < N; j++) a[i + j * N] = cov[i + j * L];
    const int job = 11;
    int svd_info = 0;
    dsvdc_(a.data(), &N, &N, &N, s, e, u, &N, v, &N, work, &job, &svd_info);
    if (svd_info != 0) {
        for (long i = 0; i < N; i++)
            for (long j = 0; j < N; j++) cov[i + j * L] = 0;
        c.svd_fail = 1;
    } else {
        invsvd_(s, u, &N, v, &N, cov, ldcov);
        for (long i = 0; i < N; i++)
            for (long j = i + 1; j < N; j++) cov[j + i * L] = cov[i + j * L];
    }
    if (c.warn_gamma != 0)
        *info = 1;
    else if (c.err_gamma != 0)
        *info = 4;
    else if (c.rank_def != 0)
        *info = 2;
    else if (c.svd_fail != 0)
        *info = 3;
}

} // extern "C"
