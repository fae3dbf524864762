// Plot types and simple figures over the line and mark routines.  Missing
// values break a plotted line into runs; a grid's positions are computed
// as they are drawn, so no count is bounded by a work array.
#include "graphics/plots/plot_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"

// Draws series by type letter, lines across the plot, arrows, grids and boxes by working out end
// points and handing them to the line, mark and tick routines. typlot_ cuts the data into runs
// without missing values and draws each run on its own. arowsz_ changes to inch coordinates and
// calls zarowz_ for each arrow; framez_ moves to a new page and resets the figure position. Limits
// and styles come from the parameter block behind bgrp(). Routines that change usr or xpd for
// their own drawing call zscalz_ after the change and again after restoring it.
KELB_ARG_SIGNATURES(grz_plot_type_signatures) = {
    {"typlot_", "x:real[n] y:real[n] n:int type:chr[1]"},
    {"ablinz_", "a:real[1] b:real[1]"},
    {"arowsz_", "x1:real[n] y1:real[n] x2:real[n] y2:real[n] n:int"},
    {"zarowz_", "x0:real[1] y0:real[1] x1:real[1] y1:real[1] size:real[1] open:lgl[1] relative:lgl[1]"},
    {"gridz_", "nx:int[1] ny:int[1] fine:lgl[1] nxm:int[1] nym:int[1]"},
    {"bboxz_", "nbox:int[1]"},
};

namespace {

using namespace bgrp_word;

// A single is missing when it is NA or another NaN; tested on its bits, as
// nnatst_ does, without a call per point of a long series.
inline bool single_missing(const float *v) {
    uint32_t w;
    std::memcpy(&w, v, sizeof w);
    // All exponent bits set with a non-zero fraction is a NaN. An infinity has a zero fraction, so
    // it counts as present and stays in its run.
    return (w & 0x7f800000u) == 0x7f800000u && (w & 0x007fffffu) != 0;
}

void line2(float x0, float y0, float x1, float y1) {
    const float x[2] = {x0, x1}, y[2] = {y0, y1};
    const int32_t two = 2;
    linesz_(x, y, &two);
}

void polyline(const std::vector<float> &x, const std::vector<float> &y) {
    const int32_t n = static_cast<int32_t>(x.size());
    linesz_(x.data(), y.data(), &n);
}

// The steps of a run: across first ("s") or up first ("S").
void steps(const float *x, const float *y, int32_t m, bool across_first) {
    // Needs m of at least 2, which typlot_ checks: m points make m - 1 steps, and an m of 0 would
    // turn into a huge size.
    const size_t k = static_cast<size_t>(m - 1);
    std::vector<float> a0(k), b0(k), a1(k), b1(k);
    const int32_t count = m - 1;
    // Two passes, one batch of segments each, so that all pieces of the first direction are drawn
    // before those of the second. For (0, 1) and (2, 5) across first gives (0, 1) to (2, 1), then
    // (2, 1) to (2, 5); up first gives (0, 1) to (0, 5), then (0, 5) to (2, 5).
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < k; i++) {
            const bool horizontal = (pass == 0) == across_first;
            // Horizontal pieces run at the height of the step they start
            // (across first) or end (up first); vertical ones at the x of
            // the step they end (across first) or start (up first).
            if (horizontal) {
                const float h = across_first ? y[i] : y[i + 1];
                a0[i] = x[i], b0[i] = h, a1[i] = x[i + 1], b1[i] = h;
            } else {
                const float v = across_first ? x[i + 1] : x[i];
                a0[i] = v, b0[i] = y[i], a1[i] = v, b1[i] = y[i + 1];
            }
        }
        segmtz_(a0.data(), b0.data(), a1.data(), b1.data(), &count);
    }
}

}  // namespace

extern "C" {

void typlot_(const float *x, const float *y, const int32_t *n, const char *type, size_t type_len) {
    // An empty type becomes a blank, which ends in the invalid type error below. That error is
    // raised only once a present point is found, so data that is entirely missing returns quietly
    // for a wrong letter too.
    const char t = type_len > 0 ? type[0] : ' ';
    if (t == 'n') return;
    auto present = [&](int32_t i) { return !single_missing(&x[i]) && !single_missing(&y[i]); };
    for (int32_t i = 0; i < *n;) {
        if (!present(i)) {
            i++;
            continue;
        }
        // The run is the half-open range from i to end. For y = 1, 2, NA, 4 the runs are the first
        // two points and the last one alone; type l draws only the first run, while type o still
        // marks the lone point.
        int32_t end = i;
        while (end < *n && present(end)) end++;
        const int32_t m = end - i;
        const float *rx = x + i, *ry = y + i;
        switch (t) {
        case 'p': pointz_(rx, ry, &m); break;
        case 'l':
            if (m >= 2) linesz_(rx, ry, &m);
            break;
        case 'b': {
            pointz_(rx, ry, &m);
            if (m >= 2) dlinez_(rx, ry, &m);
            break;
        }
        case 'o':
            pointz_(rx, ry, &m);
            if (m >= 2) linesz_(rx, ry, &m);
            break;
        case 'h': hdlinz_(rx, ry, &m); break;
        case 's':
        case 'S':
            if (m >= 2) steps(rx, ry, m, t == 's');
            break;
        default: rtl_abort("Error: Invalid type");
        }
        // Continues at the point that ended the run, which is missing or past the end, so the loop
        // always advances.
        i = end;
    }
}

void ablinz_(const float *a, const float *b) {
    const float *w = bgrp();
    // The line is evaluated at the left and right limits and then clipped to the plot rectangle.
    // With a = 0, b = 2 and both axes from 0 to 10 the ends are (0, 0) and (10, 20), and the part
    // drawn stops at (5, 10).
    const float xs[2] = {w[usr], w[usr + 1]}, ys[2] = {*a + *b * w[usr], *a + *b * w[usr + 1]};
    const float xl[2] = {w[usr], w[usr + 1]}, yl[2] = {w[usr + 2], w[usr + 3]};
    float xo[2], yo[2];
    int32_t c = 0;
    lclipz_(xs, ys, xl, yl, xo, yo, &c);
    // A negative code means that no part of the line lies in the rectangle; it is reported and xo
    // and yo are not used.
    if (c < 0) {
        const char *name = "ablinz", *message = "Line does not intersect plot";
        zerrpz_(name, message, std::strlen(name), std::strlen(message));
        return;
    }
    line2(xo[0], yo[0], xo[1], yo[1]);
}

void zarowz_(const float *x0, const float *y0, const float *x1, const float *y1, const float *size,
             const int32_t *open, const int32_t *relative) {
    const float *w = bgrp();
    const float dx = *x1 - *x0, dy = *y1 - *y0;
    // Shaft length in inches, since uin converts user units. A zero length gives no direction for
    // the head, so the arrow is skipped, as is one with NaN or infinite ends.
    const float L = std::sqrt((dx * w[uin]) * (dx * w[uin]) + (dy * w[uin + 1]) * (dy * w[uin + 1]));
    if (!(L > 0) || !std::isfinite(L)) return;
    float h = *size / 2;
    if (*relative & 1) h *= L;
    // The head's length as a fraction of the shaft. When relative is set, h was multiplied by L,
    // so t is simply half of size.
    const float t = h / L;
    const float px = *x1 - t * dx, py = *y1 - t * dy;
    // The two barbs lie on either side of the point t back from the tip. From (0, 0) to (10, 0)
    // with t = 0.1 they are (9, -1) and (9, 1). The offset swaps dx and dy, so it is square to the
    // shaft on the page when both axes have the same scale, which arowsz_ arranges.
    const float ax = px + t * dy, ay = py - t * dx, bx = px - t * dy, by = py + t * dx;
    if (*open & 1) {
        // The open head takes two strokes, shaft and first barb, then second barb to tip. The
        // closed one is a single path that goes round the triangle back to the tip.
        polyline({*x0, *x1, ax}, {*y0, *y1, ay});
        polyline({bx, *x1}, {by, *y1});
    } else {
        polyline({*x0, *x1, ax, bx, *x1}, {*y0, *y1, ay, by, *y1});
    }
}

void arowsz_(const float *x1, const float *y1, const float *x2, const float *y2, const int32_t *n) {
    if (*n < 1) return;
    float *w = bgrp();
    const float u[4] = {w[usr], w[usr + 1], w[usr + 2], w[usr + 3]};
    const float px = w[pin], py = w[pin + 1];
    // One user unit becomes one inch on both axes, so heads keep their shape whatever the data
    // scales are. X and Y convert with the old limits kept in u: with x from 10 to 20 on 5 inches,
    // 14 becomes 2.
    w[usr] = 0, w[usr + 1] = px, w[usr + 2] = 0, w[usr + 3] = py;
    zscalz_();
    auto X = [&](float v) { return (v - u[0]) * px / (u[1] - u[0]); };
    auto Y = [&](float v) { return (v - u[2]) * py / (u[3] - u[2]); };
    // Relative to the length, so a head is a tenth of its arrow long and a fifth of it wide.
    const float size = 0.2f;
    const int32_t closed = 0, relative = 1;
    for (int32_t i = 0; i < *n; i++) {
        const float a = X(x1[i]), b = Y(y1[i]), c = X(x2[i]), d = Y(y2[i]);
        zarowz_(&a, &b, &c, &d, &size, &closed, &relative);
    }
    w = bgrp();
    for (int k = 0; k < 4; k++) w[usr + k] = u[k];
    zscalz_();
}

void framez_() {
    zinitz_();
    zejecz_();
    float *w = bgrp();
    w[used] = 0;
    w[frm] += 1;
    const float rows = std::trunc(w[mfg + 2]), cols = std::trunc(w[mfg + 3]);
    // The block holds floats, so the letter is stored as its character code and cast back for the
    // comparison.
    const int32_t type = static_cast<int32_t>(w[fty]);
    if (std::fmax(rows, cols) > 1 && (type == 'c' || type == 'r')) {
        // Starts again at the first figure with the same layout: a 2 by 3 page goes back to
        // position 1, 1 and keeps 2 and 3. A page with a single figure skips this.
        w[mfg] = 1, w[mfg + 1] = 1, w[mfg + 2] = rows, w[mfg + 3] = cols;
        zzfigz_();
    }
}

void gridz_(const int32_t *nx, const int32_t *ny, const int32_t *fine, const int32_t *nxm, const int32_t *nym) {
    const float *w = bgrp();
    const float x1 = w[usr], x2 = w[usr + 1], y1 = w[usr + 2], y2 = w[usr + 3], tick = w[tck];
    // The cell count is at least 1, so the divisions below are never by zero.
    const int32_t cx = *nx > 1 ? *nx : 1, cy = *ny > 1 ? *ny : 1;
    if (cx > 1000000 || cy > 1000000) {
        const char *name = "gridz", *message = "Too many grid lines";
        zerrpz_(name, message, std::strlen(name), std::strlen(message));
        return;
    }
    const float dx = (x2 - x1) / static_cast<float>(cx), dy = (y2 - y1) / static_cast<float>(cy);
    // One more line than cells, to include both edges. With x from 0 to 10 and nx = 5, dx is 2 and
    // six lines stand at 0, 2, up to 10. An nx of 0 or less leaves one line at x1.
    const int32_t lines_x = (*nx > 0 ? *nx : 0) + 1, lines_y = (*ny > 0 ? *ny : 0) + 1;
    // One buffer serves both directions in turn, so it is sized for the longer.
    std::vector<float> pos(static_cast<size_t>(std::max(lines_x, lines_y)));
    for (int32_t k = 0; k < lines_y; k++) pos[static_cast<size_t>(k)] = y1 + static_cast<float>(k) * dy;
    ytickz_(pos.data(), &lines_y, &x1, &x2);
    for (int32_t k = 0; k < lines_x; k++) pos[static_cast<size_t>(k)] = x1 + static_cast<float>(k) * dx;
    xtickz_(pos.data(), &lines_x, &y1, &y2);
    if (!(*fine & 1)) return;
    // Minor ticks need at least one per cell: a count below 1 draws none
    // rather than dividing by it.
    const bool expanded = bgrp()[xpd] <= 0.5f;
    // The comma keeps zscalz_ under the if as well. The setting is changed only when it was off,
    // and the last line of the routine undoes it under the same condition.
    if (expanded) bgrp()[xpd] = 1, zscalz_();
    w = bgrp();
    // The tick length is a fraction of the smaller cell side in inches, then converted for each
    // axis so that both kinds look equally long. Cells of 1 by 0.5 inch with tck 0.1 give 0.05
    // inch.
    const float T = tick * std::fmin(dx * w[uin], dy * w[uin + 1]);
    const float Tx = T / w[uin], Ty = T / w[uin + 1];
    const float ex = x1 + Tx, ey = y1 + Ty;
    const int32_t one = 1;
    // Ticks along each grid line through every cell: horizontal ones on the
    // vertical lines (line by line, cell rows within), then vertical ones
    // on the rows (row by row, lines within).
    auto minor = [&](const int32_t *count, bool horizontal) {
        // The upper limit bounds the buffer; a larger count draws no minor ticks in that direction
        // and raises no error.
        if (!(*count >= 1 && *count <= 1000000)) return;
        std::vector<float> at(static_cast<size_t>(*count));
        const int32_t outer = horizontal ? cx : cy, inner = horizontal ? cy : cx;
        for (int32_t o = 0; o < outer; o++)
            for (int32_t q = 0; q < inner; q++) {
                const float xi = x1 + static_cast<float>(horizontal ? o : q) * dx;
                const float yj = y1 + static_cast<float>(horizontal ? q : o) * dy;
                const float base = horizontal ? yj : xi, step = horizontal ? dy : dx;
                const float from = horizontal ? xi : yj, end = from + (horizontal ? Tx : Ty);
                // Runs from 1 to the count inclusive, so the last tick falls on the far edge of
                // the cell and the near edge is left to the cell before. With a step of 2 and a
                // count of 2 the ticks are at 1 and 2 from the base.
                for (int32_t k = 1; k <= *count; k++)
                    at[static_cast<size_t>(k - 1)] = base + static_cast<float>(k) * step / static_cast<float>(*count);
                if (horizontal)
                    ytickz_(at.data(), count, &from, &end);
                else
                    xtickz_(at.data(), count, &from, &end);
            }
    };
    // No cell comes before the first, so the tick at the plot's lower left corner is drawn
    // separately, here and again for the other direction.
    ytickz_(&y1, &one, &x1, &ex);
    minor(nym, true);
    xtickz_(&x1, &one, &y1, &ey);
    minor(nxm, false);
    if (expanded) bgrp()[xpd] = 0, zscalz_();
}

void boxz_() {
    const int32_t one = 1;
    bboxz_(&one);
}

void bboxz_(const int32_t *nbox) {
    if (*nbox < 1) return;
    const float *w = bgrp();
    float x1 = w[usr], x2 = w[usr + 1], y1 = w[usr + 2], y2 = w[usr + 3];
    const int32_t style = static_cast<int32_t>(w[bty]);
    // The inset between nested boxes: rsz converted from inches to user units, separately for each
    // axis.
    const float dx = w[rsz] / w[uin], dy = w[rsz + 1] / w[uin + 1];
    const bool switched = w[omo] <= 0.5f;
    const int32_t on = -1, off = 0;
    // Turned on only when it was off, so a caller who had it on finds it still on afterwards.
    if (switched) spomoz_(&on);
    for (int32_t b = 0; b < *nbox; b++) {
        // The corner path: top-left, bottom-left, bottom-right, top-right, top-left.
        const float px[5] = {x1, x1, x2, x2, x1}, py[5] = {y2, y1, y1, y2, y2};
        auto path = [&](std::initializer_list<int> idx) {
            std::vector<float> x, y;
            for (int k : idx) x.push_back(px[k]), y.push_back(py[k]);
            polyline(x, y);
        };
        bool drawn = true;
        switch (style) {
        case 'o': path({0, 1, 2, 3, 4}); break;
        case 'c':
            // The top edge, then left and bottom as a second path, which leaves the right side
            // open. Style 7 is the opposite of l: right and top.
            path({3, 4});
            path({0, 1, 2});
            break;
        case 'u': path({0, 1, 2, 3}); break;
        case 'l': path({0, 1, 2}); break;
        case '7': path({2, 3, 4}); break;
        default: drawn = false; break;
        }
        // The break in the switch leaves only the switch, so the flag is needed to end the loop
        // for a style that draws nothing. The code after the loop still runs and restores the omo
        // setting.
        if (!drawn) break;
        x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
    }
    if (switched) spomoz_(&off);
}

}  // extern "C"
