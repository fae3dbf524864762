// Perspective plots of a surface on a grid, with hidden lines removed
// against floating horizons: the view routines (vantag_, rotarr_, persp_,
// cordm_, perspp_) and the masking ones (nmask_, point_, the three segment
// buffers, peropt_, mask_).  All coordinates of the masking routines are
// integer picture rasters.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/surfaces.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstdint>
#include <vector>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT void vantag_(float *z, const int32_t *nrow, const int32_t *ncol, int32_t *nrow2, int32_t *ncol2, float *ex,
                      float *ey, int32_t *quad, const float *xlen, const float *ylen);
S_EXPORT void rotarr_(float *a, const int32_t *nrow, const int32_t *ncol, const int32_t *code, int32_t *nrow2,
                      int32_t *ncol2);
S_EXPORT void cordm_(const int32_t *i, const int32_t *j, int32_t *iu, int32_t *iv, float *u, float *v, const float *z,
                     const int32_t *flag, const int32_t *nx, const int32_t *ny);
S_EXPORT void perspp_(const float *x, const float *y, const float *z, const int32_t *n, int32_t *iu, int32_t *iv);

S_EXPORT void nmask_(const int32_t *x1, const int32_t *y1, const int32_t *x2, const int32_t *y2,
                     const int32_t *unused);
// code 0 the first point of a line, 1 an inner point, 2 the last.
S_EXPORT void point_(const int32_t *x, const int32_t *y, const int32_t *code);
S_EXPORT void adsegs3_(const int32_t *x0, const int32_t *y0, const int32_t *x1, const int32_t *y1,
                       const int32_t *kind);
S_EXPORT void flsegs3_(const int32_t *kind);
S_EXPORT void clsegs3_();
S_EXPORT void peropt_(int32_t *lty, int32_t *col, int32_t *lwd);
S_EXPORT void mask_(const int32_t *x1, const int32_t *y1, const int32_t *x2, const int32_t *y2,
                    const int32_t *upper);
}

// The library's perspective record: the view of the last persp_, the
// floating horizons and the masking state.  Kinds: 1 above the upper
// horizon, 2 hidden between the horizons, 3 below the lower horizon.
struct perspective_state {
    // the view (persp_ sets it; cordm_ and perspp_ read it)
    int32_t nx = 0, ny = 0;
    float ex = 0, ey = 0, ez = 0, xlen = 0, ylen = 0;
    float R = 0, dx = 0, dy = 0, kv = 0, ku = 0, s = 0, ox = 0, oy = 0;
    // horizons per raster column 1..columns (index 0 unused): at least 1024
    // columns, as many as the picture is wide, so no column goes unmasked
    std::vector<int32_t> upper = std::vector<int32_t>(1025, 0), lower = std::vector<int32_t>(1025, 0);
    // the line being rasterised: working horizons of the columns it touched
    std::vector<int32_t> work_upper = std::vector<int32_t>(1025, 0), work_lower = std::vector<int32_t>(1025, 0);
    std::vector<uint32_t> stamp = std::vector<uint32_t>(1025, 0);  // line number that made the working entry
    std::vector<int32_t> touched;                                    // its columns, for the commit
    uint32_t line = 0;                                               // number of the current line (from 1)
    int32_t run_kind = 0;                                            // 0 no run open
    int32_t run_x = 0, run_y = 0, prev_x = 0, prev_y = 0;
    // kind styles (index kind - 1): hidden lines are not drawn (lwd 0)
    int32_t kind_lty[3] = {1, 1, 1}, kind_col[3] = {1, 1, 1}, kind_lwd[3] = {1, 0, 1};
    float seg[3][4][20] = {};  // x0, y0, x1, y1 per kind
    int32_t seg_count[3] = {};
};

perspective_state &perspective_st();
