// Nonparametric survival curves for right-censored data, reached through
// .C: Kaplan-Meier or Fleming-Harrington survival with the variance of the
// cumulative hazard, per stratum, one point per distinct time.
#pragma once

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survfit2(const int32_t *n, double *y, const void *unused, const double *weights,
                                    int32_t *strata, int32_t *method, const int32_t *error, double *mark,
                                    double *surv, double *varh, double *risksum, int32_t *np);
