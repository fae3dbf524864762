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
#include "stats/survival/survreg.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ffi/ffi_types.h"
#include "io/io.h"
#include "platform/platform.h"
#include "stats/survival/cholesky.h"
#include "stats/survival/survival_state.h"
#include "stats/survival/rnewton.h"
#include "stats/survival/survreg_dist.h"
#include "stats/survival/survival_callbacks.h"
#include "core/core.h"
#include "storage/storage.h"

KELB_ARG_SIGNATURES(survival_survreg_signatures) = {
    {"S_survreg",
     "maxiter:int[1] n:int nvar:int y:dbl[n*ny] ny:int x:dbl[n*nvar] offset:dbl[n] beta:dbl[nvar+nparm] "
     "nparm:int parms:dbl[2*nparm] u:dbl[3*(nvar+nparm)] imat:dbl[(nvar+nparm)*(nvar+nparm)] loglik:dbl[2] "
     "flag:int[1] eps:dbl[1] deriv:dbl[6*n] dist:int"},
    {"S_survreg_g", "n:int y:dbl[n*ny] ny:int eta:dbl[n] parms:dbl[1] deriv:dbl[6*n] ncol:int dist:int"},
    {"S_survreg2",
     "maxiter:int[1] n:int nvar:int y:dbl[n*ny] ny:int x:dbl[n*nvar] wt:dbl[n] offset:dbl[n] "
     "beta:dbl[nvar+nstrat+1] nstrat:int strata:int[n] work:dbl[3*(nvar+nstrat)+(nvar+nstrat)*(nvar+nstrat)] "
     "imat:dbl[(nvar+nstrat)*(nvar+nstrat)] loglik:dbl[1] flag:int[1] eps:dbl[1] toler:dbl[1] dist:int "
     "trace:int"},
    {"S_survreg3",
     "maxiter:int[1] n:int nvar:int y:dbl[n*ny] ny:int x:dbl[n*nvar] wt:dbl[n] offset:dbl[n] "
     "beta:dbl[nvar+nstrat+1] nstrat:int strata:int[n] work:dbl[3*(nvar+nstrat)+(nvar+nstrat)*(nvar+nstrat)] "
     "imat:dbl[(nvar+nstrat)*(nvar+nstrat)] loglik:dbl[1] flag:int[1] eps:dbl[1] toler:dbl[1] dist:int "
     "trace:int"},
};

namespace {

constexpr double flt_max_g = 3.4028234663852886e38;

// The response's columns: time (time1), time2 (itself without one) and
// status, and whether the response and distribution can be fitted.
struct response_columns {
    const double *time, *time2, *status;
    survreg_dist dist;
    bool sound;
    response_columns(const double *y, int32_t n, int32_t ny, int32_t code);
};

struct survreg_problem {
    int32_t n, nvar, nparm;
    double *parms;
    const double *flags, *offset, *time, *time2, *status;
    double **x;
    // The deriv columns 0 to 5; a null one is not kept (column 0 is
    // never read back, nor 3 to 5 without interval-censored rows).
    double *column[6];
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

response_columns::response_columns(const double *y, int32_t n, int32_t ny, int32_t code)
    : time(y), time2(ny == 3 ? y + n : y), status(y + static_cast<int64_t>(ny - 1) * n),
      dist(survreg_distribution(code)), sound(dist && (ny == 2 || ny == 3) && statuses_known(status, n)) {}

// The rows go over the worker threads in tasks of this many, each task's
// sums kept apart and added in task order: the same sums whatever the
// number of threads.
constexpr int32_t rows_per_task = 4096;

// body(i0, i1, sums) for each task's rows [i0, i1), sums (width doubles,
// zeroed) its partial sums; total[k] = the sum over the tasks in order.
template <class Body>
void ordered_sums(int32_t n, size_t width, double *total, Body &&body) {
    const long tasks = (n + rows_per_task - 1) / rows_per_task;
    std::vector<double> part(static_cast<size_t>(tasks) * width, 0.0);
    run_parallel(tasks, [&](long task) {
        const int32_t i0 = static_cast<int32_t>(task) * rows_per_task;
        body(i0, std::min(n, i0 + rows_per_task), part.data() + static_cast<size_t>(task) * width);
    });
    for (size_t k = 0; k < width; k++) total[k] = 0;
    for (long task = 0; task < tasks; task++)
        for (size_t k = 0; k < width; k++) total[k] += part[static_cast<size_t>(task) * width + k];
}

void sr_loglik(int32_t, int32_t, const double *b, double *loglik, void *ctx) {
    auto &pr = *static_cast<survreg_problem *>(ctx);
    const double sigma = pr.take(b);
    ordered_sums(pr.n, 1, loglik, [&](int32_t i0, int32_t i1, double *total) {
        double out[6];
        for (int32_t i = i0; i < i1; i++) {
            const double eta = pr.eta(b, i);
            const int32_t st = static_cast<int32_t>(pr.status[i]);
            const double z = (pr.time[i] - eta) / sigma;
            const double z2 = st == sr_interval ? (pr.time2[i] - eta) / sigma : 0;
            survreg_terms(pr.dist, st, z, z2, sigma, out, true, -DBL_MAX, false);
            for (int32_t c = 0; c < 3; c++)
                if (pr.column[c]) pr.column[c][i] = out[c];
            if (st == sr_interval && pr.flags[0] == 0)
                for (int32_t c = 3; c < 6; c++) pr.column[c][i] = out[c];
            *total += out[0];
        }
    });
}

void sr_infomat(int32_t, int32_t nvar2, const double *b, double *u, double **imat, void *ctx) {
    auto &pr = *static_cast<survreg_problem *>(ctx);
    pr.take(b);
    for (int32_t j = 0; j < nvar2; j++) {
        u[j] = 0;
        for (int32_t k = 0; k < nvar2; k++) imat[j][k] = 0;
    }
    const int32_t ps = pr.nvar;
    const bool scale = pr.scale_estimated();
    // Each task's score, then its information by rows of nvar2.
    const size_t m = static_cast<size_t>(nvar2), width = m + m * m;
    std::vector<double> total(width);
    ordered_sums(pr.n, width, total.data(), [&](int32_t i0, int32_t i1, double *sums) {
        double *us = sums, *is = sums + m;
        auto I = [&](int32_t r, int32_t c) -> double & { return is[static_cast<size_t>(r) * m + c]; };
        for (int32_t i = i0; i < i1; i++) {
            const double ge = pr.column[1][i], gee = pr.column[2][i];
            for (int32_t j = 0; j < pr.nvar; j++) {
                const double xj = pr.x[j][i];
                us[j] += ge * xj;
                for (int32_t k = 0; k <= j; k++) I(k, j) -= xj * pr.x[k][i] * gee;
            }
            if (!scale) continue;
            if (pr.status[i] == 3) {
                us[ps] += pr.column[3][i];
                for (int32_t j = 0; j < pr.nvar; j++) I(j, ps) -= pr.column[5][i] * pr.x[j][i];
                I(ps, ps) -= pr.column[4][i];
            } else {
                const double r = pr.time[i] - pr.eta(b, i);
                us[ps] += r * ge - (pr.status[i] == 1 ? 1 : 0);
                for (int32_t j = 0; j < pr.nvar; j++) I(j, ps) -= (r * gee - ge) * pr.x[j][i];
                I(ps, ps) -= r * r * gee - r * ge;
            }
        }
    });
    for (int32_t j = 0; j < nvar2; j++) {
        u[j] = total[j];
        for (int32_t k = 0; k < nvar2; k++) imat[j][k] = total[m + static_cast<size_t>(j) * m + k];
    }
}

}  // namespace

namespace {

// S_survreg with the deriv columns where column says.
void survreg_fit(int32_t *maxiter, int32_t n, int32_t nvar, const double *y, int32_t ny, double *covar,
                 const double *offset, double *beta, int32_t nparm, double *parms, double *u, double *imat,
                 double *loglik, int32_t *flag, double eps, double *const column[6], int32_t code) {
    survreg_problem pr{};
    pr.n = n;
    pr.nvar = nvar;
    pr.nparm = nparm;
    pr.parms = parms;
    pr.flags = parms + nparm;
    pr.offset = offset;
    const response_columns rc(y, n, ny, code);
    pr.time = rc.time;
    pr.time2 = rc.time2;
    pr.status = rc.status;
    for (int c = 0; c < 6; c++) pr.column[c] = column[c];
    pr.dist = rc.dist;
    if (!rc.sound || nparm < 1) {
        *flag = rnewton_unusable;
        loglik[0] = loglik[1] = NAN;
        return;
    }
    pr.x = S_dmatrix(covar, n, nvar);
    int32_t nvar2 = nvar;
    for (int32_t k = 0; k < nparm; k++) nvar2 += pr.flags[k] != 1;
    double **im = S_dmatrix(imat, nvar2, nvar2);
    int32_t iter = *maxiter;
    *flag = S_rnewton(&iter, n, nvar2, beta, u, im, loglik, eps, sr_loglik, sr_infomat, u + nvar2,
                      u + 2 * static_cast<int64_t>(nvar2), 0, &pr);
    *maxiter = iter;
}

}  // namespace

void S_survreg(int32_t *maxiter, const int32_t *np, const int32_t *nvarp, const double *y, const int32_t *nyp,
               double *covar, const double *offset, double *beta, const int32_t *nparmp, double *parms, double *u,
               double *imat, double *loglik, int32_t *flag, const double *eps, double *deriv,
               const int32_t *distp) {
    const int64_t n = *np;
    double *const column[6] = {deriv, deriv + n, deriv + 2 * n, deriv + 3 * n, deriv + 4 * n, deriv + 5 * n};
    survreg_fit(maxiter, *np, *nvarp, y, *nyp, covar, offset, beta, *nparmp, parms, u, imat, loglik, flag, *eps,
                column, *distp);
}

namespace {

// The double data of an S object (converted only when they are not).
s_object *doubles_of(s_object *x, evaluator_record *ev) {
    s_object *data = nullptr;
    coeves(x, S_MODE_DOUBLE, 0, 0, &data, ev);
    return data;
}

}  // namespace

s_object *S_survreg_fit(s_object *resp, s_object *x, s_object *offset, s_object *beta, s_object *parms,
                        s_object *maxiter, s_object *eps, s_object *dist) {
    evaluator_record *ev = S_evaluator;
    s_object *y = doubles_of(resp, ev), *xd = doubles_of(x, ev), *off = doubles_of(offset, ev);
    const int64_t n = off->length;
    const int32_t ny = n > 0 ? static_cast<int32_t>(y->length / n) : 0;
    const int32_t nvar = n > 0 ? static_cast<int32_t>(xd->length / n) : 0;
    s_object *b = copy_data(doubles_of(beta, ev), nullptr, ev), *pa = copy_data(doubles_of(parms, ev), nullptr, ev);
    const int32_t nparm = static_cast<int32_t>(pa->length / 2);
    if (n < 1 || y->length != n * ny || xd->length != n * nvar || nparm < 1 || b->length < nvar + 1)
        s_error(ev, "the extents of the response, covariates and coefficients do not agree in .Call('S_survreg_fit')");
    s_object *iter = copy_data(coevec(maxiter, S_MODE_INT, 0, 0, ev), nullptr, ev);
    s_object *tol = coevec(eps, S_MODE_DOUBLE, 0, 0, ev), *code = coevec(dist, S_MODE_INT, 0, 0, ev);
    const int64_t np = b->length;
    s_object *imat = alcvec(S_MODE_DOUBLE, np * np, ev), *loglik = alcvec(S_MODE_DOUBLE, 2, ev),
             *flag = alcvec(S_MODE_INT, 1, ev);
    // Only the columns read back are kept: g_eta and g_etaeta, and the
    // scale's three for interval-censored rows.
    bool intervals = false;
    if (ny == 2 || ny == 3) {
        const double *status = y->value.Double + (ny - 1) * n;
        for (int64_t i = 0; i < n && !intervals; i++) intervals = status[i] == 3;
    }
    std::vector<double> u(static_cast<size_t>(3 * np)), deriv(static_cast<size_t>((intervals ? 5 : 2) * n));
    double *d = deriv.data();
    double *const column[6] = {nullptr, d, d + n, intervals ? d + 2 * n : nullptr, intervals ? d + 3 * n : nullptr,
                               intervals ? d + 4 * n : nullptr};
    survreg_fit(iter->value.Long, static_cast<int32_t>(n), nvar, y->value.Double, ny, xd->value.Double,
                off->value.Double, b->value.Double, nparm, pa->value.Double, u.data(), imat->value.Double,
                loglik->value.Double, flag->value.Long, tol->value.Double[0], column, code->value.Long[0]);
    s_object *parts[] = {iter, b, pa, imat, loglik, flag};
    const char *names[] = {"iter", "beta", "parms", "imat", "loglik", "flag"};
    s_object *value = alcvec(S_MODE_LIST, 6, ev);
    for (int k = 0; k < 6; k++) {
        value->value.tree[k] = parts[k];
        parts[k]->name = interned_text(names[k], ev);
    }
    return value;
}

// Distribution code 0 is the user distribution registered with
// S_init_survcall for the n values of z plus one per interval row: its
// values at every z are asked for once, then each row's terms are formed
// from them as the built-in routines' are.
void S_survreg_g(const int32_t *np, const double *y, const int32_t *nyp, const double *eta, const double *parms,
                 double *deriv, const int32_t *ncolp, const int32_t *distp) {
    evaluator_record *ev = S_evaluator;
    const int32_t n = *np, ny = *nyp;
    const bool user = *distp == 0;
    const survreg_dist dist = user ? nullptr : survreg_distribution(*distp);
    const double *status = y + static_cast<int64_t>(ny - 1) * n, *time2 = ny == 3 ? y + n : y;
    const int32_t cols = *ncolp == 6 ? 6 : 3;
    const double sigma = std::exp(parms[0]);
    double out[6];
    survreg_rows rows;
    if (user) {
        bool sound = ny == 2 || ny == 3;
        for (int32_t i = 0; i < n && sound; i++) {
            const double s = status[i];
            sound = s == 0 || s == 1 || s == 2 || s == 3;
        }
        if (sound) {
            rows.n = n;
            rows.time = y;
            rows.time2 = time2;
            rows.status = status;
            survreg_user_rows(rows, "S_survreg_g", ev);
            rows.user_values([&](int32_t) { return sigma; }, [&](int32_t i) { return eta[i]; });
        }
    }
    for (int32_t i = 0, iv = n; i < n; i++) {
        const double s = status[i];
        const bool known = (dist || rows.res) && (ny == 2 || ny == 3) && (s == 0 || s == 1 || s == 2 || s == 3);
        if (known && rows.res) {
            const int32_t st = static_cast<int32_t>(s), j2 = st == sr_interval ? iv++ : i;
            survreg_terms_given(rows.res + i, rows.res + j2, rows.mz, st, rows.zv[i], rows.zv[j2], sigma, out, false,
                                0, true);
            for (int32_t c = 0; c < cols; c++) deriv[static_cast<int64_t>(c) * n + i] = out[c];
            continue;
        }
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

namespace {

// The stratified fit: case weights, and a log scale per stratum after the
// covariate coefficients (none with nstrat 0, the scale then fixed).
struct survreg2_problem {
    int32_t n, nvar, nstrat, nvar2;
    const double *wt, *offset, *time, *time2, *status;
    const int32_t *strata;
    double **x, **imat, **jj;
    double *u;
    double fixed_sigma;
    survreg_dist dist;
    int32_t trace;  // print level: 0 nothing, 1 the iterations, 2 and 3 more
    survreg_rows rows;

    double sigma_of(const double *b, int32_t k) const { return nstrat == 0 ? fixed_sigma : std::exp(b[nvar + k]); }
    double eta_of(const double *b, int32_t i) const {
        double eta = offset[i];
        for (int32_t j = 0; j < nvar; j++) eta += b[j] * x[j][i];
        return eta;
    }

    // The log-likelihood at b; with whichcase 0 also u, imat (information)
    // and jj (outer products of the scores), upper triangles only; with
    // whichcase 1 the log-likelihood alone.
    double sr_likpass(const double *b, int32_t whichcase) {
        const bool derivatives = whichcase == 0;
        if (derivatives)
            for (int32_t a = 0; a < nvar2; a++) {
                u[a] = 0;
                for (int32_t c = 0; c < nvar2; c++) imat[a][c] = jj[a][c] = 0;
            }
        auto sigma = [&](int32_t i) { return sigma_of(b, nstrat > 1 ? strata[i] - 1 : 0); };
        auto eta = [&](int32_t i) { return eta_of(b, i); };
        double loglik = rows.walk(wt, sigma, eta, -flt_max_g, [&](int32_t i, const double *out, double w) {
            if (!derivatives) return;
            const int32_t k = nstrat > 1 ? strata[i] - 1 : 0;
            const double ge = out[1], gee = out[2], gs = out[3], gss = out[4], ges = out[5];
            for (int32_t a = 0; a < nvar; a++) {
                const double t = w * x[a][i];
                u[a] += t * ge;
                for (int32_t c = 0; c <= a; c++) {
                    imat[c][a] -= t * x[c][i] * gee;
                    jj[c][a] += t * x[c][i] * ge * ge;
                }
            }
            if (nstrat > 0) {
                const int32_t p = nvar + k;
                u[p] += gs * w;
                for (int32_t a = 0; a < nvar; a++) {
                    imat[a][p] -= ges * x[a][i] * w;
                    jj[a][p] += gs * x[a][i] * ge * w;
                }
                imat[p][p] -= gss * w;
                jj[p][p] += gs * gs * w;
            }
        });
        if (trace > 0) {
            S_newio_stream *out = survival_trace_stream();
            S_newio_fputs("coef", out);
            for (int32_t a = 0; a < nvar2; a++) S_newio_fprintf(out, " %f", b[a]);
            if (derivatives) {
                S_newio_fputs("\nU   ", out);
                for (int32_t a = 0; a < nvar2; a++) S_newio_fprintf(out, " %f", u[a]);
            }
            S_newio_fputs("\n", out);
            if (derivatives && trace > 1) show_imat("Imat\n");
        }
        return loglik;
    }
    void show_imat(const char *head) const {
        S_newio_stream *out = survival_trace_stream();
        S_newio_fputs(head, out);
        for (int32_t a = 0; a < nvar2; a++) {
            for (int32_t c = 0; c < nvar2; c++) S_newio_fprintf(out, "  %f", imat[a][c]);
            S_newio_fputs("\n", out);
        }
    }
    // The Newton step into u from imat, or from the outer products when
    // the information is not positive definite; the rank of imat.  The
    // trace shows the step of the first solve from level 1, of the later
    // ones from level 2.
    int32_t step(double toler, bool first) {
        const int32_t flag = S_cholesky2(imat, nvar2, toler);
        if (trace > 2) show_imat("Imat after inverse\n");
        if (flag >= 0) {
            S_chsolve2(imat, nvar2, u);
        } else {
            const int32_t alt = S_cholesky2(jj, nvar2, toler);
            if (trace > 0) S_newio_fprintf(survival_trace_stream(), " Alternate step, flag=%d\n", alt);
            S_chsolve2(jj, nvar2, u);
        }
        if (trace > 1 || (first && trace > 0)) {
            S_newio_stream *out = survival_trace_stream();
            S_newio_fprintf(out, " flag=%ld, Increment:", static_cast<long>(flag));
            for (int32_t a = 0; a < nvar2; a++) S_newio_fprintf(out, " %f", u[a]);
            S_newio_fputs("\n", out);
        }
        return flag;
    }
    // imat becomes the generalized inverse of the information, full.
    int32_t invert(double toler) {
        const int32_t flag = S_cholesky2(imat, nvar2, toler);
        S_chinv2(imat, nvar2);
        mirror_upper(imat, nvar2);
        return flag;
    }
};

}  // namespace

// S_survreg2: Newton-Raphson with step halving, the step from the outer
// products of the scores where the information is not positive definite.
// A converged fit reports the rank of its information whatever halvings
// led to it; only a fit out of iterations reports 1000, and it returns its
// last accepted point (with that point's likelihood and variance), not an
// untried step.  A trial likelihood that is not a number is halved like
// any loss, never taken for convergence.  A stratum outside 1..nstrat, a
// status outside 0..3 or an unknown distribution is refused: flag -2.
// S_survreg3 is the same fit over the user distribution registered with
// S_init_survcall, which must have been registered for the count of z
// values the fit hands it (an S error otherwise).
namespace {

void survreg2_fit(int32_t *maxiter, const int32_t *np, const int32_t *nvarp, const double *y, const int32_t *nyp,
                  double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstratp,
                  const int32_t *strata, double *work, double *imat, double *loglik, int32_t *flag,
                  const double *eps, const double *toler, const int32_t *distp, const int32_t *tracep, bool user,
                  evaluator_record *ev) {
    const int32_t n = *np, nvar = *nvarp, ny = *nyp, nstrat = *nstratp;
    survreg2_problem pr{};
    pr.n = n;
    pr.nvar = nvar;
    pr.nstrat = nstrat;
    pr.nvar2 = nvar + nstrat;
    pr.wt = wt;
    pr.offset = offset;
    const response_columns rc(y, n, ny, user ? 1 : *distp);
    pr.time = rc.time;
    pr.time2 = rc.time2;
    pr.status = rc.status;
    pr.strata = strata;
    pr.dist = rc.dist;
    pr.trace = *tracep > 0 ? *tracep : 0;
    pr.rows.n = n;
    pr.rows.time = rc.time;
    pr.rows.time2 = rc.time2;
    pr.rows.status = rc.status;
    pr.rows.dist = rc.dist;
    if (user && rc.sound) survreg_user_rows(pr.rows, "S_survreg3", ev);
    bool sound = rc.sound;
    if (nstrat > 1)
        for (int32_t i = 0; i < n && sound; i++) sound = strata[i] >= 1 && strata[i] <= nstrat;
    if (!sound) {
        *flag = rnewton_unusable;
        *loglik = NAN;
        return;
    }
    const int32_t nvar2 = pr.nvar2;
    pr.fixed_sigma = std::exp(beta[nvar]);
    pr.x = S_dmatrix(covar, n, nvar);
    pr.u = work;
    double *newbeta = work + nvar2;
    pr.jj = S_dmatrix(work + 3 * static_cast<int64_t>(nvar2), nvar2, nvar2);
    pr.imat = S_dmatrix(imat, nvar2, nvar2);
    const double tol = *toler;
    double ll = pr.sr_likpass(beta, 0);
    S_newio_stream *tr = survival_trace_stream();
    if (pr.trace) S_newio_fprintf(tr, "nvar=%d, nvar2=%d, nstrat=%d\niter=0, loglik=%f\n", nvar, nvar2, nstrat, ll);
    *flag = pr.step(tol, true);
    for (int32_t a = 0; a < nvar2; a++) newbeta[a] = beta[a] + pr.u[a];
    if (*maxiter == 0) {
        S_chinv2(pr.imat, nvar2);
        mirror_upper(pr.imat, nvar2);
        *loglik = ll;
        return;
    }
    int32_t halving = 0;
    double newlk = pr.sr_likpass(newbeta, 0);
    for (int32_t iter = 1; iter <= *maxiter; iter++) {
        if (pr.trace) S_newio_fprintf(tr, "---\niter=%d, loglik=%f\n\n", iter, newlk);
        if (!std::isnan(newlk) && std::fabs(1 - ll / newlk) <= *eps) {
            *loglik = newlk;
            for (int32_t a = 0; a < nvar2; a++) beta[a] = newbeta[a];
            *flag = pr.trace ? S_cholesky2(pr.imat, nvar2, tol) : pr.invert(tol);
            *maxiter = iter;
            return;
        }
        if (!(newlk >= ll)) {
            for (int32_t h = 0; h < 5 && !(newlk >= ll); h++) {
                survreg_halve(newbeta, beta, nvar2, nvar, nstrat, ++halving);
                newlk = pr.sr_likpass(newbeta, 1);
            }
            if (pr.trace) {
                S_newio_fprintf(tr, "   Step half -- %d steps, newlik=%f\n", halving, newlk);
                S_newio_fflush(tr);
            }
        } else {
            halving = 0;
            ll = newlk;
            *flag = pr.step(tol, false);
            for (int32_t a = 0; a < nvar2; a++) {
                beta[a] = newbeta[a];
                newbeta[a] = beta[a] + pr.u[a];
            }
        }
        newlk = pr.sr_likpass(newbeta, 0);
    }
    // out of iterations: the last accepted point, with its own likelihood,
    // score and variance
    *loglik = pr.sr_likpass(beta, 0);
    if (!pr.trace) pr.invert(tol);
    *flag = 1000;
}

}  // namespace

void S_survreg2(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                const int32_t *strata, double *work, double *imat, double *loglik, int32_t *flag,
                const double *eps, const double *toler, const int32_t *dist, const int32_t *trace) {
    evaluator_record *ev = S_evaluator;
    survreg2_fit(maxiter, n, nvar, y, ny, covar, wt, offset, beta, nstrat, strata, work, imat, loglik, flag, eps,
                 toler, dist, trace, false, ev);
}

void S_survreg3(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                const int32_t *strata, double *work, double *imat, double *loglik, int32_t *flag,
                const double *eps, const double *toler, const int32_t *dist, const int32_t *trace) {
    evaluator_record *ev = S_evaluator;
    survreg2_fit(maxiter, n, nvar, y, ny, covar, wt, offset, beta, nstrat, strata, work, imat, loglik, flag, eps,
                 toler, dist, trace, true, ev);
}
