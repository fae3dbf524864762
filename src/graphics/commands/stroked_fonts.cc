// Stroked fonts: finding and caching the font objects, measuring strings,
// the spacing of two glyphs at an angle, and drawing glyphs and strings
// (see stroked_fonts.h).
#include "graphics/commands/stroked_fonts.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

namespace {

constexpr int32_t glyphs = 95;          // codes 32 to 126
constexpr int32_t stroke_points = 100;  // one polyline drawn at a time
constexpr float degree = 0.0174533f;
// The same for every glyph, in font units: 22 - (-10) is the height of 32.
constexpr float cell_top = 22, cell_bottom = -10, font_height = 32;

// Decodes one coordinate: 'M' (77) is 0, 'R' (82) is 5, 'E' (69) is -8. The unsigned cast keeps
// codes above 127 from turning negative.
int32_t value_of(char c) { return static_cast<unsigned char>(c) - 77; }
// Guards every lookup by s[i] - 32, which then lies in 0 to 94.
bool printable(char c) { return c >= 32 && c <= 126; }

// A string's length up to its hidden length or a NUL.
size_t text_length(const char *s, size_t n) {
    const void *nul = std::memchr(s, 0, n);
    return nul ? static_cast<size_t>(static_cast<const char *>(nul) - s) : n;
}

// left and right hold one coded edge per glyph, at the same index as the glyph in data.
struct font_parts {
    const char *left, *right;
    const int32_t *data;  // string indices of the glyphs
};

font_parts parts_of(int32_t font) {
    int32_t l = 0, r = 0, d = 0;
    ptfont_(&font, &l, &r, &d);
    return {char_address(l), char_address(r), item_address(d)};
}

// The previous glyph's cell and the running distance along a string.
struct spacing {
    // The start is a cell of no width, so at angle 0 the first step is minus the glyph's left
    // edge: a left edge of -8 moves the pen 8 units on.
    float l = 0, r = 0, t = cell_top, b = cell_bottom;
    float step(float l2, float r2, float t2, float b2, float angle) {
        // fdeltz_ turns the cells it is given: it gets copies, and the
        // glyph's own cell is the one kept.
        float a[4] = {l, r, t, b}, c[4] = {l2, r2, t2, b2};
        const float d = fdeltz_(&a[0], &a[1], &a[2], &a[3], &c[0], &c[1], &c[2], &c[3], &angle);
        l = l2, r = r2, t = t2, b = b2;
        return d;
    }
};

// The turn of the letters relative to their line; 0 when they stand upright on it.
float spacing_angle() { return bgrp()[bgrp_word::crt] - bgrp()[bgrp_word::srt]; }

}  // namespace

KELB_ARG_SIGNATURES(commands_font_signatures) = {
    {"fdeltz_", "l1:real[1] r1:real[1] t1:real[1] b1:real[1] l2:real[1] r2:real[1] t2:real[1] b2:real[1] "
                "angle:real[1]"},
};

extern "C" {

// Finds a font by the text of its name, first in the cache and then as an S object. A name of 0
// empties the cache and returns 0, the device's own text.
int32_t gtfont_(const int32_t *name) {
    commands_state &st = commands_st();
    if (*name == 0) {
        st.fonts_cached = 0;
        return 0;
    }
    const char *wanted = char_address(*name);
    for (int32_t i = 0; i < st.fonts_cached; i++)
        if (std::strcmp(char_address(st.font_names[i]), wanted) == 0) return st.font_objects[i];
    const int32_t object_name = old_s_string((std::string("font.") + wanted).c_str()), unused = 0;
    const int32_t font = getds_(&object_name, &unused);
    // A font beyond the cache's room is read afresh each time it is asked for.
    if (st.fonts_cached < commands_state::font_cache_size) {
        st.font_names[st.fonts_cached] = old_s_string(wanted);
        st.font_objects[st.fonts_cached++] = font;
    }
    return font;
}

// The three results differ in kind: left and right are string indices, while data is the item
// index of the whole glyph vector. That is why parts_of resolves the last with item_address.
void ptfont_(const int32_t *font, int32_t *left, int32_t *right, int32_t *data) {
    int32_t l = component_of(*font, "left"), r = component_of(*font, "right"), d = component_of(*font, "Data");
    if (!l || !r || !d) rtl_abort("Error: Missing font components");
    l = coerced(l, OLD_S_CHARACTER, true);
    r = coerced(r, OLD_S_CHARACTER, true);
    d = coerced(d, OLD_S_CHARACTER, true);
    // Glyphs are looked up by character code: every one must be there.
    if (entry_length(l) < 1 || entry_length(r) < 1 || entry_length(d) < glyphs)
        rtl_abort("Error: Font components must cover the 95 printable characters");
    *left = item_address(item_address(l)[3])[0];
    *right = item_address(item_address(r)[3])[0];
    if (std::strlen(char_address(*left)) < glyphs || std::strlen(char_address(*right)) < glyphs)
        rtl_abort("Error: Font components must cover the 95 printable characters");
    *data = item_address(d)[3];
}

// How far along the line the second glyph's origin must lie from the first's for the two cells to
// touch, the line being at the given angle to the letters. The cells are changed in place when the
// angle is 90 or more.
float fdeltz_(float *l1, float *r1, float *t1, float *b1, float *l2, float *r2, float *t2, float *b2,
              const float *angle) {
    // Brought into 0 to 360, so that at most three quarter turns follow: -90 becomes 270.
    float a = *angle;
    while (a < 0) a += 360;
    a = std::fmod(a, 360.0f);
    while (a >= 90) {
        // A quarter turn: (l, r, t, b) becomes (-t, -b, r, l).
        const float c1[4] = {-*t1, -*b1, *r1, *l1}, c2[4] = {-*t2, -*b2, *r2, *l2};
        *l1 = c1[0], *r1 = c1[1], *t1 = c1[2], *b1 = c1[3];
        *l2 = c2[0], *r2 = c2[1], *t2 = c2[2], *b2 = c2[3];
        // At 90 degrees, cells from -10 to 22 turn into r1 = 10 and l2 = -22, and the distance is
        // 32: stacked letters lie one font height apart.
        a -= 90;
    }
    a *= degree;
    // Taken apart because the sine below would be 0. A right edge of 8 and a left edge of -7 give
    // 15.
    if (a == 0) return *r1 - *l2;
    // The cells are clear once they part in either direction, so the shorter way counts. At 45
    // degrees, a gap of 16 across and 32 up gives 22.6 and 45.3, and 22.6 is returned.
    return std::min(std::fabs((*r1 - *l2) / std::cos(a)), std::fabs((*t2 - *b1) / std::sin(a)));
}

// The length is in font units; legnfz_ turns it into user units.
float flengz_(const char *s, const int32_t *font, size_t s_len) {
    const size_t n = text_length(s, s_len);
    // The device's own text counts 18 units per character, so three characters measure 54.
    // Unprintable ones count here, unlike below.
    if (*font == 0) return 18.0f * static_cast<float>(n);
    const font_parts f = parts_of(*font);
    const float angle = spacing_angle();
    spacing cell;
    float length = 0;
    for (size_t i = 0; i < n; i++) {
        if (!printable(s[i])) continue;
        const int32_t k = s[i] - 32;
        length += cell.step(value_of(f.left[k]), value_of(f.right[k]), cell_top, cell_bottom, angle);
    }
    // A last step to an empty cell adds the right edge of the final glyph. One glyph from -8 to 9
    // at angle 0 measures 8 + 9 = 17.
    return length + cell.step(0, 0, 0, 0, angle);
}

// A glyph is a run of coded u, v pairs, and a tab lifts the pen. Each stroke is collected, then
// drawn when a tab, a full buffer or the end of the string is met.
void fdraw_(const char *glyph, const float *x, const float *y, const float *sx, const float *sy, const float *angle,
            size_t glyph_len) {
    const float c = std::cos(*angle * degree), s = std::sin(*angle * degree);
    const size_t n = text_length(glyph, glyph_len);
    float px[stroke_points], py[stroke_points];
    int32_t count = 0;
    auto flush = [&] {
        // A single point makes no line and is dropped.
        if (count > 1) linesz_(px, py, &count);
        count = 0;
    };
    for (size_t i = 0; i < n;) {
        if (glyph[i] == '\t') {
            flush();
            i++;
            continue;
        }
        if (i + 1 >= n || glyph[i + 1] == '\t') {  // half a point: not drawn
            i++;
            continue;
        }
        const float u = static_cast<float>(value_of(glyph[i])), v = static_cast<float>(value_of(glyph[i + 1]));
        i += 2;
        // A stroke of 150 points is drawn as one polyline of 100 and one of 51, the hundredth
        // point being in both. It is saved first because flush sets count to 0.
        if (count == stroke_points) {
            // A long stroke goes on in a new polyline from its last point.
            const float lx = px[count - 1], ly = py[count - 1];
            flush();
            px[0] = lx, py[0] = ly, count = 1;
        }
        // The turn is made in font units and the scale of each axis applied after it, so a turned
        // glyph keeps its shape where sx and sy differ.
        px[count] = *x + (c * u - s * v) * *sx;
        py[count] = *y + (s * u + c * v) * *sy;
        count++;
    }
    flush();
}

void legnfz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj, const int32_t *font,
             size_t s_len) {
    if (*n < 1) return;
    if (*font == 0) return legnhz_(x, y, s, n, adj, s_len);
    // Both the measuring and the drawing stop at m, the shorter of the string and n.
    const size_t m = std::min(text_length(s, s_len), static_cast<size_t>(*n));
    const float *w = bgrp();
    // User units per font unit: a character height of 0.16 with uin 2 gives 0.16 / (2 * 32) =
    // 0.0025.
    const float sx = w[bgrp_word::cin + 1] / (w[bgrp_word::uin] * font_height);
    const float sy = w[bgrp_word::cin + 1] / (w[bgrp_word::uin + 1] * font_height);
    const font_parts f = parts_of(*font);
    const float srt = w[bgrp_word::srt] * degree, c = std::cos(srt), sn = std::sin(srt);
    const float angle = spacing_angle(), crt = w[bgrp_word::crt];
    const float L = flengz_(s, font, m);
    const float D = (std::fabs(sx * c) + std::fabs(sy * sn)) * L;
    // Moves the start back by the share adj of the length: with srt 0, L 40, sx 0.0025 and adj
    // 0.5, D is 0.1 and the text starts 0.05 to the left.
    float px = *x - c * *adj * D, py = *y - sn * *adj * D;
    spacing cell;
    for (size_t i = 0; i < m; i++) {
        if (!printable(s[i])) continue;
        const int32_t k = s[i] - 32;
        // The step comes before the drawing, since it leads to this glyph's own origin. The pen
        // moves along srt while the glyph itself is turned by crt.
        const float d = cell.step(value_of(f.left[k]), value_of(f.right[k]), cell_top, cell_bottom, angle);
        px += d * c * sx;
        py += d * sn * sy;
        const char *g = char_address(f.data[k]);
        fdraw_(g, &px, &py, &sx, &sy, &crt, std::strlen(g));
    }
}

// The width of a space, index 0 being code 32: edges of -8 and 8 give 16. Font 0 answers a plain
// 1.
float fspwid_(const int32_t *font) {
    if (*font == 0) return 1;
    const font_parts f = parts_of(*font);
    return static_cast<float>(value_of(f.right[0]) - value_of(f.left[0]));
}

}  // extern "C"
