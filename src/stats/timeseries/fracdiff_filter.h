// The fractionally differenced ARIMA code's workspace layout, fractional
// differencing filter and ARMA residuals with their Jacobians.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/fracdiff_filter.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

struct fracdiff_common;

// Sets the record's dimensions from n, the filter terms m and the orders,
// and the offsets of the workspace areas with the first free position
// lenw_needed (all 1-based).
void fracdiff_layout(fracdiff_common &c, int32_t n, int32_t m, int32_t p, int32_t q);

extern "C" {
S_EXPORT void fdfilt_(const float *x, const double *d, double *y, double *slogv, double *pred, double *mcoef,
                      double *pvar, double *phi, double *piw);
S_EXPORT void ajqp_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
                    const double *y);
S_EXPORT void ajq_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
                   const double *y);
S_EXPORT void ajp_(const double *beta, double *resid, double *jac, const int32_t *ldjac, int32_t *iflag,
                   const double *y);
}
