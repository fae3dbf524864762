// The Cox proportional hazards fit for right-censored data, reached through
// .C: Newton-Raphson on the partial likelihood with weights, offset, strata,
// Breslow or Efron ties, centring, the score test and step halving.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/coxfit.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_coxfit2(int32_t *maxiter, const int32_t *n, const int32_t *p, const double *time,
                                   const int32_t *status, double *covar, const double *offset,
                                   const double *weights, int32_t *strata, double *means, double *beta,
                                   double *u, double *imat, double *loglik, int32_t *flag, double *work,
                                   const double *eps, const double *toler, double *method);
