// The fit of a fractionally differenced ARIMA model and its steps.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/fracdiff_fit.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

struct fracdiff_common;

// The record's machine constants from the caller's precision, range and
// divisor of the precision.
void fracdiff_constants(fracdiff_common &c, double epsmax, double flmin, double flmax, int32_t epsdiv);

// Marks the record busy for the lifetime of a fit or covariance call; a
// second one started meanwhile is an S error.
class fracdiff_busy {
public:
    explicit fracdiff_busy(fracdiff_common &c);
    ~fracdiff_busy();
    fracdiff_busy(const fracdiff_busy &) = delete;
    fracdiff_busy &operator=(const fracdiff_busy &) = delete;

private:
    fracdiff_common &c_;
};

extern "C" {
S_EXPORT void fracdf_(const float *x, const int32_t *n, int32_t *nterm, const int32_t *np, const int32_t *nq,
                      double *tol, const double *dlim, double *loglik, double *d, double *ar, double *ma, double *w,
                      const int32_t *lenw, const double *epsmax, const double *flmin, const double *flmax,
                      const int32_t *epsdiv, int32_t *info);
S_EXPORT double dopt_(const float *x, const double *d, const double *dlim, double *loglik, double *width, double *w);
S_EXPORT double pqopt_(const float *x, const double *d, double *w);
}
