// Predicted survival curves of a fitted Cox model, reached through .C:
// the curve of one subject along a path of covariate rows (S_agsurv1), or
// one curve per row of new covariate values, from (start, stop] fit data
// (right-censored data start before every time), by the
// Kalbfleisch-Prentice product or the Breslow or Efron cumulative hazard,
// with the variance of the cumulative hazard including the coefficients'
// share; and the expected survival of cohorts of new subjects, each
// followed to its own limit (S_agsurv3).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/agsurv.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_agsurv1(const int32_t *n, const int32_t *p, const double *y, const double *score,
                                   const int32_t *strata, double *surv, double *varh, int32_t *method,
                                   double *covar, double *work, double *varcov, double *points, const int32_t *h,
                                   const double *pathy, double *pathx, const double *pathrisk,
                                   const int32_t *pathstrata);
extern "C" S_EXPORT void S_agsurv2(const int32_t *n, const int32_t *p, double *y, const double *score,
                                   int32_t *strata, const double *wt, double *surv, double *varh,
                                   double *covar, double *varcov, int32_t *method, double *work,
                                   const int32_t *ncurve, double *newx, const double *newrisk);
extern "C" S_EXPORT void S_agsurv3(const int32_t *N, const int32_t *p, const int32_t *K, const int32_t *T,
                                   const int32_t *se, const double *score, const double *limit, double *cohort,
                                   const double *beta, double *varcov, double *means, const int32_t *n, double *y,
                                   double *covar, double *surv, double *varh, double *used, const int32_t *method);
