// The ARIMA model records and the bodies of the likelihood, the Kalman
// filter and the simulation.  Polynomials are coefficient vectors in powers
// of the backshift operator with element 0 equal to 1 and element k minus
// the model coefficient of lag k (1 - phi1 B - ..., 1 - theta1 B - ...).
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/arima.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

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

// The standardised prediction errors of one evaluation, from either path.
struct arima_cond {
    double *resid;      // n_used errors of the series
    int32_t n_used;
    double *reg_resid;  // n_used by ncol errors of the regressors (leading dimension n_used)
    int32_t ncol;
    double logdet;
};

// The routines below take scalars by value and records and arrays by
// address, index from 0, and take their work storage from the current
// storage frame; all are exported under these names.
extern "C" {
// The concentrated likelihood; qr_flag counts a singular regression.
S_EXPORT void arimalik(arima *a, arima_lik *lik, double *resid_out, int32_t want_resid,
                       int32_t n_cond, int32_t *qr_flag);
// The Kalman path with the store filled, without regression.
S_EXPORT int32_t arimaflt(arima *a, arima_lik *lik, arima_flt_store *store, int32_t n_cond);
// n values of the model from innovations (start: the standard start values,
// or n_start start-up innovations of a differenced model).
S_EXPORT void arimasim(int32_t n_start, const double *start, int32_t n, const double *innov,
                       const arimamod *mod, double *out);

// ---- Kalman path (missing values skipped) ----
// The zeroed work block of either path: n (n_ma + 1 + ncol) doubles.
S_EXPORT double *arima_c_miss_alloc(const arima *a);
// The errors into work (series first, then each regressor); n_cond is
// raised to at least p and to the end of the first run of p observed
// values.  The store, when store_on is 1, receives the four filter series.
S_EXPORT void arima_cond_miss(arima *a, arima_cond *out, arima_flt_store *store, int32_t store_on,
                              double *work, int32_t *n_cond);
// The filter loop over x (n values) and X (n by ncol): standardised errors
// from start on into out (series, then regressor j at (j+1) n_used), the
// log determinant returned.  S (r by ncol + 1) and P (r by r) are work.
S_EXPORT double arima_kal(int32_t r, int32_t p, const double *phi, int32_t q1, const double *m,
                          double *S, double *P, double obsvar, int32_t n, const double *x,
                          int32_t ncol, const double *X, int32_t n_used, double *out,
                          arima_flt_store *store, int32_t store_on, double missing, int32_t start);
// One prediction step: every state column moved on, P := T P T' + scale m
// m'; pred the ncol + 1 predicted first elements, F the prediction variance
// (plus obsvar when positive); work r doubles.
S_EXPORT void kalpr(int32_t r, int32_t ncol, int32_t p, const double *phi, int32_t q1,
                    const double *m, double obsvar, double *S, double *P, double scale,
                    int32_t flag, double *pred, double *F, double *work);

// ---- band path (no missing values) ----
S_EXPORT double *arima_c_no_miss_alloc(const arima *a);
// The series and regressors filtered by AR times differencing, whitened by
// the MA covariance's band Cholesky factor; skip = n_cond - p leading
// errors are dropped.
S_EXPORT void arima_cond_no_miss(arima *a, arima_cond *out, double *work, int32_t *n_cond);
// The MA covariance into band (N rows of n_ma), then its factor applied
// to the ncol + 1 columns of y (N rows): the log determinant of rows
// skip.. N-1.
S_EXPORT double ma_like(double *y, int32_t N, int32_t ncol, const arimamod *mod, double *band,
                        int32_t skip);
S_EXPORT void bldmacov(const arimamod *mod, double *band, int32_t N);
// Row i of the factor at band + i q1, its diagonal last; a pivot that is
// not positive is an error.
S_EXPORT double band_choleski(double *y, int32_t N, int32_t ncol, double *band, int32_t q1,
                              int32_t skip);

// ---- stationary start of the simulation ----
// The stationary covariance of the state (r by r, S_alloc), r = max(p', n_ma).
S_EXPORT double *cov_arma_state(const arimamod *mod);
// psi(0..n_ma-1) = E[x(t+j) e(t)] for unit innovation variance.
S_EXPORT double *cross_cov_arma(const arimamod *mod);
// gamma(0..p): the ARMA autocovariances (p the AR order).
S_EXPORT double *cov_arma(const arimamod *mod, const double *psi);
// The covariance (K by K, K = p + n_ma) of (x(t-1..t-p), e(t..t-n_ma+1)).
S_EXPORT double *arma_cov_mat(const arimamod *mod, const double *psi, const double *gamma);
// The state (r values) in terms of that vector: r by K.
S_EXPORT double *arma_coef_mat(const arimamod *mod);
// The transition applied to the state a (r values) in place.
S_EXPORT void muvphi_(const int32_t *p, const double *phi, const int32_t *r, double *a);
}
