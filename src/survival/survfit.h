// Nonparametric survival curves for right-censored data, reached through
// .C: Kaplan-Meier or Fleming-Harrington survival with the variance of the
// cumulative hazard, per stratum, one point per distinct time; and the
// tie-corrected hazard and variance terms of Fleming-Harrington curves;
// the curve point in force at each of a list of times.
#pragma once

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survfit2(const int32_t *n, double *y, const void *unused, const double *weights,
                                    int32_t *strata, int32_t *method, const int32_t *error, double *mark,
                                    double *surv, double *varh, double *risksum, int32_t *np);
extern "C" S_EXPORT void S_survfit4(const int32_t *n, const int32_t *d, double *x1, double *x2);
extern "C" S_EXPORT void S_survindex2(const int32_t *n, const double *stime, const int32_t *strata,
                                      const int32_t *nt, const double *times, const int32_t *ns, int32_t *indx,
                                      int32_t *indx2);
