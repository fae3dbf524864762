// The ARIMA model records and the bodies of the likelihood, the Kalman
// filter and the simulation.  Polynomials are coefficient vectors in powers
// of the backshift operator with element 0 equal to 1 and element k minus
// the model coefficient of lag k (1 - phi1 B - ..., 1 - theta1 B - ...).
#pragma once

#include <cstdint>

struct arimamod {
    double *ar;      // AR polynomial
    int32_t n_ar;    // its length (1: no AR part)
    double *ma;      // MA polynomial
    int32_t n_ma;    // its length
    double *diff;    // differencing polynomial
    int32_t n_diff;  // its length
};

struct arima_series {
    double *x;       // the observations
    int32_t n;       // their number
    double missing;  // an observation equal to it (or a NaN) is missing
};

struct arima_reg {
    double *X;     // nrow by ncol, column-major; unset when ncol is 0
    int32_t ncol;  // regression columns
    int32_t nrow;  // rows (the series length)
};

struct arima {
    arimamod *mod;
    arima_series *series;
    arima_reg *reg;
    int32_t method;  // 0: band likelihood, no missing values; 1: Kalman filter
};

struct arima_lik {
    double sigma2;     // residual sum of squares / n_used
    double criterion;  // n_used log(sigma2) + log determinant
    int32_t n_used;    // prediction errors in the sums
    double *coef;      // ncol regression coefficients (S_alloc)
    int32_t start;     // conditioning observations after adjustment
};

// Filter output, n values each; variances in units of the innovation
// variance.
struct arima_flt_store {
    double *pred;
    double *pred_var;
    double *filt;
    double *filt_var;
};

// The concentrated likelihood; qr_flag counts a singular regression.
void arimalik(arima *a, arima_lik *lik, double *resid_out, int32_t want_resid, int32_t n_cond,
              int32_t *qr_flag);
// The Kalman path with the store filled, without regression.
int32_t arimaflt(arima *a, arima_lik *lik, arima_flt_store *store, int32_t n_cond);
// n values of the model from innovations (start: the standard start values,
// or n_start start-up innovations of a differenced model).
void arimasim(int32_t n_start, const double *start, int32_t n, const double *innov,
              const arimamod *mod, double *out);
// The stationary covariance of the state (r by r, S_alloc), r = max(p', n_ma).
double *cov_arma_state(const arimamod *mod);
