// The mulbar command: a grid of bar outlines from a matrix of widths and
// one of heights (rows on baselines stacked from the top, columns sharing
// centres), row and column labels in the margins, chained to title.
// mulbar_ lays the grid out and draws it; rect_ draws one bar outline.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"

// Checks a matrix of widths and one of heights, lays them out as a grid in user coordinates and
// draws it in a new figure. zmulba_ owns the vectors of row baselines and column centres; mulbar_
// fills them while it draws, and margin_labels reads them afterwards, so the labels have to follow
// the layout. mulbar_ also sets the user coordinates, which stay in force for the labels. The
// table here states the argument types and lengths of the two extern C routines.
KELB_ARG_SIGNATURES(commands_mulbar_signatures) = {
    {"mulbar_", "W:real[nrow*ncol] H:real[nrow*ncol] nrow:int ncol:int rowbase:real[nrow] "
                "colcentre:real[ncol] gap:real[1]"},
    {"rect_", "x:real[1] y:real[1] w:real[1] h:real[1]"},
};

namespace {

using namespace bgrp_word;

// Labels along one side at the given positions, with srt and crt at angle;
// afterwards both hold the earlier srt.
void margin_labels(int32_t labels, int32_t side, float angle, const float *at, int32_t n) {
    float *w = bgrp();
    const float saved_srt = w[srt];
    w[srt] = w[crt] = angle;
    zcsizz_();
    const int32_t *s = item_address(item_address(labels)[3]);
    // Surplus labels are ignored and missing ones leave their positions blank: five labels for
    // three rows write three.
    const int32_t count = std::min(n, entry_length(labels));
    const float line = 1;
    for (int32_t i = 0; i < count; i++) {
        const char *t = char_address(s[i]);
        gtextz_(&side, &line, &at[i], t, std::strlen(t));
    }
    // The block's address is fetched again after the text calls instead of reusing the earlier
    // pointer.
    w = bgrp();
    w[srt] = w[crt] = saved_srt;
    zcsizz_();
}

}  // namespace

extern "C" {

// x is the centre of the bar and y its baseline, so x 2, y 1, w 1, h 3 spans 1.5 to 2.5 and 1 to
// 4. A negative h draws downwards. The fifth point repeats the first to close the outline.
void rect_(const float *x, const float *y, const float *w, const float *h) {
    const float l = *x - *w / 2, r = *x + *w / 2, t = *y + *h;
    const float px[5] = {l, r, r, l, l}, py[5] = {*y, *y, t, t, *y};
    const int32_t five = 5;
    linesz_(px, py, &five);
}

// rowbase and colcentre are outputs, sized by the caller to nrow and ncol. Both matrices are read
// in column order.
void mulbar_(const float *W, const float *H, const int32_t *nrow, const int32_t *ncol, float *rowbase,
             float *colcentre, const float *gap) {
    const int32_t nr = *nrow, nc = *ncol;
    auto at = [nr](const float *m, int32_t i, int32_t j) { return m[static_cast<size_t>(j) * nr + i]; };
    std::vector<float> cw(static_cast<size_t>(nc), 0.0f), up(static_cast<size_t>(nr), 0.0f),
        down(static_cast<size_t>(nr), 0.0f);
    float SW = 0, SH = 0;
    for (int32_t j = 0; j < nc; j++) {
        for (int32_t i = 0; i < nr; i++) cw[j] = std::max(cw[j], at(W, i, j));
        SW += cw[j];
    }
    // A row's band reaches from its lowest negative height to its highest positive one. Both start
    // at 0, so the baseline lies within the band: heights 3 and -1 give up 3, down -1 and a band
    // of 4.
    for (int32_t i = 0; i < nr; i++) {
        for (int32_t j = 0; j < nc; j++) {
            up[i] = std::max(up[i], at(H, i, j));
            down[i] = std::min(down[i], at(H, i, j));
        }
        SH += up[i] - down[i];
    }
    // gap is a fraction of the summed sizes, shared equally among the columns or rows. With widths
    // summing to 10, gap 0.2 and four columns, right is 12 and dx 0.5, with half of that left free
    // at each outer edge.
    const float right = (1 + *gap) * SW, top = (1 + *gap) * SH;
    float *w = bgrp();
    w[usr] = 0, w[usr + 1] = right, w[usr + 2] = 0, w[usr + 3] = top;
    zscalz_();
    const float dx = SW * *gap / static_cast<float>(nc), dy = SH * *gap / static_cast<float>(nr);
    float left = dx / 2;
    for (int32_t j = 0; j < nc; j++) {
        colcentre[j] = left + cw[j] / 2;
        left += cw[j] + dx;
    }
    // Rows are placed from the top downwards. down is 0 or negative, so adding it moves from the
    // baseline to the bottom of the band before the gap is taken off.
    float row_top = top - dy / 2;
    for (int32_t i = 0; i < nr; i++) {
        rowbase[i] = row_top - up[i];
        row_top = rowbase[i] + down[i] - dy;
    }
    for (int32_t i = 0; i < nr; i++)
        for (int32_t j = 0; j < nc; j++) {
            const float bw = at(W, i, j), bh = at(H, i, j);
            rect_(&colcentre[j], &rowbase[i], &bw, &bh);
        }
    // The bars are already drawn, so line type 2 applies just to the ytickz_ call at the
    // baselines.
    const bgrp_word_guard dashed(lty, 2);
    const float zero = 0;
    ytickz_(rowbase, nrow, &zero, &right);
}

}  // extern "C"

int32_t zmulba_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().mulbar_name, {"width", "height", "rowlab", "collab", "gap", "PAR"})) return 3;
    const int32_t width = f.find("width", lookup::partial);
    if (!width) return f.fail("missing argument width ");
    const matrix_arg W = matrix_of(width, false);
    const int32_t height = f.find("height", lookup::partial);
    if (!height) return f.fail("missing argument height ");
    const matrix_arg H = matrix_of(height, false);
    int32_t rowlab = f.find("rowlab", lookup::partial), collab = f.find("collab", lookup::partial);
    if (rowlab) rowlab = coerced(rowlab, OLD_S_CHARACTER, false);
    if (collab) collab = coerced(collab, OLD_S_CHARACTER, false);
    const float gap = first_real(f, "gap", 0.2f);
    f.take_par();
    // One pair of indices reads both matrices in mulbar_, so their shapes must agree.
    if (W.nrow != H.nrow || W.ncol != H.ncol) return f.fail("width and height do not match");
    // Heights may be negative and then hang below the baseline; widths may not.
    const float *wv = real_values(W.data);
    if (std::any_of(wv, wv + W.nrow * W.ncol, [](float v) { return v < 0; }))
        return f.fail("widths must be non-negative");
    std::vector<float> rowbase(static_cast<size_t>(W.nrow)), centre(static_cast<size_t>(W.ncol));
    // The checks above come first, so a refused call does not begin a new figure.
    beginz_();
    mulbar_(wv, real_values(H.data), &W.nrow, &W.ncol, rowbase.data(), centre.data(), &gap);
    if (rowlab) margin_labels(rowlab, 2, 90, rowbase.data(), W.nrow);
    if (collab) margin_labels(collab, 1, 0, centre.data(), W.ncol);
    f.chain("title");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
