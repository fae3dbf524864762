// ARIMA simulation from given innovations, and the stationary covariance of
// the ARMA state (through the lagged values and innovations it is made of)
// that starts a model without differencing: the library modules ARIMA_sim
// and ARIMA_init.
#include "stats/timeseries/arima.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "numerical/linpack/linpack.h"
#include "storage/storage.h"
#include "stats/timeseries/arima_utils.h"

extern "C" {

// Runs psi_j = ma_j - sum of ar_i psi_(j-i), with ar[0] taken as 1. For unit-variance innovations
// psi_j is the covariance of the series with the innovation j steps back. For example, ar = (1,
// -0.5) and ma = (1, 0.4) give (1, 0.9).
double *cross_cov_arma(const arimamod *mod) {
    const int32_t q1 = mod->n_ma, p = mod->n_ar - 1;
    double *psi = arima_zeroed(q1);
    const double *ar = mod->ar, *ma = mod->ma;
    if (q1 > 0) psi[0] = ma[0];
    for (int32_t j = 1; j < q1; j++) {
        double s = ma[j];
        for (int32_t i = 1; i <= std::min(j, p); i++) s -= ar[i] * psi[j - i];
        psi[j] = s;
    }
    return psi;
}

// Solves the Yule-Walker equations for the autocovariances at lags 0 to p, again per unit
// innovation variance. For ar = (1, -0.5) and ma = (1), the right side is (1, 0) and the result is
// (4/3, 2/3).
double *cov_arma(const arimamod *mod, const double *psi) {
    evaluator_record *ev = S_evaluator;
    const int32_t p = mod->n_ar - 1, q1 = mod->n_ma, L = p + 1;
    const double *ar = mod->ar, *ma = mod->ma;
    double *A = arima_zeroed(static_cast<long>(L) * L), *g = arima_zeroed(L), *z = arima_zeroed(L);
    int32_t *ipvt = static_cast<int32_t *>(S_alloc(L, sizeof(int32_t), ev));
    for (int32_t i = 0; i <= p; i++) {
        // Lags i-j and j-i are one unknown, so coefficients must accumulate: with p = 2, row 1
        // adds both ar[0] and ar[2] into column 1.
        for (int32_t j = 0; j <= p; j++) A[i + static_cast<long>(std::abs(i - j)) * L] += ar[j];
        double b = 0;
        for (int32_t k = 0; k <= q1 - 1 - i; k++) b += psi[k] * ma[i + k];
        g[i] = b;
    }
    double rcond = 0;
    dgeco_(A, &L, &L, ipvt, &rcond, z);
    // True when rcond vanishes beside 1 in double precision, so the solve below never runs on a
    // numerically singular system.
    if (rcond + 1.0 == 1.0) s_error(ev, "Condition number %lg too small", rcond);
    const int32_t job = 0;
    dgesl_(A, &L, &L, ipvt, g, &job);
    return g;
}

// Joint covariance of the p previous values, newest first, followed by q1 innovations starting
// with the current one. The column order must match that of arma_coef_mat.
double *arma_cov_mat(const arimamod *mod, const double *psi, const double *gamma) {
    const int32_t p = mod->n_ar - 1, q1 = mod->n_ma, K = p + q1;
    double *M = arima_zeroed(static_cast<long>(K) * K);
    for (int32_t i = 0; i < p; i++)
        for (int32_t j = 0; j < p; j++) M[i + static_cast<long>(j) * K] = gamma[std::abs(i - j)];
    for (int32_t i = 0; i < p; i++)
        for (int32_t l = 0; l < q1; l++) {
            const int32_t j = p + l;
            // The current innovation (l = 0) is uncorrelated with past values, and a value is
            // uncorrelated with innovations later than itself, hence the zeros.
            const double v = l >= i + 1 ? psi[l - 1 - i] : 0;
            M[i + static_cast<long>(j) * K] = M[j + static_cast<long>(i) * K] = v;
        }
    for (int32_t j = p; j < K; j++) M[j + static_cast<long>(j) * K] = 1;
    return M;
}

// Writes each state element as a combination of those lagged values and innovations; row 0
// rebuilds the series value itself.
double *arma_coef_mat(const arimamod *mod) {
    const int32_t p = mod->n_ar - 1, q1 = mod->n_ma, K = p + q1;
    const int32_t r = std::max(mod->n_ar + mod->n_diff - 2, q1);
    double *B = arima_zeroed(static_cast<long>(r) * K);
    for (int32_t i = 0; i < r; i++) {
        for (int32_t j = i; j < p; j++) B[i + static_cast<long>(j - i) * r] = -mod->ar[j + 1];
        for (int32_t j = i; j < q1; j++) B[i + static_cast<long>(p + j - i) * r] = mod->ma[j];
    }
    return B;
}

void muvphi_(const int32_t *p, const double *phi, const int32_t *r, double *a) { predst_(r, a, p, phi); }

double *cov_arma_state(const arimamod *mod) {
    const int32_t p = mod->n_ar - 1, q1 = mod->n_ma, K = p + q1;
    const int32_t r = std::max(mod->n_ar + mod->n_diff - 2, q1);
    const double *psi = cross_cov_arma(mod);
    const double *gamma = cov_arma(mod, psi);
    const double *M = arma_cov_mat(mod, psi, gamma);
    const double *B = arma_coef_mat(mod);
    double *A = arima_zeroed(static_cast<long>(r) * K), *C = arima_zeroed(static_cast<long>(r) * r);
    // Forms B M B' in two products, A = B M and then C = A B'.
    dmatmul_(&r, &r, &K, B, &K, &K, M, &r, A);
    dmatout_(&r, &r, &K, A, &r, &r, B, &r, C);
    return C;
}

void arimasim(int32_t n_start, const double *start, int32_t n, const double *innov,
              const arimamod *mod, double *out) {
    int32_t p = 0;
    const double *phi = combined_phi(mod, &p);
    const int32_t q1 = mod->n_ma;
    const int32_t r = std::max(p, q1);
    double *state = arima_zeroed(r);
    // Without differencing the state has a stationary covariance R'R, and R' times start draws
    // from it when start holds r independent standard normals.
    if (mod->n_diff < 2) {
        double *R = cov_arma_state(mod);
        int32_t info = 0;
        dpofa_(R, &r, &r, &info);
        if (info != 0) s_error(S_evaluator, "Could not invert cov: %ld", static_cast<long>(info));
        for (int32_t i = 0; i < r; i++) {
            double s = 0;
            for (int32_t k = 0; k <= i; k++) s += start[k] * R[k + static_cast<long>(i) * r];
            state[i] = s;
        }
    } else {
        // A differenced model has no stationary covariance, so start is used as innovations that
        // warm up a zero state, with no output.
        for (int32_t t = 0; t < n_start; t++) {
            muvphi_(&p, phi, &r, state);
            for (int32_t j = 0; j < q1; j++) state[j] += start[t] * mod->ma[j];
        }
    }
    for (int32_t t = 0; t < n; t++) {
        // The state must advance before the innovation enters; out[t] then includes innov[t]
        // through ma[0].
        muvphi_(&p, phi, &r, state);
        for (int32_t j = 0; j < q1; j++) state[j] += innov[t] * mod->ma[j];
        out[t] = state[0];
    }
}

}  // extern "C"
