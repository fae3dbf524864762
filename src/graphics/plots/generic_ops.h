// The generic device operations: points, lines, segments, reading the pen
// and the small fallbacks, reduced to seek, line-to, put-char and query-xy,
// for drivers that lack operations of their own.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/generic_ops.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT float blengz_(const char *s, float *width, size_t s_len);
S_EXPORT void bhookz_(const void *, const void *, const void *, const void *, int32_t *status);
S_EXPORT void brfshz_();
// The brush fallback: the 13 words it is given unread, status 0.
S_EXPORT void bbrshz_(void *const *ignored, int32_t *status);
S_EXPORT void bspinz_();
S_EXPORT void setncl_(const int32_t *n);
// The image as rectangles in setncl_'s number of colours, runs of equal
// cells of a row merged; cells equal to empty (or NaN) stay unpainted.
S_EXPORT void bimagz_(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                      const int32_t *ignored, const float *zlo, const float *zhi, const float *empty);
// The device rectangle filled through the polygon primitive (by value).
S_EXPORT void fillrect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
}
