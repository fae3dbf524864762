// The metafile device's drawing operations over the writer's records.
// Coordinates: a user pair becomes the raster point (w36 x + w35, w38 y + w37),
// written truncated toward zero and clamped to 16 bits.
#include "graphics/devices/wmf_drawing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/devices/wmf_device.h"
#include "graphics/devices/wmf_writer.h"
#include "graphics/engine/engine.h"

using namespace bgrp_word;

namespace {

// Turns the engine's point, line, polygon, text, segment and image calls into metafile records. A
// slot gets the state from page(), which begins a page when none is open, then selects pen, brush
// or font, converts user coordinates to rasters and writes. The state remembers what was last
// selected, so a wmf_set_ call with incremental true writes nothing for an unchanged choice. Code
// that selects objects directly must update or reset that memory, as wmf_image_op does. Lines are
// clipped and gathered into short polylines, while polygons are only clamped to 16 bits.
constexpr double pi = 3.14159265358979323846;

// The result is neither truncated nor clamped, so clipping works on exact positions. With a scale
// of 100 and an offset of 500, x = 2 gives 700.
double dev_x(double x) { return bgrp()[x_scale] * x + bgrp()[x_offset]; }
double dev_y(double y) { return bgrp()[y_scale] * y + bgrp()[y_offset]; }

// The page's state, with a page begun when none is open.
wmf_device &page(evaluator_record *ev) {
    // The state is used without a null check, so this may only be called while a metafile device
    // is current, as it is when the engine runs one of the slots.
    wmf_device *d = wmf_current();
    if (!d->wmf_file) wmf_start_page(*d, ev);
    return *d;
}

// The 0-based colour row of the current col in a map; col 0 (and any col
// truncating to 0) is the background.
int32_t colour_row(const wmf_device &d, const std::vector<int32_t> &map) {
    const double c = std::trunc(static_cast<double>(bgrp()[col]));
    if (c == 0 || map.empty()) return d.wmf_background - 1;
    // A negative col counts as its absolute value, and an infinite or NaN one as 1.
    const double a = std::isfinite(c) ? std::fabs(c) : 1;
    // Colours beyond the map wrap round: with 7 entries, col 8 uses the first and col 9 the
    // second. Taking the remainder before converting to long keeps a huge col in range.
    const long k = static_cast<long>(std::fmod(a - 1, static_cast<double>(map.size())));
    return map[static_cast<size_t>(k)] - 1;
}

// A row outside the table, such as the -10000 that means nothing is selected, gives 0, which is
// black. Red goes in the lowest byte: 200, 100, 40 becomes 0x2864C8.
uint32_t colour_value(const wmf_device &d, int32_t row) {
    if (row < 0 || row >= d.wmf_ncolours) return 0;
    const int32_t *rgb = &d.wmf_colours[3 * static_cast<size_t>(row)];
    return static_cast<uint32_t>(rgb[0] & 0xFF) | static_cast<uint32_t>(rgb[1] & 0xFF) << 8 |
           static_cast<uint32_t>(rgb[2] & 0xFF) << 16;
}

// The new object is selected first, and the one it displaces is then released, so an object is not
// released while still selected.
void replace(wmf_device &d, wmf_object *o) { wmf_release(wmf_select(d.wmf_file, o)); }

// Leaves the remembered pen values alone; the caller must set them to match.
void make_pen(wmf_device &d, int16_t style, int16_t width, int32_t row) {
    wmf_pen p;
    p.style = style;
    p.width_x = width;
    p.colour = colour_value(d, row);
    replace(d, wmf_new_pen(p));
}

void make_brush(wmf_device &d, int32_t row) {
    wmf_brush b;
    b.colour = colour_value(d, row);
    replace(d, wmf_new_brush(b));
}

// ---- polyline buffer ----

void wmf_flush_points(wmf_device &d) {
    // A single point is no line and is dropped. The extra pixel marks the end point, which Windows
    // leaves out of a thin line. Its colour is the remembered pen colour, so the buffer must be
    // flushed before the pen changes.
    if (d.wmf_npoints > 1) {
        wmf_polyline(d.wmf_file, d.wmf_points, d.wmf_npoints);
        wmf_set_pixel(d.wmf_file, d.wmf_points[2 * d.wmf_npoints - 2], d.wmf_points[2 * d.wmf_npoints - 1],
                      colour_value(d, d.wmf_pen_colour));
    }
    d.wmf_npoints = 0;
}

void wmf_add_segment(wmf_device &d, double x0, double y0, double x1, double y1) {
    const int16_t p0[2] = {wmf_clamp16(x0), wmf_clamp16(y0)}, p1[2] = {wmf_clamp16(x1), wmf_clamp16(y1)};
    // The buffer holds 5 points. When it is full, its last point is carried over so the stroke
    // goes on without a gap: 6 joined segments become one polyline of 5 points and one of 3.
    if (d.wmf_npoints == 5) {
        const int16_t last[2] = {d.wmf_points[8], d.wmf_points[9]};
        wmf_flush_points(d);
        d.wmf_points[0] = last[0], d.wmf_points[1] = last[1];
        d.wmf_npoints = 1;
    }
    // Segments join only if their ends meet after clamping to whole rasters. If the point just
    // carried over does not fit, this flush discards it without writing anything.
    if (d.wmf_npoints > 0 && (d.wmf_points[2 * d.wmf_npoints - 2] != p0[0] || d.wmf_points[2 * d.wmf_npoints - 1] != p0[1]))
        wmf_flush_points(d);
    if (d.wmf_npoints == 0) {
        d.wmf_points[0] = p0[0], d.wmf_points[1] = p0[1];
        d.wmf_npoints = 1;
    }
    d.wmf_points[2 * d.wmf_npoints] = p1[0], d.wmf_points[2 * d.wmf_npoints + 1] = p1[1];
    d.wmf_npoints++;
}

void draw_lines(wmf_device &d, const float *x, const float *y, int32_t n) {
    if (n <= 0) return;
    wmf_set_pen(d, true);
    // Drops any points left behind by a drawing that did not reach its final flush.
    d.wmf_npoints = 0;
    for (int32_t i = 0; i + 1 < n; i++) {
        double x0 = dev_x(x[i]), y0 = dev_y(y[i]), x1 = dev_x(x[i + 1]), y1 = dev_y(y[i + 1]);
        // Clipping moves the end points in place, so both ends are computed afresh for each
        // segment. Where a line leaves the clip rectangle and comes back, the ends no longer meet
        // and a new polyline begins.
        if (wmf_clip_segment(x0, y0, x1, y1) >= 0) wmf_add_segment(d, x0, y0, x1, y1);
    }
    wmf_flush_points(d);
}

void draw_polygon(wmf_device &d, const float *x, const float *y, int32_t n) {
    if (n <= 0) return;
    std::vector<int16_t> xy(2 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++)
        xy[2 * i] = wmf_clamp16(dev_x(x[i])), xy[2 * i + 1] = wmf_clamp16(dev_y(y[i]));
    // Selects an outline pen of the same colour too, and sets the brush colour that the pixel
    // below uses.
    wmf_set_brush(d, true);
    wmf_polygon(d.wmf_file, xy.data(), n);
    wmf_set_pixel(d.wmf_file, xy[2 * n - 2], xy[2 * n - 1], colour_value(d, d.wmf_brush_colour));
}

void draw_text(wmf_device &d, float x, float y, const char *s, int32_t n, double adj) {
    const double theta = bgrp()[srt] * pi / 180;
    const double c = std::cos(theta), sn = std::sin(theta);
    const double X = dev_x(x), Y = dev_y(y);
    // Must come before h is read, because it computes wmf_font_height.
    wmf_set_font(d, true, adj);
    const float *w = bgrp();
    // Only the anchor point is tested: text starting inside the clip rectangle is written whole,
    // and text anchored outside is dropped whole.
    if (!(w[clip] <= X && X <= w[clip + 1] && w[clip + 2] <= Y && Y <= w[clip + 3])) return;
    const double h = d.wmf_font_height;
    // The anchor moves at right angles to the text by half of 0.65 of its height, which centres
    // the text on the point. At height 200 that is 65 rasters: down for srt 0, to the right for
    // srt 90.
    wmf_text_out(d.wmf_file, wmf_clamp16(X + sn * h * 0.65 / 2), wmf_clamp16(Y - c * h * 0.65 / 2), s, n);
}

// Plotting symbols 0-18: up to two shapes each, negative codes filled.
const int wmf_symbols[19][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},  {7, 0},  {1, 5},  {4, 5}, {4, 6},
                            {2, 4}, {3, 7}, {1, 4}, {2, 5}, {8, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-6, 0}};

// Works in user coordinates, with hx and hy as half the width and height. Closed shapes repeat
// their first point at the end: code 1 at (10, 20) with hx 1 and hy 2 runs (9, 22), (11, 22), (11,
// 18), (9, 18), (9, 22).
void draw_shape(wmf_device &d, int code, double x, double y, double hx, double hy) {
    // Used by the eight-sided shape, code 2, whose corners lie at half and at full distance from
    // the centre.
    const double qx = hx / 2, qy = hy / 2;
    std::vector<double> p;  // x, y pairs in drawing order
    switch (std::abs(code)) {
        case 1: p = {x - hx, y + hy, x + hx, y + hy, x + hx, y - hy, x - hx, y - hy, x - hx, y + hy}; break;
        case 2:
            p = {x - qx, y + hy, x + qx, y + hy, x + hx, y + qy, x + hx, y - qy, x + qx,
                 y - hy, x - qx, y - hy, x - hx, y - qy, x - hx, y + qy, x - qx, y + hy};
            break;
        case 3: p = {x, y + hy, x + hx, y - hy, x - hx, y - hy, x, y + hy}; break;
        case 4: p = {x + hx, y, x - hx, y, x, y + hy, x, y - hy}; break;
        case 5: p = {x - hx, y + hy, x + hx, y - hy, x - hx, y - hy, x + hx, y + hy}; break;
        case 6: p = {x, y + hy, x + hx, y, x, y - hy, x - hx, y, x, y + hy}; break;
        case 7: p = {x - hx, y + hy, x + hx, y + hy, x, y - hy, x - hx, y + hy}; break;
        case 8:
            p = {x - hx, y - hy, x - hx, y + hy, x + hx, y + hy, x + hx,
                 y - hy, x - hx, y - hy, x,      y + hy, x + hx, y - hy};
            break;
        default: return;
    }
    std::vector<float> px, py;
    for (size_t k = 0; k < p.size(); k += 2)
        px.push_back(static_cast<float>(p[k])), py.push_back(static_cast<float>(p[k + 1]));
    const int32_t n = static_cast<int32_t>(px.size());
    // These codes hold two separate strokes of two points each; drawn as one line they would be
    // joined by a stray third stroke.
    if (code == 4 || code == 5) {  // two strokes
        draw_lines(d, px.data(), py.data(), 2);
        draw_lines(d, px.data() + 2, py.data() + 2, 2);
    } else if (code > 0) {
        draw_lines(d, px.data(), py.data(), n);
    } else {
        // A polygon closes itself, so the repeated last point is left off.
        draw_polygon(d, px.data(), py.data(), n - 1);
    }
}

}  // namespace

// ---- selections ----

void wmf_set_pen(wmf_device &d, bool incremental) {
    const float *w = bgrp();
    const int32_t r = colour_row(d, d.wmf_line_map);
    if (incremental && r == d.wmf_pen_colour && w[lwd] == d.wmf_pen_lwd && w[lty] == d.wmf_pen_lty) return;
    // Line types 1 to 5 pick these styles in turn, and type 6 starts again at the first.
    static const int16_t styles[5] = {0, 2, 1, 3, 4};
    d.wmf_pen_colour = r;
    // The limits keep the conversion to an integer defined for infinite and NaN values. A NaN
    // width ends up negative and so gives a pen 1 wide, and a NaN line type becomes 1.
    d.wmf_pen_lwd = static_cast<int32_t>(std::trunc(std::fmin(std::fmax(w[lwd], -1e6f), 1e6f)));
    d.wmf_pen_lty = static_cast<int32_t>(std::trunc(std::fmin(std::fmax(w[lty], 1.0f), 1e6f)));
    // With 15 rasters per unit, lwd 2 gives a pen 30 wide; zero or a negative lwd gives 1.
    const int16_t width = d.wmf_pen_lwd > 0 ? wmf_clamp16(static_cast<double>(d.wmf_pen_lwd) * d.wmf_width_unit) : 1;
    make_pen(d, styles[(d.wmf_pen_lty - 1) % 5], width, r);
}

void wmf_set_brush(wmf_device &d, bool incremental) {
    const int32_t r = colour_row(d, d.wmf_fill_map);
    if (!(incremental && r == d.wmf_brush_colour)) {
        d.wmf_brush_colour = r;
        make_brush(d, r);
    }
    // The outline keeps a solid pen of this colour one unit wide (lwd 1) or
    // one raster wide (lwd 0: this same fill pen, made before).
    if (!(incremental && r == d.wmf_pen_colour && (d.wmf_pen_lwd == 1 || d.wmf_pen_lwd == 0) && d.wmf_pen_lty == 1)) {
        // Width 0 is remembered here, so a later wmf_set_pen for lwd 1 sees a difference and makes
        // a proper line pen.
        d.wmf_pen_lty = 1;
        d.wmf_pen_colour = r;
        d.wmf_pen_lwd = 0;
        make_pen(d, 0, 1, r);
    }
}

void wmf_set_font(wmf_device &d, bool incremental, double adj) {
    const float *w = bgrp();
    auto clamp_int = [](double v) {
        return static_cast<int32_t>(std::trunc(std::fmin(std::fmax(std::isnan(v) ? 0 : v, -1e6), 1e6)));
    };
    const int32_t s = clamp_int(w[srt]), f = clamp_int(w[font]);
    // A base size that is not above 0 counts as 1, which keeps the division below defined.
    const double base = w[base_cex] > 0 ? w[base_cex] : 1;
    const int32_t height = clamp_int(w[cex_abs] / base * w[cell_h]);
    if (!(incremental && s == d.wmf_font_srt && f == d.wmf_font && height == d.wmf_font_height)) {
        d.wmf_font_srt = s, d.wmf_font = f, d.wmf_font_height = height;
        wmf_font font;
        font.height = wmf_clamp16(height);
        // Windows fonts take the angle in tenths of a degree, so srt 90 becomes -900.
        font.escapement = wmf_clamp16(-10.0 * s);
        font.weight = 400;
        font.out_precision = 4;
        font.clip_precision = 16;
        font.quality = 2;
        // Font numbers below 1 use the first name and larger ones wrap round: with 8 names, font 9
        // is the first again. S_wmf makes sure the list is not empty.
        const long k = ((f < 1 ? 1 : f) - 1) % static_cast<long>(d.wmf_font_names.size());
        std::strncpy(font.face, d.wmf_font_names[static_cast<size_t>(k)].c_str(), sizeof font.face - 1);
        replace(d, wmf_new_font(font));
    }
    const int32_t r = colour_row(d, d.wmf_text_map);
    if (!(incremental && r == d.wmf_text_colour)) {
        wmf_text_colour(d.wmf_file, colour_value(d, r));
        d.wmf_text_colour = r;
    }
    if (!(incremental && adj == d.wmf_text_adj)) {
        d.wmf_text_adj = adj;
        // There are three alignments only: adj below 0.25, from 0.25 to 0.75, and above 0.75.
        // Plotted characters pass 0.5 and take the middle one.
        wmf_text_align(d.wmf_file, adj < 0.25 ? 24 : adj <= 0.75 ? 30 : 26);
    }
}

// Clips in place and returns 0 for a segment inside and untouched, the number of cuts made, or -1
// when there is nothing to draw. In a rectangle from 0 to 100 both ways, (-50, 50) to (50, 50)
// becomes (0, 50) to (50, 50) and returns 1.
int wmf_clip_segment(double &x0, double &y0, double &x1, double &y1) {
    const float *w = bgrp();
    const double xmin = std::fmin(w[clip], w[clip + 1]), xmax = std::fmax(w[clip], w[clip + 1]);
    const double ymin = std::fmin(w[clip + 2], w[clip + 3]), ymax = std::fmax(w[clip + 2], w[clip + 3]);
    // End points may lie outside by a ten-thousandth of the rectangle's size, 0.1 on a width of
    // 1000, and still count as inside.
    const double tx = 0.0001 * (xmax - xmin), ty = 0.0001 * (ymax - ymin);
    auto inside = [&](double x, double y) {
        return xmin - tx <= x && x <= xmax + tx && ymin - ty <= y && y <= ymax + ty;
    };
    const bool both_inside = inside(x0, y0) && inside(x1, y1);
    double p[2][2] = {{x0, x1}, {y0, y1}};  // p[axis][endpoint]
    const double lo[2] = {xmin, ymin}, hi[2] = {xmax, ymax};
    int cuts = 0;
    // The edge where coordinate `axis` equals `edge`: endpoint `which` moves
    // onto it when the segment crosses it on the rectangle.
    auto cross = [&](int axis, double edge, int which) {
        const int other = 1 - axis;
        const double *a = p[axis], *o = p[other];
        // A segment almost parallel to the edge is left alone, since the division below would be
        // by nearly zero.
        if (std::fabs(a[1] - a[0]) < 0.0001 * (hi[axis] - lo[axis])) return;
        const double t = (edge - a[0]) / (a[1] - a[0]);
        // Written so that NaN fails as well. A segment with a NaN coordinate is therefore never
        // cut or inside, and is dropped.
        if (!(t >= 0 && t <= 1)) return;
        const double at = o[0] + t * (o[1] - o[0]);
        if (!(lo[other] <= at && at <= hi[other])) return;
        p[axis][which] = edge, p[other][which] = at;
        cuts++;
    };
    // The end to move is chosen anew for each edge, because an earlier cut may have moved either
    // one.
    cross(1, ymin, p[1][1] <= p[1][0] ? 1 : 0);  // bottom: the lower endpoint
    cross(0, xmin, p[0][1] <= p[0][0] ? 1 : 0);  // left
    cross(1, ymax, p[1][1] >= p[1][0] ? 1 : 0);  // top
    cross(0, xmax, p[0][1] >= p[0][0] ? 1 : 0);  // right
    const double px[2] = {p[0][0], p[0][1]}, py[2] = {p[1][0], p[1][1]};
    const bool unchanged = px[0] == x0 && py[0] == y0 && px[1] == x1 && py[1] == y1;
    x0 = px[0], y0 = py[0], x1 = px[1], y1 = py[1];
    if (both_inside && unchanged) return 0;
    // No cut and not wholly inside means that the segment misses the rectangle.
    return cuts > 0 ? cuts : -1;
}

// ---- slots ----

void wmf_lines_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    // Returning before page() keeps an empty call from creating a file.
    if (*n <= 0) return;
    draw_lines(page(ev), x, y, *n);
}

void wmf_polygon_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    if (*n <= 0) return;
    draw_polygon(page(ev), x, y, *n);
}

void wmf_segments_op(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                     evaluator_record *ev) {
    if (*n <= 0) return;
    wmf_device &d = page(ev);
    // One pen serves the whole call, as col, lty and lwd stay the same throughout the loop.
    wmf_set_pen(d, true);
    for (int32_t i = 0; i < *n; i++) {
        double a = dev_x(x0[i]), b = dev_y(y0[i]), e = dev_x(x1[i]), f = dev_y(y1[i]);
        if (wmf_clip_segment(a, b, e, f) < 0) continue;
        const int16_t xy[4] = {wmf_clamp16(a), wmf_clamp16(b), wmf_clamp16(e), wmf_clamp16(f)};
        wmf_polyline(d.wmf_file, xy, 2);
        wmf_set_pixel(d.wmf_file, xy[2], xy[3], colour_value(d, d.wmf_pen_colour));
    }
}

void wmf_text_op(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                 evaluator_record *ev) {
    // A page is begun even if the text then turns out to lie outside the clip rectangle.
    draw_text(page(ev), *x, *y, s, *n, *adj);
}

void wmf_points_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    if (*n <= 0) return;
    wmf_device &d = page(ev);
    float *w = bgrp();
    const double p = std::trunc(static_cast<double>(w[pch]));
    if (p >= 19) {
        // Values from 19 up are character codes modulo 256: 65 and 321 both plot "A".
        const char ch[2] = {static_cast<char>(static_cast<unsigned char>(std::fmod(p, 256.0))), 0};
        for (int32_t i = 0; i < *n; i++) draw_text(d, x[i], y[i], ch, 1, 0.5);
        return;
    }
    if (!(p >= 0)) return;
    const double s = w[mkh] > 0 ? w[mkh] : 0.4 * w[cin + 1];
    const double hx = s / (2 * w[uin]), hy = s / (2 * w[uin + 1]);
    // A zero in uin makes the size infinite, and then no symbol is drawn. This check stands before
    // lty and lwd are changed, so returning here leaves them as they were.
    if (!std::isfinite(hx) || !std::isfinite(hy)) return;
    const float saved_lty = w[lty], saved_lwd = w[lwd];
    // Symbols are drawn solid and one unit wide whatever the current line settings; draw_shape
    // reads these words when it selects its pen.
    w[lty] = 1, w[lwd] = 1;
    const int *row = wmf_symbols[static_cast<int>(p)];
    // A second code of 0 means there is only one shape. Symbol 7 has codes 1 and 5, a square and
    // then its diagonals.
    for (int32_t i = 0; i < *n; i++)
        for (int k = 0; k < 2 && row[k] != 0; k++) draw_shape(d, row[k], x[i], y[i], hx, hy);
    w[lty] = saved_lty, w[lwd] = saved_lwd;
}

void wmf_image_op(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                  const int32_t *nz, const float *zlo_in, const float *zhi_in, const float *blank,
                  evaluator_record *ev) {
    if (*nx < 1 || *ny < 1) return;
    // x and y hold cell edges, so 5 by 4 edges make 4 by 3 cells and need 12 values.
    const long cols = *nx - 1, rows = *ny - 1;
    if (cols * rows == 0 || *nz < cols * rows) return;  // no cells, or too few values for them
    wmf_device &d = page(ev);
    double zlo = *zlo_in, zhi = *zhi_in;
    if (zlo > zhi) std::swap(zlo, zhi);
    // A range of zero width is widened by a half on each side so that the scale stays finite.
    if (zlo == zhi) zlo -= 0.5, zhi += 0.5;
    const long entries = static_cast<long>(d.wmf_image_map.size());
    const double scale = (entries - 2) / (zhi - zlo);
    // Entry 0 stays for values below the range only when the map has no other.
    const long first = entries > 1 ? 1 : 0;
    // Forces the first cell drawn to select its own brush and pen.
    d.wmf_image_colour = -10000;
    for (long j = 0; j < rows; j++)
        for (long i = 0; i < cols; i++) {
            const float v = z[i + j * cols];
            if (v == *blank || std::isnan(v)) continue;
            // With 7 entries and a range of 0 to 10 the scale is 0.5: 0 gives entry 1, 5 gives
            // entry 4 and 10 gives entry 6. Values outside the range are moved to the nearest end
            // below.
            double e = std::trunc((v - zlo) * scale + 1.5);
            if (!(e >= first)) e = static_cast<double>(first);
            if (e > entries - 1) e = static_cast<double>(entries - 1);
            const int32_t r = d.wmf_image_map[static_cast<size_t>(e)] - 1;
            // Neighbouring cells of one colour share a brush and pen, which saves records.
            if (r != d.wmf_image_colour) {
                d.wmf_image_colour = r;
                make_brush(d, r);
                make_pen(d, 0, 0, r);
            }
            wmf_rectangle(d.wmf_file, wmf_clamp16(dev_x(x[i])), wmf_clamp16(dev_y(y[j])),
                          wmf_clamp16(dev_x(x[i + 1])), wmf_clamp16(dev_y(y[j + 1])));
        }
    // The image's brush and pen stand in place of the selected ones.
    d.wmf_brush_colour = d.wmf_pen_colour = -10000;
    // The brush comes first because it also selects an outline pen; wmf_set_pen then puts the line
    // pen back.
    wmf_set_brush(d, false);
    wmf_set_pen(d, false);
}
