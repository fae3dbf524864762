// The library's drawing entries over the primitives (lines, points,
// polygons, segments, each marking the figure used), the segment clipper,
// the plotting marks and the out-of-bounds report of a point.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void linesz_(const float *x, const float *y, const int32_t *n);
// The next unit of dash pattern 2-10: 1 on, 0 off; the phase carries over
// from one call and one line to the next, a new pattern starts afresh.
S_EXPORT int32_t dotmod_(const int32_t *pattern);
S_EXPORT void pointz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void polyz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void segmtz_(const float *x0, const float *y0, const float *x1, const float *y1,
                      const int32_t *n);
// Result c: 0 inside (xo, yo = the segment), -1 wholly outside, above 0 the
// number of edges crossed with xo, yo the visible part.
S_EXPORT void lclipz_(const float *xs, const float *ys, const float *xl, const float *yl, float *xo,
                      float *yo, int32_t *c);
S_EXPORT void dmarkz_(const float *x, const float *y, const int32_t *n, const int32_t *pch);
S_EXPORT void dashlz_(const float *x0, const float *y0, const float *x1, const float *y1);
// The segments between consecutive points less half a character height at
// each end (plot type "b"); vertical lines from the base (type "h").
S_EXPORT void dlinez_(const float *x, const float *y, const int32_t *n);
S_EXPORT void hdlinz_(const float *x, const float *y, const int32_t *n);
// Removes the blanks of a string in place, up to its NUL.
S_EXPORT void eatblz_(char *s, size_t s_len);
// "<name> out of bounds X= x Y= y" on connection 2, silent when err < 0.
S_EXPORT void zobdsz_(const char *name, const float *x, const float *y, size_t name_len);
}
