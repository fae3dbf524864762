// Axis scales: tick steps of 1, 2 or 5 times a power of ten, tick limits
// that are multiples of the step, logarithmic and time-series limits, the
// common interval of several ranges and the axis style letters.  Pure
// computations in single precision (the names ending in 8 in double); a
// non-finite limit is refused through zerrpz_ with the outputs untouched.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/scales.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT void zdistz_(const float *xmin, const float *xmax, const int32_t *n, float *dist);
S_EXPORT void zulimz_(const float *xmin, const float *xmax, const float *dist, float *lo, float *hi,
                      int32_t *nint);
S_EXPORT void zdistz8_(const double *xmin, const double *xmax, const int32_t *n, double *dist);
S_EXPORT void zulimz8_(const double *xmin, const double *xmax, const double *dist, double *lo, double *hi,
                       int32_t *nint);
S_EXPORT void zuintz8_(double *xmin, double *xmax, int32_t *n, double *dist);
// Logarithmic limits: ndec decades, code 1, 2 or 9 marks per decade.
S_EXPORT void zlintz_(float *xmin, float *xmax, const int32_t *n, int32_t *ndec, int32_t *code);
S_EXPORT void ztintz_(float *xmin, float *xmax, int32_t *n, const float *freq);
S_EXPORT void mintvz_(const float *a, const float *b, const int32_t *m, const int32_t *k, float *lo, float *hi,
                      float *dist, int32_t *nint);
S_EXPORT void zstylz_(const char *stored, const char *requested, char *result, int32_t *code, size_t stored_len,
                      size_t requested_len, size_t result_len);
}

// 10 to the power p rounded once to single precision.
float pow10_single(int32_t p);
