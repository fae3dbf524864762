// Logarithmic and time-series axes: set-up by style letter over the
// logarithmic and time limits of the scale rules, drawing from the stored
// axis parameters (marks per decade; years with quarter or month names and
// minor ticks), the logarithms of plotted data and the complete scatter
// and time-series frames (the times of a series are statlib's tsvecz_).
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void logaxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const int32_t *n,
                      const int32_t *what, size_t style_len);
S_EXPORT void laxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels);
S_EXPORT void logtrn_(float *x, const int32_t *n);
S_EXPORT void lrngez_(const float *x, const float *y, const int32_t *n, const int32_t *logcode);
// lrngez_, the points with the logarithms lrngez_ chose, and the box.
S_EXPORT void lspltz_(const float *x, const float *y, const int32_t *n, const int32_t *logcode);
// Both linear axes of a scatter plot from the ranges of x and y, and the box.
S_EXPORT void srngez_(const float *x, const float *y, const int32_t *n);
S_EXPORT void timaxz_(const int32_t *side, const char *style, const float *start, const float *end,
                      const float *freq, const int32_t *what, size_t style_len);
S_EXPORT void taxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels);
S_EXPORT void tsaxpz_(const int32_t *side, const float *labline, const float *axline, const float *lo,
                      const float *hi, const int32_t *n, const float *freq, const int32_t *lablen,
                      const int32_t *code);
S_EXPORT void trngez_(const float *y, const float *start, const float *end, const float *freq);
}
