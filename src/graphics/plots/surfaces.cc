// Perspective plots: the eye's quadrant and the matrix turned to it, the
// projection of grid points, and the front-to-back sweep over the grid's
// edges; then the hidden-line masking the sweep draws through, which
// rasterises each edge against floating horizons and collects its visible
// and hidden stretches as segments of three kinds.
#include "graphics/plots/surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plots_state.h"
#include "stats/classic/classic.h"

// Projects a grid of heights into integer picture rasters and draws its edges from near to far,
// hiding what lies behind. persp_ checks its input, stores the view and sends every edge through
// nmask_, which steps along it and calls point_ for each raster; point_ compares it with the
// horizons and passes finished runs to adsegs3_, whose buffers flsegs3_ draws. The view, horizons
// and buffers live in perspective_st(), so cordm_ and perspp_ depend on an earlier persp_ call.
// vantag_ comes before persp_ when the matrix must be turned towards the eye.
KELB_ARG_SIGNATURES(grz_perspective_signatures) = {
    {"vantag_", "z:real[nrow*ncol] nrow:int ncol:int nrow2:int[1] ncol2:int[1] ex:real[1] ey:real[1] quad:int[1] "
                "xlen:real[1] ylen:real[1]"},
    {"rotarr_", "a:real[nrow*ncol] nrow:int ncol:int code:int[1] nrow2:int[1] ncol2:int[1]"},
    {"persp_", "z:real[nx*ny] xlen:real[1] ylen:real[1] ex:real[1] ey:real[1] ez:real[1] nx:int ny:int "
               "width:int[1] height:int[1]"},
    {"cordm_", "i:int[1] j:int[1] iu:int[1] iv:int[1] u:real[1] v:real[1] z:real[nx*ny] flag:int[1] nx:int ny:int"},
    {"perspp_", "x:real[n] y:real[n] z:real[n] n:int iu:int[n] iv:int[n]"},
    {"nmask_", "x1:int[1] y1:int[1] x2:int[1] y2:int[1] unused:int[1]"},
    {"point_", "x:int[1] y:int[1] code:int[1]"},
    {"adsegs3_", "x0:int[1] y0:int[1] x1:int[1] y1:int[1] kind:int[1]"},
    {"flsegs3_", "kind:int[1]"},
    {"peropt_", "lty:int[3] col:int[3] lwd:int[3]"},
    {"mask_", "x1:int[1] y1:int[1] x2:int[1] y2:int[1] upper:lgl[1]"},
};

// Created on first use and held by the plots state, so the view outlasts the call that set it.
perspective_state &perspective_st() {
    plots_state &g = plots_st();
    if (!g.perspective) g.perspective = new perspective_state();
    return *g.perspective;
}

namespace {

using namespace bgrp_word;

constexpr int32_t max_grid = 4000;
constexpr int32_t max_columns = 1 << 20;  // horizons are kept for every column of the picture
constexpr int32_t integer_na = static_cast<int32_t>(S_NA_WORD);

// A projected grid point in picture rasters (na: its z is missing).
struct raster {
    int32_t u = 0, v = 0;
    bool na = true;
};

// Projection of world point (X, Y, Z) from the eye onto the picture plane.
void project(const perspective_state &p, double X, double Y, double Z, double &u, double &v) {
    const double R2 = static_cast<double>(p.R) * p.R;
    // The factor is 1 on the plane through the origin at right angles to the line of sight, and
    // grows towards the eye. For an eye at (0, -3, 4), R2 is 25 and the point (0, 0, 1) gives t =
    // 25 / 21, u = 0 and v = 0.714.
    const double t = R2 / (R2 - (Z * p.ez + X * p.ex + Y * p.ey));
    u = t * p.ku * (Y * p.ex - X * p.ey);
    v = ((Z - p.ez) * t + p.ez) * p.kv;
}

// A point next to the eye's plane projects arbitrarily far: its raster is
// held within the integers (nothing there is drawn or masked).
int32_t to_int(double r) {
    // The negated test also catches NaN, which goes to the positive bound; converting such values
    // directly to an integer would be undefined.
    if (!(std::fabs(r) < 1e9)) return r < 0 ? -1000000000 : 1000000000;
    return static_cast<int32_t>(std::trunc(r));
}

raster to_raster(const perspective_state &p, double u, double v) {
    raster r;
    r.u = to_int(p.s * u + p.ox);
    r.v = to_int(p.s * v + p.oy);
    r.na = false;
    return r;
}

// Infinite heights cannot be drawn in perspective: they leave gaps like NA.
bool absent(float z) { return !std::isfinite(z); }

// Indices count from 1 and run from -xlen to +xlen.
double grid_x(const perspective_state &p, int32_t i) { return (i - 1) * static_cast<double>(p.dx) - p.xlen; }
double grid_y(const perspective_state &p, int32_t j) { return (j - 1) * static_cast<double>(p.dy) - p.ylen; }

void reset_horizons(perspective_state &p, int32_t height) {
    // With upper at 0 and lower at the picture height, each raster above row 0 counts as visible
    // until something has been drawn in its column.
    std::fill(p.upper.begin(), p.upper.end(), 0);
    std::fill(p.lower.begin(), p.lower.end(), height);
    p.run_kind = 0;
    p.touched.clear();
}

void size_horizons(perspective_state &p, int32_t columns) {
    // Columns are used as indices from 1, hence the extra entry; entry 0 is refused by point_ and
    // mask_.
    const size_t n = static_cast<size_t>(std::max(columns, 1024)) + 1;
    if (p.upper.size() == n) return;
    p.upper.assign(n, 0), p.lower.assign(n, 0), p.work_upper.assign(n, 0), p.work_lower.assign(n, 0);
    // Stamps and the line counter are cleared together, so no old stamp can match a new line.
    p.stamp.assign(n, 0);
    p.line = 0;
}

// The working horizons of a new line start as the horizons themselves;
// only the columns the line touches get an entry of their own.
void begin_line(perspective_state &p) {
    p.touched.clear();
    // A new number makes all earlier stamps stale without clearing them. When the counter wraps to
    // 0, old stamps could match again, so they are cleared and counting restarts at 1.
    if (++p.line == 0) std::fill(p.stamp.begin(), p.stamp.end(), 0), p.line = 1;
}

void commit_line(perspective_state &p) {
    // Publishing happens only once a line is complete, so a line is tested against what came
    // before it and never hides itself.
    for (int32_t x : p.touched) p.upper[x] = p.work_upper[x], p.lower[x] = p.work_lower[x];
    p.touched.clear();
}

void draw_edge(const raster &a, const raster &b) {
    if (a.na || b.na) return;
    const int32_t unused = 0;
    nmask_(&a.u, &a.v, &b.u, &b.v, &unused);
}

}  // namespace

extern "C" {

// ---- view ----

void rotarr_(float *a, const int32_t *nrow, const int32_t *ncol, const int32_t *code, int32_t *nrow2, int32_t *ncol2) {
    *nrow2 = *nrow, *ncol2 = *ncol;
    const int32_t n = *nrow * *ncol;
    // Reversing the whole column-ordered array turns both indices around, a half turn. Codes 2 and
    // 3 take it, and code 3 adds the quarter turn below.
    if (*code > 1) rever_(a, &n);
    if (*code % 2 != 0) {
        transr_(a, nrow2, ncol2);
        // Transposing and then reversing each column makes a quarter turn: the stored values 1 2 3
        // 4 of a 2 by 2 matrix become 1 3 2 4 and then 3 1 4 2. It moves (x, y) to (-y, x), as
        // vantag_ does with the eye.
        for (int32_t k = 0; k < *ncol2; k++) rever_(a + static_cast<ptrdiff_t>(k) * *nrow2, nrow2);
    }
}

void vantag_(float *z, const int32_t *nrow, const int32_t *ncol, int32_t *nrow2, int32_t *ncol2, float *ex, float *ey,
             int32_t *quad, const float *xlen, const float *ylen) {
    const float xl = *xlen, yl = *ylen;
    // An eye above the grid itself has no quadrant, so it is moved out to 1.5 times the half
    // extents on its own side; 0 counts as positive. With xl = 2, an ex of -1 becomes -3.
    if (std::fabs(*ex) <= xl && std::fabs(*ey) <= yl) {
        *ex = std::copysign(std::fabs(1.5f * xl), *ex < 0 ? -1.0f : 1.0f);
        *ey = std::copysign(std::fabs(1.5f * yl), *ey < 0 ? -1.0f : 1.0f);
    }
    int32_t q;
    if (*ex <= -xl && *ey <= yl)
        q = 1;
    else if (*ey > yl && *ex <= xl)
        q = 2;
    else if (*ex > xl && *ey > -yl)
        q = 3;
    else
        q = 4;
    // The number of quarter turns from the stored quadrant to the new one. The added 4 corrects a
    // negative remainder: from 4 to 1, -3 becomes 1.
    const int32_t r = ((q - *quad) % 4 + 4) % 4;
    *quad = q;
    rotarr_(z, nrow, ncol, &r, nrow2, ncol2);
    const float x = *ex, y = *ey;
    // The eye gets the same turn as the matrix, so their relation is unchanged. xlen and ylen are
    // only read and keep their order even after an odd turn.
    switch (r) {
    case 1: *ex = -y, *ey = x; break;
    case 2: *ex = -x, *ey = -y; break;
    case 3: *ex = y, *ey = -x; break;
    default: break;
    }
}

void cordm_(const int32_t *i, const int32_t *j, int32_t *iu, int32_t *iv, float *u, float *v, const float *z,
            const int32_t *flag, const int32_t *nx, const int32_t *ny) {
    if (*i < 1 || *i > *nx || *j < 1 || *j > *ny) rtl_abort("Error: cordm: grid point outside the grid");
    const perspective_state &p = perspective_st();
    double du, dv;
    project(p, grid_x(p, *i), grid_y(p, *j), z[static_cast<ptrdiff_t>(*i - 1) + static_cast<ptrdiff_t>(*j - 1) * *nx],
            du, dv);
    *u = static_cast<float>(du), *v = static_cast<float>(dv);
    // With a zero flag iu and iv stay untouched, so the caller must not read them.
    if (*flag != 0) {
        const raster r = to_raster(p, du, dv);
        *iu = r.u, *iv = r.v;
    }
}

void perspp_(const float *x, const float *y, const float *z, const int32_t *n, int32_t *iu, int32_t *iv) {
    const perspective_state &p = perspective_st();
    for (int32_t k = 0; k < *n; k++) {
        // A NaN or infinite value in any coordinate makes both rasters the integer NA.
        if (absent(x[k]) || absent(y[k]) || absent(z[k])) {
            iu[k] = iv[k] = integer_na;
            continue;
        }
        double u, v;
        project(p, x[k], y[k], z[k], u, v);
        const raster r = to_raster(p, u, v);
        iu[k] = r.u, iv[k] = r.v;
    }
}

void persp_(const float *z, const float *xlen, const float *ylen, const float *ex, const float *ey, const float *ez,
            const int32_t *nx, const int32_t *ny, const int32_t *width, const int32_t *height) {
    const int32_t NX = *nx, NY = *ny, W = *width, H = *height;
    if (NX > max_grid || NY > max_grid) rtl_abort("Error: Too large an input matrix");
    // The grid spacing divides by nx - 1 and ny - 1, and the eye's slice
    // needs a row beyond it: both are refused before anything is set.
    if (NX < 2 || NY < 2) rtl_abort("Error: persp needs a matrix of at least 2 rows and 2 columns");
    // The comparisons are negated so that NaN is refused as well.
    if (!(*xlen > 0) || !(*ylen > 0) || absent(*xlen) || absent(*ylen))
        rtl_abort("Error: persp needs finite positive half extents xlen and ylen");
    if (absent(*ex) || absent(*ey) || absent(*ez)) rtl_abort("Error: persp needs a finite eye point");
    if (!(*ey < *ylen)) rtl_abort("Error: persp needs the eye before the far edge of the grid (ey < ylen)");
    // This distance is the divisor of both ku and kv.
    if (!(std::hypot(*ex, *ey) > 0)) rtl_abort("Error: persp needs the eye outside the vertical through the origin");
    // The scale below sets aside 20 rasters in each direction, so a smaller picture would leave no
    // room for the surface.
    if (W < 21 || H < 21 || W > max_columns) rtl_abort("Error: persp needs a picture of 21 to 1048576 rasters a side");

    perspective_state &p = perspective_st();
    plots_st().iseg_count = 0;
    float *w = bgrp();
    // flsegs3_ overwrites these three words with each kind's settings; they are put back after the
    // final flush.
    const float saved_col = std::trunc(w[col]), saved_lty = std::trunc(w[lty]), saved_lwd = std::trunc(w[lwd]);

    p.nx = NX, p.ny = NY, p.ex = *ex, p.ey = *ey, p.ez = *ez, p.xlen = *xlen, p.ylen = *ylen;
    const double rho = std::hypot(static_cast<double>(*ex), static_cast<double>(*ey));
    p.R = static_cast<float>(std::sqrt(static_cast<double>(*ex) * *ex + static_cast<double>(*ey) * *ey +
                                       static_cast<double>(*ez) * *ez));
    p.dx = 2 * *xlen / static_cast<float>(NX - 1);
    p.dy = 2 * *ylen / static_cast<float>(NY - 1);
    p.kv = static_cast<float>(p.R / rho);
    p.ku = static_cast<float>(1 / rho);

    auto zat = [&](int32_t i, int32_t j) {
        return z[static_cast<ptrdiff_t>(i - 1) + static_cast<ptrdiff_t>(j - 1) * NX];
    };
    // Extent of the picture.
    double umin = 1e38, umax = -1e38, vmin = 1e38, vmax = -1e38, zmin = 1e38, zmax = -1e38;
    bool any = false;
    auto extend = [&](double u, double v) {
        umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    };
    for (int32_t j = 1; j <= NY; j++)
        for (int32_t i = 1; i <= NX; i++) {
            const float zv = zat(i, j);
            if (absent(zv)) continue;
            double u, v;
            project(p, grid_x(p, i), grid_y(p, j), zv, u, v);
            extend(u, v);
            zmin = std::min(zmin, static_cast<double>(zv)), zmax = std::max(zmax, static_cast<double>(zv));
            any = true;
        }
    // Without a finite height the extents would still be the reversed starting values, and the
    // scale would be meaningless.
    if (!any) rtl_abort("Error: No nonmissing data");
    // Missing corners are framed at mid height, so the picture holds the grid's corners.
    const int32_t corner_at[4][2] = {{1, 1}, {NX, 1}, {1, NY}, {NX, NY}};
    for (const auto &c : corner_at)
        if (absent(zat(c[0], c[1]))) {
            double u, v;
            project(p, grid_x(p, c[0]), grid_y(p, c[1]), static_cast<float>((zmin + zmax) / 2), u, v);
            extend(u, v);
        }
    // One scale for both directions preserves the shape and leaves at least 10 rasters on each
    // side. In a 220 by 220 picture, spans of 4 and 2 give min(50, 100) = 50; u from -2 to 2 then
    // gets the offset 110 and fills 10 to 210.
    const double s = std::min((W - 20) / (umax - umin), (H - 20) / (vmax - vmin));
    p.s = static_cast<float>(s);
    p.ox = static_cast<float>((W - s * (umax + umin)) / 2);
    p.oy = static_cast<float>((H - s * (vmax + vmin)) / 2);

    // Drops segments still buffered from a drawing that did not finish.
    clsegs3_();
    size_horizons(p, W);

    auto grid = [&](int32_t i, int32_t j) {
        const float zv = zat(i, j);
        // The default raster is marked missing, so draw_edge skips both edges that would meet
        // here.
        if (absent(zv)) return raster{};
        double u, v;
        project(p, grid_x(p, i), grid_y(p, j), zv, u, v);
        return to_raster(p, u, v);
    };
    // The eye's slice through the surface: row J and the one before it
    // enclose y = ey; an eye in front of the grid slices along row 1.
    const bool in_front = *ey <= -*ylen;
    // With ylen = 2, spacing 1 and ey = 0.5 this is 4.5, cut to 4: rows 3 and 4 lie at y = 0 and y
    // = 1, around the eye.
    int32_t J = *ey < -*ylen ? 2 : static_cast<int32_t>(std::trunc((*ey + *ylen) / p.dy + 2));
    // Guards against rounding; both row J and row J - 1 must exist for the interpolation.
    J = std::clamp(J, 2, NY);
    std::vector<raster> slice(static_cast<size_t>(NX) + 1), last(static_cast<size_t>(NX) + 1);
    for (int32_t i = 1; i <= NX; i++) {
        if (in_front) {
            slice[i] = grid(i, 1);
            continue;
        }
        const float a = zat(i, J - 1), b = zat(i, J);
        // The slice point keeps its missing mark if either neighbour is absent, since no height
        // can be interpolated.
        if (absent(a) || absent(b)) continue;
        const double f = (*ey - grid_y(p, J - 1)) / p.dy;
        double u, v;
        project(p, grid_x(p, i), *ey, a + f * (b - a), u, v);
        slice[i] = to_raster(p, u, v);
    }

    // Makes user coordinates equal to rasters, so buffered segments can be drawn without
    // conversion.
    w[usr] = 1, w[usr + 1] = static_cast<float>(W + 1), w[usr + 2] = 0, w[usr + 3] = static_cast<float>(H);
    zscalz_();

    // One pass: rows going outward from the slice (outward = +1: J..ny;
    // -1: J-1..1), every edge drawn nearest first along diagonals.
    auto pass = [&](bool far_side) {
        // Each pass starts with empty horizons, so the surfaces on the two sides of the slice do
        // not hide one another.
        reset_horizons(p, H);
        raster prev = slice[1];
        if (far_side)
            for (int32_t r = J; r <= NY; r++) draw_edge(prev, grid(1, r)), prev = grid(1, r);
        else
            for (int32_t r = J - 1; r >= 1; r--) draw_edge(prev, grid(1, r)), prev = grid(1, r);
        // The slice is a real grid row only when the eye is in front; otherwise it is interpolated
        // and serves just as the starting end of the column edges.
        if (far_side && in_front)
            for (int32_t i = 2; i <= NX; i++) draw_edge(slice[i - 1], slice[i]);
        // last[c] holds the most recently drawn raster of column c, at first its slice point, and
        // so the inner end of that column's next edge.
        for (int32_t i = 2; i <= NX; i++) last[i] = slice[i];
        // The rows and NX - 1 columns of new points make rows + columns - 1 diagonals. With NX =
        // 4, NY = 5 and J = 3, the far side has 3 rows and 5 diagonals, the near side 2 rows and
        // 4.
        const int32_t diagonals = far_side ? NY + NX - J - 1 : NX + J - 3;
        for (int32_t d = 1; d <= diagonals; d++) {
            raster carried;
            for (int32_t c = 1; c <= d; c++) {
                // Along a diagonal c moves right while r comes back one row at a time towards the
                // slice.
                const int32_t r = far_side ? J + d - c : J - d + c - 1;
                if (r < 1 || r > NY || c + 1 > NX) continue;
                // The left neighbour was already projected on the previous diagonal and saved one
                // step ago, before its entry in last was replaced. In the first column, or on an
                // outer row whose preceding step was skipped, nothing was saved and it is
                // projected again.
                const raster L = (c == 1 || r == 1 || r == NY) ? grid(c, r) : carried;
                const raster P = grid(c + 1, r);
                draw_edge(P, L);
                draw_edge(P, last[c + 1]);
                // Must be taken before the next line overwrites the entry; the following step
                // needs it as its left neighbour.
                carried = last[c + 1];
                last[c + 1] = P;
            }
        }
    };
    pass(true);
    if (!in_front) pass(false);

    // Draws the partly filled buffers. This has to come before the three words are restored,
    // because it changes them.
    for (int32_t kind = 1; kind <= 3; kind++) flsegs3_(&kind);
    w[col] = saved_col, w[lty] = saved_lty, w[lwd] = saved_lwd;
}

// ---- hidden-line masking ----

void nmask_(const int32_t *x1, const int32_t *y1, const int32_t *x2, const int32_t *y2, const int32_t *) {
    int32_t x = *x1, y = *y1;
    const int32_t a = std::abs(*x2 - *x1), b = std::abs(*y2 - *y1);
    const int32_t sx = *x2 >= *x1 ? 1 : -1, sy = *y2 >= *y1 ? 1 : -1;
    // code tells point_ where it is on the edge: 0 for the first raster, 1 for those between, 2
    // for the last. An edge of zero length sends only the 2.
    int32_t q = 0, th = 0, code = 0;
    if (a >= b) {
        while (x != *x2) {
            point_(&x, &y, &code);
            code = 1;
            // Integer stepping along the longer axis: q collects the shorter distance, and passing
            // th moves the other coordinate by one. From (0, 0) to (4, 2) it visits (0, 0), (1,
            // 0), (2, 1), (3, 1), (4, 2).
            if (q > th) th += a - q, y += sy, q = 0;
            q += b, x += sx;
        }
    } else {
        while (y != *y2) {
            point_(&x, &y, &code);
            code = 1;
            if (q > th) th += b - q, x += sx, q = 0;
            q += a, y += sy;
        }
    }
    const int32_t end = 2;
    point_(x2, y2, &end);
}

void point_(const int32_t *x, const int32_t *y, const int32_t *code) {
    perspective_state &p = perspective_st();
    const int32_t X = *x, Y = *y;
    if (X < 1 || static_cast<size_t>(X) >= p.upper.size()) return;
    // Compares with the committed horizons, not the working ones. Between 40 and 80, Y = 90 is
    // kind 1, 30 is kind 3, and 60 or a value equal to either horizon is kind 2, hidden.
    const int32_t kind = Y > p.upper[X] ? 1 : Y < p.lower[X] ? 3 : 2;
    if (*code == 0 || p.run_kind == 0) {
        begin_line(p);
        p.run_kind = kind, p.run_x = X, p.run_y = Y;
    } else if (kind != p.run_kind) {
        // The finished run ends at the previous raster and the new one starts at this one.
        adsegs3_(&p.run_x, &p.run_y, &p.prev_x, &p.prev_y, &p.run_kind);
        p.run_kind = kind, p.run_x = X, p.run_y = Y;
    }
    if (*code == 2) {
        adsegs3_(&p.run_x, &p.run_y, &X, &Y, &p.run_kind);
        p.run_kind = 0;
    }
    // On the first touch of a column its working entries are copied from the horizons; later
    // rasters of the same line only widen them.
    if (p.stamp[X] != p.line) {
        p.stamp[X] = p.line;
        p.work_upper[X] = p.upper[X], p.work_lower[X] = p.lower[X];
        p.touched.push_back(X);
    }
    p.work_lower[X] = std::min(p.work_lower[X], Y);
    p.work_upper[X] = std::max(p.work_upper[X], Y);
    // Comes after the last raster has been entered, so the whole line joins the horizons.
    if (*code == 2) commit_line(p);
    p.prev_x = X, p.prev_y = Y;
}

void adsegs3_(const int32_t *x0, const int32_t *y0, const int32_t *x1, const int32_t *y1, const int32_t *kind) {
    if (*kind < 1 || *kind > 3) return;
    perspective_state &p = perspective_st();
    const int k = *kind - 1;
    // A width of 0 switches a kind off: its segments are never stored, though the line still
    // raises the horizons.
    if (p.kind_lwd[k] == 0) return;
    const int32_t n = p.seg_count[k];
    p.seg[k][0][n] = static_cast<float>(*x0), p.seg[k][1][n] = static_cast<float>(*y0);
    p.seg[k][2][n] = static_cast<float>(*x1), p.seg[k][3][n] = static_cast<float>(*y1);
    // Flushing at 20 empties the buffer at once, so the index used above stays below 20.
    if (++p.seg_count[k] == 20) flsegs3_(kind);
}

void flsegs3_(const int32_t *kind) {
    if (*kind < 1 || *kind > 3) return;
    perspective_state &p = perspective_st();
    const int k = *kind - 1;
    const int32_t n = p.seg_count[k];
    if (n == 0) return;
    float *w = bgrp();
    w[lwd] = static_cast<float>(p.kind_lwd[k]);
    w[lty] = static_cast<float>(p.kind_lty[k]);
    w[col] = static_cast<float>(p.kind_col[k]);
    // Cleared before drawing; n keeps the count for the call.
    p.seg_count[k] = 0;
    segmtz_(p.seg[k][0], p.seg[k][1], p.seg[k][2], p.seg[k][3], &n);
}

void clsegs3_() {
    perspective_state &p = perspective_st();
    for (int32_t &n : p.seg_count) n = 0;
}

void peropt_(int32_t *lty_, int32_t *col_, int32_t *lwd_) {
    perspective_state &p = perspective_st();
    for (int k = 0; k < 3; k++) {
        // Swapping hands the previous settings back in the caller's arrays, so a second call with
        // the same arrays restores them.
        std::swap(p.kind_lty[k], lty_[k]);
        std::swap(p.kind_col[k], col_[k]);
        std::swap(p.kind_lwd[k], lwd_[k]);
    }
}

// Extends one horizon along a straight line without drawing anything, writing directly to the
// committed values. It can only raise the upper horizon or lower the lower one.
void mask_(const int32_t *x1, const int32_t *y1, const int32_t *x2, const int32_t *y2, const int32_t *upper) {
    perspective_state &p = perspective_st();
    const bool up = logical_true(upper);
    auto set = [&](int32_t x, int32_t y) {
        if (x < 1 || static_cast<size_t>(x) >= p.upper.size()) return;
        if (up)
            p.upper[x] = std::max(p.upper[x], y);
        else
            p.lower[x] = std::min(p.lower[x], y);
    };
    // A vertical line touches one column, where only its outermost end matters; it would also make
    // the span 0, the divisor below.
    if (*x1 == *x2) return set(*x1, up ? std::max(*y1, *y2) : std::min(*y1, *y2));
    const bool first = *x1 < *x2;
    const int32_t xs = first ? *x1 : *x2, ys = first ? *y1 : *y2, ye = first ? *y2 : *y1;
    const int32_t span = std::abs(*x2 - *x1);
    // Both ends are included, and the product is formed in 64 bits so it cannot overflow. From
    // (10, 0) to (14, 2) the heights are 0, 0, 1, 1, 2.
    for (int32_t k = 0; k <= span; k++)
        set(xs + k, ys + static_cast<int32_t>((static_cast<int64_t>(k) * (ye - ys)) / span));
}

}  // extern "C"
