// Special scatter plots: points from the data ranges, points shown as
// counts where they share a character cell, the robust plot whose outliers
// are squeezed into bands at the edges and numbered, the empirical
// quantile-quantile plot, and the triangle plot of three-part observations.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/log_time_axes.h"
#include "graphics/plots/plot_types.h"
#include "graphics/plots/text.h"
#include "graphics/plots/transformed_lines.h"

// Draws its plots by setting up coordinates first and then handing points to shared drawing
// routines. Robust axes pass their limits on to the point routine, which squeezes and numbers the
// outliers, while the quantile plot reduces two sorted samples to one length and ends as an
// ordinary scatter plot. The triangle plot fixes its own coordinates and labels instead. All of
// them work through the word block of bgrp(), where a changed coordinate or text word is followed
// by zscalz_ or zcsizz_.
KELB_ARG_SIGNATURES(grz_special_plot_signatures) = {
    {"splotz_", "x:real[n] y:real[n] n:int"},
    {"nplotz_", "x:real[n] y:real[n] n:int"},
    {"rplotz_", "x:real[n] y:real[n] n:int"},
    {"rpntsz_", "x:real[n] y:real[n] n:int rlim:real[4] range:real[4] lims:real[4]"},
    {"eepltz_", "x:real[nx] nx:int y:real[ny] ny:int"},
    {"bplotz_", "a:real[n] b:real[n] c:real[n] n:int t1:chr t2:chr t3:chr t4:chr"},
};

namespace {

using namespace bgrp_word;

// Expanded mode switched on when it is off, and off again afterwards.
struct expanded_when_off {
    // Read before the constructor body runs, so the destructor knows whether this object made the
    // change; an inner object then leaves an outer one's setting alone.
    bool switched = !bgrp_flag(xpd);
    expanded_when_off() {
        if (!switched) return;
        bgrp()[xpd] = 1;
        zscalz_();
    }
    ~expanded_when_off() {
        if (!switched) return;
        bgrp()[xpd] = 0;
        zscalz_();
    }
};

}  // namespace

extern "C" {

void splotz_(const float *x, const float *y, const int32_t *n) {
    srngez_(x, y, n);
    pointz_(x, y, n);
}

void nplotz_(const float *x, const float *y, const int32_t *n) {
    // Stands before srngez_ so that both the range setup and the drawing run in expanded mode; it
    // is undone on return.
    expanded_when_off on;
    srngez_(x, y, n);
    npntsz_(x, y, n);
}

void rplotz_(const float *x, const float *y, const int32_t *n) {
    float *w = bgrp();
    w[xpd] = 1;
    zscalz_();
    w = bgrp();
    const int32_t nx = static_cast<int32_t>(w[lab]), ny = static_cast<int32_t>(w[lab + 1]);
    float rlim[4] = {}, range[4] = {}, lims[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    const int32_t side1 = 1, side2 = 2, both = 3;
    // The x call fills entries 0 and 1 and the y call entries 2 and 3; rpntsz_ relies on this
    // left, right, bottom, top order.
    robaxz_(&side1, "i", x, n, &nx, rlim, range, lims, &both, 1);
    robaxz_(&side2, "i", y, n, &ny, rlim + 2, range + 2, lims + 2, &both, 1);
    rpntsz_(x, y, n, rlim, range, lims);
    boxz_();
}

void rpntsz_(const float *x, const float *y, const int32_t *n, const float *rlim, const float *range,
             const float *lims) {
    float r[4];
    // Squeeze factor of each side. With a limit of 10, a data extreme of 30 and a band edge of 12
    // it is 2 / 20 = 0.1, so a value of 20 lands at 11. An extreme equal to its limit would divide
    // by zero and gets 0.
    for (int k = 0; k < 4; k++) r[k] = range[k] == rlim[k] ? 0.0f : (lims[k] - rlim[k]) / (range[k] - rlim[k]);
    // A point must pass a limit by a thousandth of the span before it counts as outlying.
    const float ex = 0.001f * (rlim[1] - rlim[0]), ey = 0.001f * (rlim[3] - rlim[2]);
    expanded_when_off on;
    const float saved_adj = bgrp()[adj];
    bgrp()[adj] = 0;
    static constexpr float sign[4] = {-1, 1, -1, 1};
    const int32_t one = 1;
    for (int32_t i = 0; i < *n; i++) {
        float q[2] = {x[i], y[i]};
        bool outlying = false;
        for (int k = 0; k < 4; k++) {
            // Sides 0 and 1 act on x, 2 and 3 on y. The reference changes q in place, so a point
            // can be squeezed in both directions, and a NaN fails the test and passes unchanged.
            float &v = q[k / 2];
            if (sign[k] * (v - rlim[k]) >= (k < 2 ? ex : ey)) {
                v = rlim[k] + r[k] * (v - rlim[k]);
                outlying = true;
            }
        }
        pointz_(&q[0], &q[1], &one);
        if (outlying) {
            const float at = q[0] + 0.5f * bgrp()[em];
            const int32_t number = i + 1;
            intz_(&at, &q[1], &number);
        }
    }
    bgrp()[adj] = saved_adj;
}

void eepltz_(const float *x, const int32_t *nx, const float *y, const int32_t *ny) {
    if (*nx < 1 || *ny < 1) return;
    std::vector<float> sx(x, x + *nx), sy(y, y + *ny);
    sort_(sx.data(), nx);
    sort_(sy.data(), ny);
    if (*nx == *ny) return splotz_(sx.data(), sy.data(), nx);
    const bool x_shorter = *nx < *ny;
    const int32_t m = std::min(*nx, *ny), M = std::max(*nx, *ny);
    const std::vector<float> &L = x_shorter ? sy : sx;
    std::vector<float> v(static_cast<size_t>(m));
    // Position i of the shorter sample maps to i * r - c in the longer one, centred so both ends
    // are treated alike. With 5 and 2 values, r = 2.5 and c = 0.75 give positions 1.75 and 4.25,
    // symmetric about 3.
    const float r = static_cast<float>(M) / static_cast<float>(m), c = (r - 1) * 0.5f;
    for (int32_t i = 1; i <= m; i++) {
        const float t = static_cast<float>(i) * r - c;
        // The clamp here and the min below keep rounding at the ends from reading outside L.
        const int32_t k = std::clamp(static_cast<int32_t>(t), 1, M);
        const float f = t - static_cast<float>(k);
        v[i - 1] = (1 - f) * L[k - 1] + f * L[std::min(k + 1, M) - 1];
    }
    if (x_shorter)
        splotz_(sx.data(), v.data(), &m);
    else
        splotz_(v.data(), sy.data(), &m);
}

void bplotz_(const float *a, const float *b, const float *c, const int32_t *n, const char *t1, const char *t2,
             const char *t3, const char *t4, size_t l1, size_t l2, size_t l3, size_t l4) {
    float *w = bgrp();
    const char plot_type = static_cast<char>(static_cast<int32_t>(w[pty]));
    constexpr float h = 0.866f;
    // Matches the width 1 by height 0.866 window set below, so the triangle comes out equilateral.
    const float ratio = 1 / h;
    arpltz_(&ratio);
    w = bgrp();
    w[usr] = 0, w[usr + 1] = 1, w[usr + 2] = 0, w[usr + 3] = h;
    zscalz_();
    const float tx[4] = {0, 1, 0.5f, 0}, ty[4] = {0, 0, h, 0};
    const int32_t four = 4, one = 1;
    linesz_(tx, ty, &four);
    float smax = 0;
    for (int32_t i = 0; i < *n; i++) smax = std::max(smax, a[i] + b[i] + c[i]);
    for (int32_t i = 0; i < *n; i++) {
        const float s = a[i] + b[i] + c[i];
        // Skips totals of at most a twentieth of the largest. Written as a negation, it also drops
        // NaN totals and, when no total is positive, everything, so the divisions below never see
        // zero.
        if (!(s > 0.05f * smax)) continue;
        // Weighted mean of the corners (0, 0), (1, 0) and (0.5, h): parts 1, 1, 2 give px = 0.5
        // and py = 0.433. The size grows with the total, up to 0.25.
        const float px = (b[i] + 0.5f * c[i]) / s, py = h * c[i] / s, r = 0.25f * s / smax;
        crclsz_(&px, &py, &r, &one);
    }
    w = bgrp();
    const float saved_adj = w[adj], saved_srt = w[srt], line = w[mgp], further = line + 1, zero = 0;
    const int32_t bottom = 1, top = 3, right = 4;
    w[srt] = w[crt] = 90;
    zcsizz_();
    bgrp()[adj] = 0;
    gtextz_(&right, &line, &zero, t3, l3);
    w = bgrp();
    w[srt] = w[crt] = 0;
    zcsizz_();
    bgrp()[adj] = 0;
    mtextz_(&bottom, &line, t2, l2);
    bgrp()[adj] = 0.5f;
    mtextz_(&bottom, &further, t1, l1);
    mtextz_(&top, &line, t4, l4);
    w = bgrp();
    w[adj] = saved_adj;
    w[srt] = w[crt] = saved_srt;
    zcsizz_();
    spptyz_(&plot_type, 1);
}

}  // extern "C"
