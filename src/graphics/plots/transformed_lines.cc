// Points with counts, transformed lines and points, the picture frame and
// the integer segment buffer (both kept in the library's state record).
// The cell keys of npntsz_ are 64-bit, so a grid of any size counts right.
#include "graphics/plots/transformed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/text.h"
#include "stats/classic/classic.h"

// Draws counted points, polylines and points passed through coordinate functions, figures in a
// rotated frame, and batched integer segments. The frame and the segment buffer live in plots_st()
// and last between calls, while the other routines keep nothing there. pictur_ must set the frame
// before linesp_ maps points through it, and slogo_ does both, leaving its own frame behind.
// Segments from isegs_ are drawn when 20 have gathered or when isegf_ is called, so a series ends
// with isegf_.
KELB_ARG_SIGNATURES(grz_transformed_signatures) = {
    {"npntsz_", "x:real[n] y:real[n] n:int"},
    {"lintfz_", "x:real[n] y:real[n] n:int mode:int[1] fx:fn fy:fn"},
    {"pnttfz_", "x:real[n] y:real[n] n:int mode:int[1] fx:fn fy:fn"},
    {"pictur_", "x0:real[1] y0:real[1] size:real[1] angle:real[1]"},
    {"linesp_", "u:real[n] v:real[n] n:int"},
    {"isegs_", "ix0:int[1] iy0:int[1] ix1:int[1] iy1:int[1]"},
    {"slogo_", "x:real[1] y:real[1] size:real[1]"},
};

namespace {

using namespace bgrp_word;

// The logo's open curve: 44 points, each one's mirror through the origin
// also on it, within 0.46 of the origin in both coordinates.
constexpr float logo_curve[44][2] = {
    {-0.4200f, 0.3111f},  {-0.4005f, 0.2494f},  {-0.3809f, 0.1795f},  {-0.3614f, 0.1035f},  {-0.3419f, 0.0241f},
    {-0.3223f, -0.0561f}, {-0.3028f, -0.1344f}, {-0.2833f, -0.2083f}, {-0.2637f, -0.2752f}, {-0.2442f, -0.3330f},
    {-0.2247f, -0.3797f}, {-0.2051f, -0.4138f}, {-0.1856f, -0.4341f}, {-0.1660f, -0.4399f}, {-0.1465f, -0.4311f},
    {-0.1270f, -0.4080f}, {-0.1074f, -0.3713f}, {-0.0879f, -0.3223f}, {-0.0684f, -0.2625f}, {-0.0488f, -0.1940f},
    {-0.0293f, -0.1190f}, {-0.0098f, -0.0401f}, {0.0098f, 0.0401f},   {0.0293f, 0.1190f},   {0.0488f, 0.1940f},
    {0.0684f, 0.2625f},   {0.0879f, 0.3223f},   {0.1074f, 0.3713f},   {0.1270f, 0.4080f},   {0.1465f, 0.4311f},
    {0.1660f, 0.4399f},   {0.1856f, 0.4341f},   {0.2051f, 0.4138f},   {0.2247f, 0.3797f},   {0.2442f, 0.3330f},
    {0.2637f, 0.2752f},   {0.2833f, 0.2083f},   {0.3028f, 0.1344f},   {0.3223f, 0.0561f},   {0.3419f, -0.0241f},
    {0.3614f, -0.1035f},  {0.3809f, -0.1795f},  {0.4005f, -0.2494f},  {0.4200f, -0.3111f},
};

// Chunks of 10 points through fx and fy; lines carry the last point of a
// chunk over so that the polyline has no gaps.
template <typename Draw>
void transformed(const float *x, const float *y, int32_t n, int32_t mode, coordinate_fn fx, coordinate_fn fy,
                 bool carry, Draw draw) {
    // With carry, 25 points go out as indices 0-9, 9-18 and 18-24; without it, as runs of 10, 10
    // and 5.
    float bx[10], by[10];
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++) {
        // mode 1 transforms x, 2 transforms y and 3 both; a null function leaves its coordinate
        // unchanged.
        bx[k] = mode % 2 == 1 && fx ? fx(&x[i]) : x[i];
        by[k] = (mode / 2) % 2 == 1 && fy ? fy(&y[i]) : y[i];
        if (++k == 10) {
            draw(bx, by, k);
            k = 0;
            // Nothing is carried after the final point, so exactly 10 points make one chunk and no
            // stray single point.
            if (carry && i + 1 < n) bx[0] = bx[9], by[0] = by[9], k = 1;
        }
    }
    // With carry, k can be 1 here only when n is 1, and a single point makes no line.
    if (k > (carry ? 1 : 0)) draw(bx, by, k);
}

void draw_segments(plots_state &s) {
    // An empty buffer makes no call to segmtz_, so flushing twice is harmless.
    if (s.iseg_count == 0) return;
    const int32_t n = s.iseg_count;
    segmtz_(s.iseg[0], s.iseg[1], s.iseg[2], s.iseg[3], &n);
    s.iseg_count = 0;
}

}  // namespace

extern "C" {

void npntsz_(const float *x, const float *y, const int32_t *n) {
    if (*n < 1) return;
    const float *w = bgrp();
    // These two words are the cell size; cells are counted from the smallest x and y, so with ch =
    // 2 and ymin = 0, y = 1.9 falls in row 0 and y = 2 in row 1.
    const float cw = w[cxy], ch = w[cxy + 1];
    float xmin, xmax, ymin, ymax;
    rangev_(x, n, &xmin, &xmax);
    rangev_(y, n, &ymin, &ymax);
    // Whole parts are taken on finite values only.  A cell is keyed by its
    // row and column, compared in that order, so no product of the counts
    // can overflow however fine the grid.
    auto whole = [](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::fmax(std::fmin(v, 4.0e18f), -4.0e18f)) : 0; };
    struct key {
        // whole() holds values to 4.0e18 either way, under the 64-bit limit of about 9.2e18, so
        // the conversion cannot overflow.
        int64_t row, col;
        int32_t i;
        bool same_cell(const key &o) const { return row == o.row && col == o.col; }
    };
    std::vector<key> keys(static_cast<size_t>(*n));
    for (int32_t i = 0; i < *n; i++)
        keys[static_cast<size_t>(i)] = {whole(std::trunc((y[i] - ymin) / ch)), whole(std::trunc((x[i] - xmin) / cw)), i};
    // Sorting brings the points of a cell together. The index breaks ties, so the last key of a
    // group is the point that came latest in the input.
    std::sort(keys.begin(), keys.end(), [](const key &a, const key &b) {
        if (a.row != b.row) return a.row < b.row;
        if (a.col != b.col) return a.col < b.col;
        return a.i < b.i;
    });
    const int32_t one = 1;
    for (size_t r = 0; r < keys.size();) {
        size_t e = r;
        while (e < keys.size() && keys[e].same_cell(keys[r])) e++;
        // A cell is marked at its latest point: one point alone is drawn as itself, while three in
        // a cell become the number 3 at the third one's position.
        const int32_t last = keys[e - 1].i;
        if (e - r == 1) {
            pointz_(&x[last], &y[last], &one);
        } else {
            const int32_t count = static_cast<int32_t>(e - r);
            intz_(&x[last], &y[last], &count);
        }
        // A key always matches its own cell, so e is past r and the loop moves on.
        r = e;
    }
}

void lintfz_(const float *x, const float *y, const int32_t *n, const int32_t *mode, coordinate_fn fx, coordinate_fn fy) {
    if (*n < 1) return;
    transformed(x, y, *n, *mode, fx, fy, true, [](const float *bx, const float *by, int32_t k) {
        if (k >= 2) linesz_(bx, by, &k);
    });
}

void pnttfz_(const float *x, const float *y, const int32_t *n, const int32_t *mode, coordinate_fn fx, coordinate_fn fy) {
    if (*n < 1) return;
    transformed(x, y, *n, *mode, fx, fy, false, [](const float *bx, const float *by, int32_t k) {
        if (k >= 1) pointz_(bx, by, &k);
    });
}

void pictur_(const float *x0, const float *y0, const float *size, const float *angle) {
    float *p = plots_st().picture;
    const float *w = bgrp();
    const float a = *angle * 0.0174533f, sx = *size * w[em], sy = *size * w[em + 1];
    // The first four words keep the arguments as given; linesp_ uses only the six after them.
    p[0] = *x0, p[1] = *y0, p[2] = *size, p[3] = *angle;
    // Words 4 to 6 give x and 7 to 9 give y, as two factors and an offset. The two directions are
    // scaled by their own em words. At angle 0 the point (1, 0) lands at x0 + sx, y0; at 90
    // degrees it lands at about x0, y0 + sy.
    p[4] = sx * std::cos(a), p[5] = -sx * std::sin(a), p[6] = *x0;
    p[7] = sy * std::sin(a), p[8] = sy * std::cos(a), p[9] = *y0;
}

void linesp_(const float *u, const float *v, const int32_t *n) {
    if (*n < 1) return;
    const float *p = plots_st().picture;
    std::vector<float> x(static_cast<size_t>(*n)), y(static_cast<size_t>(*n));
    for (int32_t i = 0; i < *n; i++) {
        // With x0 = 2, sx = 4 and angle 0, u = 0.5 maps to x = 4. The results go to new arrays, so
        // u and v are not changed.
        x[static_cast<size_t>(i)] = p[4] * u[i] + p[5] * v[i] + p[6];
        y[static_cast<size_t>(i)] = p[7] * u[i] + p[8] * v[i] + p[9];
    }
    linesz_(x.data(), y.data(), n);
}

void isegs_(const int32_t *ix0, const int32_t *iy0, const int32_t *ix1, const int32_t *iy1) {
    plots_state &s = plots_st();
    const int32_t k = s.iseg_count;
    s.iseg[0][k] = static_cast<float>(*ix0), s.iseg[1][k] = static_cast<float>(*iy0);
    s.iseg[2][k] = static_cast<float>(*ix1), s.iseg[3][k] = static_cast<float>(*iy1);
    // Drawing at 20 resets the count, so the next segment goes in at index 0. Of 45 segments, 40
    // are drawn here and 5 wait for isegf_.
    if (++s.iseg_count == 20) draw_segments(s);
}

// Needed after the last isegs_ of a series, as up to 19 segments may still be waiting.
void isegf_() { draw_segments(plots_st()); }

void slogo_(const float *x, const float *y, const float *size) {
    const float angle = 0;
    // This replaces the stored frame, so a caller using linesp_ with its own frame must call
    // pictur_ again afterwards.
    pictur_(x, y, size, &angle);
    float u[44], v[44];
    for (int i = 0; i < 44; i++) u[i] = logo_curve[i][0], v[i] = logo_curve[i][1];
    const int32_t curve = 44, five = 5;
    linesp_(u, v, &curve);
    // The first corner is repeated as the fifth point to close the square. Its sides lie at 0.5
    // from the centre, just outside the curve, so size is the side of the box in em units.
    const float su[5] = {-0.5f, 0.5f, 0.5f, -0.5f, -0.5f}, sv[5] = {-0.5f, -0.5f, 0.5f, 0.5f, -0.5f};
    linesp_(su, sv, &five);
}

}  // extern "C"
