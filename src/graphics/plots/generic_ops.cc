// The generic device operations: user coordinates mapped to rasters in
// single precision, clipped to the clip rectangle, and drawn with the
// device's seek and line-to (put-char for characters).
#include "graphics/plots/generic_ops.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/text.h"
#include "io/io.h"

KELB_ARG_SIGNATURES(grz_generic_signatures) = {
    {"blinsz_", "x:real[n] y:real[n] n:int"},
    {"bsegsz_", "x0:real[n] y0:real[n] x1:real[n] y1:real[n] n:int"},
    {"bpntsz_", "x:real[n] y:real[n] n:int"},
    {"lclipz_", "xs:real[2] ys:real[2] xl:real[2] yl:real[2] xo:real[2] yo:real[2] c:int[1]"},
    {"dmarkz_", "x:real[n] y:real[n] n:int pch:int[1]"},
    {"linesz_", "x:real[n] y:real[n] n:int"},
    {"pointz_", "x:real[n] y:real[n] n:int"},
    {"polyz_", "x:real[n] y:real[n] n:int"},
    {"segmtz_", "x0:real[n] y0:real[n] x1:real[n] y1:real[n] n:int"},
    {"dashlz_", "x0:real[1] y0:real[1] x1:real[1] y1:real[1]"},
    {"setncl_", "n:int[1]"},
    {"bimagz_", "x:real[nx] y:real[ny] z:real[(nx-1)*(ny-1)] nx:int ny:int nz:int[1] zlo:real[1] zhi:real[1] "
                "empty:real[1]"},
    {"dlinez_", "x:real[n] y:real[n] n:int"},
    {"hdlinz_", "x:real[n] y:real[n] n:int"},
    {"bpolyz_", "x:real[n] y:real[n] n:int"},
    {"bquxyz_", "ix:int[1] iy:int[1] status:int[1]"},
};

namespace {

using namespace bgrp_word;

// trunc(v), held within the integers (a NaN goes to 0).
int32_t cut(float v) {
    float r = std::trunc(v);
    if (!(r > -2.0e9f)) return r < 0 ? -2000000000 : 0;
    if (r > 2.0e9f) return 2000000000;
    return static_cast<int32_t>(r);
}

// trunc(v + 0.5), the raster a driver is handed.
int32_t to_raster(float v) { return cut(v + 0.5f); }

// The centring offset of a character in rasters, with the expansion and
// rotated by crt, as points and strings place their characters.
void centring_offset(float &ox, float &oy) {
    const float *w = bgrp();
    float a = (0.5f - w[char_xoff]) * w[cell_w] * w[cex_abs] * w[raster_x];
    float b = (0.5f - w[char_yoff]) * w[cell_h] * w[cex_abs] * w[raster_y];
    float t = w[crt] * 0.0174533f;
    ox = (a * std::cos(t) - b * std::sin(t)) / w[raster_x];
    oy = (a * std::sin(t) + b * std::cos(t)) / w[raster_y];
}


void report(const char *name, const char *message) {
    zflshz_();
    zerrpz_(name, message, std::strlen(name), std::strlen(message));
}

void out_of_bounds(const char *name, float x, float y) {
    zflshz_();
    zobdsz_(name, &x, &y, std::strlen(name));
}

// The same within a run of pen moves: the flag of the device call is down
// while the report prints.
void out_of_bounds(const pen_run &pen, const char *name, float x, float y) {
    pen.flush();
    pen.end();
    zobdsz_(name, &x, &y, std::strlen(name));
    pen.resume();
}

// The user-to-device map and the clip rectangle of the current block,
// read once for a whole polyline or set of segments.
struct device_map {
    float ax, bx, ay, by;          // X = bx + ax x, Y = by + ay y
    float xlo, xhi, ylo, yhi;      // the clip rectangle, ordered
    float xl[2], yl[2];            // and as stored, for lclipz_
    float far_x[2], far_y[2];      // beyond these, wholly outside (see clip)
    device_map() {
        const float *w = bgrp();
        ax = w[x_scale], bx = w[x_offset], ay = w[y_scale], by = w[y_offset];
        const float *r = w + bgrp_word::clip;
        xl[0] = r[0], xl[1] = r[1], yl[0] = r[2], yl[1] = r[3];
        xlo = r[0] < r[1] ? r[0] : r[1], xhi = r[0] < r[1] ? r[1] : r[0];
        ylo = r[2] < r[3] ? r[2] : r[3], yhi = r[2] < r[3] ? r[3] : r[2];
        const float mx = (xhi - xlo) * 0.001f, my = (yhi - ylo) * 0.001f;
        far_x[0] = xlo - mx, far_x[1] = xhi + mx, far_y[0] = ylo - my, far_y[1] = yhi + my;
    }
    void to_device(float x, float y, float &X, float &Y) const { X = ax * x + bx, Y = ay * y + by; }
    // Clips the device segment (X0, Y0)-(X1, Y1).  A segment strictly
    // inside is its own visible part (the clipper finds no crossing for
    // it), and one with both ends beyond the same edge by ten times the
    // clipper's tolerance is outside (-1, xo and yo untouched); only the
    // others go through lclipz_.
    int32_t clip(float X0, float Y0, float X1, float Y1, float *xo, float *yo) const {
        if (X0 > xlo && X0 < xhi && X1 > xlo && X1 < xhi && Y0 > ylo && Y0 < yhi && Y1 > ylo && Y1 < yhi) {
            xo[0] = X0, xo[1] = X1, yo[0] = Y0, yo[1] = Y1;
            return 0;
        }
        if ((X0 < far_x[0] && X1 < far_x[0]) || (X0 > far_x[1] && X1 > far_x[1]) ||
            (Y0 < far_y[0] && Y1 < far_y[0]) || (Y0 > far_y[1] && Y1 > far_y[1]))
            return -1;
        float xs[2] = {X0, X1}, ys[2] = {Y0, Y1};
        int32_t c = 0;
        lclipz_(xs, ys, xl, yl, xo, yo, &c);
        return c;
    }
};

}  // namespace

extern "C" {

void blinsz_(const float *x, const float *y, const int32_t *n) {
    if (*n < 2) return report("zlinsz", "Needs at least 2 points");
    const device_map m;
    const pen_run pen;
    float px, py;
    m.to_device(x[0], y[0], px, py);
    // Only a NaN point leaves an inside segment after a skipped one; the pen
    // then seeks rather than drawing from where the last piece ended.
    bool pen_away = true;
    for (int32_t i = 1; i < *n; i++) {
        float X, Y, xo[2], yo[2];
        m.to_device(x[i], y[i], X, Y);
        int32_t c = m.clip(px, py, X, Y, xo, yo);
        px = X, py = Y;
        if (c == 0 && pen_away) pen.seek(to_raster(xo[0]), to_raster(yo[0]));
        if (c != 0) {
            out_of_bounds(pen, "Lines", x[i], y[i]);
            pen_away = c < 0;
            if (pen_away) continue;
            pen.seek(to_raster(xo[0]), to_raster(yo[0]));
        }
        pen.line_to(to_raster(xo[1]), to_raster(yo[1]));
        pen_away = false;
    }
    float *w = bgrp();
    w[lpp] = x[*n - 1], w[lpp + 1] = y[*n - 1];
    pen.flush();
    pen.end();
}

void bsegsz_(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n) {
    if (*n < 1) return report("zsegsz", "Number of points not positive");
    const device_map m;
    const pen_run pen;
    for (int32_t i = 0; i < *n; i++) {
        float X0, Y0, X1, Y1, xo[2], yo[2];
        m.to_device(x0[i], y0[i], X0, Y0);
        m.to_device(x1[i], y1[i], X1, Y1);
        int32_t c = m.clip(X0, Y0, X1, Y1, xo, yo);
        if (c != 0) out_of_bounds(pen, "Line segments", x0[i], y0[i]);
        if (c < 0) continue;
        pen.seek(to_raster(xo[0]), to_raster(yo[0]));
        pen.line_to(to_raster(xo[1]), to_raster(yo[1]));
    }
    float *w = bgrp();
    w[lpp] = x1[*n - 1], w[lpp + 1] = y1[*n - 1];
    pen.flush();
    pen.end();
}

void bpntsz_(const float *x, const float *y, const int32_t *n) {
    if (*n <= 0) return report("zpntsz", "Number of points not positive");
    float *w = bgrp();
    if (!(w[pch] >= 32)) {
        // Marks; a NaN pch is no mark at all.
        int32_t mark = std::isfinite(w[pch]) ? static_cast<int32_t>(w[pch]) : -1;
        return dmarkz_(x, y, n, &mark);
    }
    int32_t code = w[pch] < 256 ? static_cast<int32_t>(w[pch]) : 0;
    char ch[2] = {static_cast<char>(code), 0};
    bool dot = ch[0] == '.';
    float ox = 0, oy = 0;
    if (!dot) centring_offset(ox, oy);
    float bx = w[x_offset] - ox, by = w[y_offset] - oy;
    int32_t wx1 = to_raster(std::fmax(w[bgrp_word::clip] - ox, w[dev_x1]));
    int32_t wx2 = to_raster(std::fmin(w[bgrp_word::clip + 1] - ox, w[dev_x2]));
    int32_t wy1 = to_raster(std::fmax(w[bgrp_word::clip + 2] - oy, w[dev_y1]));
    int32_t wy2 = to_raster(std::fmin(w[bgrp_word::clip + 3] - oy, w[dev_y2]));
    float saved_lty = w[lty];
    if (dot) w[lty] = 1;
    for (int32_t i = 0; i < *n; i++) {
        float X = w[x_scale] * x[i] + bx, Y = w[y_scale] * y[i] + by;
        int32_t ix = to_raster(X), iy = to_raster(Y);
        if (!std::isfinite(X) || !std::isfinite(Y) || ix < wx1 || ix > wx2 || iy < wy1 || iy > wy2) {
            out_of_bounds("Points", x[i], y[i]);
            continue;
        }
        zseekz_(&ix, &iy);
        if (dot) {
            zlinez_(&ix, &iy);
        } else {
            zptchz_(ch, &w[crt], 1);
        }
    }
    w[lpp] = x[*n - 1], w[lpp + 1] = y[*n - 1];
    w[lty] = saved_lty;
    zflshz_();
}

void btextz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj, size_t s_len) {
    float *w = bgrp();
    const float wox = (0.5f - w[char_xoff]) * w[cell_w], woy = (0.5f - w[char_yoff]) * w[cell_h];
    const int32_t wx1 = to_raster(std::fmax(w[bgrp_word::clip] - wox, w[dev_x1]));
    const int32_t wx2 = to_raster(std::fmin(w[bgrp_word::clip + 1] - wox, w[dev_x2]));
    const int32_t wy1 = to_raster(std::fmax(w[bgrp_word::clip + 2] - woy, w[dev_y1]));
    const int32_t wy2 = to_raster(std::fmin(w[bgrp_word::clip + 3] - woy, w[dev_y2]));
    if (*n < 1) return report("ztextz", "Number of characters not positive");
    const int32_t count = static_cast<size_t>(*n) > s_len ? static_cast<int32_t>(s_len) : *n;
    float dx, dy, W, ux, uy;
    int32_t rotated;
    zcposz_(&dx, &dy, &W, &ux, &uy, &rotated);
    const float nf = static_cast<float>(count);
    const float shift = *adj * nf * W - W / 2;
    float sx = *x - shift * ux, sy = *y - shift * uy;
    w[ncp] = sx + nf * dx - dx / 2, w[ncp + 1] = sy + nf * dy - dy / 2;
    float ox, oy;
    centring_offset(ox, oy);
    float X0 = sx * w[x_scale] + w[x_offset] - ox, Y0 = sy * w[y_scale] + w[y_offset] - oy;
    float ddx = dx * w[x_scale], ddy = dy * w[y_scale];
    if (std::fabs(ddx * nf) < 1 && w[text_rotation] <= 0) {
        // A device that draws characters only upright stacks a vertical
        // string, the first character at the top for an upward string.
        const float step = std::fabs(w[cell_h] * w[cex_abs]);
        ddy = uy < 0 ? step : -step;
        sy = *y + ((1 - *adj) * nf * w[cin + 1] - w[cin + 1] / 2) * uy;
        Y0 = sy * w[y_scale] + w[y_offset] - (0.5f - w[char_yoff]) * w[cell_h] * w[cex_abs];
    }
    for (int32_t i = 0; i < count; i++) {
        const float k = static_cast<float>(i);
        int32_t ix = to_raster(X0 + k * ddx), iy = to_raster(Y0 + k * ddy);
        if (ix < wx1 || ix > wx2 || iy < wy1 || iy > wy2) {
            zflshz_();
            const float px = sx + k * w[cxy], py = sy + k * w[cxy + 1];
            ztobdz_(s, &count, &px, &py, s_len);
            break;
        }
        zseekz_(&ix, &iy);
        const char ch[2] = {s[i], 0};
        zptchz_(ch, &w[crt], 1);
    }
    zflshz_();
}

void bpolyz_(const float *x, const float *y, const int32_t *n) {
    const float c = bgrp()[col];
    if (!(c > 0)) return;
    const float spacing = 0.04f * c, angle = 70.0f * c;
    hatch_(x, y, n, &spacing, &angle);
}

void bquxyz_(int32_t *ix, int32_t *iy, int32_t *status) {
    // The session's own input stream: in a piped session the next lines
    // are the user's answers, not the C run time's buffered standard input.
    S_newio_fputs("x,y: ", S_newio_stderr);
    S_newio_fflush(S_newio_stderr);
    char line[100];
    float x = 0, y = 0;
    *status = -1;
    if (S_newio_fgets(line, sizeof line, S_newio_stdin) && std::sscanf(line, "%f%*[ ,\t\n]%f ", &x, &y) == 2)
        *status = 0;
    const float *w = bgrp();
    *ix = cut(w[x_scale] * x + w[x_offset]);
    *iy = cut(w[y_scale] * y + w[y_offset]);
}

void brdpnz_(float *x, float *y, int32_t *n, int32_t *nmax) {
    const float *w = bgrp();
    auto user = [&](int32_t ix, int32_t iy, int32_t k) {
        x[k] = (static_cast<float>(ix) - w[x_offset]) / w[x_scale];
        y[k] = (static_cast<float>(iy) - w[y_offset]) / w[y_scale];
    };
    int32_t ix = 0, iy = 0;
    if (*nmax == 0) {
        *nmax = 1;
        zquxyz_(&ix, &iy, nmax);
        user(ix, iy, 0);
        *n = 1;
    } else {
        *n = 0;
        for (int32_t k = 0; k < *nmax; k++) {
            int32_t status = 0;
            zquxyz_(&ix, &iy, &status);
            if (status < 0) break;
            user(ix, iy, k);
            *n = k + 1;
        }
    }
    zflshz_();
}

float blengz_(const char *s, float *width, size_t s_len) {
    int32_t k = islenz_(s, s_len);
    if (k > 511) k = 511;
    *width = static_cast<float>(k) * bgrp()[cin];
    return static_cast<float>(k);
}

void bhookz_(const void *, const void *, const void *, const void *, int32_t *status) { *status = 0; }

// These write to the process's standard error on purpose, beside the
// session's own streams: they tell the driver's developer, not the user.
void brfshz_() { std::fputs("brfshz from $L/grz\n", stderr); }

void bbrshz_(void *const *, int32_t *status) {
    *status = 0;
    std::fputs("You cannot brush with this device driver\n", stderr);
}

void bspinz_() { std::fputs("This device driver does not support spinning\n", stderr); }

void setncl_(const int32_t *n) { plots_st().image_colours = *n; }

void fillrect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const float *w = bgrp();
    auto ux = [&](int32_t X) { return ((static_cast<float>(X) - 0.5f) - w[x_offset]) / w[x_scale]; };
    auto uy = [&](int32_t Y) { return ((static_cast<float>(Y) - 0.5f) - w[y_offset]) / w[y_scale]; };
    const float px[4] = {ux(x0), ux(x0), ux(x1), ux(x1)}, py[4] = {uy(y0), uy(y1), uy(y1), uy(y0)};
    const int32_t four = 4;
    zpolyz_(px, py, &four);
}

void bimagz_(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
             const int32_t *, const float *zlo, const float *zhi, const float *empty) {
    float *w = bgrp();
    if (*nx < 2 || *ny < 2) return;
    float lo = std::fmin(*zlo, *zhi), hi = std::fmax(*zlo, *zhi);
    if (lo == hi) lo -= 0.5f, hi += 0.5f;
    float scale = static_cast<float>(plots_st().image_colours - 1) / (hi - lo);
    std::vector<int32_t> ix(static_cast<size_t>(*nx)), iy(static_cast<size_t>(*ny));
    for (int32_t i = 0; i < *nx; i++) ix[static_cast<size_t>(i)] = to_raster(w[x_scale] * x[i] + w[x_offset]);
    for (int32_t j = 0; j < *ny; j++) iy[static_cast<size_t>(j)] = to_raster(w[y_scale] * y[j] + w[y_offset]);
    const float saved_col = w[col];
    constexpr int32_t no_colour = -999;
    // The run of equal cells of a row, painted as one rectangle.
    struct run {
        bool pending = false;
        int32_t colour = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } r;
    auto flush = [&] {
        if (r.pending && r.colour != no_colour) {
            w[col] = static_cast<float>(r.colour);
            fillrect(r.x0, r.y0, r.x1, r.y1);
        }
        r.pending = false;
    };
    const float *v = z;
    for (int32_t j = 0; j + 1 < *ny; j++) {
        r.pending = false;
        for (int32_t i = 0; i + 1 < *nx; i++, v++) {
            // A NaN or infinite cell is empty like one equal to the empty value.
            float c = (*v - lo) * scale + 1;
            int32_t colour = *v == *empty || !(std::fabs(c) < 2.0e9f) ? no_colour : static_cast<int32_t>(c);
            const int32_t cx0 = ix[static_cast<size_t>(i)], cy0 = iy[static_cast<size_t>(j)];
            const int32_t cx1 = ix[static_cast<size_t>(i) + 1], cy1 = iy[static_cast<size_t>(j) + 1];
            if (r.pending && colour == r.colour) {
                r.x1 = cx1, r.y1 = cy1;
                continue;
            }
            flush();
            r = {true, colour, cx0, cy0, cx1, cy1};
        }
        flush();
    }
    w[col] = saved_col;
    zseekz_(&ix[0], &iy[0]);
}

}  // extern "C"
