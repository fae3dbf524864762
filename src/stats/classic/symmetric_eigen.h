// Selected eigenvalues and eigenvectors of a real symmetric matrix in
// single precision: Householder tridiagonalisation, Sturm-sequence
// bisection between index bounds, inverse iteration and back-transformation.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/symmetric_eigen.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Declares a driver that overwrites a and returns m eigenvalues in ascending order with their
// vectors, and the four steps it calls in the order declared here.
S_EXPORT void eigen1_(float *a, const int32_t *n, const int32_t *m, float *w, float *z, const int32_t *largest);
// Reads the lower triangle only; a and e must reach trbak1_ unchanged.
S_EXPORT void stred1_(const int32_t *nm, const int32_t *n, float *a, float *d, float *e, float *e2);
// Writes zeros into e2 where the matrix splits; tinvit_ needs them.
S_EXPORT void tridib_(const int32_t *n, float *eps1, const float *d, const float *e, float *e2, float *lb, float *ub,
                      const int32_t *m11, const int32_t *m, float *w, int32_t *ind, int32_t *ierr, float *rv4,
                      float *rv5);
// A negative ierr names a vector that failed.
S_EXPORT void tinvit_(const int32_t *nm, const int32_t *n, const float *d, const float *e, const float *e2,
                      const int32_t *m, const float *w, const int32_t *ind, float *z, int32_t *ierr, float *rv1,
                      float *rv2, float *rv3, float *rv4, float *rv6);
// Overwrites z with the vectors of the original matrix.
S_EXPORT void trbak1_(const int32_t *nm, const int32_t *n, const float *a, const float *e, const int32_t *m,
                      float *z);
}
