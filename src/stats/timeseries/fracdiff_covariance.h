// The Hessian and covariance of a fitted fractionally differenced ARIMA
// model, and the simulation of such series.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/fracdiff_covariance.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Each argument is a pointer, scalars included, as in the Fortran calling convention, and the
// trailing underscore is part of the exported name.
S_EXPORT void fdcom_(const int32_t *n, const int32_t *nterm, const int32_t *np, const int32_t *nq,
                     const double *loglik, const double *epsmax, const double *flmin, const double *flmax,
                     const int32_t *epsdiv);
S_EXPORT void fdhpq_(double *h, const int32_t *ldh, double *w);
S_EXPORT void hesspq_(const double *beta, const double *resid, const double *jac, const int32_t *ldjac, double *h,
                      const int32_t *ldh, double *d2a, double *g);
// x is single precision while d and the other real arguments are double, so a double array passed
// as x would be misread. Neither this argument list nor that of hesdpq_ carries the series length
// or the model orders.
S_EXPORT void fdcov_(const float *x, const double *d, double *delta, double *hd, double *cov, const int32_t *ldcov,
                     double *w, int32_t *info);
S_EXPORT void hesdpq_(const float *x, const double *d, double *delta, double *hd, double *w);
S_EXPORT void gradpq_(double *g, const double *resid, const double *jac, const int32_t *ldjac);
S_EXPORT void invsvd_(const double *s, const double *u, const int32_t *ldu, const double *v, const int32_t *ldv,
                      double *cov, const int32_t *ldcov);
// The coefficients come as two separate arrays, ar before ma; the beta that the residual routines
// take is one vector with the ma part first.
S_EXPORT void fdsim_(const int32_t *n, const int32_t *np, const int32_t *nq, const double *ar, const double *ma,
                     const double *d, const double *mu, double *y, double *s);
}
