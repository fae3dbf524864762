// The PDF device's graphics state and drawing operators: the state update
// that writes colour, font, render mode, line width and dash only when they
// change, the clip groups, and polylines, polygons, segments, text and
// plotting characters as content-stream operators.  Device units are
// points from the lower left corner, so device coordinates go into the
// content stream unchanged.
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/devices/pdf_device.h"
#include "graphics/devices/pdf_fonts.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "core/core.h"

using namespace bgrp_word;

// C++ gives a remainder the sign of the dividend, so the magnitude's remainder is folded back for
// a negative a: pdf_mod(-1, 35) is 34 and pdf_mod(-35, 35) is 0. Font, colour, dash and symbol
// numbers all wrap through here before they index a table.
long pdf_mod(long a, long b) {
    long r = std::labs(a) % std::labs(b);
    return a < 0 && r != 0 ? std::labs(b) - r : r;
}

namespace {

// "X Y" to four decimals (as %.4f writes them, in any locale) and the operator.
void pdf_point(std::string &out, double X, double Y, const char *op) {
    char buf[72];
    // Y's digits start one byte past X's, which leaves buf[a] free for the space. When X fails, b
    // is set to 0 as well, so one test covers both, and nothing has reached out by then.
    size_t a = fixed_digits(buf, X, 4), b = a ? fixed_digits(buf + a + 1, Y, 4) : 0;
    if (b == 0) {  // a value only the general conversion rounds surely
        put_fixed(out, X, 4);
        out += ' ';
        put_fixed(out, Y, 4);
        out += op;
        return;
    }
    buf[a] = ' ';
    size_t len = a + 1 + b, k = std::strlen(op);
    std::memcpy(buf + len, op, k);
    out.append(buf, len + k);
}

// Indexed by the line type less one, modulo 10: type 1 is solid, type 2 is "[1 2]", and type 11 is
// solid again.
const char *const dash_patterns[10] = {"[]",    "[1 2]",     "[4 4]",     "[8 4]",  "[13 3]",
                                       "[16 2 2 2]", "[8 2 2 2]", "[1 13]", "[6 5]",  "[12 4]"};

// Plotting symbols 0-18: font, character code, render mode (1 outlined).
struct pdf_symbol {
    int font, code, render;
};
// Fonts 35 and 13 are ZapfDingbats and Symbol in the font table, so the codes are positions in
// those fonts and hold only with them. A render mode of 1 strokes the glyph's outline, 0 fills it.
const pdf_symbol pdf_symbols[19] = {
    {35, 110, 1}, {35, 108, 1}, {35, 115, 1}, {35, 59, 0},  {35, 53, 0},  {35, 117, 1}, {35, 116, 1},
    {35, 39, 0},  {35, 84, 0},  {35, 118, 0}, {13, 197, 0}, {35, 65, 0},  {35, 90, 0},  {13, 196, 0},
    {35, 72, 0},  {35, 110, 0}, {35, 108, 0}, {35, 115, 0}, {35, 117, 0},
};

// The font number (1-35) of /bgrp/ word 78.
int current_font() { return static_cast<int>(pdf_mod(static_cast<long>(bgrp()[font]) - 1, 35)) + 1; }

// Null for kind_state, which tells pdf_set_state to keep the colour it last chose.
const std::vector<int32_t> *map_of(pdf_document &d, int kind) {
    switch (kind) {
    case kind_fill: return &d.pdf_fill_map;
    case kind_line: return &d.pdf_line_map;
    case kind_text: return &d.pdf_text_map;
    case kind_cells: return &d.pdf_image_map;
    default: return nullptr;
    }
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Device point of a user point.
inline double dev_x(double x) { return bgrp()[x_scale] * x + bgrp()[x_offset]; }
inline double dev_y(double y) { return bgrp()[y_scale] * y + bgrp()[y_offset]; }

// The document of the current device when it can be drawn on.
pdf_document *drawable() { return pdf_current(); }

}  // namespace

// Takes a zero-based row, unlike the 1-based maps, so callers subtract one first. Exactly 0 and 1
// are rows; only a value strictly between them is a blend.
void pdf_write_colour(pdf_document &d, double index) {
    double rgb[3];
    auto row = [&](long k, double *out) {
        // Rows are held to 0..ncolours - 1 and then scaled by the samples per colour: row 2 starts
        // at element 6 for RGB and at element 2 for grey.
        k = std::max(0L, std::min(k, static_cast<long>(d.pdf_ncolours) - 1));
        for (int c = 0; c < (d.pdf_rgb ? 3 : 1); c++) out[c] = d.pdf_colours[static_cast<size_t>(k * (d.pdf_rgb ? 3 : 1) + c)];
    };
    if (index > 0 && index < 1) {
        // A blend between the background and the first line colour.
        double back[3], first[3];
        row(d.pdf_background - 1, back);
        row(d.pdf_line_map.empty() ? 0 : d.pdf_line_map[0] - 1, first);
        // An index of 0.25 gives three quarters background and one quarter first line colour.
        for (int c = 0; c < 3; c++) rgb[c] = (1 - index) * back[c] + index * first[c];
    } else {
        row(static_cast<long>(index), rgb);
    }
    std::string out;
    if (d.pdf_rgb)
        c_format(out, "%f %f %f rg\n%f %f %f RG\n", rgb[0], rgb[1], rgb[2], rgb[0], rgb[1], rgb[2]);
    else
        c_format(out, "%f g\n%f G\n", rgb[0], rgb[0]);
    pdf_write(d, out);
}

// Turns the /bgrp/ words into operators, writing what differs from the last_ fields, or everything
// when incremental is false. A last_ field changes only together with its operator, so a change
// this kind has no use for stays pending until a kind that needs it comes along.
void pdf_set_state(pdf_document &d, int kind, bool incremental) {
    const float *w = bgrp();
    float colour = w[col];
    if (colour == 0) {
        d.pdf_colour = d.pdf_background - 1;
    } else if (colour > 0 && colour < 1) {
        d.pdf_colour = colour;
    } else if (const std::vector<int32_t> *map = map_of(d, kind)) {
        long count = static_cast<long>(map->size());
        // Colour numbers past the map's end start over: colour 5 with a map of 4 entries takes the
        // first one.
        d.pdf_colour = (*map)[static_cast<size_t>(pdf_mod(static_cast<long>(colour) - 1, count))] - 1;
    }

    // A text object opens or closes only when the kind changes, so successive strings share one
    // BT. It has to be closed before path operators or q and Q, which PDF does not allow inside
    // it.
    if (kind == kind_text && d.pdf_mode != kind_text) {
        if (d.pdf_in_text) s_warning(d.ev, "emitting BT when already in text object");
        pdf_write(d, "BT\n");
        d.pdf_in_text = true;
    } else if (kind != kind_text && d.pdf_mode == kind_text) {
        if (!d.pdf_in_text) s_warning(d.ev, "emitting ET when not in text object");
        pdf_write(d, "ET\n");
        d.pdf_in_text = false;
    }
    d.pdf_mode = kind;

    bool full = !incremental;
    bool wrote_colour = false;
    if (full || d.pdf_colour != d.pdf_last_colour) {
        pdf_write_colour(d, d.pdf_colour);
        d.pdf_last_colour = d.pdf_colour;
        wrote_colour = true;
    }
    if (!full) {
        // An early way out when nothing this kind depends on has changed. Width and dash matter to
        // text only when its outline is stroked, that is, when the render mode is not 0.
        bool consider = wrote_colour || (kind == kind_text && w[font] != d.last_font) || d.pdf_render != d.pdf_last_render ||
                        (kind == kind_fill && w[lwd] != d.last_lwd) ||
                        ((kind == kind_line || d.pdf_render != 0) && (w[lty] != d.last_lty || w[lwd] != d.last_lwd));
        if (!consider) return;
    }
    std::string out;
    if (full || kind == kind_text) {
        if (full || w[font] != d.last_font) {
            int f = current_font();
            // The font is selected at size 1; the real size comes from the Tm matrix written with
            // the text.
            c_format(out, "/F%d 1 Tf\n", f);
            pdf_st().used_fonts[static_cast<size_t>(f - 1)] = true;
            d.last_font = w[font];
        }
        if (full || d.pdf_render != d.pdf_last_render) {
            c_format(out, "%d Tr\n", d.pdf_render);
            d.pdf_last_render = d.pdf_render;
        }
    }
    if (full || kind != kind_text || d.pdf_render != 0) {
        if (full || w[lwd] != d.last_lwd) {
            // The width is cut to a whole number, so 1.7 is written as 1.
            c_format(out, "%d w\n", static_cast<int>(w[lwd]));
            d.last_lwd = w[lwd];
        }
        if (full || ((kind == kind_line || d.pdf_render != 0) && w[lty] != d.last_lty)) {
            c_format(out, "%s 0 d\n", dash_patterns[pdf_mod(static_cast<long>(w[lty]) - 1, 10)]);
            d.last_lty = w[lty];
        }
    }
    if (!out.empty()) pdf_write(d, out);
}

// Does nothing while the open group already has these limits, which also leaves an open text
// object undisturbed. Otherwise the old group is closed, and the full update before q ends any
// text object and fixes the state that the matching Q will bring back.
void pdf_clip_open(pdf_document &d) {
    const float *w = bgrp();
    if (d.pdf_clipping && std::memcmp(w + clip, d.pdf_clip, sizeof d.pdf_clip) == 0) return;
    pdf_clip_close(d);
    d.pdf_clipping = true;
    pdf_set_state(d, kind_state, false);
    std::string out = "q\n";
    // The words run left, right, bottom, top. The box is rounded outwards to whole points: limits
    // 10.4 and 99.2 give a left edge of 10 and a width of 90.
    double l = std::floor(w[clip]), b = std::floor(w[clip + 2]);
    c_format(out, "%.4f %.4f %.4f %.4f re W n\n", l, b, std::ceil(w[clip + 1]) - l, std::ceil(w[clip + 3]) - b);
    pdf_write(d, out);
    std::memcpy(d.pdf_clip, w + clip, sizeof d.pdf_clip);
}

void pdf_clip_close(pdf_document &d) {
    if (d.pdf_clipping) {
        d.pdf_clipping = false;
        // Here only to end an open text object, and so it must come before the Q.
        pdf_set_state(d, kind_state, true);
        pdf_write(d, "Q\n");
        // The restore has thrown the state away.
        pdf_set_state(d, kind_state, false);
    }
    for (float &c : d.pdf_clip) c = -1;
}

// The clip group is settled before the state, because opening one leaves the device in kind_state;
// the other way round, a BT just written would be closed again before the text arrived.
void pdf_begin(pdf_document &d, int kind) {
    if (d.pdf_page_closed) {
        pdf_page_start(d);
        pdf_set_state(d, kind, false);
    } else {
        pdf_clip_open(d);
        pdf_set_state(d, kind, true);
    }
}

// ---- lines, polygons, segments ----

void pdf_lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    pdf_document *d = drawable();
    if (!d || *n < 1) return;
    pdf_burst(*d, ev, [&] {
        pdf_begin(*d, kind_line);
        // The path goes out in blocks of about 64 KiB, each point formatted
        // once straight into the block: a million points never make one
        // 24 MB string.
        constexpr size_t block = 1 << 16;
        std::string out;
        out.reserve(block + 128);
        const float *w = bgrp();
        const double sx = w[x_scale], ox = w[x_offset], sy = w[y_scale], oy = w[y_offset];
        // A point that is not finite breaks the line; no path holds more
        // than 501 segments.
        long run = -1;
        // run is -1 with no path begun, 0 after a move, and otherwise the number of segments in
        // the path.
        for (int32_t i = 0; i < *n; i++) {
            double X = sx * x[i] + ox, Y = sy * y[i] + oy;
            if (!finite(X, Y)) {
                if (run > 0) out += "S\n";
                run = -1;
            } else if (run < 0) {
                pdf_point(out, X, Y, " m\n");
                run = 0;
            } else {
                pdf_point(out, X, Y, " l\n");
                // The new path starts at the point where the old one ended, so the line has no
                // gap: 1002 points make one path of 501 segments and one of 500.
                if (++run == 501) {
                    out += "S\n ";
                    pdf_point(out, X, Y, " m\n");
                    run = 0;
                }
            }
            if (out.size() >= block) {
                pdf_write(*d, out);
                out.clear();
            }
        }
        if (run >= 0) out += "S\n";
        pdf_write(*d, out);
    });
}

void pdf_polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    pdf_document *d = drawable();
    if (!d || *n < 1) return;
    pdf_burst(*d, ev, [&] {
        pdf_begin(*d, kind_fill);
        std::string out;
        bool first = true;
        for (int32_t i = 0; i < *n; i++) {
            double X = dev_x(x[i]), Y = dev_y(y[i]);
            // A point that is not finite is dropped rather than splitting the outline, so its
            // neighbours are joined directly. With no finite point at all, no path is painted.
            if (!finite(X, Y)) continue;
            pdf_point(out, X, Y, first ? " m\n" : " l\n");
            first = false;
        }
        if (!first) out += "h f\n";
        pdf_write(*d, out);
    });
}

void pdf_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                  evaluator_record *ev) {
    pdf_document *d = drawable();
    if (!d || *n < 1) return;
    pdf_burst(*d, ev, [&] {
        pdf_begin(*d, kind_line);
        std::string out;
        for (int32_t i = 0; i < *n; i++) {
            double a = dev_x(x0[i]), b = dev_y(y0[i]), c = dev_x(x1[i]), e = dev_y(y1[i]);
            // Each segment is a path of its own, so a bad end point loses that segment alone.
            if (finite(a, b) && finite(c, e)) c_format(out, "%.4f %.4f m %.4f %.4f l S\n", a, b, c, e);
        }
        pdf_write(*d, out);
    });
}

// ---- text and plotting characters ----

void pdf_text_size(const char *s, size_t n, double size, double *width, double *height) {
    // Measures in the font of word 78, so that word must be set before the call. Five characters
    // of Courier, 600 each, at size 10 are 30 points wide; the height is the font's ascender
    // whatever the string.
    int f = current_font();
    long sum = 0;
    for (size_t i = 0; i < n; i++) sum += pdf_char_width(f, static_cast<unsigned char>(s[i]));
    *width = size * static_cast<double>(sum) / 1000;
    *height = size * pdf_font_info(f).ascender / 1000;
}

namespace {

// Text size in points (factor 1.2) or plotting-character size (1.4).
double char_size(double factor) {
    const float *w = bgrp();
    // A zero base counts as 1, which avoids dividing by zero. With cex_abs equal to the base and a
    // cell height of 14.4, the factor 1.2 gives 12 points.
    double base = w[base_cex] != 0 ? w[base_cex] : 1;
    return w[cex_abs] / base * w[cell_h] / factor;
}

// The character p at each finite point, centred, by one Tm and then
// relative moves.
void draw_marks(pdf_document &d, const float *x, const float *y, int32_t n, unsigned char p) {
    float *w = bgrp();
    float saved_srt = w[srt];
    w[srt] = 0;
    pdf_begin(d, kind_text);
    char c = static_cast<char>(p);
    std::string s = pdf_escape(&c, 1);
    double size = char_size(1.4), cw, ch;
    pdf_text_size(&c, 1, size, &cw, &ch);
    std::string out;
    bool first = true;
    double last_x = 0, last_y = 0;
    for (int32_t i = 0; i < n; i++) {
        double X = dev_x(x[i]), Y = dev_y(y[i]);
        if (!finite(X, Y)) continue;
        // Td moves in units of the Tm matrix and from the previous mark's origin, not from the end
        // of its glyph. Hence the division by size: at size 10, a mark 25 points to the right is
        // 2.5. The centring offset is the same for all marks and cancels.
        if (first)
            c_format(out, "%.4f %.4f %.4f %.4f %.4f %.4f Tm\n (%s) Tj\n", size, 0.0, -0.0, size, X - cw / 2,
                     Y - ch / 2, s.c_str());
        else
            c_format(out, "%.4f %.4f Td (%s) Tj\n", (X - last_x) / size, (Y - last_y) / size, s.c_str());
        first = false;
        last_x = X, last_y = Y;
    }
    pdf_write(d, out);
    w[srt] = saved_srt;
}

}  // namespace

void pdf_text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
              evaluator_record *ev) {
    pdf_document *d = drawable();
    double size = char_size(1.2);
    // The negated test also turns away a NaN size. An empty string passes and still sets the next
    // character position.
    if (!d || !(size > 0) || *n < 0) return;
    double X = dev_x(*x), Y = dev_y(*y);
    if (!finite(X, Y)) return;
    auto len = static_cast<size_t>(*n);
    pdf_burst(*d, ev, [&] {
        pdf_begin(*d, kind_text);
        double tw, th;
        pdf_text_size(s, len, size, &tw, &th);
        double wa = *adj * tw, ha = th / 2;
        double theta = bgrp()[srt] * M_PI / 180, c = std::cos(theta), e = std::sin(theta);
        // The offset from the string's start to its anchor is turned by the angle and taken off
        // the point. At 90 degrees, with adj 0.5, width 40 and height 8, the start lies 4 points
        // right of the point and 20 below it.
        double u = X - (c * wa - e * ha), v = Y - (c * ha + e * wa);
        if (!d->pdf_in_text) s_warning(ev, "Emitting Tm while not in text object");
        std::string out;
        c_format(out, "%.4f %.4f %.4f %.4f %.4f %.4f Tm\n(", size * c, size * e, -(size * e), size * c, u, v);
        out += pdf_escape(s, len);
        out += ") Tj\n";
        pdf_write(*d, out);
    });
    // The next character position, in user coordinates.
    float dx, dy, q, ux, uy;
    int32_t rotated;
    zcposz_(&dx, &dy, &q, &ux, &uy, &rotated);
    float *w = bgrp();
    // Counts characters instead of using the font widths above: four characters at adj 0.5 give t
    // = 1.5 q, and the position moves on by 3.5 dx.
    float t = *adj * static_cast<float>(*n) * q - q / 2;
    w[ncp] = *x - t * ux + static_cast<float>(*n) * dx - dx / 2;
    w[ncp + 1] = *y - t * uy + static_cast<float>(*n) * dy - dy / 2;
}

void pdf_points(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    pdf_document *d = drawable();
    if (!d || *n < 1) return;
    float *w = bgrp();
    auto p = static_cast<unsigned char>(static_cast<int>(w[pch]));
    pdf_burst(*d, ev, [&] {
        // Printable characters other than the full stop are drawn in the current font; the rest
        // need a symbol font and so a temporary change of state.
        if (p >= 32 && p != '.') {
            draw_marks(*d, x, y, *n, p);
            return;
        }
        // draw_marks and the state update read these words from /bgrp/, so the symbol's values are
        // put there first and the caller's restored afterwards.
        float saved_font = w[font], saved_pch = w[pch], saved_lty = w[lty], saved_lwd = w[lwd];
        unsigned char code;
        if (p == '.') {
            w[font] = 13;
            code = 183;
        } else {
            // Numbers 19 to 31 wrap round the table: 19 draws symbol 0.
            const pdf_symbol &sym = pdf_symbols[pdf_mod(p, 19)];
            w[font] = static_cast<float>(sym.font);
            code = static_cast<unsigned char>(sym.code);
            w[lty] = 1;
            w[lwd] = 1;
            d->pdf_render = sym.render;
        }
        w[pch] = code;
        draw_marks(*d, x, y, *n, code);
        w[font] = saved_font, w[pch] = saved_pch, w[lty] = saved_lty, w[lwd] = saved_lwd;
        // The last_ fields still hold the symbol's font and mode, so the next text update sees the
        // difference and writes the caller's back.
        d->pdf_render = 0;
    });
}
