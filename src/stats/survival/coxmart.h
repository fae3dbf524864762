// Martingale residuals of a Cox fit for right-censored data, reached
// through .C: status less each observation's cumulative hazard times its
// risk score, with the Breslow or the Efron hazard increments; the same
// with the log partial likelihood of fixed risk scores (S_coxfit_null);
// and the hazard increments of single events (S_coxhaz2).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/coxmart.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_coxmart(const int32_t *n, const int32_t *method, const double *time,
                                   const int32_t *status, int32_t *strata, const double *score,
                                   const double *weights, double *resid);
extern "C" S_EXPORT void S_coxfit_null(const int32_t *n, const int32_t *method, const double *time,
                                       const int32_t *status, const double *score, const double *weights,
                                       int32_t *strata, double *loglik, double *resid);
extern "C" S_EXPORT void S_coxhaz2(const int32_t *n, double *score, const int32_t *status, const int32_t *strata,
                                   double *hazard, double *cumhaz);
