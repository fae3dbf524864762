// Box plots: the coordinate system over the statistics of all boxes, box
// centres and half-widths along the 0..100 axis (equal widths, or widths in
// proportion to given values, whose gap and scale are kept between calls in
// the folder's state), the labels under the boxes, and one box with its
// fills, notch or confidence band, median, whiskers, staples and hooks.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/text.h"
#include "stats/classic/classic.h"

// Computes box positions on a 0 to 100 axis and draws each box from seven statistics ordered from
// the upper whisker end down to the lower one. bxintz_ has to set the coordinate system before
// boxes or labels are drawn; bxxfz_ or bxxvz_ then gives the centre and half-width that nbxnz_
// takes. bxlabz_ calls the same two position routines, so its labels fall under the boxes. The
// drawing routines pass colour, line type and text adjustment through the shared parameter block
// and put the former values back at the end.
KELB_ARG_SIGNATURES(grz_box_plot_signatures) = {
    {"bxintz_", "stats:real[m*nbox] nbox:int m:int"},
    {"bxxfz_", "nbox:int[1] i:int[1] x:real[1] w:real[1]"},
    {"bxxvz_", "nbox:int i:int[1] widths:real[nbox] again:lgl[1] x:real[1] w:real[1]"},
    {"bxlabz_", "labels:int[nbox] nbox:int number:lgl[1] widths:real[nbox]"},
    {"nbxnz_", "stats:real[7] x:real[1] w:real[1] boxcol:real[2] medline:lgl[1] medmark:lgl[1] medlwd:real[1] "
               "medcol:real[1] medpch:real[1] conf:lgl[1] confcol:real[1] confangle:real[1] "
               "confdensity:real[1] notched:lgl[1] notch:real[1] whisklty:real[1] staplelty:real[1] "
               "staplewid:real[1] hook:real[1]"},
};

namespace {

using namespace bgrp_word;

void line(float x0, float y0, float x1, float y1) {
    const float x[2] = {x0, x1}, y[2] = {y0, y1};
    const int32_t two = 2;
    linesz_(x, y, &two);
}

void polyline(const float *x, const float *y, int32_t n) { linesz_(x, y, &n); }
void fill(const float *x, const float *y, int32_t n) { polyz_(x, y, &n); }

void bar(float x1, float x2, float y1, float y2) { solbar_(&x1, &x2, &y1, &y2); }

constexpr float radians_per_degree = 0.0174533f;

// Zero counts as blank, so a parameter word that holds no letter is treated like a space.
bool blank_or(char c, int32_t code) { return code == c || code == ' ' || code == 0; }

}  // namespace

extern "C" {

void bxintz_(const float *stats, const int32_t *nbox, const int32_t *m) {
    if (*nbox < 1) return;
    const int32_t side1 = 1, side2 = 2, one = 1, set_only = 2;
    const float zero = 0, hundred = 100;
    stdaxz_(&side1, " ", &zero, &hundred, &one, &set_only, 1);
    float *w = bgrp();
    const int32_t saved = static_cast<int32_t>(w[yaxs]);
    // With style d the user range of the y axis stays as it is; the x axis has already been set to
    // 0 to 100 by then.
    if (saved == 'd') return;
    float lo = 0, hi = 0;
    rangem_(stats, m, m, nbox, &lo, &hi);
    const int32_t ny = static_cast<int32_t>(w[lab + 1]);
    // A blank style becomes e for this set-up only: the former word goes back afterwards, unless
    // it was x.
    const char style = blank_or(' ', saved) ? 'e' : static_cast<char>(saved);
    const float saved_word = w[yaxs];
    stdaxz_(&side2, &style, &lo, &hi, &ny, &set_only, 1);
    if (saved != 'x') bgrp()[yaxs] = saved_word;
}

void bxxfz_(const int32_t *nbox, const int32_t *i, float *x, float *w) {
    // A box is 2u wide and a gap u, so n boxes and their n + 1 gaps fill (3n + 1)u = 100. With
    // three boxes u is 10, the centres are 20, 50 and 80, and the first box spans 10 to 30.
    const float u = 100.0f / static_cast<float>(3 * *nbox + 1);
    *x = 2 * u + 3 * u * static_cast<float>(*i - 1);
    *w = u;
}

void bxxvz_(const int32_t *nbox, const int32_t *i, const float *widths, const int32_t *again, float *x, float *w) {
    // On a bad box number x and w are left unset, and the stored gap and scale do not change.
    if (*i < 1 || *i > *nbox) return library_report("bxxvz", "Box number out of range");
    plots_state &st = plots_st();
    // The first call for a set of widths must pass again as false, because later calls reuse the
    // stored scale and gap without checking that they belong to the same widths.
    if (!logical_true(again)) {
        float S = 0;
        for (int32_t k = 0; k < *nbox; k++) S += widths[k];
        // The n + 1 gaps together take half the sum of the widths. For widths 1 and 3, S is 4 and
        // g is 2/3, so the scale is 100/6 = 16.67 and the gap 11.11. Box 2 then starts at 38.89
        // with half-width 25 and centre 63.89, and ends one gap short of 100.
        const float g = S / static_cast<float>(2 * *nbox + 2);
        st.box_scale = 100.0f / (static_cast<float>(*nbox + 1) * g + S);
        st.box_gap = g * st.box_scale;
    }
    const float U = st.box_scale, G = st.box_gap;
    float left = G;
    for (int32_t k = 0; k + 1 < *i; k++) left += U * widths[k] + G;
    *w = U * widths[*i - 1] / 2;
    *x = left + *w;
}

void bxlabz_(const int32_t *labels, const int32_t *nbox, const int32_t *number, const float *widths) {
    const bool equal = widths[0] <= 0;
    float *w = bgrp();
    // Expanded mode is switched on only if it was off, so that the labels can be written in the
    // margin and a caller who already had it on keeps it.
    const bool switched = !bgrp_flag(xpd);
    if (switched) {
        w[xpd] = 1;
        zscalz_();
    }
    const int32_t side1 = 1;
    float y = 0;
    zmtouz_(&side1, &w[mgp + 1], &y);
    // A turned label hangs from its line, ending there, so that it runs down
    // the margin away from the boxes.  When neighbouring labels would touch,
    // only every k-th is written, k the smallest step at which none do.
    const float turn = w[srt] * radians_per_degree, up = std::sin(turn);
    // The threshold of 0.01 on the sine treats turns below about 0.6 degrees as level text, which
    // keeps the caller's adj.
    const bool turned = std::fabs(up) > 0.01f;
    const float saved_adj = w[adj];
    if (turned) w[adj] = up > 0 ? 1.0f : 0.0f;
    // The gap is half a character width, turned from inches into user units because the label
    // extents below are compared in user units. A uin that is not positive is replaced by 1 to
    // keep the divisions valid.
    const float char_h = w[cin + 1], inch_x = w[uin] > 0 ? w[uin] : 1, gap = 0.5f * w[cin] / inch_x;
    const size_t K = *nbox > 0 ? static_cast<size_t>(*nbox) : 0;
    std::vector<std::string> text(K);
    std::vector<float> at(K), left(K), right(K);
    for (size_t k = 0; k < K; k++) {
        int32_t i = static_cast<int32_t>(k) + 1;
        float half = 0;
        // Only the first label computes the scale for the widths; the others reuse it, so the loop
        // has to begin at box 1.
        const int32_t again = i == 1 ? 0 : -1;
        if (equal)
            bxxfz_(nbox, &i, &at[k], &half);
        else
            bxxvz_(nbox, &i, widths, &again, &at[k], &half);
        text[k] = logical_true(number) ? std::to_string(i) : string_label(labels[k]);
        float across = 0;
        int32_t longest = 0;
        lenstz_(text[k].c_str(), &across, &longest, text[k].size());
        // the label's extent along the axis, in user units
        const float extent =
            longest == 0 ? 0 : (std::fabs(across * std::cos(turn)) + std::fabs(char_h * up)) / inch_x;
        // Turned text is taken as centred across its line, whatever adj says, since adj then acts
        // along the margin's depth. Level text shifts left by its adj share, for example by half
        // its extent at 0.5.
        left[k] = turned ? at[k] - extent / 2 : at[k] - extent * w[adj];
        right[k] = left[k] + extent;
    }
    auto clear_at = [&](size_t step) {
        float last = -std::numeric_limits<float>::infinity();
        for (size_t k = 0; k < K; k += step) {
            // Empty labels have no extent and cannot collide, so they do not move the last
            // occupied edge.
            if (right[k] <= left[k]) continue;
            if (left[k] < last + gap) return false;
            last = right[k];
        }
        return true;
    };
    // The search ends at K at the latest, where only the first label remains. Ten equal boxes have
    // centres 9.68 apart; labels 15 wide with a gap of 1 need 16, so step 2 (19.35) is taken and
    // boxes 1, 3, 5, 7 and 9 are labelled.
    size_t step = 1;
    while (step < K && !clear_at(step)) step++;
    for (size_t k = 0; k < K; k += step)
        if (!text[k].empty()) textz_(&at[k], &y, text[k].c_str(), text[k].size());
    // adj goes back only after the last label is written, because textz_ is to draw with the
    // adjustment set for turned labels.
    w = bgrp();
    w[adj] = saved_adj;
    if (switched) {
        w[xpd] = 0;
        zscalz_();
    }
}

void nbxnz_(const float *stats, const float *x, const float *w, const float *boxcol, const int32_t *medline,
            const int32_t *medmark, const float *medlwd, const float *medcol, const float *medpch,
            const int32_t *conf, const float *confcol, const float *confangle, const float *confdensity,
            const int32_t *notched, const float *notch, const float *whisklty, const float *staplelty,
            const float *staplewid, const float *hook) {
    float *p = bgrp();
    const float saved_lty = p[lty], saved_lwd = p[lwd], saved_col = p[col], saved_pch = p[pch];
    const float UW = stats[0], UH = stats[1], UC = stats[2], M = stats[3], LC = stats[4], LH = stats[5],
                LW = stats[6];
    const float xl = *x - *w, xr = *x + *w, nt = *notch;
    // A notch needs the confidence limits as its corners, so notched has no effect unless conf is
    // on as well.
    const bool with_conf = logical_true(conf), notch_band = logical_true(notched) && with_conf;
    // A negative colour means no fill. The second colour is for the part above the median; if it
    // is negative, the first covers the whole box, and if the first is negative the second is not
    // used.
    const float first = boxcol[0], second = boxcol[1];

    // 1. Box fill.
    if (first >= 0) {
        p[col] = first;
        // When the band gets its own colour or hatching, the box fill must leave it free, or the
        // box colour would show between the hatch lines. A limit beyond its hinge leaves nothing
        // to fill on that side, hence the two comparisons.
        if (with_conf && (*confcol >= 0 || *confdensity >= 0)) {
            // Only what lies outside the confidence band.
            if (LC > LH) bar(xl, xr, LH, LC);
            p[col] = second >= 0 ? second : first;
            if (UH > UC) bar(xl, xr, UC, UH);
        } else if (notch_band) {
            if (second < 0) {
                const float bx[11] = {xl, xl, xl + nt, xl, xl, xr, xr, xr - nt, xr, xr, xl};
                const float by[11] = {UH, UC, M, LC, LH, LH, LC, M, UC, UH, UH};
                fill(bx, by, 11);
            } else {
                // Both halves use the same x values: each starts at its hinge, runs straight to
                // the confidence limit and narrows to the notch at M, where the two polygons meet
                // along the median.
                const float lx[7] = {xl, xl, xl + nt, xr - nt, xr, xr, xl};
                const float ly[7] = {LH, LC, M, M, LC, LH, LH};
                fill(lx, ly, 7);
                p[col] = second;
                const float uy[7] = {UH, UC, M, M, UC, UH, UH};
                fill(lx, uy, 7);
            }
        } else if (second < 0) {
            bar(xl, xr, LH, UH);
        } else {
            bar(xl, xr, LH, M);
            p[col] = second;
            bar(xl, xr, M, UH);
        }
    }
    p[col] = saved_col;

    // 3. Confidence band.
    if (with_conf) {
        const float cx[7] = {xl, xl + nt, xl, xr, xr - nt, xr, xl};
        const float cy[7] = {UC, M, LC, LC, M, UC, UC};
        // A density that is not positive means a solid band, drawn only if it has a colour. With a
        // positive density the band is hatched even without one, in the caller's colour restored
        // above.
        if (!(*confdensity > 0)) {
            if (*confcol >= 0) {
                p[col] = *confcol;
                if (notch_band)
                    fill(cx, cy, 7);
                else
                    bar(xl, xr, LC, UC);
            }
        } else {
            if (*confcol >= 0) p[col] = *confcol;
            if (notch_band) {
                // hatch_ takes the distance between lines while shadez_ takes the density itself,
                // so a density of 5 becomes a spacing of 0.2.
                const float spacing = 1 / *confdensity;
                const int32_t seven = 7;
                hatch_(cx, cy, &seven, &spacing, confangle);
            } else {
                float x1 = xl, x2 = xr, y1 = LC, y2 = UC;
                shadez_(confangle, confdensity, &x1, &x2, &y1, &y2, &x1, &y1);
            }
        }
    }

    // 4. Median.
    p[col] = *medcol;
    p[lty] = 1;
    if (logical_true(medmark)) {
        p[pch] = *medpch;
        const int32_t one = 1;
        pointz_(x, &M, &one);
        p[pch] = saved_pch;
    }
    if (logical_true(medline)) {
        p[lwd] = *medlwd;
        // In a notched box the line stops at the notch points, so that it does not stick out of
        // the narrowed waist.
        if (notch_band)
            line(xl + nt, M, xr - nt, M);
        else
            line(xl, M, xr, M);
        p[lwd] = saved_lwd;
    }

    // 5. Whiskers, 6. staples and hooks.
    p[lty] = *whisklty;
    // The median's colour is still in force here; whiskers, staples, hooks and outline all use the
    // caller's colour.
    p[col] = saved_col;
    line(*x, UW, *x, UH);
    line(*x, LW, *x, LH);
    p[lty] = *staplelty;
    // The staple width is a half-width in user units, reaching s to each side of the centre.
    // Without staples s is 0, and both hooks of an end fall on the whisker itself.
    const float s = *staplewid > 0 ? *staplewid : 0;
    if (*staplewid > 0) {
        line(*x - s, UW, *x + s, UW);
        line(*x - s, LW, *x + s, LW);
    }
    if (*hook > 0) {
        p[lty] = 1;
        // Hooks are solid whatever the staple's line type, and run from the staple ends back
        // towards the box: down from UW and up from LW.
        line(*x - s, UW - *hook, *x - s, UW);
        line(*x + s, UW - *hook, *x + s, UW);
        line(*x - s, LW + *hook, *x - s, LW);
        line(*x + s, LW + *hook, *x + s, LW);
    }

    // 7. Outline.
    p[lty] = saved_lty;
    // The outline comes last so that fills and hatching do not cover it. A notched box is drawn as
    // two level edges and two bent sides, each side passing through its confidence limits and the
    // notch point at M.
    if (!notch_band) {
        const float ox[5] = {xl, xl, xr, xr, xl}, oy[5] = {UH, LH, LH, UH, UH};
        polyline(ox, oy, 5);
    } else {
        line(xl, UH, xr, UH);
        line(xl, LH, xr, LH);
        const float lx[5] = {xl, xl, xl + nt, xl, xl}, rx[5] = {xr, xr, xr - nt, xr, xr};
        const float sy[5] = {UH, UC, M, LC, LH};
        polyline(lx, sy, 5);
        polyline(rx, sy, 5);
    }
    p[lty] = saved_lty, p[lwd] = saved_lwd, p[col] = saved_col, p[pch] = saved_pch;
}

}  // extern "C"
