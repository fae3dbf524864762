// Contour lines of a surface on a rectangular grid, found cell by cell as
// short segments and joined into polylines.  Two tracers live here: the
// library's (cont2z_ with the saddle test zzspzz_, joined by zcnctz_) and
// the one S reaches by .C (S_contour over contour_cell and
// contour_triangle, joined by zcnctb_, which also feeds the save files).
#include "graphics/plots/contours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plot_types.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/text.h"

KELB_ARG_SIGNATURES(grz_contour_signatures) = {
    {"zzspzz_", "level:real[1] z:real[ldz*ny] i:int[1] j:int[1] nx:int ldz:int ny:int result:lgl[1]"},
    {"cont2z_", "x:real[nx] nx:int y:real[ny] ny:int z:real[ldz*ny] ldz:int levels:real[nlev] nlev:int "
                "labcex:real[1]"},
    {"contrz_", "x:real[nx] nx:int y:real[ny] ny:int z:real[ldz*ny] ldz:int levels:real[nlev] nlev:int"},
    {"zcnctz_", "level:real[1] x:real[n] y:real[n] n:int labcex:real[1]"},
    {"zcnctb_", "level:real[1] x:real[n] y:real[n] n:int label:int[1] draw:int[1]"},
    {"S_contour", "x:real[nx] y:real[ny] z:real[nx*ny] nx:int ny:int levels:real[nlevels] nlevels:int "
                  "draw:int[1] label:int[1] method:int[1]"},
    {"contour_cell", "corners:real[12] level:dbl[1] method:int[1]"},
    {"contour_triangle", "corners:real[9] level:dbl[1]"},
};

namespace {

using namespace bgrp_word;

bool missing(float v) { return std::isnan(v); }

// ---- the saddle test ----

// One group of four outer neighbours: a neighbour outside the grid takes
// the value across the cell from it (1 <-> 3, 2 <-> 4), and one whose
// replacement lies outside too (a grid two points wide or high) is
// missing.  Then every missing value takes the first present one.
struct neighbours {
    float v[4];
    bool empty = false;
    float lo = 0, hi = 0;
};

neighbours gather(const float *z, int32_t ldz, int32_t nx, int32_t ny, const int32_t (&at)[4][2]) {
    auto inside = [&](int k) { return at[k][0] >= 1 && at[k][0] <= nx && at[k][1] >= 1 && at[k][1] <= ny; };
    auto value = [&](int k) {
        return z[static_cast<ptrdiff_t>(at[k][0] - 1) + static_cast<ptrdiff_t>(at[k][1] - 1) * ldz];
    };
    neighbours g;
    for (int k = 0; k < 4; k++) {
        const int across = (k + 2) % 4;
        g.v[k] = inside(k) ? value(k) : inside(across) ? value(across) : NAN;
    }
    int first = -1;
    for (int k = 0; k < 4 && first < 0; k++)
        if (!missing(g.v[k])) first = k;
    if (first < 0) {
        g.empty = true;
        return g;
    }
    for (float &v : g.v)
        if (missing(v)) v = g.v[first];
    g.lo = std::min({g.v[0], g.v[1], g.v[2], g.v[3]});
    g.hi = std::max({g.v[0], g.v[1], g.v[2], g.v[3]});
    return g;
}

bool saddle_joins_top_left(float level, const float *z, int32_t i, int32_t j, int32_t nx, int32_t ldz, int32_t ny) {
    auto at = [&](int32_t a, int32_t b) {
        return z[static_cast<ptrdiff_t>(a - 1) + static_cast<ptrdiff_t>(b - 1) * ldz];
    };
    const float c00 = at(i, j), c10 = at(i + 1, j), c01 = at(i, j + 1), c11 = at(i + 1, j + 1);
    const int32_t a_at[4][2] = {{i - 1, j}, {i + 1, j + 2}, {i + 2, j + 1}, {i, j - 1}};
    const int32_t b_at[4][2] = {{i - 1, j + 1}, {i, j + 2}, {i + 2, j}, {i + 1, j - 1}};
    const neighbours A = gather(z, ldz, nx, ny, a_at), B = gather(z, ldz, nx, ny, b_at);
    const float L = level;
    if (c00 <= L) {
        const bool a = !A.empty && L < A.lo, b = !B.empty && B.hi < L;
        if (a || b) return a;
        const float minA = A.empty ? c01 : A.lo, maxB = B.empty ? c00 : B.hi;
        return std::min(c01, c10) - std::max({c00, c11, maxB}) < std::min({c01, c10, minA}) - std::max(c00, c11);
    }
    const bool a = !A.empty && A.hi < L, b = !B.empty && L < B.lo;
    if (a || b) return a;
    const float maxA = A.empty ? c01 : A.hi, minB = B.empty ? c00 : B.lo;
    return std::min({c00, c11, minB}) - std::max(c01, c10) < std::min(c00, c11) - std::max({c01, c10, maxA});
}

// ---- joining ----

// Two points of a chain match within a tenth of a raster in user units.
// Before a plot is scaled (no device, or user units not set up) the
// tolerance is not finite and the points must agree exactly.
struct tolerance {
    float tx, ty;
    tolerance() {
        const float *w = bgrp();
        tx = 0.1f * w[rsz] / w[uin];
        ty = 0.1f * w[rsz + 1] / w[uin + 1];
        if (!std::isfinite(tx) || tx < 0) tx = 0;
        if (!std::isfinite(ty) || ty < 0) ty = 0;
    }
    bool match(float x0, float y0, float x1, float y1) const {
        return std::fabs(x0 - x1) <= tx && std::fabs(y0 - y1) <= ty;
    }
};

// Joins the segments (consecutive point pairs of x, y) into chains and
// hands each finished chain to done(cx, cy, count).  The chain grows in
// both directions inside storage-stack space of 2n + 4 words, starting in
// the middle of each half.
template <typename Done>
void join_segments(const float *x, const float *y, int32_t n, Done done) {
    const int32_t segments = n / 2;
    if (segments < 1) return;
    const int32_t words = 2 * n + 4, real = 3;
    const int32_t base = jstkgt_(&words, &real);
    float *cx = reinterpret_cast<float *>(item_address(base));
    float *cy = cx + (n + 2);
    const tolerance tol;
    // The segments not yet used, in stored order.
    std::vector<int32_t> left;
    left.reserve(static_cast<size_t>(segments));
    for (int32_t k = 0; k < segments; k++) left.push_back(k);
    size_t next = 0;
    while (next < left.size()) {
        const int32_t s = left[next];
        left.erase(left.begin() + static_cast<ptrdiff_t>(next));
        int32_t front = n / 2 + 1, back = front + 1;  // chain occupies [front, back)
        cx[front] = x[2 * s], cy[front] = y[2 * s];
        cx[front + 1] = x[2 * s + 1], cy[front + 1] = y[2 * s + 1];
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t r = next; r < left.size(); r++) {
                const int32_t k = left[r];
                const float ax = x[2 * k], ay = y[2 * k], bx = x[2 * k + 1], by = y[2 * k + 1];
                const float fx = cx[front], fy = cy[front], ex = cx[back], ey = cy[back];
                if (tol.match(ax, ay, fx, fy))
                    --front, cx[front] = bx, cy[front] = by;
                else if (tol.match(ax, ay, ex, ey))
                    ++back, cx[back] = bx, cy[back] = by;
                else if (tol.match(bx, by, ex, ey))
                    ++back, cx[back] = ax, cy[back] = ay;
                else if (tol.match(bx, by, fx, fy))
                    --front, cx[front] = ax, cy[front] = ay;
                else
                    continue;
                left.erase(left.begin() + static_cast<ptrdiff_t>(r));
                grew = true;
                break;
            }
        }
        done(cx + front, cy + front, back - front + 1);
    }
    const int32_t one = 1;
    jstkrl_(&one);
}

// The level written at the middle of the chain's first segment.
void label_chain(float level, const float *cx, const float *cy) {
    const float mx = 0.5f * (cx[0] + cx[1]), my = 0.5f * (cy[0] + cy[1]);
    realz_(&mx, &my, &level);
}

// ---- the library's tracer ----

struct crossing {
    bool on = false;
    float x = 0, y = 0;
};

// The crossings of one cell's four edges (bottom, right, top, left) for
// cont2z_: t measures from the corner with the smaller coordinate.
void cell_crossings(const float *x, const float *y, const float (&c)[4], int32_t i, int32_t j, float L,
                    crossing (&e)[4]) {
    for (int k = 0; k < 4; k++) {
        const float a = c[k], b = c[(k + 1) % 4];
        e[k].on = false;
        if (missing(a) || missing(b)) continue;
        // t = 1 on an edge lying at the level: the crossing is the edge's
        // end corner, like any other t before the turn of edges 3 and 4.
        float t;
        if (!std::isfinite(a) || !std::isfinite(b)) {
            // (L - a) / (b - a) is 0 or NaN with an infinite end: the edge is
            // crossed when the level lies between its ends, at the finite one.
            if (!(std::min(a, b) <= L && L <= std::max(a, b)) || a == b) continue;
            t = std::isfinite(a) ? 0.0f : std::isfinite(b) ? 1.0f : 0.5f;
        } else if (a != b) {
            t = (L - a) / (b - a);
            if (!(t >= 0.0f && t <= 1.0f)) continue;
        } else if (a == L) {
            t = 1.0f;
        } else {
            continue;
        }
        if (k >= 2) t = 1.0f - t;
        e[k].on = true;
        const float xi = x[i - 1], xn = x[i], yj = y[j - 1], yn = y[j];
        switch (k) {
        case 0: e[k].x = xi + t * (xn - xi), e[k].y = yj; break;
        case 1: e[k].x = xn, e[k].y = yj + t * (yn - yj); break;
        case 2: e[k].x = xi + t * (xn - xi), e[k].y = yn; break;
        default: e[k].x = xi, e[k].y = yj + t * (yn - yj); break;
        }
    }
}

}  // namespace

extern "C" {

void zzspzz_(const float *level, const float *z, const int32_t *i, const int32_t *j, const int32_t *nx,
             const int32_t *ldz, const int32_t *ny, int32_t *result) {
    // The cell's own corners are read; a cell outside the grid would read past it.
    if (*i < 1 || *i >= *nx || *j < 1 || *j >= *ny || *ldz < *nx)
        rtl_abort("Error: zzspzz: the cell is not inside the grid");
    *result = saddle_joins_top_left(*level, z, *i, *j, *nx, *ldz, *ny) ? -1 : 0;
}

void zcnctz_(const float *level, const float *x, const float *y, int32_t *n, const float *labcex) {
    const float L = *level;
    const bool labels = *labcex > 0;
    join_segments(x, y, *n, [&](const float *cx, const float *cy, int32_t count) {
        linesz_(cx, cy, &count);
        if (labels) label_chain(L, cx, cy);
    });
    *n = 1;
}

void zcnctb_(const float *level, const float *x, const float *y, int32_t *n, const int32_t *label,
             const int32_t *draw) {
    const float L = *level;
    const bool drawing = *draw != 0, labels = drawing && *label != 0;
    join_segments(x, y, *n, [&](const float *cx, const float *cy, int32_t count) {
        if (drawing) linesz_(cx, cy, &count);
        savecont_(&L, cx, cy, &count);
        if (labels) label_chain(L, cx, cy);
    });
    *n = 1;
}

void cont2z_(const float *x, const int32_t *nx, const float *y, const int32_t *ny, const float *z,
             const int32_t *ldz, const float *levels, const int32_t *nlev, const float *labcex) {
    if (*nx < 2 || *ny < 2 || *nlev < 1) return;  // no cell, or nothing to contour
    if (*ldz < *nx) rtl_abort("Error: cont2z: leading dimension smaller than the grid");
    const int64_t cells = static_cast<int64_t>(*nx - 1) * (*ny - 1);
    const int32_t m = static_cast<int32_t>(std::min<int64_t>(8 * cells, 2000)), half = m / 2, real = 3;
    const int32_t base = jstkgt_(&m, &real);
    float *bx = reinterpret_cast<float *>(item_address(base));
    float *by = bx + half;

    float *w = bgrp();
    const bool widened = w[xpd] <= 0.5f;
    if (widened) w[xpd] = 1.0f, zscalz_();
    const float e = w[cex_abs] / w[base_cex];
    if (*labcex > 0) spcexz_(labcex);

    int32_t held = 0;
    for (int32_t l = 0; l < *nlev; l++) {
        const float L = levels[l];
        auto join = [&] {
            zcnctz_(&L, bx, by, &held, labcex);
            held = 0;
        };
        held = 0;
        for (int32_t i = 1; i < *nx; i++) {
            for (int32_t j = 1; j < *ny; j++) {
                auto at = [&](int32_t a, int32_t b) {
                    return z[static_cast<ptrdiff_t>(a - 1) + static_cast<ptrdiff_t>(b - 1) * *ldz];
                };
                const float c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                crossing ed[4];
                cell_crossings(x, y, c, i, j, L, ed);
                const int code = (ed[0].on ? 1 : 0) + (ed[1].on ? 2 : 0) + (ed[2].on ? 4 : 0) + (ed[3].on ? 8 : 0);
                const crossing &bottom = ed[0], &right = ed[1], &top = ed[2], &lft = ed[3];
                auto put = [&](const crossing &a, const crossing &b) {
                    bx[held] = a.x, by[held] = a.y, held++;
                    bx[held] = b.x, by[held] = b.y, held++;
                };
                switch (code) {
                case 3: put(bottom, right); break;
                case 5: case 7: case 13: put(bottom, top); break;
                case 6: put(right, top); break;
                case 9: put(lft, bottom); break;
                case 10: case 11: case 14: put(right, lft); break;
                case 12: put(top, lft); break;
                case 15: {
                    int32_t joins = 0;
                    zzspzz_(&L, z, &i, &j, nx, ldz, ny, &joins);
                    if (joins & 1)
                        put(top, lft), put(bottom, right);
                    else
                        put(lft, bottom), put(right, top);
                    break;
                }
                default: break;
                }
                if (held > half) rtl_abort("Error: cont2z : Allocated too little space -- Vexal may crash soon");
                if (held > half - 8) join();
            }
        }
        join();
    }

    const int32_t one = 1;
    jstkrl_(&one);
    if (*labcex > 0) spcexz_(&e);
    if (widened) w[xpd] = 0.0f, zscalz_();
}

void contrz_(const float *x, const int32_t *nx, const float *y, const int32_t *ny, const float *z,
             const int32_t *ldz, const float *levels, const int32_t *nlev) {
    if (*nx < 1 || *ny < 1) return;
    const float *w = bgrp();
    const int32_t bottom = 1, left = 2, scale_only = 2, yes = -1;
    const char blank = ' ';
    const int32_t kx = static_cast<int32_t>(std::trunc(w[lab])), ky = static_cast<int32_t>(std::trunc(w[lab + 1]));
    stdaxz_(&bottom, &blank, &x[0], &x[*nx - 1], &kx, &scale_only, 1);
    stdaxz_(&left, &blank, &y[0], &y[*ny - 1], &ky, &scale_only, 1);
    const float labcex = w[cex_abs] / w[base_cex];
    cont2z_(x, nx, y, ny, z, ldz, levels, nlev, &labcex);
    saxisz_(&bottom, &yes, &yes);
    saxisz_(&left, &yes, &yes);
    boxz_();
}

// ---- the tracer reached by .C ----

namespace {

struct corner {
    double x, y, z;
};

void append_point(plots_state &s, double x, double y) {
    // S_contour joins at 1992 points; a direct caller that fills the buffers
    // is stopped before it writes past them.
    if (s.contour_count >= 2000) rtl_abort("Error: contour: the crossing buffers are full");
    s.contour_x[s.contour_count] = static_cast<float>(x);
    s.contour_y[s.contour_count] = static_cast<float>(y);
    s.contour_count++;
}

// The crossing of edge (a, b) with the level, when z1 < L <= z2 or
// z2 < L <= z1.
bool edge_crossing(const corner &a, const corner &b, double L, double &x, double &y) {
    if (!((a.z < L && L <= b.z) || (b.z < L && L <= a.z))) return false;
    const double d = b.z - a.z;
    if (std::isfinite(d)) {
        x = ((b.z - L) * a.x + (L - a.z) * b.x) / d;
        y = ((b.z - L) * a.y + (L - a.z) * b.y) / d;
    } else {
        // An infinite end: the interpolation's limit is the finite corner
        // (the middle when both ends are infinite), not the NaN of inf / inf.
        const double f = std::isfinite(a.z) ? 0.0 : std::isfinite(b.z) ? 1.0 : 0.5;
        x = a.x + f * (b.x - a.x);
        y = a.y + f * (b.y - a.y);
    }
    return true;
}

void triangle(const corner (&t)[3], double L) {
    double px[2], py[2];
    int found = 0;
    for (int k = 0; k < 3 && found < 2; k++)
        if (edge_crossing(t[k], t[(k + 1) % 3], L, px[found], py[found])) found++;
    if (found < 2) return;
    plots_state &s = plots_st();
    append_point(s, px[0], py[0]);
    append_point(s, px[1], py[1]);
}

void cell(const corner (&c)[4], double L, int32_t method) {
    plots_state &s = plots_st();
    if (method == 0) {
        double px[4], py[4];
        int found = 0;
        for (int k = 0; k < 4; k++) {
            const corner &a = c[k], &b = c[(k + 1) % 4];
            if (std::isnan(a.z) || std::isnan(b.z)) continue;
            if (edge_crossing(a, b, L, px[found], py[found])) found++;
        }
        if (found == 2) {
            append_point(s, px[0], py[0]);
            append_point(s, px[1], py[1]);
        } else if (found == 4) {
            const double z0 = c[0].z, z1 = c[1].z, z2 = c[2].z, z3 = c[3].z;
            const int pairs[2][2][2] = {{{0, 3}, {1, 2}}, {{0, 1}, {2, 3}}};
            const auto &p = pairs[z0 * z2 - z1 * z3 <= (z0 + z2 - z1 - z3) * L ? 0 : 1];
            for (const auto &seg : p) {
                append_point(s, px[seg[0]], py[seg[0]]);
                append_point(s, px[seg[1]], py[seg[1]]);
            }
        }
        return;
    }
    int present = 0;
    double sum = 0;
    for (const corner &k : c)
        if (!std::isnan(k.z)) present++, sum += k.z;
    if (present <= 2) return;
    const corner centre{(c[0].x + c[1].x) / 2, (c[0].y + c[3].y) / 2, sum / present};
    for (int k = 0; k < 4; k++) {
        const corner &a = c[k], &b = c[(k + 1) % 4];
        if (std::isnan(a.z) || std::isnan(b.z)) continue;
        const corner t[3] = {a, b, centre};
        triangle(t, L);
    }
}

corner corner_of(const float *p) { return {p[0], p[1], p[2]}; }

}  // namespace

void contour_cell(const float *corners, const double *level, const int32_t *method) {
    const corner c[4] = {corner_of(corners), corner_of(corners + 3), corner_of(corners + 6), corner_of(corners + 9)};
    cell(c, *level, *method);
}

void contour_triangle(const float *corners, const double *level) {
    const corner t[3] = {corner_of(corners), corner_of(corners + 3), corner_of(corners + 6)};
    triangle(t, *level);
}

void S_contour(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
               const float *levels, const int32_t *nlevels, const int32_t *draw, const int32_t *label,
               const int32_t *method) {
    plots_state &s = plots_st();
    const int32_t n1 = *nx, n2 = *ny;
    for (int32_t l = 0; l < *nlevels; l++) {
        const float L = levels[l];
        const double level = L;
        s.contour_count = 0;
        auto join = [&] {
            int32_t held = s.contour_count;
            zcnctb_(&L, s.contour_x, s.contour_y, &held, label, draw);
            s.contour_count = 0;
        };
        for (int32_t i = 0; i + 1 < n1; i++) {
            for (int32_t j = 0; j + 1 < n2; j++) {
                const float *z0 = z + static_cast<ptrdiff_t>(i) + static_cast<ptrdiff_t>(j) * n1, *z1 = z0 + n1;
                // A crossing needs a corner below the level and one at or
                // above it (missing corners are neither), for both methods:
                // the centre's mean lies within the corners' range.
                const bool below = z0[0] < L || z0[1] < L || z1[0] < L || z1[1] < L;
                const bool above = z0[0] >= L || z0[1] >= L || z1[0] >= L || z1[1] >= L;
                if (!below || !above) continue;
                auto at = [&](int32_t a, int32_t b) {
                    return corner{x[a], y[b], z[static_cast<ptrdiff_t>(a) + static_cast<ptrdiff_t>(b) * n1]};
                };
                const corner c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                cell(c, level, *method);
                if (s.contour_count >= 1992) join();
            }
        }
        join();
    }
}

}  // extern "C"
