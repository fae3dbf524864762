// Lines, points, polygons and segments as the library draws them, the
// segment clipper the generic operations and straight lines use, the
// marks 0-18 built from strokes and fills, and dashed lines.
#include "graphics/plots/lines.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/text.h"

namespace {

using namespace bgrp_word;

void mark_used() { bgrp()[used] = 1.0f; }

// A number of a report in its own free format (the width word is read on entry).
void append_number(const float *v) {
    const int32_t one = 1;
    int32_t fw = 0, fd = 0, fe = 0;
    rdtfmt_(v, &one, &fw, &fd, &fe);
    encr00_(v, &fw, &fd, &fe);
}

// One edge test of the clipper: the crossing of the current segment with the
// line coord(axis) = at, accepted inside [lo, hi] of the other axis.  first
// tells which end moves: the end the segment leaves the inside from.
bool clip_edge(float *a, float *b, float at, float tol, float lo, float hi, bool move_first) {
    float d = a[1] - a[0];
    if (!(std::fabs(d) >= tol)) return false;
    float t = (at - a[0]) / d;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    float cross = b[0] + t * (b[1] - b[0]);
    if (!(cross >= lo && cross <= hi)) return false;
    int k = move_first ? 0 : 1;
    a[k] = at;
    b[k] = cross;
    return true;
}

// Stroke codes of marks 0-18, first and second (0 none, negative filled).
constexpr int mark_strokes[19][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0},
                                     {1, 5}, {4, 5}, {4, 6}, {2, 4}, {3, 7}, {1, 4}, {2, 5},
                                     {8, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-6, 0}};

// Points of a shape as multiples of (hx, hy) about the centre; codes 4 and 5
// are two lines of two points each.
struct shape {
    int n;
    float p[9][2];
};
constexpr float q = 0.5f;
constexpr shape shapes[8] = {
    {5, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}},
    {9, {{-q, 1}, {q, 1}, {1, q}, {1, -q}, {q, -1}, {-q, -1}, {-1, -q}, {-1, q}, {-q, 1}}},
    {4, {{0, 1}, {1, -1}, {-1, -1}, {0, 1}}},
    {4, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
    {4, {{-1, 1}, {1, -1}, {-1, -1}, {1, 1}}},
    {5, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}}},
    {4, {{-1, 1}, {1, 1}, {0, -1}, {-1, 1}}},
    {7, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {0, 1}, {1, -1}}},
};

void stroke(int code, float x, float y, float hx, float hy) {
    const shape &s = shapes[std::abs(code) - 1];
    float px[9], py[9];
    for (int i = 0; i < s.n; i++) {
        px[i] = x + s.p[i][0] * hx;
        py[i] = y + s.p[i][1] * hy;
    }
    if (code < 0) {
        const int32_t n = s.n - 1;  // without the closing repetition
        polyz_(px, py, &n);
    } else if (code == 4 || code == 5) {
        const int32_t two = 2;
        linesz_(px, py, &two);
        linesz_(px + 2, py + 2, &two);
    } else {
        const int32_t n = s.n;
        linesz_(px, py, &n);
    }
}

// Dash pattern run lengths (on, off, on, off) of patterns 2-10.
constexpr int dash_runs[9][4] = {{3, 1, 3, 1}, {2, 1, 2, 1}, {2, 2, 2, 2}, {1, 2, 1, 2}, {1, 3, 1, 3},
                                 {4, 1, 2, 1}, {3, 1, 2, 1}, {3, 2, 1, 2}, {1, 2, 1, 3}};

}  // namespace

// One unit of the pattern: 1 for "on", 0 for "off".  The state carries over calls.
int32_t dotmod_(const int32_t *pattern_p) {
    const int32_t pattern = *pattern_p;
    plots_state &g = plots_st();
    if (pattern != g.dash_pattern) {
        g.dash_pattern = pattern;
        g.dash_phase = 1;
        g.dash_count = 0;
    }
    if (++g.dash_count > dash_runs[pattern - 2][g.dash_phase - 1]) {
        g.dash_phase = g.dash_phase % 4 + 1;
        g.dash_count = 1;
    }
    return g.dash_phase % 2 == 1 ? 1 : 0;
}

namespace {

void segment_line(float x0, float y0, float x1, float y1) {
    float x[2] = {x0, x1}, y[2] = {y0, y1};
    const int32_t two = 2;
    linesz_(x, y, &two);
}

}  // namespace

extern "C" {

void linesz_(const float *x, const float *y, const int32_t *n) {
    zlinsz_(x, y, n);
    mark_used();
}

void pointz_(const float *x, const float *y, const int32_t *n) {
    zpntsz_(x, y, n);
    mark_used();
}

void polyz_(const float *x, const float *y, const int32_t *n) {
    zpolyz_(x, y, n);
    mark_used();
}

void segmtz_(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n) {
    zsegsz_(x0, y0, x1, y1, n);
    mark_used();
}

void lclipz_(const float *xs, const float *ys, const float *xl, const float *yl, float *xo, float *yo,
             int32_t *c) {
    float xmin = std::fmin(xl[0], xl[1]), xmax = std::fmax(xl[0], xl[1]);
    float ymin = std::fmin(yl[0], yl[1]), ymax = std::fmax(yl[0], yl[1]);
    float tx = std::fabs(xl[1] - xl[0]) * 0.0001f, ty = std::fabs(yl[1] - yl[0]) * 0.0001f;
    float ex = (xmax - xmin) * 0.0001f, ey = (ymax - ymin) * 0.0001f;
    xo[0] = xs[0], xo[1] = xs[1], yo[0] = ys[0], yo[1] = ys[1];
    int32_t crossings = 0;
    // Bottom, left, top, right, each on the segment as the earlier edges left it.
    crossings += clip_edge(yo, xo, ymin, ty, xmin, xmax, yo[1] > yo[0]);
    crossings += clip_edge(xo, yo, xmin, tx, ymin, ymax, xo[1] > xo[0]);
    crossings += clip_edge(yo, xo, ymax, ty, xmin, xmax, yo[1] < yo[0]);
    crossings += clip_edge(xo, yo, xmax, tx, ymin, ymax, xo[1] < xo[0]);
    auto inside = [&](float x, float y) {
        return x >= xmin - ex && x <= xmax + ex && y >= ymin - ey && y <= ymax + ey;
    };
    bool unchanged = xo[0] == xs[0] && xo[1] == xs[1] && yo[0] == ys[0] && yo[1] == ys[1];
    if (inside(xs[0], ys[0]) && inside(xs[1], ys[1]) && unchanged) {
        *c = 0;
        xo[0] = xs[0], xo[1] = xs[1], yo[0] = ys[0], yo[1] = ys[1];
    } else {
        *c = crossings == 0 ? -1 : crossings;
    }
}

void dmarkz_(const float *x, const float *y, const int32_t *n, const int32_t *pch) {
    if (static_cast<uint32_t>(*pch) > 18u || *n < 1) return;
    const float *w = bgrp();
    float s = w[mkh] > 0 ? w[mkh] : 0.4f * w[cin + 1];
    float hx = s / (2 * w[uin]), hy = s / (2 * w[uin + 1]);
    for (int32_t i = 0; i < *n; i++)
        for (int code : mark_strokes[*pch])
            if (code != 0) stroke(code, x[i], y[i], hx, hy);
}

void dashlz_(const float *x0, const float *y0, const float *x1, const float *y1) {
    float *w = bgrp();
    int p = static_cast<int>(w[lty]);
    if (!std::isfinite(w[lty]) || std::fabs(w[lty]) > 1e6f) p = 1;
    int pattern = p % 10 < 2 ? 2 : p % 10;
    float unit = static_cast<float>(p / 10 + 1) * w[pin] * 0.0042f;
    float u1 = w[usr], u2 = w[usr + 1], v1 = w[usr + 2], v2 = w[usr + 3];
    float ax = (*x0 - u1) / (u2 - u1) * w[pin], ay = (*y0 - v1) / (v2 - v1) * w[pin + 1];
    float bx = (*x1 - u1) / (u2 - u1) * w[pin], by = (*y1 - v1) / (v2 - v1) * w[pin + 1];
    // A line far outside the plot would take ages in units: keep only what
    // lies within the figure (plot inches widened by the margins).
    float lo_x = -w[mai + 1], hi_x = w[pin] + w[mai + 3];
    float lo_y = -w[mai], hi_y = w[pin + 1] + w[mai + 2];
    float xs[2] = {ax, bx}, ys[2] = {ay, by}, xl[2] = {lo_x, hi_x}, yl[2] = {lo_y, hi_y};
    float xo[2], yo[2];
    int32_t c = 0;
    lclipz_(xs, ys, xl, yl, xo, yo, &c);
    if (!std::isfinite(ax + ay + bx + by) || c < 0) return;
    ax = xo[0], ay = yo[0], bx = xo[1], by = yo[1];
    float dx = bx - ax, dy = by - ay;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= unit) {
        if (c == 0) {
            segment_line(*x0, *y0, *x1, *y1);
        } else {
            segment_line(u1 + ax / w[pin] * (u2 - u1), v1 + ay / w[pin + 1] * (v2 - v1),
                         u1 + bx / w[pin] * (u2 - u1), v1 + by / w[pin + 1] * (v2 - v1));
        }
        return;
    }
    float saved[4] = {u1, u2, v1, v2};
    w[usr] = 0, w[usr + 1] = w[pin], w[usr + 2] = 0, w[usr + 3] = w[pin + 1];
    zscalz_();
    float theta = std::atan2(dy, dx);
    float sx = unit * std::cos(theta), sy = unit * std::sin(theta);
    float px = ax, py = ay, travelled = 0;
    while (travelled < len) {
        int on = 1;
        while (dotmod_(&pattern) && on < 1000) on++;
        float ex = px + static_cast<float>(on) * sx, ey = py + static_cast<float>(on) * sy;
        if (travelled + static_cast<float>(on) * unit > len) ex = bx, ey = by;
        segment_line(px, py, ex, ey);
        int off = 1;
        while (!dotmod_(&pattern) && off < 1000) off++;
        px = ex + static_cast<float>(off) * sx, py = ey + static_cast<float>(off) * sy;
        travelled += static_cast<float>(on + off) * unit;
    }
    segment_line(bx - sx, by - sy, bx, by);
    w[usr] = saved[0], w[usr + 1] = saved[1], w[usr + 2] = saved[2], w[usr + 3] = saved[3];
    zscalz_();
}

void dlinez_(const float *x, const float *y, const int32_t *n) {
    const float *w = bgrp();
    float half = w[cin + 1] / 2;
    for (int32_t i = 1; i < *n; i++) {
        float dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
        float d = std::sqrt(dx * w[uin] * dx * w[uin] + dy * w[uin + 1] * dy * w[uin + 1]);
        if (!(d > w[cin + 1])) continue;
        float f = half / d;
        segment_line(x[i - 1] + f * dx, y[i - 1] + f * dy, x[i] - f * dx, y[i] - f * dy);
    }
}

void hdlinz_(const float *x, const float *y, const int32_t *n) {
    const float *w = bgrp();
    float base = w[usr + 2] * w[usr + 3] < 0 ? 0.0f : w[usr + 2];
    const int32_t one = 1;
    for (int32_t i = 0; i < *n; i++) {
        // Odd-numbered points upward from the base, even ones down to it.
        if (i % 2 == 0) {
            segmtz_(&x[i], &base, &x[i], &y[i], &one);
        } else {
            segmtz_(&x[i], &y[i], &x[i], &base, &one);
        }
    }
}

void eatblz_(char *s, size_t s_len) {
    size_t limit = s_len < 511 ? s_len : 511, to = 0;
    for (size_t from = 0; from < limit; from++) {
        if (s[from] == ' ') continue;
        s[to++] = s[from];
        if (s[from] == 0) return;
    }
    // No NUL within the string: blank the freed tail so no character repeats.
    for (; to < limit; to++) s[to] = ' ';
}

void zobdsz_(const char *name, const float *x, const float *y, size_t name_len) {
    if (bgrp()[err] < 0) return;
    size_t k = 0;
    while (k < name_len && name[k]) k++;
    line_append(std::string(name, k).c_str());
    line_append(" out of bounds X= ");
    append_number(x);
    line_append(" Y= ");
    append_number(y);
    const int32_t unit = 2;
    prtfil_(&unit);
}

void ztobdz_(const char *s, const int32_t *n, const float *x, const float *y, size_t s_len) {
    if (std::trunc(bgrp()[err]) < 0) return;
    line_buffer_clear();
    const int32_t unit = 2;
    line_append("Text string: ");
    size_t k = *n < 0 ? 0 : static_cast<size_t>(*n);
    if (k > s_len) k = s_len;
    line_append(std::string(s, k).c_str());
    prtfil_(&unit);
    line_append(" out of bounds at X= ");
    append_number(x);
    line_append(" Y= ");
    append_number(y);
    prtfil_(&unit);
}

}  // extern "C"
