// The unit conversions, text metrics and drawing services that
// mathematical annotation measures and draws with, exported for users'
// compiled code.  Every conversion passes through device units (rasters)
// and reads the parameter block of the current device at the moment of the
// call.  Drawing hands the primitives user coordinates for the current
// mapping, with the rotation in the string rotation word for the call.
#include <S_graphics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/primitives.h"

using namespace bgrp_word;

namespace {

constexpr double radians_per_degree = 0.017453292519943295;

// Truncation toward zero to a 32-bit whole number of rasters; values out of
// the 32-bit range (a device without extent) saturate rather than overflow.
double cut(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647.0;
    if (v <= -2147483648.0) return -2147483648.0;
    return static_cast<double>(static_cast<int32_t>(v));
}

double to_device(double v, int from, bool y) {
    const float *w = bgrp();
    switch (from) {
    case S_UNITS_DEVICE: return v;
    case S_UNITS_NDC: return cut(w[y ? dev_y2 : dev_x2] * v);
    case S_UNITS_USER: return y ? cut(w[y_scale] * v + w[y_offset]) : cut(w[x_scale] * v + w[x_offset]);
    case S_UNITS_INCHES: return cut(v / w[y ? raster_y : raster_x]);
    case S_UNITS_LINES: return cut(w[y ? cell_h : cell_w] * v / w[mex]);
    case S_UNITS_CHARS: return cut(w[y ? cell_h : cell_w] * v / w[cex_abs]);
    default: return 0;
    }
}

double from_device(double D, int to, bool y) {
    const float *w = bgrp();
    switch (to) {
    case S_UNITS_DEVICE: return D;
    case S_UNITS_NDC: return D / w[y ? dev_y2 : dev_x2];
    case S_UNITS_USER: return y ? (D - w[y_offset]) / w[y_scale] : (D - w[x_offset]) / w[x_scale];
    case S_UNITS_INCHES: return w[y ? raster_y : raster_x] * D;
    case S_UNITS_LINES: return w[mex] * D / w[y ? cell_h : cell_w];
    case S_UNITS_CHARS: return w[cex_abs] * D / w[y ? cell_h : cell_w];
    default: return 0;
    }
}

double convert(double v, int from, int to, bool y) {
    if (from == to) return v;
    return from_device(to_device(v, from, y), to, y);
}

// Inches to user coordinates for the current mapping, without rounding to
// whole rasters: the drivers map user coordinates through words 35-38.
void inches_to_user(double xi, double yi, float &ux, float &uy) {
    const float *w = bgrp();
    ux = static_cast<float>((xi / w[raster_x] - w[x_offset]) / w[x_scale]);
    uy = static_cast<float>((yi / w[raster_y] - w[y_offset]) / w[y_scale]);
}

// The font the device draws Symbol glyphs in when the font word holds 8.
int device_font(device_record *dd, int f) {
    if (f == 8 && dd && dd->from && dd->from->symbol_font > 0) return dd->from->symbol_font;
    return f;
}

// One line of text with its baseline origin at (xi, yi) inches, rotated by
// rot degrees.  The drivers put their point 0.35 of the text size (cell
// height / 1.2 at the relative expansion) above the baseline, centred
// vertically on the point; the point handed on is moved up so.
void draw_line(double xi, double yi, const std::string &line, double rot, device_record *dd) {
    float *w = bgrp();
    const double rel = w[base_cex] != 0 ? w[cex_abs] / w[base_cex] : w[cex_abs];
    const double lift = 0.35 * w[cell_h] / 1.2 * rel * w[raster_y];
    const double a = rot * radians_per_degree;
    float ux, uy;
    inches_to_user(xi - lift * std::sin(a), yi + lift * std::cos(a), ux, uy);
    const float saved_srt = w[srt], saved_font = w[font];
    w[srt] = static_cast<float>(rot);
    w[font] = static_cast<float>(device_font(dd, static_cast<int>(saved_font)));
    const int32_t n = static_cast<int32_t>(line.size());
    const float adj = 0;
    struct restore {
        float s, f;
        ~restore() {
            bgrp()[srt] = s;
            bgrp()[font] = f;
        }
    } back{saved_srt, saved_font};
    ztextz_(&ux, &uy, line.c_str(), &n, &adj, line.size());
}

template <class F>
void for_each_line(const char *s, F f) {
    const char *start = s;
    for (const char *p = s;; p++) {
        if (*p == '\n' || *p == '\0') {
            f(std::string(start, static_cast<size_t>(p - start)));
            if (*p == '\0') return;
            start = p + 1;
        }
    }
}

}  // namespace

extern "C" {

device_record *S_current_record(void) { return current_device(); }

double GConvertXUnits(double x, int from, int to, device_record *) { return convert(x, from, to, false); }
double GConvertYUnits(double y, int from, int to, device_record *) { return convert(y, from, to, true); }

void GConvert(double *x, double *y, int from, int to, device_record *) {
    if (from == to) return;
    const bool source = from == 0 || from == 1 || from == 12 || from == 13;
    const double dx = source ? to_device(*x, from, false) : 0, dy = source ? to_device(*y, from, true) : 0;
    if (to == 0 || to == 1 || to == 12 || to == 13 || to == 14) {
        *x = from_device(dx, to, false);
        *y = from_device(dy, to, true);
    }
}

double GStrWidth(const char *s, int units, device_record *dd) {
    double w = 0;
    if (s && *s) {
        const float cell = bgrp()[cell_w];
        for_each_line(s, [&](const std::string &line) {
            float lw = static_cast<float>(line.size()) * cell;
            if (lw > w) w = lw;
        });
    }
    return units != 0 ? GConvertXUnits(w, 0, units, dd) : w;
}

double GStrHeight(const char *s, int units, device_record *dd) {
    double n = 0;
    if (s)
        for (const char *p = s; *p; p++) n += *p == '\n';
    const double L = GConvertYUnits(1.0, S_UNITS_CHARS, 0, dd);
    double a, d, w;
    char_metrics('M', 0, &a, &d, &w, dd);
    if (a == 0 && d == 0 && w == 0) a = L;
    const double h = n * L + a;
    return units != 0 ? GConvertYUnits(h, 0, units, dd) : h;
}

void char_metrics(int, int units, double *ascent, double *descent, double *width, device_record *dd) {
    const float *w = bgrp();
    *ascent = 0.75 * w[cell_h];
    *descent = 0.25 * w[cell_h];
    *width = w[cell_w];
    if (units != 0) {
        *ascent = GConvertYUnits(*ascent, 0, units, dd);
        *descent = GConvertYUnits(*descent, 0, units, dd);
        *width = GConvertXUnits(*width, 0, units, dd);
    }
}

void GPolyline(int n, const double *x, const double *y, int units, device_record *dd) {
    if (bgrp_int(lty) < 1 || n < 2 || !x || !y || !dd) return;
    // Points of the caller's are read, never rewritten.
    std::vector<float> ux(static_cast<size_t>(n)), uy(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double xi = x[i], yi = y[i];
        if (units != S_UNITS_INCHES) {
            xi = GConvertXUnits(xi, units, S_UNITS_INCHES, dd);
            yi = GConvertYUnits(yi, units, S_UNITS_INCHES, dd);
        }
        inches_to_user(xi, yi, ux[static_cast<size_t>(i)], uy[static_cast<size_t>(i)]);
    }
    const int32_t count = n;
    zlinsz_(ux.data(), uy.data(), &count);
}

void GText(double x, double y, const char *s, double xc, double yc, double rot, device_record *dd) {
    if (!s || !*s) return;
    int n = 1;
    for (const char *p = s; *p; p++) n += *p == '\n';
    const double a = rot * radians_per_degree, c = std::cos(a), sn = std::sin(a);
    int i = 0;
    for_each_line(s, [&](const std::string &line) {
        double xl = x, yl = y, lxc = xc, lyc = yc;
        if (n >= 2) {
            if (!std::isfinite(lxc)) lxc = 0.5;
            if (!std::isfinite(lyc)) lyc = 0.5;
            double d = (1 - lyc) * (n - 1) - i;
            d = GConvertYUnits(d, S_UNITS_CHARS, S_UNITS_INCHES, dd);
            xl = x - d * sn;
            yl = y + d * c;
        }
        double px = xl, py = yl;
        if (!(lxc == 0 && lyc == 0)) {
            const double w = GStrWidth(line.c_str(), S_UNITS_INCHES, dd);
            if (!std::isfinite(lxc)) lxc = 0.5;
            double h;
            if (!std::isfinite(lyc)) {
                double ma, md, mw;
                char_metrics(0, S_UNITS_INCHES, &ma, &md, &mw, dd);
                if (n == 1 && (ma != 0 || md != 0 || mw != 0)) {
                    // Every character has the same metrics: the extent is ascent - descent.
                    h = ma - md;
                    lyc = 0.5;
                } else {
                    h = GStrHeight(line.c_str(), S_UNITS_INCHES, dd);
                    lyc = bgrp()[char_yoff];
                }
            } else {
                h = GStrHeight(line.c_str(), S_UNITS_INCHES, dd);
            }
            px = xl - lxc * w * c + lyc * h * sn;
            py = yl - lxc * w * sn - lyc * h * c;
        }
        draw_line(px, py, line, rot, dd);
        i++;
    });
}

}  // extern "C"
