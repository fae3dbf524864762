// The G-rho family of k-sample tests of survival curves, reached through
// .C: observed and expected events per group and stratum and the
// covariance of their difference, each death time weighted by the pooled
// Kaplan-Meier survival just before it raised to the power rho.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survdiff.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survdiff2(const int32_t *n, const int32_t *ngroup, const int32_t *nstrat,
                                     const double *rho, const double *time, const int32_t *status,
                                     const int32_t *group, const int32_t *strata, double *obs, double *exp,
                                     double *var, double *risk, double *kaplan);
