// Hatching and shading: parallel lines across a polygon or an axis-parallel
// rectangle (aligned on a reference point so that neighbours continue each
// other's lines), solid bars, and the fill of the pieces of stacked bars.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/hatching.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
// The geometry of hatch_: a closed polygon of np points in plot inches;
// wx, wy hold the crossings of one line (np words each).
S_EXPORT void hatch2_(const float *x, const float *y, const int32_t *np, const float *spacing, const float *angle,
                      float *wx, float *wy);
S_EXPORT void shadez_(const float *angle, const float *density, const float *x1, const float *x2, const float *y1,
                      const float *y2, const float *xr, const float *yr);
S_EXPORT void solbar_(const float *x1, const float *x2, const float *y1, const float *y2);
}
