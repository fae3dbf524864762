// Plot types and simple figures: x-y data drawn by a type letter, straight
// lines across the plot, arrows, a new frame, grids and the box around the
// plot in the box style.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void typlot_(const float *x, const float *y, const int32_t *n, const char *type, size_t type_len);
S_EXPORT void ablinz_(const float *a, const float *b);
S_EXPORT void arowsz_(const float *x1, const float *y1, const float *x2, const float *y2, const int32_t *n);
S_EXPORT void zarowz_(const float *x0, const float *y0, const float *x1, const float *y1, const float *size,
                      const int32_t *open, const int32_t *relative);
S_EXPORT void framez_();
S_EXPORT void gridz_(const int32_t *nx, const int32_t *ny, const int32_t *fine, const int32_t *nxm,
                     const int32_t *nym);
S_EXPORT void boxz_();
S_EXPORT void bboxz_(const int32_t *nbox);
}
