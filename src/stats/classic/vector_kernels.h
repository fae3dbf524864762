// The single-precision vector kernels of the classic statistics library:
// dot products, sums, mean and variance, matrix products, ranges, scaling
// into the unit interval and in-place transposition.  The graphics,
// smoothing and time-series code call them directly; S code reaches them
// with .Fortran.  Every argument is passed by address; the kernels that
// yield one number return it (a REAL function of compiled code).
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT float dot_(const float *s0, const float *x, const int32_t *incx, const int32_t *n,
                    const float *y, const int32_t *incy);
S_EXPORT float dotv_(const float *x, const int32_t *n, const float *y);
S_EXPORT float sum_(const float *x, const int32_t *n);
S_EXPORT float sumxy_(const float *x, const float *y, const int32_t *n);
S_EXPORT float mean_(const float *x, const int32_t *n);
S_EXPORT float var_(const float *x, const int32_t *n);
S_EXPORT void matp_(const float *x, const int32_t *nrx, const int32_t *ldx, const int32_t *ncx,
                    const float *y, const int32_t *ldy, const int32_t *ncy, float *z,
                    const int32_t *ldz);
S_EXPORT void matpt_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncx,
                     const float *y, const int32_t *ldy, const int32_t *ncy, float *z,
                     const int32_t *ldz);
S_EXPORT void zrange_(const float *x, const int32_t *n, float *lo, float *hi,
                      const int32_t *fresh);
S_EXPORT void rangev_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void rangec_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void rangem_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncol,
                      float *lo, float *hi);
S_EXPORT void uscale_(const float *x, const int32_t *n, float *y);
S_EXPORT void tranr_(float *a, const int32_t *m, const int32_t *n, const int32_t *mn,
                     int32_t *move, const int32_t *iwrk, int32_t *iok);
S_EXPORT void transr_(float *x, int32_t *nrow, int32_t *ncol);
}
