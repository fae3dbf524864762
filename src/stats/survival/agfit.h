// The Cox proportional hazards fit for counting-process data, reached
// through .C: each observation an interval (start, stop] at risk, with
// weights, offset, strata and Breslow or Efron ties.  S_agfit2 scans the
// sorted data forward for each risk set; S_agfit3 keeps the risk-set sums
// up to date through two order vectors; S_agfit_null gives the log partial
// likelihood of the offset alone.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/agfit.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void S_agfit2(int32_t *maxiter, const int32_t *n, const int32_t *p, const double *start, const double *stop,
                       const int32_t *event, double *covar, const double *offset, const double *weights,
                       const int32_t *strata, double *means, double *beta, double *u, double *imat, double *loglik,
                       int32_t *flag, double *work, int32_t *end, const double *eps, const double *toler,
                       double *method);
S_EXPORT void S_agfit3(int32_t *maxiter, const int32_t *n, const int32_t *p, const double *start, const double *stop,
                       const int32_t *event, double *covar, const double *offset, const double *weights,
                       const int32_t *nstrat, const int32_t *strata, const int32_t *sort1, const int32_t *sort2,
                       double *means, double *beta, double *u, double *imat, double *loglik, int32_t *flag,
                       double *work, const double *eps, const double *toler, double *method);
S_EXPORT void S_agfit_null(const int32_t *n, const int32_t *method, const double *start, const double *stop,
                           const int32_t *event, const double *offset, const double *weights, const int32_t *strata,
                           double *loglik);
}

// Whether S_agfit3's order vectors index the data: nstrat cumulative
// stratum sizes rising to n, and sort1, sort2 each within 0..n-1.
bool ag_orders_sound(int32_t n, int32_t nstrat, const int32_t *strata, const int32_t *sort1, const int32_t *sort2);
