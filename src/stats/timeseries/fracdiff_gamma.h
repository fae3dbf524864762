// The gamma function routines beneath the fractionally differenced ARIMA
// code: Chebyshev series of the gamma function and of Stirling's
// correction.  No routine stops the program: each problem is printed and
// its code kept in the record's error or warning word (err_gamma,
// warn_gamma), which only the callers clear.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/fracdiff_gamma.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT double dgamma_(const double *x);
S_EXPORT double dgamr_(const double *x);
S_EXPORT double dlngam_(const double *x);
S_EXPORT void dlgams_(const double *x, double *dlgam, double *sgngam);
S_EXPORT double d9lgmc_(const double *x);
S_EXPORT void d9gaml_(double *xmin, double *xmax);
S_EXPORT int32_t initds_(const double *os, const int32_t *nos, const float *eta);
S_EXPORT double dcsevl_(const double *x, const double *cs, const int32_t *n);
}
