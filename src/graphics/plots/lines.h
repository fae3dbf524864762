// The library's drawing entries over the primitives (lines, points,
// polygons, segments, each marking the figure used), the segment clipper,
// the plotting marks and the out-of-bounds report of a point.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/lines.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
// The next unit of dash pattern 2-10: 1 on, 0 off; the phase carries over
// from one call and one line to the next, a new pattern starts afresh.
S_EXPORT int32_t dotmod_(const int32_t *pattern);
// Result c: 0 inside (xo, yo = the segment), -1 wholly outside, above 0 the
// number of edges crossed with xo, yo the visible part.
S_EXPORT void lclipz_(const float *xs, const float *ys, const float *xl, const float *yl, float *xo,
                      float *yo, int32_t *c);
S_EXPORT void dashlz_(const float *x0, const float *y0, const float *x1, const float *y1);
S_EXPORT void hdlinz_(const float *x, const float *y, const int32_t *n);
// Removes the blanks of a string in place, up to its NUL.
S_EXPORT void eatblz_(char *s, size_t s_len);
// "<name> out of bounds X= x Y= y" on connection 2, silent when err < 0.
S_EXPORT void zobdsz_(const char *name, const float *x, const float *y, size_t name_len);
}
