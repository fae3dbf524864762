// The plot command: a new figure, the x and y scales set up without axes,
// the data drawn in the requested type, then a chain to axes with the
// labels, the graphical parameters and every argument plot did not use.
#include <cmath>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/axis_scale.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/point_args.h"

namespace {


// The first two values of xlim or ylim over lo and hi; false when fewer.
bool read_limits(int32_t entry, float &lo, float &hi) {
    entry = coerced(entry, OLD_S_REAL, false);
    if (entry_length(entry) < 2) return false;
    lo = real_values(entry)[0];
    hi = real_values(entry)[1];
    return true;
}

}  // namespace

int32_t zplot_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().plot_name, {"type", "xlab", "ylab", "PAR", "log", "xlim", "ylim"})) return 3;
    point_args p;
    if (int32_t bad = read_points(f, p)) return bad;
    const int32_t type = f.find("type", lookup::exact);
    int32_t xlab = f.find("xlab", lookup::exact), ylab = f.find("ylab", lookup::exact);
    const char *type_text = type ? first_string_of(type) : "points";
    const int32_t character = OLD_S_CHARACTER, one = 1;
    if (xlab) xlab = coerced(xlab, OLD_S_CHARACTER, false);
    else xlab = alcvesc_(&character, &one, &p.x_name, &one);
    if (ylab) ylab = coerced(ylab, OLD_S_CHARACTER, false);
    else ylab = alcvesc_(&character, &one, &p.y_name, &one);
    f.take_par();
    const int32_t log = f.find("log", lookup::exact);
    const char *log_text = log ? first_string_of(log) : "";
    const bool xlog = log_axis(log_text, 'x'), ylog = log_axis(log_text, 'y');
    const int32_t nx = static_cast<int32_t>(bgrp()[bgrp_word::lab]);
    const int32_t ny = static_cast<int32_t>(bgrp()[bgrp_word::lab + 1]);
    if (entry_length(p.y) != p.n) return f.fail("Lengths of x and y must match");
    const int32_t xlim = f.find("xlim", lookup::exact), ylim = f.find("ylim", lookup::exact);
    float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    // Checked before anything is drawn: a short limit is the command's error.
    if (xlim && !read_limits(xlim, xlo, xhi)) return f.fail("xlim must hold two values");
    if (ylim && !read_limits(ylim, ylo, yhi)) return f.fail("ylim must hold two values");
    if (p.n == 0) return f.fail("no data to plot");
    float *x = real_values(p.x), *y = real_values(p.y);
    const int32_t xpos = xlog, ypos = ylog;
    float dxlo, dxhi, dylo, dyhi;
    naxy2_(x, y, &p.n, &dxlo, &dxhi, &dylo, &dyhi, &xpos, &ypos);
    if (!xlim) xlo = dxlo, xhi = dxhi;
    if (!ylim) ylo = dylo, yhi = dyhi;
    if (xlog) logtrn_(x, &p.n);
    if (ylog) logtrn_(y, &p.n);
    beginz_();
    set_scale(2, ylog, ylo, yhi, ny);
    if (p.series) {
        const int32_t side = 1, coordinates_only = 2;
        const char style = ' ';
        timaxz_(&side, &style, &p.start, &p.end, &p.frequency, &coordinates_only, 1);
    } else {
        set_scale(1, xlog, xlo, xhi, nx);
    }
    const char letter = type_text[0] ? type_text[0] : ' ';
    typlot_(x, y, &p.n, &letter, 1);
    f.chain("axes");
    f.add(xlab, "xlab");
    f.add(ylab, "ylab");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
