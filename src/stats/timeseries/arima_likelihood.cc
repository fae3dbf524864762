// The ARIMA criterion: the Kalman path over the state-space form (missing
// values skipped) and the band path for complete series (AR and differencing
// filter, then the exact MA likelihood by a banded Cholesky factor), with the
// regression of the standardised errors by Householder QR.
//
// State form, dimension r = max(p, q1): element 1 is the series; one step
// shifts the state up and adds phi times the old first element; the
// innovation enters through the MA polynomial m.  S holds one state column
// for the series and one per regressor, all sharing P.
//
// The library modules ARIMA_like (arimalik, arimaflt, the band likelihood),
// ARIMA_kal (the Kalman path and its steps) and ARIMA_filt (the linear
// filters) live here.
#include "stats/timeseries/arima.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "numerical/linpack/linpack.h"
#include "storage/storage.h"
#include "stats/timeseries/arima_utils.h"

namespace {

bool is_missing(double x, double missing) { return !(x < missing || x > missing); }

void check_rows(const arima *a) {
    if (a->reg->ncol >= 1 && a->series->n != a->reg->nrow)
        s_error(S_evaluator, "nx = %ld should equal n_obs = %ld", static_cast<long>(a->series->n),
                static_cast<long>(a->reg->nrow));
}

}  // namespace

// ---- Kalman path ----------------------------------------------------------

extern "C" {

// The state at time p (1-based) from the first p values of x and of each of
// the ncol columns of X (n rows); P (r by r) the covariance of the MA tail
// times scale (first row and column zero: element 1 is known).  S has
// leading dimension ld.
void condinit_(const int32_t *p_, const double *phi, const int32_t *q1_, const double *m,
               const int32_t *n_, const double *x, const double *X, const double *scale_,
               const int32_t *ld_, const int32_t *r_, const int32_t *ncol_, double *S, double *P) {
    const int32_t p = *p_, q1 = *q1_, nx = *n_, ld = *ld_, r = *r_, ncol = *ncol_;
    const double scale = *scale_;
    for (int32_t j = 0; j <= ncol; j++) {
        const double *v = j == 0 ? x : X + static_cast<long>(j - 1) * nx;
        double *s = S + static_cast<long>(j) * ld;
        for (int32_t i = 0; i < r; i++) s[i] = 0;
        if (p == 0) continue;
        s[0] = v[p - 1];
        for (int32_t i = 1; i <= p - 1; i++) {
            double sum = 0;
            for (int32_t k = 0; k <= p - i - 1; k++) sum += phi[p - k - 1] * v[i + k - 1];
            s[i] = sum;
        }
    }
    for (long i = 0; i < static_cast<long>(r) * r; i++) P[i] = 0;
    for (int32_t i = 2; i <= q1; i++)
        for (int32_t j = i; j <= q1; j++) {
            double sum = 0;
            for (int32_t l = j; l <= q1; l++) sum += m[l - 1] * m[l - j + i - 1];
            P[(i - 1) + (j - 1) * r] = P[(j - 1) + (i - 1) * r] = scale * sum;
        }
}

// P := T P T' + scale m m' for P with leading dimension ld.  With flag 0 the
// first row and column of P are zero and their terms drop out; w holds r
// doubles.
void predcov_(const int32_t *r_, const int32_t *ld_, double *P, const int32_t *p_, const double *phi,
              const int32_t *q1_, const double *m, const double *scale_, const int32_t *flag_,
              double *w) {
    const int32_t r = *r_, ld = *ld_, p = *p_, q1 = *q1_, flag = *flag_;
    const double scale = *scale_;
    auto at = [&](int32_t i, int32_t j) -> double & { return P[i + static_cast<long>(j) * ld]; };
    for (int32_t j = 0; j < r; j++) w[j] = at(0, j);
    // Upper triangle: (T P T')(i,j) = P(i+1,j+1) + phi_i P(1,j+1) + phi_j (P(i+1,1) + phi_i P(1,1)).
    for (int32_t i = 0; i < r; i++)
        for (int32_t j = i; j < r; j++) {
            double v = (i + 1 < r && j + 1 < r) ? at(i + 1, j + 1) : 0;
            if (flag > 0) {
                const double phi_i = i < p ? phi[i] : 0, phi_j = j < p ? phi[j] : 0;
                const double w_j1 = j + 1 < r ? w[j + 1] : 0, w_i1 = i + 1 < r ? w[i + 1] : 0;
                v += phi_i * w_j1 + phi_j * (w_i1 + phi_i * w[0]);
            }
            at(i, j) = v;
        }
    for (int32_t i = 0; i < q1; i++) {
        if (m[i] == 0) continue;
        for (int32_t j = i; j < q1; j++) at(i, j) += scale * m[i] * m[j];
    }
    for (int32_t i = 0; i < r; i++)
        for (int32_t j = i + 1; j < r; j++) at(j, i) = at(i, j);
}

// The update after an observation: e the ncol + 1 standardised errors, sd
// the square root of the prediction variance; g holds r doubles.
void kalup_(const int32_t *r_, const int32_t *ncol_, double *S, double *P, const double *e,
            const double *sd_, const int32_t *flag_, double *g) {
    const int32_t r = *r_, ncol = *ncol_, flag = *flag_;
    const double sd = *sd_;
    for (int32_t i = 0; i < r; i++) g[i] = P[i] / sd;
    for (int32_t j = 0; j <= ncol; j++)
        for (int32_t i = 0; i < r; i++) S[i + static_cast<long>(j) * r] += e[j] * g[i];
    int32_t first = 0;
    if (flag == 0) {
        for (int32_t i = 0; i < r; i++) P[i] = P[static_cast<long>(i) * r] = 0;
        first = 1;
    }
    for (int32_t i = first; i < r; i++)
        for (int32_t j = i; j < r; j++) {
            P[i + static_cast<long>(j) * r] -= g[i] * g[j];
            P[j + static_cast<long>(i) * r] = P[i + static_cast<long>(j) * r];
        }
}

void kalpr(int32_t r, int32_t ncol, int32_t p, const double *phi, int32_t q1, const double *m,
           double obsvar, double *S, double *P, double scale, int32_t flag, double *pred, double *F,
           double *work) {
    for (int32_t j = 0; j <= ncol; j++) {
        predst_(&r, S + static_cast<long>(j) * r, &p, phi);
        pred[j] = S[static_cast<long>(j) * r];
    }
    predcov_(&r, &r, P, &p, phi, &q1, m, &scale, &flag, work);
    *F = P[0];
    if (obsvar > 0) *F += obsvar;
}

}  // extern "C"

namespace {

// The filter loop of arima_kal with X of leading dimension ldx (at least
// n), so that a run may start part way into the regressors.
double kalman_run(int32_t r, int32_t p, const double *phi, int32_t q1, const double *m, double *S,
                  double *P, double obsvar, int32_t n, const double *x, int32_t ncol,
                  const double *X, int32_t ldx, int32_t n_used, double *out,
                  arima_flt_store *store, int32_t store_on, double missing, int32_t start) {
    const double unit = 1.0;
    condinit_(&p, phi, &q1, m, &ldx, x, X, &unit, &r, &r, &ncol, S, P);
    double *work = arima_zeroed(r);
    double *e = arima_zeroed(ncol + 1);
    double *pred = arima_zeroed(ncol + 1);
    int32_t flag = 1;
    long k = 0;
    double logdet = 0;
    if (store_on)
        for (int32_t t = 0; t < p && t < n; t++)
            store->pred[t] = store->pred_var[t] = store->filt[t] = store->filt_var[t] = missing;
    for (int32_t t = p; t < n; t++) {
        double F = 0;
        kalpr(r, ncol, p, phi, q1, m, obsvar, S, P, unit, flag, pred, &F, work);
        const double sd = std::sqrt(F);
        const bool miss = is_missing(x[t], missing);
        if (miss) {
            flag = 1;
        } else {
            if (!(obsvar > 0)) flag = 0;
            e[0] = (x[t] - pred[0]) / sd;
            for (int32_t j = 1; j <= ncol; j++)
                e[j] = (X[t + static_cast<long>(j - 1) * ldx] - pred[j]) / sd;
            if (t >= start) {
                out[k] = e[0];
                for (int32_t j = 1; j <= ncol; j++) out[static_cast<long>(j) * n_used + k] = e[j];
                logdet += std::log(F);
                k++;
            }
            kalup_(&r, &ncol, S, P, e, &sd, &flag, work);
        }
        if (store_on) {
            store->pred[t] = pred[0];
            store->pred_var[t] = F;
            store->filt[t] = miss ? pred[0] : S[0];
            store->filt_var[t] = miss ? F : P[0];
        }
    }
    return logdet;
}

}  // namespace

extern "C" {

double arima_kal(int32_t r, int32_t p, const double *phi, int32_t q1, const double *m, double *S,
                 double *P, double obsvar, int32_t n, const double *x, int32_t ncol, const double *X,
                 int32_t n_used, double *out, arima_flt_store *store, int32_t store_on,
                 double missing, int32_t start) {
    return kalman_run(r, p, phi, q1, m, S, P, obsvar, n, x, ncol, X, n, n_used, out, store, store_on,
                      missing, start);
}

void arima_cond_miss(arima *a, arima_cond *out, arima_flt_store *store, int32_t store_on,
                     double *work, int32_t *n_cond) {
    check_rows(a);
    const arimamod *mod = a->mod;
    int32_t p = 0;
    const double *phi = combined_phi(mod, &p);
    const int32_t n = a->series->n;
    const double *x = a->series->x, code = a->series->missing;
    // The state starts from p values taken as known: a missing one among
    // them would poison every later prediction, so the filter starts after
    // the first run of p observed values (s0 = n - p when there is none).
    int32_t s0 = 0;
    for (int32_t t = 0, run = 0; t < n && run < p; t++) {
        run = is_missing(x[t], code) ? 0 : run + 1;
        s0 = t + 1 - run;
    }
    if (p > 0 && (n < p || s0 > n - p)) s0 = std::max(0, n - p);
    *n_cond = std::max(std::max(p, *n_cond), s0 + p);
    const int32_t start = *n_cond;
    int32_t missing = 0;
    for (int32_t t = start; t < n; t++)
        if (is_missing(x[t], code)) missing++;
    const int32_t n_used = std::max(0, n - start - missing);
    const int32_t q1 = mod->n_ma, r = std::max(p, q1), ncol = a->reg->ncol;
    double *S = arima_zeroed(static_cast<long>(r) * (ncol + 1));
    double *P = arima_zeroed(static_cast<long>(r) * r);
    arima_flt_store shifted{};
    if (store_on) {
        for (int32_t t = 0; t < s0; t++)
            store->pred[t] = store->pred_var[t] = store->filt[t] = store->filt_var[t] = code;
        shifted = {store->pred + s0, store->pred_var + s0, store->filt + s0, store->filt_var + s0};
    }
    out->logdet = kalman_run(r, p, phi, q1, mod->ma, S, P, 0.0, n - s0, x + s0, ncol,
                            ncol ? a->reg->X + s0 : nullptr, n, n_used, work, &shifted, store_on,
                            code, start - s0);
    out->resid = work;
    out->n_used = n_used;
    out->reg_resid = work + n_used;
    out->ncol = ncol;
}

// ---- band path --------------------------------------------------------------

void lin_filt(const double *x, int32_t n, const double *c, int32_t nc, double *out) {
    for (long t = nc - 1; t < n; t++) {
        double s = 0;
        for (long j = 0; j < nc; j++) s += c[j] * x[t - j];
        out[t - nc + 1] += s;
    }
}

void ar_filt(const double *x, int32_t n, const arimamod *mod, double *out) {
    lin_filt(x, n, mod->ar, mod->n_ar, out);
}

void diff_filt(const double *x, int32_t n, const arimamod *mod, double *out) {
    lin_filt(x, n, mod->diff, mod->n_diff, out);
}

void ar_diff_filt(const double *x, int32_t n, const arimamod *mod, double *out) {
    const double *c = m2poly(mod->ar, mod->n_ar, mod->diff, mod->n_diff);
    lin_filt(x, n, c, mod->n_ar + mod->n_diff - 1, out);
}

void bldmacov(const arimamod *mod, double *band, int32_t N) {
    const int32_t q1 = mod->n_ma;
    const double *m = mod->ma;
    for (int32_t k = 0; k < q1; k++) {
        double g = 0;
        for (int32_t i = 0; i < q1 - k; i++) g += m[i] * m[i + k];
        if (g == 0) continue;
        for (long i = k; i < N; i++) band[i * q1 + (q1 - 1 - k)] = g;
    }
}

// Row i of L in band storage: column c at i*q1 + (c - i + q1 - 1).
double band_choleski(double *y, int32_t N, int32_t ncol, double *band, int32_t q1, int32_t skip) {
    auto L = [&](long i, long c) -> double & { return band[i * q1 + (c - i + q1 - 1)]; };
    double logdet = 0;
    for (long i = 0; i < N; i++) {
        const long lo = std::max(0L, i - q1 + 1);
        double s = 0;
        for (long j = lo; j < i; j++) {
            double t = 0;
            for (long k = lo; k < j; k++) t += L(i, k) * L(j, k);
            L(i, j) = (L(i, j) - t) / L(j, j);
            s += L(i, j) * L(i, j);
            for (long c = 0; c <= ncol; c++) y[i + c * N] -= L(i, j) * y[j + c * N];
        }
        // Not positive (or not finite): the polynomial makes the covariance
        // singular, and its factor would hand the optimiser NaN as a criterion.
        const double pivot = L(i, i) - s;
        if (!(pivot > 0) || !std::isfinite(pivot))
            s_error(S_evaluator,
                    "pivot %ld of the band Cholesky factor is not positive: the moving-average "
                    "polynomial is not invertible",
                    i + 1);
        L(i, i) = std::sqrt(pivot);
        for (long c = 0; c <= ncol; c++) y[i + c * N] /= L(i, i);
        if (i >= skip) logdet += 2 * std::log(L(i, i));
    }
    return logdet;
}

double ma_like(double *y, int32_t N, int32_t ncol, const arimamod *mod, double *band, int32_t skip) {
    bldmacov(mod, band, N);
    return band_choleski(y, N, ncol, band, mod->n_ma, skip);
}

void arima_cond_no_miss(arima *a, arima_cond *out, double *work, int32_t *n_cond) {
    check_rows(a);
    const arimamod *mod = a->mod;
    const int32_t n = a->series->n, ncol = a->reg->ncol, q1 = mod->n_ma;
    const int32_t p = mod->n_ar + mod->n_diff - 2;
    const int32_t N = std::max(0, n - p);
    const int32_t skip = std::max(*n_cond - p, 0);
    *n_cond = std::max(*n_cond, p);
    ar_diff_filt(a->series->x, n, mod, work);
    for (int32_t j = 0; j < ncol; j++)
        ar_diff_filt(a->reg->X + static_cast<long>(j) * n, n, mod, work + static_cast<long>(j + 1) * N);
    double logdet = 0;
    if (q1 >= 2) logdet = ma_like(work, N, ncol, mod, work + static_cast<long>(ncol + 1) * N, skip);
    const int32_t used = std::max(0, N - skip);
    for (int32_t j = 0; j < ncol; j++) {
        const double *src = work + static_cast<long>(j + 1) * N + skip;
        double *dst = work + N + static_cast<long>(j) * used;
        for (int32_t i = 0; i < used; i++) dst[i] = src[i];
    }
    out->resid = work + skip;
    out->n_used = used;
    out->reg_resid = work + N;
    out->ncol = ncol;
    out->logdet = logdet;
}

double *arima_c_miss_alloc(const arima *a) {
    return arima_zeroed(static_cast<long>(a->series->n) * (a->mod->n_ma + 1 + a->reg->ncol));
}

double *arima_c_no_miss_alloc(const arima *a) { return arima_c_miss_alloc(a); }

}  // extern "C"

namespace {

void finish(arima_lik *lik, const arima_cond &c) {
    double ss = 0;
    for (int32_t i = 0; i < c.n_used; i++) ss += c.resid[i] * c.resid[i];
    lik->sigma2 = ss / c.n_used;
    lik->criterion = c.n_used * std::log(lik->sigma2) + c.logdet;
}

}  // namespace

void arimalik(arima *a, arima_lik *lik, double *resid_out, int32_t want_resid, int32_t n_cond,
              int32_t *qr_flag) {
    *qr_flag = 0;
    arima_cond c{};
    if (a->method == 0) {
        arima_cond_no_miss(a, &c, arima_c_no_miss_alloc(a), &n_cond);
    } else if (a->method == 1) {
        arima_cond_miss(a, &c, nullptr, 0, arima_c_miss_alloc(a), &n_cond);
    } else {
        s_error(S_evaluator, "Unknown fitting method %ld", static_cast<long>(a->method));
    }
    lik->n_used = c.n_used;
    lik->start = n_cond;
    const int32_t ncol = a->reg->ncol;
    lik->coef = arima_zeroed(ncol);
    if (ncol != 0 && c.n_used > 0) {
        double *qraux = arima_zeroed(ncol), *qty = arima_zeroed(c.n_used), *rsd = arima_zeroed(c.n_used);
        int32_t job = 0, info = 0, ld = c.n_used, n = c.n_used, k = ncol;
        dqrdc_(c.reg_resid, &ld, &n, &k, qraux, nullptr, nullptr, &job);
        job = 110;
        dqrsl_(c.reg_resid, &ld, &n, &k, qraux, c.resid, nullptr, qty, lik->coef, rsd, nullptr, &job,
               &info);
        if (info != 0) *qr_flag += 1;
        // A column that is a combination of the others to rounding leaves a
        // tiny, not a zero, diagonal: that regression is singular too.
        double largest = 0;
        for (int32_t k2 = 0; k2 < std::min(ncol, c.n_used); k2++)
            largest = std::max(largest, std::fabs(c.reg_resid[k2 + static_cast<long>(k2) * ld]));
        for (int32_t k2 = 0; k2 < std::min(ncol, c.n_used) && info == 0; k2++)
            if (std::fabs(c.reg_resid[k2 + static_cast<long>(k2) * ld]) <= 1e-7 * largest) {
                *qr_flag += 1;
                break;
            }
        vec_vec(rsd, c.resid, c.n_used);
    }
    if (want_resid == 1) vec_vec(c.resid, resid_out, c.n_used);
    finish(lik, c);
}

int32_t arimaflt(arima *a, arima_lik *lik, arima_flt_store *store, int32_t n_cond) {
    arima_cond c{};
    arima_cond_miss(a, &c, store, 1, arima_c_miss_alloc(a), &n_cond);
    lik->n_used = c.n_used;
    lik->start = n_cond;
    finish(lik, c);
    return 0;
}
