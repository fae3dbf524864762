// Contours of a surface on a rectangular grid: the saddle test, the
// library's tracer (cont2z_, zcnctz_, contrz_) and the tracer reached by .C
// (S_contour with its cell and triangle routines and zcnctb_), and the save
// files that zcnctb_ writes each finished polyline to.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/contours.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
// result -1 (true): join top-left and bottom-right; 0: left-bottom, right-top.
S_EXPORT void zzspzz_(const float *level, const float *z, const int32_t *i, const int32_t *j, const int32_t *nx,
                      const int32_t *ldz, const int32_t *ny, int32_t *result);
S_EXPORT void contrz_(const float *x, const int32_t *nx, const float *y, const int32_t *ny, const float *z,
                      const int32_t *ldz, const float *levels, const int32_t *nlev);
// Joins the n / 2 segments held as consecutive point pairs; n is 1 on return.
S_EXPORT void zcnctz_(const float *level, const float *x, const float *y, int32_t *n, const float *labcex);
S_EXPORT void zcnctb_(const float *level, const float *x, const float *y, int32_t *n, const int32_t *label,
                      const int32_t *draw);
// corners: (x, y, z) of the cell's corners 0..3; the segments found are
// appended to the crossing buffers of the library's state.
S_EXPORT void contour_cell(const float *corners, const double *level, const int32_t *method);
// corners: (x, y, z) of a triangle's three corners.
S_EXPORT void contour_triangle(const float *corners, const double *level);

S_EXPORT void S_savecont_init(const float *levels, char **files, const int32_t *n);
S_EXPORT void savecont_(const float *level, const float *x, const float *y, const int32_t *n);
S_EXPORT void S_savecont_done();
}

struct plots_state;
// Closes every save file and frees the table (when the record is dropped too).
void close_contour_saves(plots_state &s);
