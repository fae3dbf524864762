// Points with overplotting counts, lines and points through a coordinate
// transformation (functions of a compiled caller, or the picture
// transform), the integer segment buffer, and the logo drawn in a picture
// frame.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/transformed_lines.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
typedef float (*coordinate_fn)(const float *);
S_EXPORT void npntsz_(const float *x, const float *y, const int32_t *n);
// mode 1 transforms x, 2 y, 3 both; the functions come from compiled
// code only (S cannot pass one: their signatures say so).
S_EXPORT void lintfz_(const float *x, const float *y, const int32_t *n, const int32_t *mode, coordinate_fn fx,
                      coordinate_fn fy);
S_EXPORT void pnttfz_(const float *x, const float *y, const int32_t *n, const int32_t *mode, coordinate_fn fx,
                      coordinate_fn fy);
S_EXPORT void pictur_(const float *x0, const float *y0, const float *size, const float *angle);
S_EXPORT void linesp_(const float *u, const float *v, const int32_t *n);
S_EXPORT void isegs_(const int32_t *ix0, const int32_t *iy0, const int32_t *ix1, const int32_t *iy1);
S_EXPORT void isegf_();
S_EXPORT void slogo_(const float *x, const float *y, const float *size);
}
