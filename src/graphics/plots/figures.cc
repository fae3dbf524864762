// Multiple figures and page advance: the start of each high-level plot in
// the right figure, grids filled by rows or by columns, the automatic grid
// of the glyph plots, and the outer margins with drawing into them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/plots_state.h"

namespace {

using namespace bgrp_word;

float *W() { return bgrp(); }

// One outer-margin line in inches: the whole page's line under the
// character-size mode.
float outer_line_inches() {
    // Divides the current character expansion back out of cin. With cex_abs 1, base_cex 0.5, the
    // larger cin 0.2 and mex 1, mode 0 divides by 2 and gives 0.1, while the other mode divides by
    // 1 and gives 0.2.
    const float *w = W();
    float s = w[csm] != 0 ? w[base_cex] : 1.0f;
    return std::max(w[cin], w[cin + 1]) * w[mex] / ((w[cex_abs] / w[base_cex]) * s);
}

// Passes the grid's size as the current cell too, and marks the figure used. The next beginz_ then
// steps off the last cell, which wraps to cell (1,1) on a new page.
void grid(const int32_t *nr, const int32_t *nc, char fill) {
    mxmfgz_(nr, nc, nr, nc);
    W()[fty] = static_cast<float>(fill);
    zzfigz_();
    W()[used] = 1.0f;
}

}  // namespace

extern "C" {

void beginz_() {
    // Read before zinitz_, because open_device clears the block and leaves used at 1; read
    // afterwards, a device opened just now would be advanced at once.
    bool was_used = W()[used] >= 0.5f;
    if (W()[dev] == 0) zinitz_();
    if (was_used) nextz_();
}

void nextz_() {
    zinitz_();
    float *w = W();
    // The frame count and the grid are held in locals and written back after zejecz_, so they
    // survive whatever the eject does to the block.
    float frame = w[frm];
    int i = static_cast<int>(w[mfg]), j = static_cast<int>(w[mfg + 1]);
    int nr = static_cast<int>(w[mfg + 2]), nc = static_cast<int>(w[mfg + 3]);
    if (std::max(nr, nc) <= 1) {
        zejecz_();
        w = W();
        w[frm] = frame + 1;
        w[used] = 0;
        return;
    }
    char t = static_cast<char>(static_cast<int>(w[fty]));
    if (t != 'r' && t != 'c') return;
    bool full = false;
    if (t == 'r') {
        // In a 2 by 3 grid filled by rows, (1,3) goes to (2,1), and (2,3) wraps to (1,1) with full
        // set.
        if (++j > nc) {
            j = 1;
            if (++i > nr) {
                i = 1;
                full = true;
            }
        }
    } else if (++i > nr) {
        // By columns the row moves first: in the same grid (2,1) goes to (1,2).
        i = 1;
        if (++j > nc) {
            j = 1;
            full = true;
        }
    }
    if (full) {
        zejecz_();
        W()[frm] = frame + 1;
    }
    w = W();
    w[mfg] = static_cast<float>(i);
    w[mfg + 1] = static_cast<float>(j);
    w[mfg + 2] = static_cast<float>(nr);
    w[mfg + 3] = static_cast<float>(nc);
    zzfigz_();
}

void mfrowz_(const int32_t *nr, const int32_t *nc) { grid(nr, nc, 'r'); }
void mfcolz_(const int32_t *nr, const int32_t *nc) { grid(nr, nc, 'c'); }

// Saves the margins in lines, the outer margins and the plot type for rsetmf_ before changing
// them. A row or column count below 1 is worked out here; if both are given they stand, even when
// they hold fewer than n cells.
void setmf_(const int32_t *n, const float *ratio, const int32_t *maxrc, int32_t *nrow, int32_t *ncol,
            const int32_t *byrow) {
    float *saved = plots_st().glyph_layout;
    const float *w = W();
    quomaz_(&saved[4], &saved[5], &saved[6], &saved[7]);
    float k = margin_line_inches();
    for (int s = 0; s < 4; s++) saved[s] = w[mai + s] / k;
    saved[8] = w[pty];
    int32_t m = std::min(*n, *maxrc * *maxrc);
    if (*nrow < 1 && *ncol < 1) {
        // Makes cells whose width over height is about ratio, rounding the row count up. For 7
        // plots, ratio 1 and a square device, the root 2.65 gives 3 rows and then (7 + 2) / 3 = 3
        // columns.
        int32_t r = static_cast<int32_t>(std::sqrt(m * *ratio * w[din + 1] / w[din]) + 0.999f);
        *nrow = std::max(std::min(r, m), 1);
        *ncol = (m + *nrow - 1) / *nrow;
    } else if (*nrow < 1) {
        *nrow = (m + *ncol - 1) / *ncol;
    } else if (*ncol < 1) {
        *ncol = (m + *nrow - 1) / *nrow;
    }
    arpltz_(ratio);
    const float b = 2, l = 2, t = 0.5f, r = 0.5f;
    spmarz_(&b, &l, &t, &r);
    if (*byrow & 1)
        mfrowz_(nrow, ncol);
    else
        mfcolz_(nrow, ncol);
    // The limits go into locals, leaving the saved values exact for rsetmf_. The top gets at least
    // 1.5 lines: 0 becomes 1.5, and 3 stays 3.
    float ob = std::max(saved[4], 0.0f), ol = std::max(saved[5], 0.0f);
    float ot = std::max(saved[6], 1.5f), orr = std::max(saved[7], 0.0f);
    spomaz_(&ob, &ol, &ot, &orr);
}

// Needs an earlier setmf_, whose saved values it puts back. Setting used last makes the next
// beginz_ advance to a fresh page.
void rsetmf_() {
    const int32_t one = 1;
    mxmfgz_(&one, &one, &one, &one);
    const float *saved = plots_st().glyph_layout;
    char type = static_cast<char>(static_cast<int>(saved[8]));
    spptyz_(&type, 1);
    spomaz_(&saved[4], &saved[5], &saved[6], &saved[7]);
    spmarz_(&saved[0], &saved[1], &saved[2], &saved[3]);
    W()[used] = 1.0f;
}

void spomiz_(const float *b, const float *l, const float *t, const float *r) {
    float *w = W();
    // zzfigz_ may alter used, so it is put back afterwards; changing margins alone must not decide
    // whether the next plot advances.
    float flag = w[used];
    // The arguments run bottom, left, top, right, but omd holds the left, right, bottom and top
    // edges as device fractions. On a 10 inch width, 1 inch at both sides gives 0.1 and 0.9.
    w[omd] = *l / w[din];
    w[omd + 1] = 1 - *r / w[din];
    w[omd + 2] = *b / w[din + 1];
    w[omd + 3] = 1 - *t / w[din + 1];
    zzfigz_();
    W()[used] = flag;
}

void spomaz_(const float *b, const float *l, const float *t, const float *r) {
    float k = outer_line_inches();
    float bi = k * *b, li = k * *l, ti = k * *t, ri = k * *r;
    spomiz_(&bi, &li, &ti, &ri);
}

void quomiz_(float *b, float *l, float *t, float *r) {
    const float *w = W();
    *l = w[din] * w[omd];
    *r = (1 - w[omd + 1]) * w[din];
    *b = w[din + 1] * w[omd + 2];
    *t = (1 - w[omd + 3]) * w[din + 1];
}

void quomaz_(float *b, float *l, float *t, float *r) {
    quomiz_(b, l, t, r);
    float k = outer_line_inches();
    *b /= k;
    *l /= k;
    *t /= k;
    *r /= k;
}

// Switching to the state already in force does nothing, so a repeated on cannot overwrite the
// saved regions with the outer ones.
void spomoz_(const int32_t *on) {
    float *w = W();
    float *saved = plots_st().outer_saved;
    bool in_outer = w[omo] >= 0.5f;
    if ((*on & 1) && !in_outer) {
        saved[0] = w[used];
        std::memcpy(saved + 1, w + fig, 4 * sizeof(float));
        std::memcpy(saved + 5, w + plt, 4 * sizeof(float));
        std::memcpy(saved + 9, w + usr, 4 * sizeof(float));
        const float *f = saved + 1, *p = saved + 5, *u = saved + 9, *o = w + omd;
        // Turns the plot's edges into device fractions and extends its user scale to the outer
        // region. With fig 0 to 0.5, plt 0.2 to 0.8 and usr 0 to 30, the edges are 0.1 and 0.4 and
        // sx is 100; an omd of 0 to 1 then gets usr -10 to 90, so old coordinates keep their
        // places.
        float a1 = (f[1] - f[0]) * p[0] + f[0], a2 = (f[1] - f[0]) * p[1] + f[0];
        float sx = (u[1] - u[0]) / ((p[1] - p[0]) * (f[1] - f[0]));
        float b1 = (f[3] - f[2]) * p[2] + f[2], b2 = (f[3] - f[2]) * p[3] + f[2];
        float sy = (u[3] - u[2]) / ((p[3] - p[2]) * (f[3] - f[2]));
        float nu[4] = {(o[0] - a1) * sx + u[0], (o[1] - a2) * sx + u[1], (o[2] - b1) * sy + u[2],
                       (o[3] - b2) * sy + u[3]};
        const float zero = 0, one = 1;
        // With the figure covering the whole device, plt fractions are device fractions, and omd
        // can be copied into plt as it stands.
        spfigz_(&zero, &one, &zero, &one);
        w = W();
        std::memmove(w + plt, w + omd, 4 * sizeof(float));
        zscalz_();
        // Written after the first zscalz_, so nothing that call does to usr survives; the second
        // call then works from these limits.
        std::memcpy(W() + usr, nu, sizeof nu);
        zscalz_();
        W()[omo] = 1.0f;
    } else if (!(*on & 1) && in_outer) {
        w[used] = saved[0];
        // Figure, plot region and user limits return in that order, from the widest frame to the
        // one that depends on it.
        spfigz_(&saved[1], &saved[2], &saved[3], &saved[4]);
        std::memcpy(W() + plt, saved + 5, 4 * sizeof(float));
        zscalz_();
        std::memcpy(W() + usr, saved + 9, 4 * sizeof(float));
        zscalz_();
        W()[omo] = 0;
    }
}

}  // extern "C"
