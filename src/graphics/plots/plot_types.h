// Plot types and simple figures: x-y data drawn by a type letter, straight
// lines across the plot, arrows, a new frame, grids and the box around the
// plot in the box style.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/plot_types.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT void ablinz_(const float *a, const float *b);
S_EXPORT void arowsz_(const float *x1, const float *y1, const float *x2, const float *y2, const int32_t *n);
S_EXPORT void framez_();
S_EXPORT void gridz_(const int32_t *nx, const int32_t *ny, const int32_t *fine, const int32_t *nxm,
                     const int32_t *nym);
S_EXPORT void bboxz_(const int32_t *nbox);
}
