// Layout computation: the figure region, the character-size mode, the plot
// region, the user-to-raster transformation with its clip rectangle and the
// character sizes, each step rederiving the ones after it; the sizes in
// inches from the device words; a silent relayout for a new device extent;
// margin lines as user coordinates.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/layout.h"

namespace {

using namespace bgrp_word;

// Works out where the figure and plot lie and how user coordinates map to the device, all in the
// shared words that bgrp() returns. zzfigz_ runs the full chain: figure, character scaling through
// zzcsmz_, then zzpltz_, which ends in zscalz_. Each step reads words the one before has written,
// so after changing a word start at the first step that uses it. zzdevz_ goes through a similar
// chain without reports when the device extent changes.
float *W() { return bgrp(); }

// The size of a region of type t (s, a, i or anything else for the whole
// space) in the space aw x ah inches; `wanted` holds the aspect (a) or the
// size in inches (i).  The report names the region when it is too large.
void fit_region(char t, float aw, float ah, const float *wanted, bool quiet, const char *name,
                const char *too_large, float &pw, float &ph) {
    const float *w = W();
    pw = aw;
    ph = ah;
    if (t == 's' || t == 'a') {
        float A = t == 'a' ? wanted[0] / wanted[1] : 1.0f;
        // The tighter side decides: in 6 x 4 inches, an aspect of 1 gives 4 x 4, while an aspect
        // of 2 gives 6 x 3.
        if (aw <= A * ah) {
            ph = aw / A;
        } else {
            pw = A * ah;
        }
    } else if (t == 'i') {
        // One raster unit of excess is tolerated without a report; the size is cut to the space
        // either way.
        if (!quiet && (aw + w[rsz] < wanted[0] || ah + w[rsz + 1] < wanted[1]))
            layout_report(name, too_large);
        pw = std::min(aw, wanted[0]);
        ph = std::min(ah, wanted[1]);
    }
}

// A region that came out empty is the whole space, with a report.
void check_fits(float *r, char t, bool quiet, const char *name, const char *what) {
    // Written as a positive test so that NaN edges also count as empty.
    if (r[1] > r[0] && r[3] > r[2]) return;
    if (!quiet) {
        char text[64];
        std::snprintf(text, sizeof text, "Computed %s of type %c does not fit", what, t);
        layout_report(name, text);
    }
    r[0] = 0;
    r[1] = 1;
    r[2] = 0;
    r[3] = 1;
}

// The figure in device fractions for the cell of mfg; quiet drops the reports.
void layout_figure(bool quiet) {
    float *w = W();
    float Dx = w[din], Dy = w[din + 1];
    const float *o = w + omd;
    int i = static_cast<int>(w[mfg]), j = static_cast<int>(w[mfg + 1]);
    int nr = static_cast<int>(w[mfg + 2]), nc = static_cast<int>(w[mfg + 3]);
    if (nr < 1) nr = 1;
    if (nc < 1) nc = 1;
    char t = static_cast<char>(static_cast<int>(w[fty]));
    float Wd = o[1] - o[0], Hd = o[3] - o[2];
    // The cells divide the area inside omd, not the whole device.
    float cw = Dx * Wd / nc, ch = Dy * Hd / nr;
    float *f = w + fig;
    // Type d takes fig as fractions of the area inside omd and overwrites it with device
    // fractions: with omd from 0.1 to 0.9, 0.25 becomes 0.3.
    if (t == 'd') {
        f[0] = f[0] * Wd + o[0];
        f[1] = f[1] * Wd + o[0];
        f[2] = f[2] * Hd + o[2];
        f[3] = f[3] * Hd + o[2];
    } else {
        float fw, fh;
        fit_region(t, cw, ch, w + fin, quiet, "zzfigz", "Figure specified in inches too large", fw, fh);
        float dx = (cw - fw) * 0.5f, dy = (ch - fh) * 0.5f;
        float f1 = ((j - 1) * cw + dx) / Dx + o[0];
        if (f1 < 0) f1 = 0;
        float f2 = fw / Dx + f1;
        if (f2 > 1) f2 = 1;
        // Rows count from the top but y grows from the bottom: with three rows, row 1 starts two
        // cells up. Half the unused height is added to centre the figure.
        float f3 = ((nr - i) * ch + dy) / Dy + o[2];
        if (f3 < 0) f3 = 0;
        float f4 = fh / Dy + f3;
        if (f4 > 1) f4 = 1;
        f[0] = f1;
        f[1] = f2;
        f[2] = f3;
        f[3] = f4;
    }
    check_fits(f, t, quiet, "zzfigz", "figure");
}

// Places the plot inside the mai margins as fractions of the figure; type d keeps plt as given.
// For type i, pin is the wanted size on entry, and zscalz_ later stores the size obtained in the
// same words.
void layout_plot(bool quiet) {
    float *w = W();
    char t = static_cast<char>(static_cast<int>(w[pty]));
    const float *f = w + fig, *m = w + mai;
    float FW = (f[1] - f[0]) * w[din], FH = (f[3] - f[2]) * w[din + 1];
    float aw = FW - m[1] - m[3], ah = FH - m[0] - m[2];
    float *p = w + plt;
    if (t != 'd') {
        float pw, ph;
        fit_region(t, aw, ah, w + pin, quiet, "zzpltz", "Plot specified in inches too large", pw, ph);
        float dx = (aw - pw) * 0.5f, dy = (ah - ph) * 0.5f;
        p[0] = std::max((m[1] + dx) / FW, 0.0f);
        p[1] = std::min((FW - m[3] - dx) / FW, 1.0f);
        p[2] = std::max((m[0] + dy) / FH, 0.0f);
        p[3] = std::min((FH - m[2] - dy) / FH, 1.0f);
    }
    check_fits(p, t, quiet, "zzpltz", "plot");
}

// Words 31-38 from fig, plt, usr and the extent (no checks).
void transformation() {
    float *w = W();
    const float *f = w + fig, *p = w + plt, *u = w + usr;
    float fw = f[1] - f[0], fh = f[3] - f[2], pw = p[1] - p[0], ph = p[3] - p[2];
    float uw = u[1] - u[0], uh = u[3] - u[2];
    float RX = w[dev_x2] - w[dev_x1], RY = w[dev_y2] - w[dev_y1];
    // With usr 0 to 10, a figure filling the device, plt 0.1 to 0.9 and raster 0 to 1000, the
    // scale is 80 and the offset 100, so user 5 lands on 500. The usr range must not be zero.
    w[x_scale] = pw * fw * RX / uw;
    w[x_offset] = (p[0] * fw + f[0]) * RX + w[dev_x1] - w[x_scale] * u[0];
    w[y_scale] = ph * fh * RY / uh;
    w[y_offset] = (p[2] * fh + f[2]) * RY + w[dev_y1] - w[y_scale] * u[2];
    float *c = w + clip;
    // Clips to the plot region unless xpd is above 0.5, which widens the clip to the figure.
    if (!(w[xpd] > 0.5f)) {
        c[0] = w[x_offset] + w[x_scale] * u[0];
        c[1] = w[x_offset] + w[x_scale] * u[1];
        c[2] = w[y_offset] + w[y_scale] * u[2];
        c[3] = w[y_offset] + w[y_scale] * u[3];
    } else {
        c[0] = RX * f[0] + w[dev_x1];
        c[1] = RX * f[1] + w[dev_x1];
        c[2] = RY * f[2] + w[dev_y1];
        c[3] = RY * f[3] + w[dev_y1];
    }
}

}  // namespace

// The report may unwind instead of returning, so work that must happen after it belongs in a
// destructor, as in zscalz_.
void layout_report(const char *name, const char *message) {
    zerrpz_(name, message, std::strlen(name), std::strlen(message));
    const int32_t two = 2;
    tracez_(&two);
}

// Dividing by cex_abs / base_cex takes the current character scaling out of the line height: a
// larger cin side of 0.3, cex_abs 1.5, base_cex 1 and mex 1 give 0.2 inch.
float margin_line_inches() {
    const float *w = W();
    return std::max(w[cin], w[cin + 1]) * w[mex] / (w[cex_abs] / w[base_cex]);
}

extern "C" {

// Does nothing and leaves its argument unread.
void tracez_(const int32_t *) {}

void zrdszz_() {
    float *w = W();
    float rx = w[raster_x], ry = w[raster_y];
    // The default replaces the local copies, not raster_x and raster_y, so a later call with the
    // same words reports again.
    if (!(std::min(rx, ry) > 0)) {
        layout_report("zrdszz", "Invalid raster sizes -- will use default");
        rx = ry = 0.001f;
    }
    w[rsz] = rx;
    w[rsz + 1] = ry;
    w[din] = (w[dev_x2] - w[dev_x1]) * rx;
    w[din + 1] = (w[dev_y2] - w[dev_y1]) * ry;
    w[cin + 1] = w[cell_h] * ry;
    w[cin] = w[cell_w] * rx;
}

// Needs uin, fig and din up to date, so it comes last in a layout.
void zcsizz_() {
    float *w = W();
    float a = w[crt] * 0.0174533f, c = std::cos(a), s = std::sin(a);
    // At 0 degrees this is the cell's width and height in user units; at 90 degrees the two sides
    // swap before each is divided by its own axis scale.
    w[cxy] = (w[cin] * c + w[cin + 1] * s) / w[uin];
    w[cxy + 1] = (w[cin] * s + w[cin + 1] * c) / w[uin + 1];
    float m = std::max(w[cin], w[cin + 1]);
    w[em] = m / w[uin];
    w[em + 1] = m / w[uin + 1];
    const float *f = w + fig;
    w[csr] = m / std::min((f[1] - f[0]) * w[din], (f[3] - f[2]) * w[din + 1]);
}

// Checks figure, plot and usr in that order and reports the first that fails. A failure leaves the
// previous scaling words untouched, and reversed usr limits are refused too.
void zscalz_() {
    float *w = W();
    // Its reports are never silent; a negative err comes back as -1, also
    // when a report turned into an error unwinds through here.
    struct err_restore {
        bool silenced = W()[err] < 0;
        ~err_restore() {
            if (silenced) W()[err] = -1.0f;
        }
    } restore;
    if (restore.silenced) w[err] = 0;
    const float *f = w + fig, *p = w + plt, *u = w + usr;
    float fw = f[1] - f[0], fh = f[3] - f[2], pw = p[1] - p[0], ph = p[3] - p[2];
    float uw = u[1] - u[0], uh = u[3] - u[2];
    if (!(fw > 0) || !(fh > 0)) {
        layout_report("zscalz", "Invalid figure region -- scaling not done");
    } else if (!(pw > 0) || !(ph > 0)) {
        layout_report("zscalz", "Invalid plotting region -- scaling not done");
    } else if (!(uw > 0) || !(uh > 0)) {
        layout_report("zscalz", "Invalid user co-ordinates -- scaling not done");
    } else {
        w[fin] = w[din] * fw;
        w[fin + 1] = w[din + 1] * fh;
        w[pin] = pw * w[din] * fw;
        w[pin + 1] = ph * w[din + 1] * fh;
        // The inch sizes must come before this, and this before zcsizz_, which divides by uin.
        w[uin] = w[pin] / uw;
        w[uin + 1] = w[pin + 1] / uh;
        transformation();
        w[scaled] = 3.0f;
        zcsizz_();
    }
}

void zzfigz_() {
    layout_figure(false);
    int32_t k = static_cast<int32_t>(W()[csm] + 0.5f);
    // A zero csm skips the call, so base_cex keeps its value. The call has to fall between figure
    // and plot: it needs the new fig, and it changes the din that the plot margins are measured
    // against.
    if (k != 0) zzcsmz_(&k);
    zzpltz_();
    W()[used] = 0;
}

// Enough when margins, plot type or plot size change, provided fig is already valid.
void zzpltz_() {
    layout_plot(false);
    zscalz_();
}

void zzcsmz_(const int32_t *k) {
    float *w = W();
    if (w[char_scaling] == 0) return;
    float s = 1;
    // With k zero or a single cell, s stays 1, which undoes an earlier reduction.
    if (*k != 0 && std::max(static_cast<int>(w[mfg + 2]), static_cast<int>(w[mfg + 3])) > 1)
        s = std::min(w[fig + 1] - w[fig], w[fig + 3] - w[fig + 2]);
    if (std::fabs(s - w[base_cex]) < 0.0001f) return;
    // Going from base_cex 1 to 0.5 gives r = 2: the device counts as twice as many inches, so a
    // margin fixed in inches takes half the share, and cex_abs halves. As r is relative to the
    // current base_cex, repeating the call changes nothing.
    float r = w[base_cex] / s;
    w[din] *= r;
    w[din + 1] *= r;
    w[rsz] *= r;
    w[rsz + 1] *= r;
    w[cex_abs] /= r;
    w[base_cex] = s;
}

void zzdevz_(const int32_t *x1, const int32_t *x2, const int32_t *y1, const int32_t *y2) {
    float *w = W();
    w[dev_x1] = static_cast<float>(*x1);
    w[dev_x2] = static_cast<float>(*x2);
    w[dev_y1] = static_cast<float>(*y1);
    w[dev_y2] = static_cast<float>(*y2);
    float *o = w + omd;
    float Dx = w[din], Dy = w[din + 1];
    // Outer margins keep their inches, so they are measured with the old din before it is
    // overwritten: 0.1 of 10 inches is 1 inch, which becomes 0.2 of a 5-inch device. If they no
    // longer fit, layout_figure quietly falls back to the whole device.
    float l = o[0] * Dx, r = (1 - o[1]) * Dx, b = o[2] * Dy, t = (1 - o[3]) * Dy;
    w[din] = Dx = w[raster_x] * static_cast<float>(*x2 - *x1);
    w[din + 1] = Dy = w[raster_y] * static_cast<float>(*y2 - *y1);
    o[0] = l / Dx;
    o[1] = 1 - r / Dx;
    o[2] = b / Dy;
    o[3] = 1 - t / Dy;
    layout_figure(true);
    // These point at the live words, so p shows what layout_plot writes below.
    const float *f = w + fig, *p = w + plt, *u = w + usr;
    w[fin] = Dx * (f[1] - f[0]);
    w[fin + 1] = Dy * (f[3] - f[2]);
    layout_plot(true);
    w[pin] = (p[1] - p[0]) * w[fin];
    w[pin + 1] = (p[3] - p[2]) * w[fin + 1];
    // Nothing here checks usr as zscalz_ does, so its limits must already differ.
    w[uin] = w[pin] / (u[1] - u[0]);
    w[uin + 1] = w[pin + 1] / (u[3] - u[2]);
    transformation();
    zcsizz_();
}

// Side must be 1 to 4, for bottom, left, top and right. Lines count outward from the plot edge: on
// side 1 with usr starting at 0, em 0.5, mex 1 and cex_abs equal to base_cex, 2 lines give -1.
void zmtouz_(const int32_t *side, const float *lines, float *coord) {
    const float *w = W();
    int s = *side;
    float e = s % 2 == 1 ? w[em + 1] : w[em];
    float g = s <= 2 ? -1.0f : 1.0f;
    float edge = s == 1 ? w[usr + 2] : s == 2 ? w[usr] : s == 3 ? w[usr + 3] : w[usr + 1];
    *coord = g * *lines * e * w[mex] / (w[cex_abs] / w[base_cex]) + edge;
}

}  // extern "C"
