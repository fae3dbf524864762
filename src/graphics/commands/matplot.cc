// The matrix plot command: the columns of one matrix against the columns of
// another, one curve per column pair with its style taken in turn from the
// cyclic lists.  Called "matplot" it sets up a new figure and chains to
// axes; under any other name ("matlines", "matpoints") it adds to the plot.
#include <algorithm>
#include <cstring>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/axis_scale.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/style_lists.h"

namespace {

using namespace bgrp_word;


}  // namespace

int32_t zmatpl_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().matplot_name,
                {"x", "y", "type", "pch", "lty", "col", "PAR", "log", "xlim", "ylim"}))
        return 3;
    const int32_t xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    const matrix_arg X = matrix_of(xe, true);
    const int32_t ye = f.find("y", lookup::partial);
    if (!ye) return f.fail("missing argument y ");
    const matrix_arg Y = matrix_of(ye, true);
    style_lists styles;
    const bool lines_call = std::strcmp(char_address(f.name), "matlines") == 0;
    styles.read(f, lines_call ? "l" : "p");
    f.take_par();
    if (X.nrow != Y.nrow) return f.fail("Number of rows differs for X and Y");
    const bool new_plot = std::strcmp(char_address(f.name), "matplot") == 0;
    int32_t nx = entry_length(X.data), ny = entry_length(Y.data);
    if (!new_plot) {
        if (logarithmic(xaxt)) logtrn_(X.values(), &nx);
        if (logarithmic(yaxt)) logtrn_(Y.values(), &ny);
    } else {
        const int32_t log = f.find("log", lookup::exact);
        const char *log_text = log ? first_string_of(log) : "";
        const bool xlog = log_axis(log_text, 'x'), ylog = log_axis(log_text, 'y');
        float xlo, xhi, ylo, yhi;
        const int32_t xpos = xlog, ypos = ylog;
        naran2_(X.values(), &nx, &xlo, &xhi, &xpos);
        naran2_(Y.values(), &ny, &ylo, &yhi, &ypos);
        const int32_t kx = static_cast<int32_t>(bgrp()[lab]), ky = static_cast<int32_t>(bgrp()[lab + 1]);
        if (xlog) logtrn_(X.values(), &nx);
        if (ylog) logtrn_(Y.values(), &ny);
        if (int32_t bad = take_limits(f, xlo, xhi, ylo, yhi)) return bad;
        beginz_();
        set_scale(2, ylog, ylo, yhi, ky);
        set_scale(1, xlog, xlo, xhi, kx);
    }
    {
        const bgrp_word_guard mark(pch, bgrp()[pch]), line(lty, bgrp()[lty]), colour(col, bgrp()[col]);
        const int32_t curves = std::max(X.ncol, Y.ncol), n = X.nrow;
        // A matrix without columns pairs with nothing.
        for (int32_t k = 0; X.ncol > 0 && Y.ncol > 0 && k < curves; k++) {
            const char letter = styles.next_type();
            styles.next_style();
            typlot_(&X.at(0, k % X.ncol), &Y.at(0, k % Y.ncol), &n, &letter, 1);
        }
    }
    if (new_plot) {
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
