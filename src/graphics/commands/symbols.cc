// The symbols command: a circle, square, rectangle, star, thermometer or
// boxplot at each point, sized from one row of a parameter matrix, either
// scaled so that the largest measures `inches` inches or, with inches 0, in
// user units.  While it draws in inches the user coordinates are those of
// the plot region in inches; the earlier ones are back afterwards.  Also the
// three exported single-symbol routines bx_, thbx_ and flbx_.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ffi/arg_signatures.h"
#include "ffi/index_memory.h"
#include "ffi/missing_values.h"
#include "ffi/old_s.h"
#include "graphics/engine/bgrp.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/log_time_axes.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"
#include "stats/classic/command_args.h"

KELB_ARG_SIGNATURES(oldcmd_symbol_signatures) = {
    {"bx_", "x:real[1] y:real[1] hw:real[1] hh:real[1]"},
    {"thbx_", "x:real[1] y:real[1] hw:real[1] hh:real[1]"},
    {"flbx_", "x:real[1] y:real[1] hw:real[1] hh:real[1] lo:real[1] hi:real[1]"},
};

namespace {

using namespace bgrp_word;

enum kind { circles = 1, squares, rectangles, stars, thermometers, boxplots };
constexpr const char *kind_names[] = {"circles", "squares", "rectangles", "stars", "thermometers", "boxplots"};
constexpr int32_t size_columns[] = {1, 1, 2, 0, 2, 4};

bool present(float v) { return !std::isnan(v); }

void outline(float x, float y, float hw, float hh) {
    const float px[5] = {x - hw, x + hw, x + hw, x - hw, x - hw}, py[5] = {y + hh, y + hh, y - hh, y - hh, y + hh};
    const int32_t five = 5;
    linesz_(px, py, &five);
}

void segment(float x0, float y0, float x1, float y1) {
    const float px[2] = {x0, x1}, py[2] = {y0, y1};
    const int32_t two = 2;
    linesz_(px, py, &two);
}

void band(float x, float hw, float ya, float yb) {
    const float px[4] = {x - hw, x + hw, x + hw, x - hw}, py[4] = {ya, ya, yb, yb};
    const int32_t four = 4;
    polyz_(px, py, &four);
}

void side_marks(float x, float y, float hw) {
    segment(x - hw, y, x - 1.5f * hw, y);
    segment(x + hw, y, x + 1.5f * hw, y);
}

// The kind whose name the argument's name is or uniquely abbreviates.
int kind_of(const char *name) {
    int found = 0, count = 0;
    const size_t len = std::strlen(name);
    for (int k = 0; k < 6; k++) {
        if (std::strcmp(name, kind_names[k]) == 0) return k + 1;
        if (len > 0 && std::strncmp(name, kind_names[k], len) == 0) found = k + 1, count++;
    }
    return count == 1 ? found : 0;
}

// Largest present finite value over columns [from, to) of the matrix.
float largest(const matrix_arg &p, int32_t from, int32_t to) {
    float big = -1.0e38f;
    for (int32_t j = from; j < to; j++)
        for (int32_t i = 0; i < p.nrow; i++)
            if (std::isfinite(p.at(i, j))) big = std::max(big, p.at(i, j));
    return big;
}

// Limits of one axis for symbols of sizes s scaled to inches, by the
// search that lets the symbols' room and the range agree.
void scalsy(const float *v, const float *s, int32_t n, float smax, float inches, float pin_axis, float &lo,
            float &hi) {
    float vlo = 1.0e38f, vhi = -1.0e38f;
    for (int32_t i = 0; i < n; i++)
        if (present(v[i]) && std::isfinite(v[i])) vlo = std::min(vlo, v[i]), vhi = std::max(vhi, v[i]);
    const float c = inches / (smax * pin_axis);
    float R = vhi - vlo;
    for (int it = 0; it < 40; it++) {
        const float fac = c * R;
        hi = -1.0e38f, lo = 1.0e38f;
        for (int32_t i = 0; i < n; i++) {
            if (!present(v[i]) || !present(s[i])) continue;
            hi = std::max(hi, v[i] + fac * s[i]);
            lo = std::min(lo, v[i] - fac * s[i]);
        }
        const float R2 = hi - lo;
        if (std::fabs(R2 - R) <= 0.0001f * R) break;
        R = R2;
    }
}

void limit(const float *v, const float *s, int32_t n, float &lo, float &hi) {
    lo = 1.0e38f, hi = -1.0e38f;
    for (int32_t i = 0; i < n; i++) {
        if (!present(v[i]) || !present(s[i])) continue;
        lo = std::min(lo, v[i] - s[i]);
        hi = std::max(hi, v[i] + s[i]);
    }
}

void draw(int kind, const float *x, const float *y, const matrix_arg &p, float inches) {
    const int32_t n = p.nrow, m = p.ncol;
    const float q = inches == 0 ? 1.0f : inches;
    auto row_present = [&](int32_t i) {
        if (!present(x[i]) || !present(y[i])) return false;
        for (int32_t j = 0; j < m; j++)
            if (!present(p.at(i, j))) return false;
        return true;
    };
    if (kind == circles) {
        const float from = 0, to = 360;
        for (int32_t i = 0; i < n; i++)
            if (present(x[i]) && present(y[i]) && present(p.at(i, 0))) plarcz_(&x[i], &y[i], &p.at(i, 0), &from, &to);
    } else if (kind == squares || kind == rectangles) {
        for (int32_t i = 0; i < n; i++)
            if (present(x[i]) && present(y[i]) && present(p.at(i, 0)) && present(p.at(i, m - 1)))
                outline(x[i], y[i], p.at(i, 0) / 2, p.at(i, m - 1) / 2);
    } else if (kind == stars) {
        const float a = 6.283185f / static_cast<float>(m);
        std::vector<float> c(m), s(m);
        for (int32_t j = 0; j < m; j++) c[j] = std::cos(j * a), s[j] = std::sin(j * a);
        for (int32_t i = 0; i < n; i++) {
            if (!present(x[i]) || !present(y[i])) continue;
            for (int32_t j = 0; j < m; j++) {
                const float r = p.at(i, j);
                if (!present(r)) continue;
                const int32_t k = (j + 1) % m;
                const float r2 = p.at(i, k);
                float px[3] = {x[i], x[i] + r * c[j], 0}, py[3] = {y[i], y[i] + r * s[j], 0};
                int32_t count = 2;
                if (present(r2)) px[2] = x[i] + r2 * c[k], py[2] = y[i] + r2 * s[k], count = 3;
                linesz_(px, py, &count);
            }
        }
    } else if (kind == thermometers) {
        for (int32_t i = 0; i < n; i++) {
            if (!row_present(i)) continue;
            const float hw = p.at(i, 0) / 2, hh = p.at(i, 1) / 2;
            outline(x[i], y[i], hw, hh);
            side_marks(x[i], y[i], hw);
            const float f3 = p.at(i, 2) / q;
            const float ya = y[i] - (1 - 2 * f3) * hh;
            const float yb = m < 4 ? y[i] - hh : y[i] - (1 - 2 * p.at(i, 3) / q) * hh;
            band(x[i], hw, ya, yb);
        }
    } else {
        for (int32_t i = 0; i < n; i++) {
            if (!row_present(i)) continue;
            const float hw = p.at(i, 0) / 2, hh = p.at(i, 1) / 2, top = p.at(i, 2), bottom = p.at(i, 3);
            const float f = p.at(i, 4) / q;
            outline(x[i], y[i], hw, hh);
            segment(x[i], y[i] - hh, x[i], y[i] - hh - bottom);
            segment(x[i], y[i] + hh, x[i], y[i] + hh + top);
            const float ym = y[i] - (1 - 2 * f) * hh;
            segment(x[i] - hw, ym, x[i] + hw, ym);
        }
    }
}

}  // namespace

extern "C" {

void bx_(const float *x, const float *y, const float *hw, const float *hh) { outline(*x, *y, *hw, *hh); }

void thbx_(const float *x, const float *y, const float *hw, const float *hh) {
    outline(*x, *y, *hw, *hh);
    side_marks(*x, *y, *hw);
}

void flbx_(const float *x, const float *y, const float *hw, const float *hh, const float *lo, const float *hi) {
    band(*x, *hw, *y - (1 - 2 * *lo) * *hh, *y - (1 - 2 * *hi) * *hh);
}

}  // extern "C"

int32_t zsymbo_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().symbols_name, {"add", "inches", "PAR", "xlim", "ylim"})) return 3;
    point_args pts;
    if (int32_t bad = read_points(f, pts)) return bad;
    if (entry_length(pts.y) != pts.n) return f.fail("Lengths of x and y do not match");
    const int32_t n = pts.n;
    int kind = 0;
    int32_t pe = 0;
    const int32_t count = item_address(f.args)[DIR_COUNT];
    for (int32_t i = 1; i <= count && !kind; i++) {
        const int32_t e = gtenty_(&f.args, &i);
        const int32_t nm = item_address(e)[0];
        if (nm <= 1) continue;
        if ((kind = kind_of(char_address(nm)))) pe = e, item_address(e)[0] = 1;
    }
    if (!kind) return f.fail("Missing symbol name (circles rectangles squares stars thermometers boxplots)");
    const matrix_arg P = matrix_of(pe, true);
    if (P.nrow != n) return f.fail("Number of symbol parameters must match number of points");
    const int32_t ae = f.find("add", lookup::partial), ie = f.find("inches", lookup::partial);
    const bool add = ae && first_logical(ae);
    const float inches = ie ? first_real(ie) : 1.0f;
    f.take_par();
    const int32_t m = P.ncol, k = size_columns[kind - 1];
    if (kind == thermometers && m <= 2) return f.fail("Thermometers need width height fill");
    if (kind == boxplots && m < 5) return f.fail("Boxplots need width height top bottom fraction");
    int32_t all = entry_length(P.data);
    float lo, hi;
    narang_(P.values(), &all, &lo, &hi);
    if (lo < 0) return f.fail("Parameters may not be negative");
    if (m > k) {
        int32_t rest = (m - k) * n;
        narang_(&P.at(0, k), &rest, &lo, &hi);
        if (lo < 0 || hi > 1) return f.fail("parameters not properly scaled between 0 and 1");
    }
    // Sizes that are all 0 or missing leave nothing to scale by.
    const float smax = k > 0 ? largest(P, 0, std::min(m, k)) : 1.0f;
    if (inches != 0 && k > 0 && !(smax > 0)) return f.fail("symbol sizes are all 0 or missing");
    float *x = real_values(pts.x), *y = real_values(pts.y);
    const float *w = bgrp();
    std::optional<usr_guard> kept;
    if (!add) {
        float xlo, xhi, ylo, yhi;
        const float pinx = w[pin], piny = w[pin + 1];
        if (kind == stars) {
            int32_t nn = n;
            narang_(x, &nn, &xlo, &xhi);
            narang_(y, &nn, &ylo, &yhi);
            if (inches == 0) {
                xlo -= 1, xhi += 1, ylo -= 1, yhi += 1;
            } else {
                const float dx = pinx - 2 * inches, dy = piny - 2 * inches;
                // The stars would leave no room for the points themselves.
                if (!(dx > 0) || !(dy > 0)) return f.fail("inches too large for the plot region");
                xlo = xlo - (xhi - xlo) * inches / dx, xhi = xhi + (xhi - xlo) * inches / dx;
                ylo = ylo - (yhi - ylo) * inches / dy, yhi = yhi + (yhi - ylo) * inches / dy;
            }
        } else {
            const float *sx = &P.at(0, 0), *sy = &P.at(0, std::min(m, 2) - 1);
            if (inches == 0) {
                limit(x, sx, n, xlo, xhi);
                limit(y, sy, n, ylo, yhi);
            } else {
                scalsy(x, sx, n, largest(P, 0, 1), inches, pinx, xlo, xhi);
                scalsy(y, sy, n, largest(P, std::min(m, 2) - 1, std::min(m, 2)), inches, piny, ylo, yhi);
            }
        }
        if (int32_t bad = take_limits(f, xlo, xhi, ylo, yhi)) return bad;
        beginz_();
        const int32_t left = 2, bottom = 1, coordinates_only = 2;
        const int32_t kx = static_cast<int32_t>(bgrp()[lab]), ky = static_cast<int32_t>(bgrp()[lab + 1]);
        const char style = ' ';
        stdaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
        if (pts.series)
            timaxz_(&bottom, &style, &pts.start, &pts.end, &pts.frequency, &coordinates_only, 1);
        else
            stdaxz_(&bottom, &style, &xlo, &xhi, &kx, &coordinates_only, 1);
    }
    kept.emplace();
    if (inches != 0) {
        float *b = bgrp();
        const float u1 = b[usr], u2 = b[usr + 1], u3 = b[usr + 2], u4 = b[usr + 3];
        const float pinx = b[pin], piny = b[pin + 1];
        // Added to a plot the scale comes from usr and pin; a new plot's
        // from uin, which the axis set-up has just made to agree.
        const float sx = add ? pinx / (u2 - u1) : b[uin], sy = add ? piny / (u4 - u3) : b[uin + 1];
        b[usr] = 0, b[usr + 1] = pinx, b[usr + 2] = 0, b[usr + 3] = piny;
        zscalz_();
        const int32_t scaled = std::min(m, k);
        for (int32_t j = 0; j < m; j++)
            for (int32_t i = 0; i < n; i++) {
                float &v = P.at(i, j);
                if (present(v)) v = j < scaled ? v * inches / smax : v * inches;
            }
        for (int32_t i = 0; i < n; i++) {
            if (add) {
                if (present(x[i])) x[i] = (x[i] - u1) * sx;
                if (present(y[i])) y[i] = (y[i] - u3) * sy;
            } else if (present(x[i]) && present(y[i])) {
                x[i] = (x[i] - u1) * sx, y[i] = (y[i] - u3) * sy;
            }
        }
    }
    draw(kind, x, y, P, inches);
    kept.reset();
    if (!add) {
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
