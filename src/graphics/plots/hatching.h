// Hatching and shading: parallel lines across a polygon or an axis-parallel
// rectangle (aligned on a reference point so that neighbours continue each
// other's lines), solid bars, and the fill of the pieces of stacked bars.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// The polygon in user coordinates, lines spacing inches apart at angle degrees.
S_EXPORT void hatch_(const float *x, const float *y, const int32_t *n, const float *spacing, const float *angle);
// The geometry of hatch_: a closed polygon of np points in plot inches;
// wx, wy hold the crossings of one line (np words each).
S_EXPORT void hatch2_(const float *x, const float *y, const int32_t *np, const float *spacing, const float *angle,
                      float *wx, float *wy);
S_EXPORT void shadez_(const float *angle, const float *density, const float *x1, const float *x2, const float *y1,
                      const float *y2, const float *xr, const float *yr);
S_EXPORT void solbar_(const float *x1, const float *x2, const float *y1, const float *y2);
S_EXPORT void bhtchz_(const float *z, const int32_t *nrow, const int32_t *ncol, const float *centre,
                      const float *width, const int32_t *horiz, const void *ignored, const float *colour,
                      const float *angle, const float *density);
}
