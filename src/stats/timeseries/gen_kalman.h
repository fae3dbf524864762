// The Kalman filter of a general linear state-space model with a scalar
// observation and fixed matrices: standardised innovations of the series and,
// with the same gains, of regressor columns, for the Gaussian likelihood.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/gen_kalman.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void S_gen_kal(int32_t *r, double *A, double *Q, double *h, double *R, double *state,
                        double *P, int32_t *n, double *y, int32_t *nreg, double *X, int32_t *first,
                        int32_t *ld, double *innov, double *missing, double *logsum, int32_t *m);
}

void gen_kal(int32_t r, const double *A, const double *Q, const double *h, double R, double *state,
             double *P, int32_t n, const double *y, int32_t nreg, const double *X, int32_t first,
             int32_t ld, double *innov, double missing, double *logsum, int32_t *m);
