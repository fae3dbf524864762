// A Cox fit broken down by event time (S_coxdetail) and Wald statistics
// with the generalized inverse (S_coxph_wtest), reached through .C.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/coxdetail.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void S_coxdetail(const int32_t *n, const int32_t *p, int32_t *tmax, double *y, double *covar,
                          int32_t *strata, double *score, double *weights, double *means, double *u, double *imat,
                          int32_t *rmat, double *dtot, double *work);
S_EXPORT void S_coxph_wtest(int32_t *p, const int32_t *m, double *var, double *b, double *solve,
                            const double *toler);
}
