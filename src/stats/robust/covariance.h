// Centred cross-product sums and present-pair counts of data columns under
// the four missing-value codes, plain inner products of columns, and squared
// Mahalanobis distances: the compiled half of var, cor, cov.wt and
// mahalanobis.  Matrices are by columns; every argument is by reference.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/covariance.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// Missing-value codes of S_Var1_NA and S_Var2_NA (nacode, in/out: a routine
// that finds nothing missing writes NA_TREAT_NONE back).
enum : int32_t {
    NA_TREAT_NONE = 0,       // data taken as complete
    NA_TREAT_FAIL = 1,       // a missing value is an error
    NA_TREAT_INCLUDE = 2,    // entries touching a column with missing values are missing
    NA_TREAT_AVAILABLE = 3,  // each pair of columns over the rows where both are present
};

extern "C" {
S_EXPORT void S_SweepMeans(const int32_t *n, const int32_t *p, double *x);
S_EXPORT void S_SweepMeans_NA(const int32_t *n, const int32_t *p, double *x, int32_t *counts);
S_EXPORT void S_PairwiseNotmissing1_NA(const int32_t *n, const int32_t *p, const double *x,
                                       int32_t *counts, int32_t *pairs);
S_EXPORT void S_PairwiseNotmissing2_NA(const int32_t *n, const int32_t *p, const double *x,
                                       const int32_t *q, const double *y, int32_t *countx,
                                       int32_t *county, int32_t *pairs);
S_EXPORT void S_Var1_NA(const int32_t *n, const int32_t *p, double *x, int32_t *nacode,
                        int32_t *counts, int32_t *pairs, double *result);
S_EXPORT void S_Var2_NA(const int32_t *n, const int32_t *p, double *x, const int32_t *q, double *y,
                        int32_t *nacode, int32_t *countx, int32_t *county, int32_t *pairs,
                        double *result);
S_EXPORT void S_cov_inner_prod(const double *x, const int32_t *n, const int32_t *p, double *result);
// skip(i) with bit 0 set leaves d(i) unwritten; only ainv's lower triangle is read.
S_EXPORT void mahala_(const double *x, const double *center, const double *ainv, const int32_t *n,
                      const int32_t *p, const int32_t *skip, double *z, double *d);
}
