// Correlation and covariance matrices between the columns of two matrices:
// the product-moment ones, and robust ones from trimmed variances of the
// standardised sums and differences.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/correlations.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void corvar_(float *x, const int32_t *n, const int32_t *p, float *y, const int32_t *q, const int32_t *cov,
                      float *r);
S_EXPORT void cormts_(const float *x, const int32_t *n, const int32_t *p, const float *y, const int32_t *q,
                      const float *alpha, float *r);
S_EXPORT float corssd_(const float *x, const float *y, const int32_t *n, const float *alpha, float *w);
}
