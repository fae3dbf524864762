// Bar plots: the outlines of a row of (possibly stacked) bars with the value
// axis and the category coordinates, the simple bar chart of one vector, the
// bar names, and the legends of shaded boxes inside a rectangle or in the
// bottom margin.  Fills of the bars belong to bhtchz_ (hatching).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/text.h"
#include "stats/classic/classic.h"

// Draws bar outlines with the tick routines: a horizontal tick across a bar marks a value of its
// column, and a vertical one is a side. barz_ sets up both axes first and then walks the columns
// from left to right, carrying the end of the previous bar so that touching bars can share a side;
// brpltz_ feeds it a single row. The names and legends set up no axes, so they need a user
// coordinate system already in place. bmglgz_ only works out a rectangle in the bottom margin and
// leaves the drawing to bxylgz_.
KELB_ARG_SIGNATURES(grz_bar_signatures) = {
    {"barz_", "z:real[ldz*(ncol-1)+nrow] ldz:int nrow:int ncol:int width:real[ncol] joinfull:lgl[1] "
              "space:real[nspace] nspace:int start:real[1]"},
    {"brpltz_", "z:real[n] n:int"},
    {"bnamez_", "ignored1:any ignored2:any n:int horiz:lgl[1] at:real[n] base:real[1] labels:int[n]"},
    {"bxylgz_", "n:int angle:real[n] density:real[n] labels:int[n] x1:real[1] x2:real[1] y1:real[1] "
                "y2:real[1]"},
    {"bmglgz_", "n:int angle:real[n] density:real[n] labels:int[n]"},
};

namespace {

using namespace bgrp_word;

void vline(float x, float y0, float y1) {
    const int32_t one = 1;
    xtickz_(&x, &one, &y0, &y1);
}

void hline(float y, float x0, float x1) {
    const int32_t one = 1;
    ytickz_(&y, &one, &x0, &x1);
}

// Zero counts as positive here, so an empty bar joins a positive neighbour but not a negative one.
bool same_sign(float a, float b) { return (a >= 0) == (b >= 0); }

// Expanded mode on for the duration; xpd goes back to 1 or 0 as it was.
struct expanded_mode {
    // The initialiser runs before the constructor body, so it sees the flag as the caller left it;
    // read after the assignment, it would be on every time.
    bool was_on = bgrp_flag(xpd);
    expanded_mode() {
        bgrp()[xpd] = 1;
        zscalz_();
    }
    ~expanded_mode() {
        bgrp()[xpd] = was_on ? 1.0f : 0.0f;
        zscalz_();
    }
};

}  // namespace

extern "C" {

void barz_(const float *z, const int32_t *ldz, const int32_t *nrow, const int32_t *ncol, const float *width,
           const int32_t *joinfull, const float *space, const int32_t *nspace, const float *start) {
    if (*ncol < 1 || *nrow < 1 || *nspace < 1) return;
    // A first width of zero means unit widths for all columns, and the rest of width is then not
    // read.
    const bool unit = width[0] == 0;
    float xend = *start;
    if (unit)
        xend += static_cast<float>(*ncol);
    else
        for (int32_t j = 0; j < *ncol; j++) xend += width[j];
    float lo = 0, hi = 0;
    rangem_(z, nrow, ldz, ncol, &lo, &hi);
    // Bars stand on zero, so the axis has to contain it: a range of 3 to 8 becomes 0 to 8, and -8
    // to -3 becomes -8 to 0.
    if (lo > 0 && hi > 0) lo = 0;
    if (lo < 0 && hi < 0) hi = 0;

    float *w = bgrp();
    const int32_t nx = static_cast<int32_t>(w[lab]), ny = static_cast<int32_t>(w[lab + 1]);
    const float saved_xaxs = w[xaxs];
    const int32_t side1 = 1, side2 = 2, draw = 3, set_only = 2;
    stdaxz_(&side2, " ", &lo, &hi, &ny, &draw, 1);
    stdaxz_(&side1, "e", start, &xend, &nx, &set_only, 1);
    if (static_cast<int32_t>(saved_xaxs) != 'x') bgrp()[xaxs] = saved_xaxs;

    const bool join = logical_true(joinfull);
    float p = *start, previous = 0;
    for (int32_t j = 0; j < *ncol; j++) {
        const float *column = z + static_cast<long>(j) * *ldz;
        const float h = (unit ? 1.0f : width[j]) / 2;
        // Spaces are fractions of the half-width, taken off each side of the bar's slot, and are
        // reused in turn when there are fewer than ncol + 1. With unit width and space 0.2, h is
        // 0.5 and the first bar from start 0 runs from 0.1 to 0.9.
        const float sb = space[j % *nspace], sa = space[(j + 1) % *nspace];
        const float a = p + sb * h;
        p += 2 * h;
        const float b = p - sa * h;
        ytickz_(column, nrow, &a, &b);
        float top = column[0], bottom = column[0];
        for (int32_t r = 1; r < *nrow; r++) top = std::max(top, column[r]), bottom = std::min(bottom, column[r]);
        const float e = bottom < 0 ? bottom : top;
        // A bar with space before it gets a full side from zero. Touching bars share one side:
        // with ends 3 and then 5, joinfull draws it from 0 to 5, otherwise only the step from 3 to
        // 5 is drawn. Ends of opposite sign always take the step form, which then passes through
        // zero.
        if (sb > 0)
            vline(a, 0, e);
        else if (join && same_sign(e, previous))
            vline(a, 0, std::copysign(std::max(std::fabs(e), std::fabs(previous)), previous));
        else
            vline(a, previous, e);
        // Without space after it, the right side is left to the next bar, whose sb is this same
        // sa; the last bar has no successor and must close itself.
        if (sa > 0 || j == *ncol - 1) vline(b, e, 0);
        previous = e;
    }
    hline(0, *start, xend);
}

void brpltz_(const float *z, const int32_t *n) {
    const int32_t one = 1, yes = -1;
    const float width = 0, space = 0.2f, start = 0;
    barz_(z, &one, &one, n, &width, &yes, &space, &one, &start);
}

void bnamez_(const void *, const void *, const int32_t *n, const int32_t *horiz, const float *at, const float *base,
             const int32_t *labels) {
    expanded_mode on;
    const float *w = bgrp();
    for (int32_t i = 0; i < *n; i++) {
        const std::string s = string_label(labels[i]);
        if (logical_true(horiz)) {
            const float x = *base - w[em];
            textrz_(&x, &at[i], s.c_str(), s.size());
        } else {
            const float y = *base - 2 * w[em + 1];
            textcz_(&at[i], &y, s.c_str(), s.size());
        }
    }
}

void bxylgz_(const int32_t *n, const float *angle, const float *density, const int32_t *labels, const float *x1,
             const float *x2, const float *y1, const float *y2) {
    if (*n < 1) return;
    const float d = (*y2 - *y1) / static_cast<float>(*n);
    for (int32_t k = 0; k < *n; k++) {
        // Each entry fills the lower three quarters of its slot, the first entry at the bottom.
        // With y1 = 0, y2 = 4 and two entries, the boxes span 0 to 1.5 and 2 to 3.5.
        const float yb = *y1 + static_cast<float>(k) * d, yt = yb + 0.75f * d;
        hline(yt, *x1, *x2);
        hline(yb, *x1, *x2);
        vline(*x1, yb, yt);
        vline(*x2, yb, yt);
        shadez_(&angle[k], &density[k], x1, x2, &yb, &yt, x1, &yb);
        const std::string s = string_label(labels[k]);
        const float x = *x2 + bgrp()[em], y = yb + (yt - yb) / 2;
        textlz_(&x, &y, s.c_str(), s.size());
    }
}

void bmglgz_(const int32_t *n, const float *angle, const float *density, const int32_t *labels) {
    const float *w = bgrp();
    const float lines = w[mai] / margin_line_inches();
    if (!(lines > 3)) return;
    const int32_t side = 1;
    const float three = 3;
    float y1 = 0, y2 = 0;
    zmtouz_(&side, &lines, &y1);
    zmtouz_(&side, &three, &y2);
    const float span = w[usr + 1] - w[usr];
    const float x1 = w[usr] + 0.1f * span, x2 = w[usr] + 0.4f * span;
    bxylgz_(n, angle, density, labels, &x1, &x2, &y1, &y2);
}

}  // extern "C"
