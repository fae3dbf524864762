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

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"
#include "stats/classic/classic.h"

// Draws one symbol per point from the rows of a parameter matrix. zsymbo_ finds the kind and its
// matrix, checks the numbers, then either sets up a new plot (scaler_ for the limits, the axis
// calls, transf_) or joins the current one (conver_), and passes the arrays to the drawing loop of
// that kind. When inches is not 0, both conversions rewrite x, y and p in place and switch usr to
// inches, so limits are worked out before them and a usr_guard is held around them. The matrix is
// stored by columns: parameter j of point i is p[j * n + i].
KELB_ARG_SIGNATURES(commands_symbol_signatures) = {
    {"bx_", "x:real[1] y:real[1] hw:real[1] hh:real[1]"},
    {"thbx_", "x:real[1] y:real[1] hw:real[1] hh:real[1]"},
    {"flbx_", "x:real[1] y:real[1] hw:real[1] hh:real[1] lo:real[1] hi:real[1]"},
};

namespace {

using namespace bgrp_word;

// The values less 1 index kind_names and size_columns, so all three must keep the same order; 0
// stays free to mean that no kind was found.
enum kind { circles = 1, squares, rectangles, stars, thermometers, boxplots };
constexpr const char *kind_names[] = {"circles", "squares", "rectangles", "stars", "thermometers", "boxplots"};
// How many leading columns of each kind are sizes that share one scale. Columns after these must
// lie between 0 and 1; stars have no size columns, so that check covers all of theirs.
constexpr int32_t size_columns[] = {1, 1, 2, 0, 2, 4};

// NaN marks a missing value. An infinity counts as present, which is why largest tests
// std::isfinite instead.
bool present(float v) { return !std::isnan(v); }

// hw and hh are half the width and half the height; the first corner is repeated as the fifth
// point to close the line.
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

// Each mark starts at the edge and runs outward by half of hw: with hw 2 it spans 2 to 3 from the
// centre.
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
        // Prefix matches are counted so that an ambiguous one is refused: "s" fits squares and
        // stars and gives 0, while "st" gives 4. An empty name matches nothing.
        if (len > 0 && std::strncmp(name, kind_names[k], len) == 0) found = k + 1, count++;
    }
    return count == 1 ? found : 0;
}

// Largest present finite value over columns [from, to) of the matrix.
// Largest present finite value of n values, -1e38 when there is none.
float largest(const float *v, long n) {
    float big = -1.0e38f;
    for (long i = 0; i < n; i++)
        if (std::isfinite(v[i])) big = std::max(big, v[i]);
    return big;
}

// Sizes to inches (the first min(m, k) columns relative to their largest
// value) and the points to inches from the lower left corner of the plot,
// by the scale factors sx, sy from the user limits u1, u3.  both: a point
// moves only when both its coordinates are present.
void to_inches(float *x, float *y, float *p, int32_t n, int32_t m, float inches, int32_t k, float u1, float u3,
               float sx, float sy, bool both) {
    // The matrix may have fewer columns than the kind has sizes, as when rectangles get a single
    // column, so the smaller count keeps largest inside it.
    const int32_t scaled = std::min(m, k);
    const float smax = scaled > 0 ? largest(p, static_cast<long>(scaled) * n) : 1.0f;
    for (int32_t j = 0; j < m; j++)
        for (int32_t i = 0; i < n; i++) {
            float &v = p[static_cast<long>(j) * n + i];
            // One smax serves all size columns, so widths and heights keep their proportions: with
            // inches 0.5, sizes 2 and 4 become 0.25 and 0.5. Later columns are only multiplied by
            // inches, so a fraction 0.8 becomes 0.4, which therms_ and boxes_ divide back out.
            if (present(v)) v = j < scaled ? v * inches / smax : v * inches;
        }
    for (int32_t i = 0; i < n; i++) {
        if (both && !(present(x[i]) && present(y[i]))) continue;
        if (present(x[i])) x[i] = (x[i] - u1) * sx;
        if (present(y[i])) y[i] = (y[i] - u3) * sy;
    }
}

// User coordinates become inches across the plot region.
void inch_coordinates() {
    float *b = bgrp();
    // With usr running from 0 to the plot size in pin, one user unit is one inch in both
    // directions. zscalz_ comes after the new limits are stored so that it works from them.
    b[usr] = 0, b[usr + 1] = b[pin], b[usr + 2] = 0, b[usr + 3] = b[pin + 1];
    zscalz_();
}

// A point with its coordinates and all m parameters present.
bool row_present(const float *x, const float *y, const float *p, int32_t n, int32_t m, int32_t i) {
    if (!present(x[i]) || !present(y[i])) return false;
    for (int32_t j = 0; j < m; j++)
        if (!present(p[static_cast<long>(j) * n + i])) return false;
    return true;
}

}  // namespace

extern "C" {

void bx_(const float *x, const float *y, const float *hw, const float *hh) { outline(*x, *y, *hw, *hh); }

void thbx_(const float *x, const float *y, const float *hw, const float *hh) {
    outline(*x, *y, *hw, *hh);
    side_marks(*x, *y, *hw);
}

void flbx_(const float *x, const float *y, const float *hw, const float *hh, const float *lo, const float *hi) {
    // Fractions count from the bottom edge upwards: 0 gives y - hh, 0.5 gives y and 1 gives y +
    // hh.
    band(*x, *hw, *y - (1 - 2 * *lo) * *hh, *y - (1 - 2 * *hi) * *hh);
}

void limit_(const float *v, const float *s, const int32_t *n, float *lo, float *hi) {
    *lo = 1.0e38f, *hi = -1.0e38f;
    // A pair with a missing value or size is left out; if no pair remains, the starting bounds
    // 1e38 and -1e38 are returned.
    for (int32_t i = 0; i < *n; i++) {
        if (!present(v[i]) || !present(s[i])) continue;
        *lo = std::min(*lo, v[i] - s[i]);
        *hi = std::max(*hi, v[i] + s[i]);
    }
}

// The search that lets the symbols' room and the range agree.
void scalsy_(const float *v, const int32_t *n, const float *s, const float *inches, const float *pin_axis,
             float *lo, float *hi, float *f, int32_t *ok) {
    float vlo = 1.0e38f, vhi = -1.0e38f;
    for (int32_t i = 0; i < *n; i++)
        if (present(v[i]) && std::isfinite(v[i])) vlo = std::min(vlo, v[i]), vhi = std::max(vhi, v[i]);
    // c * R is the number of user units per unit of size at which the largest symbol measures
    // `inches` on an axis whose length in inches spans R.
    const float c = *inches / (largest(s, *n) * *pin_axis);
    float R = vhi - vlo;
    *ok = 0;
    // Room for the symbols widens the range, and a wider range changes f, so the two are repeated
    // until they settle. Values 0 and 10 with sizes 1, inches 1 and a 5 inch axis give c 0.2 and
    // ranges 10, 14, 15.6 and so on towards 16.67. If 40 passes do not settle it, ok stays 0 and
    // the last bounds stand.
    for (int it = 0; it < 40; it++) {
        *f = c * R;
        *hi = -1.0e38f, *lo = 1.0e38f;
        for (int32_t i = 0; i < *n; i++) {
            if (!present(v[i]) || !present(s[i])) continue;
            *hi = std::max(*hi, v[i] + *f * s[i]);
            *lo = std::min(*lo, v[i] - *f * s[i]);
        }
        const float R2 = *hi - *lo;
        if (std::fabs(R2 - R) <= 0.0001f * R) {
            *ok = -1;
            break;
        }
        R = R2;
    }
}

void scaler_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
             const float *inches, float *xlo, float *xhi, float *ylo, float *yhi, const int32_t *k) {
    const float *w = bgrp();
    // k is 0 for stars: no column states an extent, so the range of the points alone is widened.
    if (*k == 0) {
        int32_t nn = *n;
        narang_(x, &nn, xlo, xhi);
        narang_(y, &nn, ylo, yhi);
        // zsymbo_ admits star parameters up to 1 only, so one user unit on each side holds any
        // ray.
        if (*inches == 0) {
            *xlo -= 1, *xhi += 1, *ylo -= 1, *yhi += 1;
        } else {
            const float dx = w[pin] - 2 * *inches, dy = w[pin + 1] - 2 * *inches;
            *xlo = *xlo - (*xhi - *xlo) * *inches / dx, *xhi = *xhi + (*xhi - *xlo) * *inches / dx;
            *ylo = *ylo - (*yhi - *ylo) * *inches / dy, *yhi = *yhi + (*yhi - *ylo) * *inches / dy;
        }
        return;
    }
    // The second column gives the vertical size; with m 1 the offset is 0 and the one column
    // serves both directions.
    const float *sx = p, *sy = p + static_cast<long>(std::min(*m, 2) - 1) * *n;
    if (*inches == 0) {
        limit_(x, sx, n, xlo, xhi);
        limit_(y, sy, n, ylo, yhi);
    } else {
        float f;
        int32_t ok;
        scalsy_(x, n, sx, inches, &w[pin], xlo, xhi, &f, &ok);
        scalsy_(y, n, sy, inches, &w[pin + 1], ylo, yhi, &f, &ok);
    }
}

// A new plot: the scale comes from uin, which the axis set-up has just made
// to agree with usr.
void transf_(float *x, float *y, float *p, const int32_t *n, const int32_t *m, const float *inches,
             const int32_t *k) {
    if (*inches == 0) return;
    const float *b = bgrp();
    // The old limits and scale are copied first because inch_coordinates overwrites usr. With u1 0
    // and sx 0.5, x 4 becomes 2 inches.
    const float u1 = b[usr], u3 = b[usr + 2], sx = b[uin], sy = b[uin + 1];
    inch_coordinates();
    to_inches(x, y, p, *n, *m, *inches, *k, u1, u3, sx, sy, true);
}

// An added plot: the scale comes from usr and pin; each coordinate moves on
// its own.
void conver_(float *x, float *y, float *p, const int32_t *n, const int32_t *m, float *xlo, float *xhi,
             float *ylo, float *yhi, const float *inches, const int32_t *k) {
    const float *b = bgrp();
    *xlo = b[usr], *xhi = b[usr + 1], *ylo = b[usr + 2], *yhi = b[usr + 3];
    if (*inches == 0) return;
    // Inches per user unit, from the limits saved above: a 5 inch plot with limits 0 to 10 gives
    // 0.5.
    const float sx = b[pin] / (*xhi - *xlo), sy = b[pin + 1] / (*yhi - *ylo);
    inch_coordinates();
    to_inches(x, y, p, *n, *m, *inches, *k, *xlo, *ylo, sx, sy, false);
}

void circs_(const float *x, const float *y, const float *r, const int32_t *n) {
    const float from = 0, to = 360;
    for (int32_t i = 0; i < *n; i++)
        if (present(x[i]) && present(y[i]) && present(r[i])) plarcz_(&x[i], &y[i], &r[i], &from, &to);
}

void rects_(const float *x, const float *y, const float *w, const float *h, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++)
        if (present(x[i]) && present(y[i]) && present(w[i]) && present(h[i])) {
            // The columns hold full widths and heights, while bx_ takes halves.
            const float hw = w[i] / 2, hh = h[i] / 2;
            bx_(&x[i], &y[i], &hw, &hh);
        }
}

// Every present ray from the centre, and the outline on to the next ray
// (ray 1 after ray m) when that one is present.
void str_(const float *x, const float *y, const float *r, const int32_t *m, const float *c, const float *s) {
    for (int32_t j = 0; j < *m; j++) {
        if (!present(r[j])) continue;
        const int32_t k = (j + 1) % *m;
        float px[3] = {*x, *x + r[j] * c[j], 0}, py[3] = {*y, *y + r[j] * s[j], 0};
        int32_t count = 2;
        // When the next ray is missing, only the two points of the spoke are drawn and the third
        // slot is not passed on.
        if (present(r[k])) px[2] = *x + r[k] * c[k], py[2] = *y + r[k] * s[k], count = 3;
        linesz_(px, py, &count);
    }
}

void strs_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m) {
    const float a = 6.283185f / static_cast<float>(*m);
    std::vector<float> c(*m), s(*m), r(*m);
    // Rays are evenly spaced from angle 0: with m 4 they lie at 0, 90, 180 and 270 degrees. The
    // directions are computed once and shared by all the stars.
    for (int32_t j = 0; j < *m; j++) c[j] = std::cos(j * a), s[j] = std::sin(j * a);
    for (int32_t i = 0; i < *n; i++) {
        if (!present(x[i]) || !present(y[i])) continue;
        // The rays of one star lie n apart in p, while str_ reads them side by side.
        for (int32_t j = 0; j < *m; j++) r[j] = p[static_cast<long>(j) * *n + i];
        str_(&x[i], &y[i], r.data(), m, c.data(), s.data());
    }
}

void therms_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
             const float *inches) {
    // to_inches multiplied the fill columns by inches too, and dividing by q turns them back into
    // fractions. With inches 0 nothing was converted, so the divisor is 1.
    const float q = *inches == 0 ? 1.0f : *inches;
    const long N = *n;
    for (int32_t i = 0; i < *n; i++) {
        if (!row_present(x, y, p, *n, *m, i)) continue;
        const float hw = p[i] / 2, hh = p[N + i] / 2;
        // With three columns hi is 0, so the band runs between the bottom edge and the level lo.
        const float lo = p[2 * N + i] / q, hi = *m < 4 ? 0.0f : p[3 * N + i] / q;
        thbx_(&x[i], &y[i], &hw, &hh);
        flbx_(&x[i], &y[i], &hw, &hh, &lo, &hi);
    }
}

void bxplt_(const float *x, const float *y, const float *hw, const float *hh, const float *top,
            const float *bottom, const float *f) {
    bx_(x, y, hw, hh);
    // The whiskers start at the edges of the box, so bottom and top are lengths beyond it, not
    // positions.
    segment(*x, *y - *hh, *x, *y - *hh - *bottom);
    segment(*x, *y + *hh, *x, *y + *hh + *top);
    // f is a fraction of the height from the bottom edge: f 0.25 with hh 2 gives y - 1, a quarter
    // of 4 above y - 2.
    const float ym = *y - (1 - 2 * *f) * *hh;
    segment(*x - *hw, ym, *x + *hw, ym);
}

void boxes_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
            const float *inches) {
    const float q = *inches == 0 ? 1.0f : *inches;
    const long N = *n;
    for (int32_t i = 0; i < *n; i++) {
        if (!row_present(x, y, p, *n, *m, i)) continue;
        // The whisker lengths in the third and fourth columns are sizes and go on as they are;
        // only the fraction in the fifth needs the division by q.
        const float hw = p[i] / 2, hh = p[N + i] / 2, f = p[4 * N + i] / q;
        bxplt_(&x[i], &y[i], &hw, &hh, &p[2 * N + i], &p[3 * N + i], &f);
    }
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
        // A name word of 0 means unnamed and 1 means already taken; the match below stores 1 so
        // that the symbol argument is not taken again.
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
    // The remaining columns are fractions, not sizes. For stars k is 0, so this tests the whole
    // matrix.
    if (m > k) {
        int32_t rest = (m - k) * n;
        narang_(&P.at(0, k), &rest, &lo, &hi);
        if (lo < 0 || hi > 1) return f.fail("parameters not properly scaled between 0 and 1");
    }
    // Sizes that are all 0 or missing leave nothing to scale by.
    const float smax = k > 0 ? largest(P.values(), static_cast<long>(std::min(m, k)) * n) : 1.0f;
    if (inches != 0 && k > 0 && !(smax > 0)) return f.fail("symbol sizes are all 0 or missing");
    float *x = real_values(pts.x), *y = real_values(pts.y), *p = P.values();
    std::optional<usr_guard> kept;
    if (!add) {
        const float *w = bgrp();
        // Stars would leave no room for the points themselves.
        if (kind == stars && inches != 0 && !(w[pin] - 2 * inches > 0 && w[pin + 1] - 2 * inches > 0))
            return f.fail("inches too large for the plot region");
        float xlo, xhi, ylo, yhi;
        // Needs x, y and p still in user units, so it runs before transf_ rewrites them.
        scaler_(x, y, p, &n, &m, &inches, &xlo, &xhi, &ylo, &yhi, &k);
        if (int32_t bad = take_limits(f, xlo, xhi, ylo, yhi)) return bad;
        beginz_();
        const int32_t left = 2, bottom = 1, coordinates_only = 2;
        const int32_t kx = static_cast<int32_t>(bgrp()[lab]), ky = static_cast<int32_t>(bgrp()[lab + 1]);
        const char style = ' ';
        // The axes are set up without being drawn, so that usr and uin describe the new plot when
        // transf_ reads them.
        stdaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
        if (pts.series)
            timaxz_(&bottom, &style, &pts.start, &pts.end, &pts.frequency, &coordinates_only, 1);
        else
            stdaxz_(&bottom, &style, &xlo, &xhi, &kx, &coordinates_only, 1);
        // Made after the axis set-up and before transf_, so that it keeps the user coordinates of
        // the new plot, not the old ones or the inches.
        kept.emplace();
        transf_(x, y, p, &n, &m, &inches, &k);
    } else {
        kept.emplace();
        float ulo[4];
        conver_(x, y, p, &n, &m, &ulo[0], &ulo[1], &ulo[2], &ulo[3], &inches, &k);
    }
    switch (kind) {
    case circles: circs_(x, y, p, &n); break;
    case squares:
    // The heights are read from the last column; with m 1 that is the first column again, so width
    // and height are equal.
    case rectangles: rects_(x, y, p, p + static_cast<long>(m - 1) * n, &n); break;
    case stars: strs_(x, y, p, &n, &m); break;
    case thermometers: therms_(x, y, p, &n, &m, &inches); break;
    default: boxes_(x, y, p, &n, &m, &inches); break;
    }
    // The user coordinates must be back before axes is chained, or it would meet the limits in
    // inches.
    kept.reset();
    if (!add) {
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
