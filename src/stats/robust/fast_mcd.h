// The minimum covariance determinant by FAST-MCD: random or enumerated
// starts of p+1 observations, concentration steps, a partition of large
// data into at most five subsets of 300, a merging stage and a final
// stage on all observations, the consistency correction and 0/1 weights;
// an exact fit (h observations on a hyperplane) is reported by status.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/fast_mcd.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// Outcome codes of vexalfastmcd_ (status is left alone on a normal end).
enum : int32_t {
    MCD_TOO_MANY_VARIABLES = -2,
    MCD_SHORT_WORK = -1,
    MCD_ALL_ON_HYPERPLANE = 1,
    MCD_EXACT_FIT = 2,
};

extern "C" {
// Slot 1 of a list receives a hyperplane solution; slots 1..9 move down.
S_EXPORT void vexalstore1_(const int32_t *p, double *ctab, double *mtab, const int32_t *nvar2, const int32_t *nvar,
                           const int32_t *kmini, const double *cov, const double *mean, const int32_t *i,
                           const int32_t *rows, const int32_t *s, double *itab, const int32_t *count);
S_EXPORT void vexalstore2_(const int32_t *p, double *ctab, double *mtab, const int32_t *nvar2, const int32_t *nvar,
                           const int32_t *kmini, const double *cov, const double *mean, const int32_t *i, double *itab,
                           const int32_t *count);
// The 23 arguments of the search; x is standardised during the run and
// given back unchanged.
S_EXPORT void vexalfastmcd_(double *x, const int32_t *n, const int32_t *p, const int32_t *h, const int32_t *nsamp,
                            double *rawcov, double *center, int32_t *best, double *det, int32_t *weights,
                            int32_t *status, double *coef, int32_t *count, double *cov, const int32_t *lwork,
                            int32_t *iwork1, int32_t *iwork2, int32_t *iwork3, double *dwork1, double *dwork2,
                            double *dwork3, double *dwork4, double *dwork5);
// The first 15 arguments; refuses p + 1 > n and h outside [n/2, n].
S_EXPORT void S_fastmcd(double *x, const int32_t *n, const int32_t *p, const int32_t *h, const int32_t *nsamp,
                        double *rawcov, double *center, int32_t *best, double *det, int32_t *weights, int32_t *status,
                        double *coef, int32_t *count, double *cov, const int32_t *lwork);
}
