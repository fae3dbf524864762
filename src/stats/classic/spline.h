// The interpolating cubic spline: the old-S command behind spline, the
// solver of the tridiagonal (cyclic for periodic data) system for the
// second derivatives with its curve produced in one backward sweep, and
// the times of a regular series that a single argument is spread over.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT int32_t zsplin_(int32_t *argdir);
S_EXPORT void spline_(const float *x, const float *y, const int32_t *m, float *d, float *e,
                      const float *boundary, const int32_t *periodic, const float *xmin,
                      const float *xmax, const int32_t *nint, float *xout, float *yout,
                      int32_t *nmax);
S_EXPORT void tsvecz_(float *t, const float *start, const float *end, const float *frequency,
                      const int32_t *n);
}
