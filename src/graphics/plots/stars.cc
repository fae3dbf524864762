// Star plots: one glyph per observation, each in its own figure of a
// multiple-figure layout over as many pages as needed with running heads
// and a label under each glyph, and one key glyph with the variable names
// along its rays.  Glyphs are drawn in the unit square centred at
// (0.5, 0.5); a missing value drops its ray and label and breaks the outline.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plot_types.h"
#include "graphics/plots/text.h"
#include "stats/classic/classic.h"

// Turns each observation's values into ray lengths around a centre and joins the ray ends into an
// outline. The layout version walks through the observations, starting a new figure for each,
// while the key version draws a single observation with names along its rays and makes room for
// them in the margins. Both take directions from ray_angles and outline points from vertex, which
// passes missing values through so that later steps can recognise them. Both change shared words
// while drawing and put back those they saved.
KELB_ARG_SIGNATURES(grz_star_signatures) = {
    {"stars_", "x:real[n*p] n:int p:int full:lgl[1] scale:lgl[1] radius:int[1] type:chr labels:int[nlab] "
               "nlab:int head:int[1] max:int[1] byrow:lgl[1] nrow:int[1] ncol:int[1]"},
    {"starsy_", "x:real[n*p] n:int p:int full:lgl[1] scale:lgl[1] type:chr rays:lgl[1] labels:int[p] i:int[1]"},
};

namespace {

using namespace bgrp_word;

bool missing(const float *v) {
    const int32_t single = 3;
    return nnatst_(v, &single) != 0;
}

void scale_columns(float *x, int32_t n, int32_t p) {
    // Input and output are the same column, so scaling overwrites the caller's matrix; columns of
    // n values lie one after another.
    for (int32_t k = 0; k < p; k++) uscale_(x + static_cast<long>(k) * n, &n, x + static_cast<long>(k) * n);
}

// The ray directions: over the whole circle, or the upper half.
std::vector<float> ray_angles(int32_t p, bool full) {
    std::vector<float> a(static_cast<size_t>(p));
    // The full circle divides by p because the first ray closes it; the half circle divides by p -
    // 1 so the last ray reaches the far side. Four variables give 0, 90, 180, 270 degrees or 0,
    // 60, 120, 180. A single variable would divide by zero and gets 0.
    for (int32_t k = 0; k < p; k++)
        a[k] = full ? static_cast<float>(k) * 6.2832f / static_cast<float>(p)
                    : p == 1 ? 0.0f : static_cast<float>(k) * 3.1416f / static_cast<float>(p - 1);
    return a;
}

void glyph_coordinates() {
    float *w = bgrp();
    // The window reaches 0.01 beyond the unit square on every side, so a vertex on its edge lies
    // inside.
    w[usr] = -0.01f, w[usr + 1] = 1.01f, w[usr + 2] = -0.01f, w[usr + 3] = 1.01f;
    zscalz_();
}

// The outline vertex of variable k of observation i; missing stays missing.
void vertex(const float *x, int32_t n, int32_t i, int32_t k, float c, float s, float &vx, float &vy) {
    const float *v = x + static_cast<long>(k) * n + i;
    if (missing(v)) {
        // The missing value itself goes into both coordinates, so testing vx alone is enough for
        // the callers.
        vx = vy = *v;
        return;
    }
    // Callers pass c and s already halved, so a value of 1 ends half a unit from the centre, at
    // the edge of the square.
    vx = 0.5f + *v * c, vy = 0.5f + *v * s;
}

}  // namespace

extern "C" {

void stars_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
            const int32_t *radius, const char *type, const int32_t *labels, const int32_t *nlab, const int32_t *head,
            const int32_t *max, const int32_t *byrow, int32_t *nrow, int32_t *ncol, size_t type_len) {
    if (*n < 1 || *p < 1) return;
    const bool whole = logical_true(full);
    if (logical_true(scale)) scale_columns(x, *n, *p);
    const float ratio = whole ? 1.0f : 2.0f;
    // A full circle needs one more point to return to its first vertex; the half circle stays
    // open.
    const int32_t points = whole ? *p + 1 : *p;
    setmf_(n, &ratio, max, nrow, ncol, byrow);
    const float saved_pch = std::trunc(bgrp()[pch]);
    bgrp()[pch] = 46;
    glyph_coordinates();
    const std::vector<float> angle = ray_angles(*p, whole);
    std::vector<float> ux(static_cast<size_t>(*p)), uy(ux.size());
    for (int32_t k = 0; k < *p; k++) ux[k] = 0.5f * std::cos(angle[k]), uy[k] = 0.5f * std::sin(angle[k]);
    std::vector<float> vx(static_cast<size_t>(*p) + 1), vy(vx.size());
    // Read after setmf_, which can write nrow and ncol. The lower bound of 1 keeps the remainder
    // below from dividing by zero.
    const int32_t per_page = std::max(*nrow * *ncol, 1);
    const bool pages = per_page < *n;
    const std::string title = string_label(*head);
    const float centre = 0.5f, below = 0.75f;
    const int32_t one = 1, side1 = 1;
    for (int32_t i = 0; i < *n; i++) {
        beginz_();
        if (i % per_page == 0) {
            // Page numbers start at 1, with 0 passed when everything fits on one page. With 12
            // glyphs a page, index 12 opens page 2.
            const int32_t page = pages ? i / per_page + 1 : 0;
            runhd_(title.c_str(), &page, title.size());
        }
        for (int32_t k = 0; k < *p; k++) vertex(x, *n, i, k, ux[k], uy[k], vx[k], vy[k]);
        // Filled in for the half circle too, where points leaves it out.
        vx[*p] = vx[0], vy[*p] = vy[0];
        // Below 1 only the centre is marked; 2 draws rays to full length whatever the value, and
        // other settings stop them at the vertex.
        if (*radius < 1) {
            pointz_(&centre, &centre, &one);
        } else {
            for (int32_t k = 0; k < *p; k++) {
                if (missing(&vx[k])) continue;
                const float ex = *radius == 2 ? 0.5f + ux[k] : vx[k], ey = *radius == 2 ? 0.5f + uy[k] : vy[k];
                segmtz_(&centre, &centre, &ex, &ey, &one);
            }
        }
        typlot_(vx.data(), vy.data(), &points, type, type_len);
        if (*nlab > 0) {
            // Labels are reused from the start when there are fewer of them than observations.
            const std::string s = string_label(labels[i % *nlab]);
            gtextz_(&side1, &below, &centre, s.c_str(), s.size());
        }
    }
    rsetmf_();
    bgrp()[pch] = saved_pch;
}

void starsy_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
             const char *type, const int32_t *rays, const int32_t *labels, const int32_t *i, size_t type_len) {
    if (*n < 1 || *p < 1) return;
    if (*i < 1 || *i > *n) return library_report("starsy", "Observation number out of range");
    const bool whole = logical_true(full);
    if (logical_true(scale)) scale_columns(x, *n, *p);
    const float ratio = whole ? 1.0f : 2.0f;
    const int32_t points = whole ? *p + 1 : *p;
    std::vector<std::string> names(static_cast<size_t>(*p));
    for (int32_t k = 0; k < *p; k++) names[k] = string_label(labels[k]);
    auto width = [&](int32_t k) {
        // For a single variable the index (p + 1) / 2 is one past the last name, hence the limit.
        k = std::min(k, *p - 1);
        float inches = 0;
        int32_t longest = 0;
        lenstz_(names[k].c_str(), &inches, &longest, names[k].size());
        return inches;
    };
    // On the full circle the first ray points right and those in the middle of the order point
    // left, so these widths are what the right and left margins must hold.
    const float w1 = width(0), w2 = std::max(width(*p / 2), width((*p + 1) / 2));
    float *w = bgrp();
    // Stops before any layout word has been changed.
    if (w1 + w2 > w[fin]) rtl_abort("Error: Labels too long for figure");

    const float margins[4] = {w[mai], w[mai + 1], w[mai + 2], w[mai + 3]};
    const char plot_type = static_cast<char>(static_cast<int32_t>(w[pty]));
    const float saved_srt = std::trunc(w[srt]), saved_adj = w[adj], saved_pch = w[pch];
    const bool xpd_on = bgrp_flag(xpd);
    arpltz_(&ratio);
    w = bgrp();
    // Set after the new plot type, with zzpltz_ following so that the plot region is fitted
    // between the label margins.
    w[mai + 1] = w2, w[mai + 3] = w1;
    zzpltz_();
    // Lets names run out into the margins; glyph_coordinates calls zscalz_ after this, so no
    // separate call is made.
    bgrp()[xpd] = 1;
    glyph_coordinates();
    bgrp()[pch] = 46;
    beginz_();

    const std::vector<float> angle = ray_angles(*p, whole);
    std::vector<float> vx(static_cast<size_t>(*p) + 1), vy(vx.size());
    const float centre = 0.5f;
    const int32_t one = 1;
    for (int32_t k = 0; k < *p; k++) {
        const float c = std::cos(angle[k]), s = std::sin(angle[k]);
        vertex(x, *n, *i - 1, k, 0.5f * c, 0.5f * s, vx[k], vy[k]);
        if (missing(&vx[k])) continue;
        if (logical_true(rays)) segmtz_(&centre, &centre, &vx[k], &vy[k], &one);
        const float degrees = angle[k] * 360 / 6.2832f;
        w = bgrp();
        // Names on the left half are turned by a further half circle and end at the vertex instead
        // of starting there, which keeps them from standing upside down. A ray at 120 degrees gets
        // text at -60 with adj 1.
        w[srt] = w[crt] = c >= 0 ? degrees : degrees - 180;
        w[adj] = c >= 0 ? 0.0f : 1.0f;
        zcsizz_();
        textz_(&vx[k], &vy[k], names[k].c_str(), names[k].size());
    }
    vx[*p] = vx[0], vy[*p] = vy[0];
    typlot_(vx.data(), vy.data(), &points, type, type_len);

    w = bgrp();
    // Margins go back before the plot type, whose setter derives the region again from the
    // restored inches.
    std::copy(margins, margins + 4, w + mai);
    zzpltz_();
    spptyz_(&plot_type, 1);
    w = bgrp();
    w[xpd] = xpd_on ? 1.0f : 0.0f;
    zscalz_();
    w = bgrp();
    w[srt] = w[crt] = saved_srt;
    zcsizz_();
    w = bgrp();
    w[adj] = saved_adj, w[pch] = saved_pch;
}

}  // extern "C"
