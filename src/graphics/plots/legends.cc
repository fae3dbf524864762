// Legends: entries of up to four symbols (a shaded or filled box, a mark, a
// plotting character, a line sample) and a label, dealt into columns, with
// a frame from the entries or from two given corners and a background.
// The parameter block comes back as it was found (pch and lty as their
// whole parts).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/text.h"

// Draws a legend in one call to legndz_, which measures everything before it paints. The first
// pass over the entries finds the widest run of symbols, the second deals the entries into columns
// and fetches their labels, and from both come the column edges and the frame. Background, frame
// and entries then follow in that order, so later parts lie on top. The helpers draw through the
// shared parameter block, so legndz_ saves the words it changes and puts them back.
KELB_ARG_SIGNATURES(grz_legend_signatures) = {
    {"legndz_", "n:int angle:real[n] density:real[n] col:real[n] fill:real[n] lty:real[n] lwd:real[n] "
                "mark:real[n] marks:chr marks_len:any labels:int[n] x:real[nxy] y:real[nxy] nxy:int "
                "ncol:int[1] background:int[1]"},
};

namespace {

using namespace bgrp_word;

// A density of -99 means the entry has no box, and 99999 stands for a line type or width that was
// left out.
constexpr float no_box = -99, not_given = 99999;
constexpr int32_t no_background = -999999;

// Zero, negative values and NaN count as left out too, as they all fail v > 0.
bool given(float v) { return v > 0 && v != not_given; }

void vline(float x, float y0, float y1) {
    const int32_t one = 1;
    xtickz_(&x, &one, &y0, &y1);
}

void hline(float y, float x0, float x1) {
    const int32_t one = 1;
    ytickz_(&y, &one, &x0, &x1);
}

void frame(float x0, float x1, float y0, float y1) {
    vline(x0, y0, y1);
    vline(x1, y0, y1);
    hline(y0, x0, x1);
    hline(y1, x0, x1);
}

// Leaves pch changed; legndz_ puts the old value back once, after the last entry.
void mark_at(float x, float y, float code) {
    bgrp()[pch] = code;
    const int32_t one = 1;
    pointz_(&x, &y, &one);
}

}  // namespace

extern "C" {

void legndz_(const int32_t *n, const float *angle, const float *density, const float *colour, const float *fill,
             const float *line_type, const float *line_width, const float *mark, const char *marks, size_t marks_len,
             const int32_t *labels, const float *x, const float *y, const int32_t *nxy, const int32_t *ncol,
             const int32_t *background) {
    if (*n < 1 || *nxy < 1) return;
    float *w = bgrp();
    const float saved_col = w[col], saved_lwd = w[lwd], saved_mkh = w[mkh];
    const float saved_lty = std::trunc(w[lty]), saved_pch = std::trunc(w[pch]);
    const bool xpd_on = bgrp_flag(xpd);
    const float cw = w[cxy], ch = w[cxy + 1];
    const char box_style = static_cast<char>(static_cast<int32_t>(w[bty]));
    w[xpd] = 1;
    zscalz_();

    // With two points the anchor is their top left corner whichever way round they were given;
    // with one it is that point.
    const float cx = *nxy < 2 ? x[0] : std::min(x[0], x[1]), cy = *nxy < 2 ? y[0] : std::max(y[0], y[1]);
    // The plotting characters: a NUL ends the string before its length.
    const size_t L = strnlen(marks, marks_len);
    // The characters are reused in turn: with "ab" entry 2 gets 'a' again. An empty string gives
    // blanks and avoids a remainder by zero.
    auto character = [&](int32_t i) { return L == 0 ? ' ' : marks[static_cast<size_t>(i) % L]; };

    float widest = 0;
    bool any_mark = false;
    for (int32_t i = 0; i < *n; i++) {
        int symbols = 0;
        if (density[i] != no_box) symbols++;
        if (mark[i] >= 0) symbols++, any_mark = true;
        if (given(line_type[i]) || given(line_width[i])) symbols++;
        if (character(i) != ' ') symbols++;
        // Each symbol takes 5.5 character widths, a slot of 4 and a gap of 1.5, which must agree
        // with slot and advance below.
        widest = std::max(widest, static_cast<float>(symbols) * 5.5f * cw);
    }
    // The gap after the last symbol goes and 2 widths before the label come in: two symbols give
    // 11 - 1.5 + 2 = 11.5 widths.
    const float sw = widest - 1.5f * cw + 2 * cw;
    if (any_mark && !(w[mkh] > 0)) w[mkh] = 0.8f * w[cin + 1];

    // Columns: each takes the ceiling of what remains over the columns left.
    const int32_t columns = std::max(*ncol, 1);
    std::vector<int32_t> first(1, 0);
    // first holds the index where each column starts, plus the end. Seven entries in three columns
    // take 3, 2 and 2, so first is 0, 3, 5, 7. The loop stops when no entries are left, so two
    // entries with ncol 4 use two columns.
    for (int32_t c = 0, left = *n; c < columns && left > 0; c++) {
        const int32_t take = (left + (columns - c) - 1) / (columns - c);
        first.push_back(first.back() + take);
        left -= take;
    }
    const int32_t used_columns = static_cast<int32_t>(first.size()) - 1;
    const float row_step = 1.1f * ch;
    auto baseline = [&](int32_t row) { return cy - ch - static_cast<float>(row) * row_step; };
    std::vector<std::string> text(static_cast<size_t>(*n));
    std::vector<float> column_x(static_cast<size_t>(used_columns) + 1);
    column_x[0] = cx;
    for (int32_t c = 0; c < used_columns; c++) {
        size_t longest = 0;
        for (int32_t i = first[c]; i < first[c + 1]; i++) {
            text[i] = string_label(labels[i]);
            longest = std::max(longest, text[i].size());
        }
        // The extra last element is the right edge of the legend. Label length is counted in
        // bytes, one character width each.
        column_x[c + 1] = column_x[c] + 2 * cw + sw + static_cast<float>(longest) * cw + 2 * cw;
    }

    // The first column is never shorter than a later one, so its last row sets the bottom: three
    // rows end 1 + 2.2 + 1.2 = 4.4 character heights below the top.
    float fx0 = cx, fx1 = column_x[used_columns], fy1 = cy, fy0 = baseline(first[1] - 1) - 1.2f * ch;
    // Two corners fix only the frame and background; columns and rows keep the spacing worked out
    // from the entries.
    if (*nxy >= 2) fx0 = std::min(x[0], x[1]), fx1 = std::max(x[0], x[1]), fy0 = std::min(y[0], y[1]), fy1 = cy;
    if (*background != no_background) {
        bgrp()[col] = static_cast<float>(*background);
        const float px[4] = {fx0, fx1, fx1, fx0}, py[4] = {fy0, fy0, fy1, fy1};
        const int32_t four = 4;
        zpolyz_(px, py, &four);
        bgrp()[col] = saved_col;
    }
    if (box_style != 'n') frame(fx0, fx1, fy0, fy1);

    const float slot = 4 * cw, advance = 4 * cw + 1.5f * cw;
    for (int32_t c = 0; c < used_columns; c++) {
        const float label_x = column_x[c] + 2 * cw + sw;
        for (int32_t i = first[c]; i < first[c + 1]; i++) {
            const float yb = baseline(i - first[c]);
            float xs = column_x[c] + 2 * cw;
            bgrp()[col] = colour[i];
            if (density[i] != no_box) {
                float x0 = xs, x1 = xs + slot, y0 = yb - ch / 2, y1 = yb + ch / 2;
                frame(x0, x1, y0, y1);
                // Zero fills the box solid in the fill colour and a positive density hatches it,
                // while other negative values leave just the outline.
                if (density[i] == 0) {
                    bgrp()[col] = fill[i];
                    solbar_(&x0, &x1, &y0, &y1);
                    bgrp()[col] = colour[i];
                } else if (density[i] > 0) {
                    shadez_(&angle[i], &density[i], &x0, &x1, &y0, &y1, &x0, &y0);
                }
                xs += advance;
            }
            if (mark[i] >= 0) {
                mark_at(xs + 2 * cw, yb, std::trunc(mark[i]));
                xs += advance;
            }
            if (character(i) != ' ') {
                // Going through unsigned char keeps bytes above 127 from becoming negative codes.
                mark_at(xs + 2 * cw, yb, static_cast<float>(static_cast<unsigned char>(character(i))));
                xs += advance;
            }
            if (given(line_type[i]) || given(line_width[i])) {
                float *p = bgrp();
                if (given(line_type[i])) p[bgrp_word::lty] = line_type[i];
                if (given(line_width[i])) p[bgrp_word::lwd] = line_width[i];
                const float lx[2] = {xs, xs + slot}, ly[2] = {yb, yb};
                const int32_t two = 2;
                linesz_(lx, ly, &two);
                p = bgrp();
                // Reset at once, so that an entry giving only a width or only a type does not
                // inherit the other from the entry before.
                p[bgrp_word::lty] = saved_lty, p[bgrp_word::lwd] = saved_lwd;
            }
            bgrp()[col] = saved_col;
            textlz_(&label_x, &yb, text[i].c_str(), text[i].size());
        }
    }
    w = bgrp();
    w[col] = saved_col;
    w[xpd] = xpd_on ? 1.0f : 0.0f;
    zscalz_();
    w = bgrp();
    w[lwd] = saved_lwd, w[mkh] = saved_mkh, w[pch] = saved_pch, w[lty] = saved_lty;
}

}  // extern "C"
