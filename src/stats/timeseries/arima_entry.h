// The .C entries of ARIMA modelling: the likelihood, the Kalman filter, the
// simulation and the coefficient transformation, over a model described as
// components of orders (p, d, q), periods and coefficients (each component's
// AR coefficients, then its MA ones).
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/arima_entry.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

struct arimamod;

extern "C" {
S_EXPORT void S_arimalik(double *x, int32_t *n, double *xreg, int32_t *nreg, int32_t *orders,
                         int32_t *ncomp, int32_t *periods, double *coef, int32_t *method,
                         double *missing, int32_t *want_resid, double *m2loglik, double *beta,
                         double *resid, double *sigma2, int32_t *n_used, int32_t *n_cond,
                         int32_t *qr_flag);
S_EXPORT void S_arimaflt(double *x, int32_t *n, int32_t *orders, int32_t *ncomp, int32_t *periods,
                         double *coef, double *missing, double *m2loglik, double *sigma2,
                         int32_t *n_used, int32_t *n_cond, double *pred, double *pred_var,
                         double *filt, double *filt_var);
S_EXPORT void S_arimasim(double *start, int32_t *n_start, double *innov, int32_t *n,
                         int32_t *orders, int32_t *ncomp, int32_t *periods, double *coef,
                         double *out);
S_EXPORT void S_arima_trans(int32_t *orders, int32_t *ncomp, void *unused, int32_t *flags,
                            double *in, double *out, int32_t *result);
}

// The three polynomials of a model description (storage from S_alloc).
void arimamod_bld(arimamod *mod, const int32_t *orders, int32_t ncomp, const int32_t *periods,
                  const double *coef);
