// Nonparametric survival curves, reached through .C: Kaplan-Meier or
// Fleming-Harrington survival with the variance of the cumulative hazard,
// per stratum, one point per distinct time (right-censored data) or at
// given times ((start, stop] data); the tie-corrected hazard and variance
// terms of Fleming-Harrington curves; the curve point in force, and the
// summary row, at each of a list of times.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survfit.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survfit2(const int32_t *n, double *y, const void *unused, const double *weights,
                                    int32_t *strata, int32_t *method, const int32_t *error, double *mark,
                                    double *surv, double *varh, double *risksum, int32_t *np);
extern "C" S_EXPORT void S_survfit4(const int32_t *n, const int32_t *d, double *x1, double *x2);
extern "C" S_EXPORT void S_survindex2(const int32_t *n, const double *stime, const int32_t *strata,
                                      const int32_t *nt, const double *times, const int32_t *ns, int32_t *indx,
                                      int32_t *indx2);
extern "C" S_EXPORT void S_survfit3(const int32_t *n, const double *y, const double *wt, int32_t *strata,
                                    const int32_t *method, const int32_t *error, const int32_t *nstrat,
                                    const int32_t *ntime, const double *times, double *nevent, double *surv,
                                    double *varh, double *nrisk, double *nenter, double *ncensor);
extern "C" S_EXPORT void S_survindex3(const int32_t *n, const double *stime, const int32_t *strata,
                                      const int32_t *nt, const double *times, const int32_t *ns,
                                      const int32_t *nrisk, const int32_t *nevent, const int32_t *ncens,
                                      const int32_t *nenter, const double *surv, const double *se,
                                      const double *lower, const double *upper, int32_t *o_risk, int32_t *o_event,
                                      int32_t *o_cens, int32_t *o_enter, double *o_surv, double *o_se,
                                      double *o_lower, double *o_upper, const double *tstart,
                                      const int32_t *extend, int32_t *placed, double *ptimes);
