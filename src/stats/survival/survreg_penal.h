// Penalised survival regression, reached through .C: the stratified fit
// with sparse frailty terms (one per group, first in the coefficients)
// and penalties on the covariates and log scales evaluated by S
// (S_survreg4, built-in distribution; S_survreg5, the user's).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survreg_penal.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void S_survreg4(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                         double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                         const int32_t *strata, double *work, double *hmat, double *imat, double *loglik,
                         int32_t *flag, const double *eps, const double *toler, const int32_t *dist,
                         const int32_t *trace, const int32_t *ptype, const int32_t *pdiag, const int32_t *nfrail,
                         const int32_t *fgrp, double *fdiag);
S_EXPORT void S_survreg5(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                         double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                         const int32_t *strata, double *work, double *hmat, double *imat, double *loglik,
                         int32_t *flag, const double *eps, const double *toler, const int32_t *dist,
                         const int32_t *trace, const int32_t *ptype, const int32_t *pdiag, const int32_t *nfrail,
                         const int32_t *fgrp, double *fdiag);
}
