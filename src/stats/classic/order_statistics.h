// Order statistics of the classic statistics library: sample quantiles of
// sorted data, the normal quantile by a rational approximation, the median
// of unsorted data, and trimmed means and variances with fractional
// trimming.  Single precision unless a name ends in 8; every argument by
// address.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void qantle_(const float *x, const int32_t *n, float *q, const float *p,
                      const int32_t *np);
S_EXPORT float qnorms_(const float *p);
S_EXPORT float xmedu_(float *x, const int32_t *n);
S_EXPORT float trmean_(const float *x, const int32_t *n, const float *alpha);
S_EXPORT double trmean8_(const double *x, const int32_t *n, const double *alpha);
S_EXPORT double trmnu8_(double *x, const int32_t *n, const double *trim);
S_EXPORT float trvar_(const float *x, const int32_t *n, const float *alpha);
S_EXPORT float trvaru_(float *x, const int32_t *n, const float *trim);
}
