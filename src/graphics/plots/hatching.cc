// Hatching and shading with lines through linesz_ and fills through polyz_,
// so they reach the device with the current lty, lwd and col.  The number
// of lines is bounded before drawing: a spacing that would ask for more
// than max_lines lines over the figure is refused rather than looped over.
#include "graphics/plots/hatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(grz_hatching_signatures) = {
    {"hatch_", "x:real[n] y:real[n] n:int spacing:real[1] angle:real[1]"},
    {"hatch2_", "x:real[np] y:real[np] np:int spacing:real[1] angle:real[1] wx:real[np] wy:real[np]"},
    {"shadez_", "angle:real[1] density:real[1] x1:real[1] x2:real[1] y1:real[1] y2:real[1] xr:real[1] yr:real[1]"},
    {"solbar_", "x1:real[1] x2:real[1] y1:real[1] y2:real[1]"},
    {"bhtchz_", "z:real[nrow*ncol] nrow:int ncol:int centre:real[ncol] width:real[ncol] horiz:int[1] "
                "ignored:int[1] colour:real[nrow*ncol] angle:real[nrow*ncol] density:real[nrow*ncol]"},
};

namespace {

using namespace bgrp_word;

constexpr float tol = 0.0001f;
constexpr float max_lines = 1.0e7f;

void refuse(const char *name, const char *message) {
    zerrpz_(name, message, std::strlen(name), std::strlen(message));
}

void segment(float x0, float y0, float x1, float y1) {
    const float x[2] = {x0, x1}, y[2] = {y0, y1};
    const int32_t two = 2;
    linesz_(x, y, &two);
}

float angle_in_half_turn(float a) {
    a = std::fmod(a, 180.0f);
    return a < 0 ? a + 180.0f : a;
}

bool same_sign(float a, float b) { return (a >= 0) == (b >= 0); }

// Buffers one line's ordering reuses from line to line.
struct line_scratch {
    std::vector<std::pair<float, int32_t>> by;
    std::vector<float> ox, oy;
};

// What the crossing tests need of each edge that is the same for every
// line of one family (direction m, or vertical): worked out once per
// polygon instead of once per line.
struct edge_facts {
    bool never;  // no line of the family can cross it
    bool steep;  // |dX| within the tolerance: crossed at its end's abscissa
    bool flat;   // |dY| within the tolerance: any ordinate counts
    float s, b;  // slope and intercept, when not steep
    float xlo, xhi, ylo, yhi;  // its ranges widened by the tolerance
};

struct edge_family {
    std::vector<edge_facts> edge;
    std::vector<float> t;  // Y - m X of each vertex (slanted lines only)

    edge_family(const float *X, const float *Y, int32_t np, bool vertical, float m) {
        edge.resize(static_cast<size_t>(np - 1));
        if (!vertical) {
            t.resize(static_cast<size_t>(np));
            for (int32_t i = 0; i < np; i++) t[static_cast<size_t>(i)] = Y[i] - m * X[i];
        }
        for (int32_t i = 0; i + 1 < np; i++) {
            edge_facts &e = edge[static_cast<size_t>(i)];
            const float dX = X[i + 1] - X[i], dY = Y[i + 1] - Y[i];
            e.steep = std::fabs(dX) <= tol;
            e.flat = std::fabs(dY) < tol;
            e.s = e.b = 0;
            if (e.steep) {
                e.never = vertical || !(std::fabs(dY) >= tol);
            } else {
                e.s = dY / dX;
                if (std::fabs(e.s) < tol) e.s = 0;
                e.b = Y[i + 1] - e.s * X[i + 1];
                e.never = !vertical && !(std::fabs(m - e.s) >= tol);
            }
            e.xlo = std::fmin(X[i], X[i + 1]) - tol, e.xhi = std::fmax(X[i], X[i + 1]) + tol;
            e.ylo = std::fmin(Y[i], Y[i + 1]) - tol, e.yhi = std::fmax(Y[i], Y[i + 1]) + tol;
        }
    }
};

// The crossings of one hatch line (vertical x = x0, or y = m x + c) with
// the closed polygon, a vertex met by two edges kept once where the
// boundary passes through and dropped where it turns back.  Only the
// edges listed (ascending, every edge the line can cross among them) are
// tried: an edge left out has no crossing, so the walk keeps its order.
int32_t crossings(const float *X, const float *Y, int32_t np, const edge_family &F, const std::vector<int32_t> &edges,
                  bool vertical, float x0, float m, float c, float *wx, float *wy) {
    int32_t k = 0;
    bool first_at_start = false;
    // The turning test at vertex i, whose neighbours are i - 1 and i + 1.
    auto turns = [&](int32_t prev, int32_t i, int32_t next) {
        if (vertical) return same_sign(X[i] - X[prev], X[i] - X[next]);
        return same_sign((Y[next] - Y[i]) - m * (X[next] - X[i]), (Y[prev] - Y[i]) - m * (X[prev] - X[i]));
    };
    // An edge whose two ends lie on one side of a slanted line, farther
    // from it than the tolerances could reach, has no crossing to keep:
    // it is passed over before any division.
    const float margin = 2 * tol * (1 + std::fabs(m));
    for (const int32_t i : edges) {
        const edge_facts &e = F.edge[static_cast<size_t>(i)];
        if (!vertical) {
            const float d0 = F.t[static_cast<size_t>(i)] - c, d1 = F.t[static_cast<size_t>(i) + 1] - c;
            if ((d0 > margin && d1 > margin) || (d0 < -margin && d1 < -margin)) continue;
        }
        float x, y;
        if (e.steep) {
            x = X[i + 1], y = m * x + c;
        } else if (vertical) {
            if (same_sign(X[i + 1] - x0, X[i] - x0)) continue;
            x = x0, y = e.s * x0 + e.b;
        } else {
            x = (e.b - c) / (m - e.s);
            if (!(x >= e.xlo && x <= e.xhi)) continue;
            y = m * x + c;
        }
        if (!(e.flat || (y >= e.ylo && y <= e.yhi))) continue;
        if (k > 0 && i > 0 && std::fabs(x - wx[k - 1]) < tol && std::fabs(y - wy[k - 1]) < tol) {
            if (turns(i - 1, i, i + 1)) k--;
            continue;
        }
        if (k == 0 && i == 0 && std::fabs(x - X[0]) < tol && std::fabs(y - Y[0]) < tol) first_at_start = true;
        wx[k] = x, wy[k] = y, k++;
    }
    // The first vertex is also the last point: met at both ends of the
    // walk, it is one crossing, or none where the boundary turns there.
    if (first_at_start && np > 2 && k > 1 && std::fabs(wx[k - 1] - X[0]) < tol && std::fabs(wy[k - 1] - Y[0]) < tol) {
        k--;
        if (turns(np - 2, 0, 1)) {
            for (int32_t j = 1; j < k; j++) wx[j - 1] = wx[j], wy[j - 1] = wy[j];
            k--;
        }
    }
    return k;
}

// Orders the crossings from the one nearest (rx, ry), each next the
// nearest remaining to the one before (the later of equal distances).  The
// crossings lie on one line, so the ones taken always form a run of their
// order along it: each next is the nearer of the two crossings beside the
// run, which keeps the walk at O(k log k) for lines crossing many edges.
void order_from(float rx, float ry, float *wx, float *wy, int32_t k, bool vertical, line_scratch &w) {
    if (k < 2) return;
    auto dist = [&](int32_t j, float fx, float fy) { return std::fabs(wx[j] - fx) + std::fabs(wy[j] - fy); };
    int32_t first = 0;
    float best = dist(0, rx, ry);
    for (int32_t j = 1; j < k; j++) {
        const float d = dist(j, rx, ry);
        if (d <= best) best = d, first = j;
    }
    const float *along = vertical ? wy : wx;
    w.by.resize(static_cast<size_t>(k));
    for (int32_t j = 0; j < k; j++) w.by[static_cast<size_t>(j)] = {along[j], j};
    std::sort(w.by.begin(), w.by.end());
    int32_t at = 0;
    while (w.by[static_cast<size_t>(at)].second != first) at++;
    w.ox.resize(static_cast<size_t>(k)), w.oy.resize(static_cast<size_t>(k));
    int32_t lo = at, hi = at, cur = first;
    w.ox[0] = wx[first], w.oy[0] = wy[first];
    for (int32_t p = 1; p < k; p++) {
        const int32_t below = lo > 0 ? w.by[static_cast<size_t>(lo - 1)].second : -1;
        const int32_t above = hi + 1 < k ? w.by[static_cast<size_t>(hi + 1)].second : -1;
        int32_t next;
        if (below < 0) {
            next = above, hi++;
        } else if (above < 0) {
            next = below, lo--;
        } else {
            const float db = dist(below, wx[cur], wy[cur]), da = dist(above, wx[cur], wy[cur]);
            const bool take_above = da < db || (da == db && above > below);
            next = take_above ? above : below;
            if (take_above) hi++; else lo--;
        }
        w.ox[static_cast<size_t>(p)] = wx[next], w.oy[static_cast<size_t>(p)] = wy[next];
        cur = next;
    }
    for (int32_t p = 0; p < k; p++) wx[p] = w.ox[static_cast<size_t>(p)], wy[p] = w.oy[static_cast<size_t>(p)];
}

// The edges a hatch line can cross, kept as the lines advance.  Every
// line of one family has the same direction, so an edge is met by the
// lines whose key (x0 for vertical lines, the intercept c otherwise) lies
// in the range of its ends' keys (X, or Y - m X); the keys only grow (or,
// for vertical lines stepping left, only shrink), so an edge enters once
// and leaves once.  The ranges are widened well past the tolerances of
// the crossing tests, which still decide every crossing.
struct active_edges {
    std::vector<float> lo, hi;     // per edge, in the direction the lines advance
    std::vector<int32_t> pending;  // edges by lo, not yet entered
    size_t next = 0;
    std::vector<int32_t> list, entering;  // the active edges by index; this line's new ones
    float dir = 1;

    active_edges(const float *X, int32_t np, const edge_family &F, bool vertical, float m, float step) {
        dir = vertical && step < 0 ? -1.0f : 1.0f;
        const float margin = 2 * tol * (1 + std::fabs(m));
        const size_t ne = static_cast<size_t>(np - 1);
        lo.resize(ne), hi.resize(ne), pending.reserve(ne);
        auto key = [&](int32_t i) { return dir * (vertical ? X[i] : F.t[static_cast<size_t>(i)]); };
        for (int32_t i = 0; i + 1 < np; i++) {
            const float a = key(i), b = key(i + 1);
            const float widen = 4 * margin + 1e-4f * (std::fabs(a) + std::fabs(b));
            lo[static_cast<size_t>(i)] = std::fmin(a, b) - widen, hi[static_cast<size_t>(i)] = std::fmax(a, b) + widen;
            if (!F.edge[static_cast<size_t>(i)].never) pending.push_back(i);
        }
        std::sort(pending.begin(), pending.end(), [&](int32_t p, int32_t q) { return lo[size_t(p)] < lo[size_t(q)]; });
    }

    // The active list for the line with this key.
    const std::vector<int32_t> &at(float line_key) {
        const float k = dir * line_key;
        list.erase(std::remove_if(list.begin(), list.end(), [&](int32_t i) { return hi[size_t(i)] < k; }), list.end());
        entering.clear();
        for (; next < pending.size() && lo[size_t(pending[next])] <= k; next++)
            if (!(hi[size_t(pending[next])] < k)) entering.push_back(pending[next]);
        if (!entering.empty()) {
            std::sort(entering.begin(), entering.end());
            const auto middle = static_cast<std::ptrdiff_t>(list.size());
            list.insert(list.end(), entering.begin(), entering.end());
            std::inplace_merge(list.begin(), list.begin() + middle, list.end());
        }
        return list;
    }
};

}  // namespace

extern "C" {

void hatch2_(const float *x, const float *y, const int32_t *np, const float *spacing, const float *angle, float *wx,
             float *wy) {
    const int32_t n = *np;
    if (n < 2) return;
    const float a = angle_in_half_turn(*angle), r = a * 3.1415927f / 180.0f;
    float xmin, xmax, ymin, ymax;
    rangev_(x, np, &xmin, &xmax);
    rangev_(y, np, &ymin, &ymax);
    const float d = std::fabs(*spacing);
    if (!(d > 0) || !std::isfinite(d) || !std::isfinite(a)) return;
    const float total = (xmax - xmin) + (ymax - ymin);
    if (!std::isfinite(total)) return;
    if (total / d > max_lines) return refuse("hatch", "Hatch spacing too small for the polygon");
    float dxs = 0, dys = 0;
    if (std::fabs(r) >= 0.005f && std::fabs(r) <= 3.14f)
        dxs = std::cos(r) >= 0 ? -std::fabs(d / std::sin(r)) : std::fabs(d / std::sin(r));
    if (std::fabs(r - 1.5707f) >= 0.005f) dys = std::fabs(d / std::cos(r));
    float x0 = dxs < 0 ? xmax : xmin;
    const float xe = dxs == 0 ? xmin + xmax - x0 : x0;
    x0 -= dxs / 2;
    float y0 = dys == 0 ? ymax : ymin - dys / 2;
    const bool vertical = dys == 0;
    float m = vertical ? 0 : std::tan(r);
    if (std::fabs(m) < 0.005f) m = 0;
    float rx = x0 + dxs, ry = ymin;
    bool crossed = false;
    line_scratch scratch;
    const edge_family family(x, y, n, vertical, m);
    active_edges edges(x, n, family, vertical, m, dxs);
    for (int64_t line = 1;; line++) {
        x0 += dxs, y0 += dys;
        const float c = y0 - m * xe;
        int32_t k = crossings(x, y, n, family, edges.at(vertical ? x0 : c), vertical, x0, m, c, wx, wy);
        crossed = k > 0;
        if (k > 1) {
            order_from(rx, ry, wx, wy, k, vertical, scratch);
            if (k % 2) k--;
            for (int32_t j = 0; j + 1 < k; j += 2) segment(wx[j], wy[j], wx[j + 1], wy[j + 1]);
            if (line % 2)
                rx = xe, ry = y0 + dys;
            else
                rx = x0 + dxs, ry = dxs == 0 ? y0 + dys : ymin;
        }
        if (!(crossed || std::fabs(x0 - xe) + std::fabs(y0 - ymin) < total - 0.0005f)) break;
        if (static_cast<float>(line) > 2 * max_lines) break;
    }
}

void hatch_(const float *x, const float *y, const int32_t *n, const float *spacing, const float *angle) {
    if (*n < 2) return;
    float *w = bgrp();
    const float u[4] = {w[usr], w[usr + 1], w[usr + 2], w[usr + 3]};
    const size_t np = static_cast<size_t>(*n) + 1;
    std::vector<float> X(np), Y(np), wx(np), wy(np);
    for (int32_t i = 0; i < *n; i++) {
        X[static_cast<size_t>(i)] = (x[i] - u[0]) * w[pin] / (u[1] - u[0]);
        Y[static_cast<size_t>(i)] = (y[i] - u[2]) * w[pin + 1] / (u[3] - u[2]);
    }
    X[np - 1] = X[0], Y[np - 1] = Y[0];
    w[usr] = 0, w[usr + 1] = w[pin], w[usr + 2] = 0, w[usr + 3] = w[pin + 1];
    zscalz_();
    const int32_t count = static_cast<int32_t>(np);
    hatch2_(X.data(), Y.data(), &count, spacing, angle, wx.data(), wy.data());
    w = bgrp();
    for (int k = 0; k < 4; k++) w[usr + k] = u[k];
    zscalz_();
}

void shadez_(const float *angle, const float *density, const float *x1, const float *x2, const float *y1,
             const float *y2, const float *xr, const float *yr) {
    const float *w = bgrp();
    if (!(*x1 != *x2 && *y1 != *y2 && *density > 0)) return;
    if (!std::isfinite(*x1) || !std::isfinite(*x2) || !std::isfinite(*y1) || !std::isfinite(*y2) ||
        !std::isfinite(*density) || !std::isfinite(*angle) || !std::isfinite(*xr) || !std::isfinite(*yr))
        return;
    const float xlo = std::fmin(*x1, *x2), xhi = std::fmax(*x1, *x2);
    const float ylo = std::fmin(*y1, *y2), yhi = std::fmax(*y1, *y2);
    const float a = angle_in_half_turn(*angle);
    float c = std::cos(a * 0.0174533f);
    const float s = std::sin(a * 0.0174533f);
    if (std::fabs(c) < 0.000001f) c = 0.000001f;
    const float m = (w[uin] / w[uin + 1]) * (s / c);
    const float H = w[uin + 1] * (yhi - ylo), q = w[uin] * (xhi - xlo) / H;
    const float v = 1 / (std::fabs(c) * *density);
    const float t = v / (std::fabs(s / c) * q + 1);
    float sx = t * (xhi - xlo) / H;
    const float sy = -t / w[uin + 1];
    if (!(H / t < max_lines)) return refuse("shadez", "Shading density too high for the rectangle");
    const bool from_right = a > 90;
    if (from_right) sx = -sx;
    const float side = from_right ? xhi : xlo;
    const float yref = *yr + ((m < 0 ? xhi : xlo) - *xr) * m;
    const float vp = v / w[uin + 1];
    float ystar = yref - std::trunc((yref - yhi) / vp) * vp;
    if (ystar > yhi) ystar -= vp;
    const float f = (yhi - ystar) / vp;
    float ax = side + f * sx, ay = yhi + f * sy;
    while (ay > ylo) {
        float ex[2], ey[2];
        const float sides[2] = {xlo, xhi};
        for (int e = 0; e < 2; e++) {
            float yy = std::fmin(std::fmax((sides[e] - ax) * m + ay, ylo), yhi);
            ex[e] = std::fabs(s) > 0.1f && m != 0 ? ax + (yy - ay) / m : sides[e];
            ey[e] = yy;
        }
        segment(ex[0], ey[0], ex[1], ey[1]);
        ax += sx, ay += sy;
    }
}

void solbar_(const float *x1, const float *x2, const float *y1, const float *y2) {
    const float x[4] = {*x1, *x2, *x2, *x1}, y[4] = {*y1, *y1, *y2, *y2};
    const int32_t four = 4;
    polyz_(x, y, &four);
}

void bhtchz_(const float *z, const int32_t *nrow, const int32_t *ncol, const float *centre, const float *width,
             const int32_t *horiz, const void *, const float *colour, const float *angle, const float *density) {
    float *w = bgrp();
    const bool across_y = (*horiz & 1) != 0;
    const float l1 = across_y ? w[usr] : w[usr + 2], l2 = across_y ? w[usr + 1] : w[usr + 3];
    const float vlo = std::fmin(l1, l2), vhi = std::fmax(l1, l2);
    const float saved_col = w[col];
    const float zero = 0;
    for (int32_t j = 0; j < *ncol; j++) {
        const float lo = centre[j] - width[j] / 2, hi = centre[j] + width[j] / 2;
        float top = 0, bottom = 0;
        for (int32_t i = 0; i < *nrow; i++) {
            const size_t k = static_cast<size_t>(j) * static_cast<size_t>(*nrow) + static_cast<size_t>(i);
            const float v = z[k];
            if (!(v > 0 || v < 0)) continue;
            float from = v > 0 ? top : v, to = v > 0 ? v : bottom;
            w[col] = colour[k];
            if (density[k] > 0) {
                if (across_y)
                    shadez_(&angle[k], &density[k], &from, &to, &hi, &lo, &zero, &zero);
                else
                    shadez_(&angle[k], &density[k], &lo, &hi, &from, &to, &zero, &zero);
            } else if (density[k] == 0 && to >= vlo && from <= vhi) {
                from = std::fmax(from, vlo), to = std::fmin(to, vhi);
                if (across_y)
                    solbar_(&from, &to, &hi, &lo);
                else
                    solbar_(&lo, &hi, &from, &to);
            }
            if (v > 0) top = v; else bottom = v;
        }
    }
    w[col] = saved_col;
}

}  // extern "C"
