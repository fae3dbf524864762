// Logarithmic and time-series axes: set-up by style letter over the
// logarithmic and time limits of the scale rules, drawing from the stored
// axis parameters (marks per decade; years with quarter or month names and
// minor ticks), the logarithms of plotted data and the complete scatter
// and time-series frames (the times of a series are statlib's tsvecz_).
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/log_time_axes.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT void lrngez_(const float *x, const float *y, const int32_t *n, const int32_t *logcode);
// lrngez_, the points with the logarithms lrngez_ chose, and the box.
S_EXPORT void lspltz_(const float *x, const float *y, const int32_t *n, const int32_t *logcode);
// Both linear axes of a scatter plot from the ranges of x and y, and the box.
S_EXPORT void srngez_(const float *x, const float *y, const int32_t *n);
S_EXPORT void tsaxpz_(const int32_t *side, const float *labline, const float *axline, const float *lo,
                      const float *hi, const int32_t *n, const float *freq, const int32_t *lablen,
                      const int32_t *code);
S_EXPORT void trngez_(const float *y, const float *start, const float *end, const float *freq);
}
