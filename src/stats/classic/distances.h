// Distances between the rows of a matrix, packed as the strict lower
// triangle by columns: the old-S command behind dist, the worker and its
// four metrics.  Single precision; every argument by address.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
using distance_metric = float (*)(const float *x, const int32_t *incx, const float *y,
                                  const int32_t *incy, const int32_t *p);
S_EXPORT int32_t zdist_(int32_t *argdir);
S_EXPORT void distan_(const float *x, const int32_t *n, const int32_t *p, float *d,
                      distance_metric metric);
S_EXPORT float diseuc_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float dismax_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float disman_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float disbin_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
}
