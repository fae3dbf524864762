// Missing-value routines of compiled code: the element tests and the vector
// routines that skip, copy and range over values that are not missing (NA
// or another NaN).
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT int32_t nnatst_(const void *x, const int32_t *mode);
S_EXPORT int32_t inftst_(const void *x, const int32_t *mode);
S_EXPORT int32_t navalue_(const int32_t *i, const int32_t *mode);
S_EXPORT void naadj_(float *x, const int32_t *inc, const int32_t *n, const float *a);
S_EXPORT void naadj8_(double *x, const int32_t *inc, const int32_t *n, const double *a);
S_EXPORT void nacopy_(const float *x, const int32_t *inc, const int32_t *n, float *y, int32_t *m);
S_EXPORT void nacopy8_(const double *x, const int32_t *inc, const int32_t *n, double *y, int32_t *m);
S_EXPORT void narang_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void narang8_(const double *x, const int32_t *n, double *lo, double *hi);
S_EXPORT void naran2_(const float *x, const int32_t *n, float *lo, float *hi, const int32_t *positive);
S_EXPORT void naxy2_(const float *x, const float *y, const int32_t *n, float *xlo, float *xhi,
                     float *ylo, float *yhi, const int32_t *xpositive, const int32_t *ypositive);
S_EXPORT void negate_(float *x, const int32_t *n);
}
