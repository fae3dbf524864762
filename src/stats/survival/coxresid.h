// Covariate-wise residuals and hazards of fitted Cox models, reached
// through .C: score residuals (with and without case weights), the part
// of them that comes from the risk-set means, Schoenfeld residuals, and
// for (start, stop] data the martingale residuals, score residuals and
// hazard increments.  The S caller supplies the risk scores exp(eta) of
// the fit and the data in the order each routine states.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/coxresid.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void S_coxscore(const int32_t *n, const int32_t *p, const double *y, double *covar, int32_t *strata,
                         const double *score, const double *weights, const int32_t *method, double *resid,
                         double *work);
S_EXPORT void S_coxres12(const int32_t *n, const int32_t *p, const double *y, double *covar, int32_t *strata,
                         const double *score, const int32_t *method, double *work);
S_EXPORT void S_coxscho(const int32_t *n, const int32_t *p, const double *y, double *covar, const double *score,
                        const int32_t *strata, const int32_t *method, double *work);
S_EXPORT void S_agmart(const int32_t *n, const int32_t *method, const double *start, const double *stop,
                       const int32_t *event, const double *score, const double *wt, int32_t *strata, double *resid);
S_EXPORT void S_agmart2(const int32_t *n, const int32_t *method, const double *start, const double *stop,
                        const int32_t *event, const int32_t *nstrat, const int32_t *strata, const int32_t *sort1,
                        const int32_t *sort2, const double *score, const double *wt, double *resid, double *work);
S_EXPORT void S_aghaz2(const int32_t *n, const double *start, const double *stop, const int32_t *event,
                       const double *score, const int32_t *strata, double *hazard, double *cumhaz);
S_EXPORT void S_agres12(const int32_t *n, const int32_t *p, const double *y, double *covar, const int32_t *strata,
                        const double *score, const int32_t *method, double *resid, double *work);
S_EXPORT void S_agscore(const int32_t *n, const int32_t *p, const double *y, double *covar, const int32_t *strata,
                        const double *score, const double *weights, const int32_t *method, double *resid,
                        double *work);
}
