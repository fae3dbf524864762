// Arcs, circles and pies: the angle step from the smoothness and the size of
// the arc on the page, arcs drawn as polylines flushed 20 points at a time,
// arc points into the caller's arrays, arcs and circles kept circular on
// the page through the equal-scale coordinates, and pie charts with
// exploded slices, fills, hatching and labels.
#include <algorithm>
#include <cmath>
#include <string>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/text.h"

// Turns arcs into short chords whose angle comes from angle_step, finer for large radii. plarcz_
// sends the chords to linesz_ in pieces, while gnarcz_ fills the caller's arrays and reports the
// count. cirarz_ and crclsz_ reach plarcz_ through circular, which swaps the user coordinates for
// one arc and puts them back. piez_ takes the rim of a slice from gnarcz_, adds the centre itself
// and then fills, outlines or hatches. The routines share the parameter block behind bgrp(), and
// zscalz_ has to follow a change to usr or xpd before the next drawing call.
KELB_ARG_SIGNATURES(grz_pie_signatures) = {
    {"plarcz_", "xc:real[1] yc:real[1] r:real[1] a1:real[1] a2:real[1]"},
    {"gnarcz_", "xc:real[1] yc:real[1] r:real[1] a1:real[1] a2:real[1] x:real[n] y:real[n] n:int"},
    {"cirarz_", "xc:real[1] yc:real[1] r:real[1] a1:real[1] a2:real[1]"},
    {"crclsz_", "x:real[n] y:real[n] r:real[n] n:int"},
    {"piez_", "x:real[n] n:int labels:int[n] size:real[1] inner:real[1] outer:real[1] explode:lgl[n] "
              "angle:real[n] density:real[n] col:real[n] rotate:lgl[1]"},
};

namespace {

using namespace bgrp_word;

constexpr float radian = 0.0174533f;
constexpr float one_degree = 0.0174533f, eighth_turn = 0.785398f;
// A slice's arc at the one-degree step over the whole circle needs 361
// points; the work arrays hold them with the centre before and after.
constexpr int32_t arc_room = 361;

// Radians between arc points. With R the radius in inches, the step shrinks about as one over the
// square root of R. For s = 0.01, R = 1 and a smaller plot side of 4, q is 0.25 and the step is 4
// * sqrt(0.005), about 0.28 or 16 degrees. The result stays between one degree and 45 degrees, and
// the lower bound is what lets piez_ size its arrays in advance.
float angle_step(float r) {
    const float *w = bgrp();
    const float s = w[smo] * std::min(w[rsz], w[rsz + 1]);
    const float R = r * std::max(w[uin], w[uin + 1]);
    const float q = std::max(R / std::min(w[pin], w[pin + 1]), 0.1f);
    const float step = 4 * std::sqrt(s * std::sqrt(q) / R);
    if (!(step > one_degree)) return one_degree;  // also 0/0 when nothing is laid out
    return std::min(step, eighth_turn);
}

// The arc points from t1 towards t2 (radians): every step strictly before
// t2, then t2.  With x null only the count is made.
int64_t arc_points(float xc, float yc, float r, float t1, float t2, float step, float *x, float *y) {
    // The sign lets one loop run in either direction. Each angle is computed from k rather than
    // accumulated, so rounding does not build up. From 0 to 1 at step 0.4 the points are 0, 0.4,
    // 0.8 and 1, and the answer is 4; equal ends give one point.
    const float dir = t1 <= t2 ? 1.0f : -1.0f;
    int64_t k = 0;
    for (;; k++) {
        const float t = t1 + dir * static_cast<float>(k) * step;
        if (!(dir * (t2 - t) > 0)) break;
        if (x) x[k] = xc + r * std::cos(t), y[k] = yc + r * std::sin(t);
    }
    if (x) x[k] = xc + r * std::cos(t2), y[k] = yc + r * std::sin(t2);
    return k + 1;
}

// Draws with plarcz_ in equal-scale coordinates when the page needs them.
void circular(float xc, float yc, float r, float a1, float a2) {
    int32_t code = 0;
    float xa, xb, ya, yb, xoff, xscale, yoff, yscale;
    escalz_(&code, &xa, &xb, &ya, &yb, &xoff, &xscale, &yoff, &yscale);
    // Code 0 means the present coordinates already serve, so nothing has to be saved or restored.
    if (code == 0) return plarcz_(&xc, &yc, &r, &a1, &a2);
    float *w = bgrp();
    const float saved[4] = {w[usr], w[usr + 1], w[usr + 2], w[usr + 3]};
    w[usr] = xa, w[usr + 1] = xb, w[usr + 2] = ya, w[usr + 3] = yb;
    zscalz_();
    // Only one axis is remapped: code 1 moves the centre's x into the new coordinates, another
    // non-zero code its y. The radius is passed on unchanged.
    if (code == 1)
        xc = xoff + xscale * xc;
    else
        yc = yoff + yscale * yc;
    plarcz_(&xc, &yc, &r, &a1, &a2);
    w = bgrp();
    std::copy(saved, saved + 4, w + usr);
    zscalz_();
}

}  // namespace

extern "C" {

void plarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2) {
    // Written as a negated test so that a NaN radius is turned away along with zero and negative
    // ones.
    if (!(*r > 0)) return;
    const float step = angle_step(*r);
    // The ends are sorted, so this arc runs from the smaller angle to the larger whatever the
    // argument order; gnarcz_ keeps the caller's direction.
    const float t1 = std::min(*a1, *a2) * radian, t2 = std::max(*a1, *a2) * radian;
    float bx[20], by[20];
    int32_t m = 0;
    auto flush = [&] { linesz_(bx, by, &m); };
    for (int64_t k = 0;; k++) {
        const float t = t1 + static_cast<float>(k) * step;
        if (!(t < t2)) break;
        bx[m] = *xc + *r * std::cos(t), by[m] = *yc + *r * std::sin(t), m++;
        if (m == 20) {
            flush();
            // The last point sent becomes the first of the next piece, so consecutive polylines
            // join without a gap. It also leaves m at 19 or less when the loop ends, which keeps
            // room for the end point.
            bx[0] = bx[19], by[0] = by[19], m = 1;
        }
    }
    bx[m] = *xc + *r * std::cos(t2), by[m] = *yc + *r * std::sin(t2), m++;
    flush();
}

void gnarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2, float *x, float *y,
             int32_t *n) {
    if (!(*r > 0)) {
        *n = 0;
        return;
    }
    const float step = angle_step(*r), t1 = *a1 * radian, t2 = *a2 * radian;
    // On entry n is the room in x and y, on return the number of points stored. The points are
    // counted first with null arrays, so an arc that is too long aborts before anything is
    // written.
    if (arc_points(*xc, *yc, *r, t1, t2, step, nullptr, nullptr) > *n)
        rtl_abort("Error: not enough storage for arc segments");
    *n = static_cast<int32_t>(arc_points(*xc, *yc, *r, t1, t2, step, x, y));
}

void cirarz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2) {
    circular(*xc, *yc, *r, *a1, *a2);
}

void crclsz_(const float *x, const float *y, const float *r, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) circular(x[i], y[i], r[i], 0, 360);
}

void piez_(const float *x, const int32_t *n, const int32_t *labels, const float *size, const float *inner,
           const float *outer, const int32_t *explode, const float *angle, const float *density, const float *colour,
           const int32_t *rotate) {
    if (*n < 1) return;
    double total = 0;
    // Summed in double and by absolute value, so negative entries count by their size and a long
    // vector loses little precision.
    for (int32_t i = 0; i < *n; i++) total += std::fabs(x[i]);
    if (!(total > 0) || !std::isfinite(total))
        return library_report("piez", "Values sum to zero: nothing to draw");
    const float T = static_cast<float>(total);
    stack_reals stack;
    float *px = stack.get(arc_room + 2), *py = stack.get(arc_room + 2);
    float *w = bgrp();
    const float saved_srt = w[srt], saved_adj = w[adj], saved_col = w[bgrp_word::col], saved_cin = w[cin + 1];
    const float pw = w[pin], ph = w[pin + 1];
    // Puts the origin at the plot's centre with one user unit to the inch, so a slice's radius is
    // the same length in both directions. These coordinates stay set on return.
    w[usr] = -pw / 2, w[usr + 1] = pw / 2, w[usr + 2] = -ph / 2, w[usr + 3] = ph / 2;
    zscalz_();
    const float R = 0.5f * std::min(pw, ph) * *size, scale = 360.0f / T;
    auto exploded = [&](int32_t i) { return logical_true(&explode[i]); };

    float running = 0, from = 0;
    for (int32_t i = 0; i < *n; i++) {
        // Slice ends come from the running sum times degrees per unit. For values 1, 1, 2 the
        // scale is 90 and the slices span 0 to 90, 90 to 180 and 180 to 360.
        running += std::fabs(x[i]);
        const float to = running * scale;
        float cx = 0, cy = 0;
        if (exploded(i)) {
            // An exploded slice moves a tenth of the radius outwards along its middle angle.
            const float mid = (from + to) / 2 * radian;
            cx = 0.1f * R * std::cos(mid), cy = 0.1f * R * std::sin(mid);
        }
        int32_t m = arc_room;
        // The rim is stored from index 1, which leaves index 0 for the centre; m goes in as the
        // room and comes back as the point count.
        gnarcz_(&cx, &cy, &R, &from, &to, px + 1, py + 1, &m);
        px[0] = cx, py[0] = cy;
        m += 1;
        // The outline returns to the centre only when this slice or the next one is exploded.
        // Otherwise the next slice's first edge is the shared one and would be drawn twice. The
        // modulo makes the first slice follow the last.
        if (exploded(i) || exploded((i + 1) % *n)) px[m] = cx, py[m] = cy, m++;
        bgrp()[bgrp_word::col] = colour[i];
        // Density zero fills, a positive density outlines and hatches, a negative one only
        // outlines. A zero value can leave just the centre and one rim point, which is drawn as a
        // line.
        if (density[i] == 0 && m > 2)
            polyz_(px, py, &m);
        else
            linesz_(px, py, &m);
        if (density[i] > 0 && m > 2) {
            // Density is in lines per inch: 4 gives a spacing of 0.25 inch.
            const float spacing = 1 / density[i];
            hatch_(px, py, &m, &spacing, &angle[i]);
        }
        from = to;
    }
    // The caller's colour returns before the labels, so they do not take the last slice's.
    bgrp()[bgrp_word::col] = saved_col;

    if (labels[0] != 0) {
        bgrp()[xpd] = 1;
        zscalz_();
        float before = 0;
        for (int32_t i = 0; i < *n; i++) {
            if (x[i] == 0) continue;
            const float share = std::fabs(x[i]);
            const float theta = (before + share / 2) * scale, t = theta * radian;
            // The fraction of the radius at which the slice is as wide as the saved character
            // size. With size 0.2, R = 2 and a tenth of the total, the rim arc is about 1.26 and f
            // about 0.16. It is then held between inner and outer, and outer wins if the two
            // cross.
            float f = saved_cin / ((share / T) * R * 2 * 3.14159f);
            f = std::min(std::max(f, *inner), *outer);
            float cx = 0, cy = 0;
            if (exploded(i)) cx = 0.1f * R * std::cos(t), cy = 0.1f * R * std::sin(t);
            const float lx = cx + f * R * std::cos(t), ly = cy + f * R * std::sin(t);
            const bool left = std::cos(t) < 0;
            w = bgrp();
            w[adj] = left ? 1.0f : 0.0f;
            if (logical_true(rotate)) {
                // On the left half the string is turned by 180 degrees so that it is not upside
                // down: 150 becomes -30. With adj at 1 it still runs outwards from its point.
                w[srt] = w[crt] = left ? theta - 180 : theta;
                zcsizz_();
            }
            const std::string s = string_label(labels[i]);
            textz_(&lx, &ly, s.c_str(), s.size());
            before += share;
        }
        bgrp()[xpd] = 0;
        zscalz_();
    }
    w = bgrp();
    w[srt] = w[crt] = saved_srt;
    zcsizz_();
    w = bgrp();
    // Written after zcsizz_, so the block ends with the saved values whatever that call leaves
    // there.
    w[adj] = saved_adj, w[cin + 1] = saved_cin;
}

}  // extern "C"
