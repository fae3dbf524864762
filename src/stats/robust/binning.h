// Two-dimensional histograms and hexagonal binning in 32-bit floats: the
// counts of a grid of rectangles, the hexagon of each point with each
// occupied hexagon's count and centre of mass, the smoothing of hexagon
// counts over two rings of neighbours and their erosion from the boundary (.Fortran routines, every argument
// by reference, cells one-based).
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/binning.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void hist2d_(const float *x, const float *y, const int32_t *n, const float *xb, const int32_t *nx,
                      const float *yb, const int32_t *ny, const int32_t *density, float *counts);
// n in: points; out: occupied cells.  bnd(1) comes back as the rows used
// (left alone when there are no points).
S_EXPORT void sshexbin_(const float *x, const float *y, int32_t *cell, int32_t *cnt, float *xcm, float *ycm,
                        const float *size, const float *shape, const float *rx, const float *ry, int32_t *bnd,
                        int32_t *n);
S_EXPORT void sshexcel_(const float *x, const float *y, int32_t *cell, const float *size, const float *shape,
                        const float *rx, const float *ry, const int32_t *bnd, const int32_t *n);
// erode(i): when cell i was eroded; cells ascending.  lmax = bnd(1) bnd(2).
S_EXPORT void ssherode_(const int32_t *cell, const int32_t *cnt, const int32_t *n, const int32_t *bnd, int32_t *erode,
                        int32_t *wcnt, int32_t *list, int32_t *nfree, int32_t *nbor, int32_t *occ);
S_EXPORT void sshexsmo_(int32_t *cell, int32_t *cnt, int32_t *n, const int32_t *lmax, int32_t *sm,
                        const int32_t *jinc, const int32_t *wts);
}
