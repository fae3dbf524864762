// The generic device operations: points, lines, segments, reading the pen
// and the small fallbacks, reduced to seek, line-to, put-char and query-xy,
// for drivers that lack operations of their own.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void blinsz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void bsegsz_(const float *x0, const float *y0, const float *x1, const float *y1,
                      const int32_t *n);
S_EXPORT void bpntsz_(const float *x, const float *y, const int32_t *n);
// n characters of s justified by adj along the string about (x, y), one
// put-char each; the first outside the window ends the string.
S_EXPORT void btextz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                      size_t s_len);
// Hatches the polygon in a pattern of the colour number (col <= 0: nothing).
S_EXPORT void bpolyz_(const float *x, const float *y, const int32_t *n);
// One position typed on the session's input: status 0 read, -1 not.
S_EXPORT void bquxyz_(int32_t *ix, int32_t *iy, int32_t *status);
S_EXPORT void brdpnz_(float *x, float *y, int32_t *n, int32_t *nmax);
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
