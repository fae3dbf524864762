// The legend command: a box of entries (box, mark, plotting character,
// line and text per string) added to the current plot at a corner or in a
// rectangle.  It checks and expands the arguments; legndz_ lays it out.
#include <cmath>
#include <cstring>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"

int32_t zlegen_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().legend_name,
                {"legend", "angle", "density", "fill", "col", "lty", "lwd", "marks", "pch", "ncol", "background",
                 "PAR"}))
        return 3;
    point_args p;
    if (int32_t bad = read_points(f, p)) return bad;
    p.x = coerced(p.x, OLD_S_REAL, false);
    p.y = coerced(p.y, OLD_S_REAL, false);
    int32_t legend = f.find("legend", lookup::partial);
    if (!legend) return f.fail("missing argument legend ");
    legend = coerced(legend, OLD_S_CHARACTER, false);
    const int32_t angle = real_arg(f, "angle"), density = real_arg(f, "density"), fill = real_arg(f, "fill");
    const int32_t colour = real_arg(f, "col"), lty = real_arg(f, "lty"), lwd = real_arg(f, "lwd");
    const int32_t marks = real_arg(f, "marks");
    const int32_t pch = f.find("pch", lookup::partial);
    const char *pch_text = pch ? first_string_of(pch) : " ";
    const int32_t ncol = first_integer(f, "ncol", 1), background = first_integer(f, "background", 0);
    f.take_par();

    const int32_t n = entry_length(legend);
    const float default_density = density ? 0.0f : angle ? 5.0f : fill ? 0.0f : -99.0f;
    const std::vector<float> a = recycled(angle, n, 45), d = recycled(density, n, default_density);
    const std::vector<float> c = recycled(colour, n, bgrp()[bgrp_word::col]), fl = recycled(fill, n, 1);
    const std::vector<float> lt = recycled(lty, n, 99999), lw = recycled(lwd, n, 99999);
    const std::vector<float> mk = recycled(marks, n, -1);
    float *x = real_values(p.x), *y = real_values(p.y);
    int32_t nx = p.n, ny = entry_length(p.y);
    if (logarithmic(bgrp_word::xaxt)) logtrn_(x, &nx);
    if (logarithmic(bgrp_word::yaxt)) logtrn_(y, &ny);
    // Two corners need two values of each coordinate; otherwise the first
    // point is the top-left corner and a second y is never read.
    const int32_t nxy = nx >= 2 && ny >= 2 ? 2 : (nx >= 1 && ny >= 1 ? 1 : 0);
    if (n > 0 && nxy > 0)
        legndz_(&n, a.data(), d.data(), c.data(), fl.data(), lt.data(), lw.data(), mk.data(), pch_text,
                std::strlen(pch_text), item_address(item_address(legend)[3]), x, y, &nxy, &ncol, &background);
    return f.finish();
}
