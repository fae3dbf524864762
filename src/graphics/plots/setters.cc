// The layout and character setters: the figure region (directly, in inches,
// by aspect ratio, square or maximal, at a grid position), the plot region,
// the margins and the character size.  Each stores its words and rederives
// what depends on them.
#include <algorithm>
#include <cstring>

#include "graphics/engine/engine.h"
#include "graphics/plots/layout.h"
#include "io/io.h"

namespace {

using namespace bgrp_word;

// Stores layout and character settings in the shared word block and then has the dependent values
// worked out again. The order is the same throughout: write the words, then call zzfigz_ for the
// figure, zzpltz_ for the plot region and margins, or zcsizz_ for character size. Figure setters
// for a single figure go through their grid versions with a 1 by 1 grid, and the plot region
// setters end in spptyz_, which records the type letter.
float *W() { return bgrp(); }

// Records the grid position and the type letter's character code but derives nothing; the caller
// must still fill any further words and then call zzfigz_.
void store_mfg(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc, char type) {
    float *w = W();
    w[mfg] = static_cast<float>(*i);
    w[mfg + 1] = static_cast<float>(*j);
    w[mfg + 2] = static_cast<float>(*nr);
    w[mfg + 3] = static_cast<float>(*nc);
    w[fty] = static_cast<float>(type);
}

void set_plot_type(char c) { spptyz_(&c, 1); }

}  // namespace

extern "C" {

void mxmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc) {
    store_mfg(i, j, nr, nc, 'm');
    zzfigz_();
}

void mxfigz_() {
    const int32_t one = 1;
    mxmfgz_(&one, &one, &one, &one);
}

void sqmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc) {
    store_mfg(i, j, nr, nc, 's');
    zzfigz_();
}

void sqfigz_() {
    const int32_t one = 1;
    sqmfgz_(&one, &one, &one, &one);
}

void armfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc,
             const float *ratio) {
    store_mfg(i, j, nr, nc, 'a');
    // Under type 'a' the two fin words carry a width to height proportion rather than a size, and
    // must be in place before zzfigz_ reads them.
    W()[fin] = *ratio;
    W()[fin + 1] = 1.0f;
    zzfigz_();
}

void arfigz_(const float *ratio) {
    const int32_t one = 1;
    armfgz_(&one, &one, &one, &one, ratio);
}

void inmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc, const float *w,
             const float *h) {
    store_mfg(i, j, nr, nc, 'i');
    W()[fin] = *w;
    W()[fin + 1] = *h;
    zzfigz_();
}

void infigz_(const float *w, const float *h) {
    const int32_t one = 1;
    // Keeps the used word as it was, whatever the call below does to it.
    float flag = W()[used];
    inmfgz_(&one, &one, &one, &one, w, h);
    W()[used] = flag;
}

void spfigz_(const float *x1, const float *x2, const float *y1, const float *y2) {
    float *w = W();
    w[fig] = *x1;
    w[fig + 1] = *x2;
    w[fig + 2] = *y1;
    w[fig + 3] = *y2;
    // Adding a half before truncating rounds the stored float to the nearest whole number; zero
    // skips zzcsmz_.
    int32_t k = static_cast<int32_t>(w[csm] + 0.5f);
    if (k != 0) zzcsmz_(&k);
    zscalz_();
}

void drfigz_(const float *x1, const float *x2, const float *y1, const float *y2) {
    W()[mfg] = W()[mfg + 1] = W()[mfg + 2] = W()[mfg + 3] = 1.0f;
    zzfigz_();
    spfigz_(x1, x2, y1, y2);
    // The type becomes 'd' only after the region is stored; the first zzfigz_ above still runs
    // with the former type.
    W()[fty] = 'd';
    zzfigz_();
}

void spptyz_(const char *type, size_t type_len) {
    char c = type && type_len > 0 ? type[0] : '\0';
    // strchr also finds the terminating null, so the extra test of c is needed to send a null or
    // empty type to 'm', like an unknown letter.
    W()[pty] = static_cast<float>(std::strchr("adis", c) && c ? c : 'm');
    zzpltz_();
}

void mxpltz_() { set_plot_type('m'); }
void sqpltz_() { set_plot_type('s'); }

void drpltz_(const float *x1, const float *x2, const float *y1, const float *y2) {
    float *w = W();
    w[plt] = *x1;
    w[plt + 1] = *x2;
    w[plt + 2] = *y1;
    w[plt + 3] = *y2;
    set_plot_type('d');
}

void inpltz_(const float *w, const float *h) {
    W()[pin] = *w;
    W()[pin + 1] = *h;
    set_plot_type('i');
}

void arpltz_(const float *ratio) {
    W()[pin] = *ratio;
    W()[pin + 1] = 1.0f;
    set_plot_type('a');
}

void setscr_(const float *scr, const int32_t *n) {
    if (*n <= 0) return;
    float sx = scr[0], sy = *n >= 2 ? scr[1] : 1.0f;
    float *w = W();
    if (sx > 0 && sy > 0) {
        // Only the proportion of the two words matters under type 'a'. With terms 1 and 1, an x
        // span of 10 and a y span of 5 ask for a region twice as wide as high.
        w[pin] = sx * (w[usr + 1] - w[usr]);
        w[pin + 1] = sy * (w[usr + 3] - w[usr + 2]);
        set_plot_type('a');
    } else {
        S_newio_fputs("scale ratio terms <= 0 so scr ignored\n", S_newio_stdout);
    }
}

void spmarz_(const float *b, const float *l, const float *t, const float *r) {
    // Arguments are margins in lines, in the order bottom, left, top, right; this factor turns
    // them into inches, and negative results become 0.
    float k = margin_line_inches();
    float *m = W() + mai;
    m[0] = std::max(*b * k, 0.0f);
    m[1] = std::max(*l * k, 0.0f);
    m[2] = std::max(*t * k, 0.0f);
    m[3] = std::max(*r * k, 0.0f);
    zzpltz_();
}

void spmexz_(const float *mex_new) {
    float *w = W();
    // Scaling the inches by new over old keeps each margin at the same number of lines, so going
    // from 1 to 2 doubles them. The current mex must not be zero.
    float factor = *mex_new / w[mex];
    for (int i = 0; i < 4; i++) w[mai + i] *= factor;
    w[mex] = *mex_new;
    zzpltz_();
}

void spcexz_(const float *cex) {
    float *w = W();
    if (w[char_scaling] == 0) return;
    // The request is relative to base_cex, not to the current size, so repeating a call changes
    // nothing further. cex_abs is stored last because both cin lines divide by its old value.
    float v = w[base_cex] * *cex;
    w[cin] = w[cin] * v / w[cex_abs];
    w[cin + 1] = w[cin + 1] * v / w[cex_abs];
    w[cex_abs] = v;
    zcsizz_();
}

void spcsiz_(const float *h) {
    float *w = W();
    if (w[char_scaling] == 0) return;
    // The height word is the divisor here and in the next line, so it is replaced last. Going from
    // 0.2 to 0.3 multiplies the width and cex_abs by 1.5.
    w[cex_abs] = w[cex_abs] * *h / w[cin + 1];
    w[cin] = w[cin] * *h / w[cin + 1];
    w[cin + 1] = *h;
    zcsizz_();
}

void spcsrz_(const float *c) {
    float *w = W();
    if (w[char_scaling] == 0) return;
    float f = *c / w[csr];
    w[cin] *= f;
    w[cin + 1] *= f;
    w[cex_abs] *= f;
    w[csr] = *c;
    zcsizz_();
}

}  // extern "C"
