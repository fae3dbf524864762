// The polygon command: filled, shaded or outlined polygons in the current
// user coordinates; pairs with an NA separate polygons, and the fill and
// border values are taken in turn, one polygon after another.
#include <cmath>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"

// Walks the points once, taking each unbroken run of complete points as a candidate polygon. A run
// of three or more is filled or hatched first and outlined after, so the border lies over the
// fill. All argument checks return before the first drawing call. The loop keeps rewriting the
// colour word of bgrp, under a guard set up beforehand.
int32_t zpolyg_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().polygon_name, {"density", "angle", "border", "col", "PAR"})) return 3;
    point_args p;
    if (int32_t bad = read_points(f, p)) return bad;
    int32_t density = f.find("density", lookup::partial), angle = f.find("angle", lookup::partial);
    int32_t border = f.find("border", lookup::partial), col = f.find("col", lookup::partial);
    // Negative means solid fill, positive means hatching and 0 no fill; an angle given alone asks
    // for hatching at density 5.
    float dens = density ? real_values(coerced(density, OLD_S_REAL, false))[0] : angle ? 5.0f : -1.0f;
    const float slope = angle ? real_values(coerced(angle, OLD_S_REAL, false))[0] : 45.0f;
    bool same_colour = true;  // a logical (or absent) border draws in the fill colour
    if (border) {
        // Border TRUE becomes 1 and outlines in the fill colour, FALSE becomes 0 and draws none,
        // while a numeric 3 outlines in colour 3.
        same_colour = item_address(border)[1] == OLD_S_LOGICAL;
        border = coerced(border, OLD_S_REAL, false);
    }
    if (col) col = coerced(col, OLD_S_REAL, false);
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    // Held as a copy because fills may point at it while the loop overwrites the colour word.
    const float current = bgrp()[bgrp_word::col], one_border = 1;
    const float *fills = col ? real_values(col) : &current;
    const int32_t nfill = col ? entry_length(col) : 1;
    const float *borders = border ? real_values(border) : &one_border;
    const int32_t nborder = border ? entry_length(border) : 1;
    if (nborder == 0) return f.fail("Length of border argument is 0");
    if (entry_length(p.y) != p.n) return f.fail("Lengths of x and y do not match");
    if (p.n < 3) return f.fail("At least 3 points required to form polygon");
    float *x = real_values(p.x), *y = real_values(p.y);
    if (logarithmic(bgrp_word::xaxt)) logtrn_(x, &p.n);
    if (logarithmic(bgrp_word::yaxt)) logtrn_(y, &p.n);
    const bgrp_word_guard colour(bgrp_word::col, current);
    auto present = [&](int32_t i) { return !std::isnan(x[i]) && !std::isnan(y[i]); };
    int32_t next_fill = 0, next_border = 0;
    for (int32_t s = 0; s < p.n;) {
        if (!present(s)) {
            s++;
            continue;
        }
        // With eight points and the fifth missing, the runs are s = 0, e = 4 and then s = 5, e =
        // 8.
        int32_t e = s;
        while (e < p.n && present(e)) e++;
        const int32_t m = e - s;
        bgrp()[bgrp_word::col] = fills[next_fill++ % nfill];
        if (m >= 3) {
            if (dens < 0) {
                polyz_(x + s, y + s, &m);
            } else if (dens > 0) {
                const float spacing = 1 / dens;
                hatch_(x + s, y + s, &m, &spacing, &slope);
            }
            const float b = borders[next_border++ % nborder];
            if (b > 0) {
                if (!same_colour) bgrp()[bgrp_word::col] = b;
                const int32_t one = 1;
                linesz_(x + s, y + s, &m);
                // linesz_ leaves the outline open, so this joins the last point to the first.
                segmtz_(&x[e - 1], &y[e - 1], &x[s], &y[s], &one);
            }
        }
        s = e;
    }
    return f.finish();
}
