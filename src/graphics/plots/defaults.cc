// Defaults of the library's half of the parameter block, the beginning and
// end of plotting on a device, the once-per-session presentation style, and
// the single-word stores of the picture parameters and of S code.
#include <cstring>

#include "core/core.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/plots_state.h"

namespace {

using namespace bgrp_word;

// Fills four consecutive words starting at the zero-based index at, so at + 3 must still lie
// inside the block.
void set4(float *w, int at, float a, float b, float c, float d) {
    w[at] = a;
    w[at + 1] = b;
    w[at + 2] = c;
    w[at + 3] = d;
}

}  // namespace

extern "C" {

// Takes no account of earlier settings: each word from plt to the end of the block is overwritten
// before the helper routines at the end run.
void defltz_() {
    float *w = bgrp();
    // Words below plt keep their values; a word from plt on that gets no value below starts at 0.
    std::memset(w + plt, 0, sizeof(float) * (count - plt));
    set4(w, plt, 0, 1, 0, 1);
    set4(w, fig, 0, 1, 0, 1);
    set4(w, usr, 0, 1, 0, 1);
    w[cex_abs] = 1;
    w[lwd] = 1;
    w[lty] = 1;
    w[pch] = 79;
    w[col] = 1;
    w[unread10] = 1;
    w[srt] = 0;
    set4(w, mfg, 1, 1, 1, 1);
    w[mex] = 1;
    set4(w, omd, 0, 1, 0, 1);
    w[adj] = 0.5f;
    w[lab] = 5;
    w[lab + 1] = 5;
    w[lab + 2] = 7;
    w[tck] = -0.02f;
    w[frm] = 1;
    w[blk] = 126;
    w[smo] = 1;
    w[font] = 1;
    w[unread84] = 0.2f;
    w[unread100] = -1;
    // Letter options are held as character codes in REAL words, so 's' is stored as 115.
    w[xaxt] = 's';
    w[xaxs] = 'r';
    w[xaxp] = 0;
    w[xaxp + 1] = 1;
    w[xaxp + 2] = 5;
    w[yaxt] = 's';
    w[yaxs] = 'r';
    w[yaxp] = 0;
    w[yaxp + 1] = 1;
    w[yaxp + 2] = 5;
    w[mgp] = 3;
    w[mgp + 1] = 1;
    w[mgp + 2] = 0;
    w[bty] = 'o';
    w[base_cex] = 1;
    w[acc] = 0.001f;
    w[exp] = 2;
    w[fty] = 'm';
    zrdszz_();
    const float b = 5.1f, l = 4.1f, t = 4.1f, r = 2.1f;
    spmarz_(&b, &l, &t, &r);
    zscalz_();
    mxpltz_();
}

// Neither argument is read. defltz_ follows zparmz_, so the defaults replace whatever the words
// from plt on held by then.
void pbegnz_(const int32_t *, const int32_t *) {
    zparmz_();
    defltz_();
    line_buffer_clear();
}

// Clearing frm makes a second call in a row skip zwrapz_; after defltz_, which sets frm to 1, the
// first call runs it.
void finisz_() {
    if (static_cast<int>(bgrp()[frm]) > 0) zwrapz_();
    bgrp()[frm] = 0;
}

// beginz_ runs on every call, the styling below only while pinit_done is unset.
void pinit_() {
    beginz_();
    plots_state &g = plots_st();
    if (g.pinit_done) return;
    g.pinit_done = true;
    const float b = 7, l = 7, t = 5, r = 3;
    spmarz_(&b, &l, &t, &r);
    float *w = bgrp();
    w[xaxs] = 'e';
    w[yaxs] = 'e';
    w[las] = 1;
    int code = static_cast<int>(w[dev]);
    const int32_t one = 1;
    if (code == 470 || code == -4662 || code == -7221) {
        w[csm] = 1;
        zzcsmz_(&one);
        zzpltz_();
        bgrp()[las] = 0;
    } else if (code >= 40 && code <= 76) {
        w[csm] = 1;
        zzcsmz_(&one);
        zzpltz_();
        const float expand = 1.19f;
        spcexz_(&expand);
        spmexz_(&expand);
        bgrp()[las] = 0;
        // Both codes lie within 40 to 76, so they get this on top of the 1.19 expansion.
        if (code == 54 || code == 74) bgrp()[lwd] = 3;
    }
}

// Code 3 sets srt and crt together, code 4 crt alone; an unlisted code, such as 2, is ignored
// silently.
void zgrspz_(const int32_t *code, const float *value) {
    float *w = bgrp();
    switch (*code) {
    case 1:
        spcexz_(value);
        break;
    case 3:
        w[srt] = *value;
        w[crt] = *value;
        zcsizz_();
        break;
    case 4:
        w[crt] = *value;
        zcsizz_();
        break;
    default:
        break;
    }
}

void amstfz_(const int32_t *k, const float *value) {
    // The word number comes from S: one outside the block is refused.
    if (*k < 1 || *k > count)
        s_error(S_evaluator, "Graphical parameter word %d is outside 1 to %d", static_cast<int>(*k), count);
    // k counts from 1, the block from 0. This word goes through spcexz_ instead of being stored
    // directly.
    if (*k == cex_abs + 1)
        spcexz_(value);
    else
        bgrp()[*k - 1] = *value;
}

}  // extern "C"
