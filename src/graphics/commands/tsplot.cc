// The time-series plot command: every unnamed argument is a series; their
// common value range and time span set up a new figure (nothing drawn),
// then the series go to tslines, which chains on to axes.
#include <algorithm>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Collects the value range, time span and highest frequency over all series, then opens a figure
// with axes set up but not drawn. The unnamed arguments are only read, not marked as taken, so
// add_untaken can pass them on to tslines, which does the drawing. The checks come before beginz_,
// so a failing call starts no new figure.
int32_t ztsplo_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().tsplot_name, {"log", "xlim", "ylim"})) return 3;
    const int32_t log = f.find("log", lookup::exact);
    const char *log_text = log ? first_string_of(log) : "";
    // Accepts y as the first or second letter, so "y" and "xy" both give a logarithmic value axis.
    const bool ylog = log_text[0] == 'y' || (log_text[0] && log_text[1] == 'y');
    const int32_t logical = OLD_S_LOGICAL, one = 1, yes = 1;
    const int32_t extras = alcvesl_(&logical, &one, &yes, &one);
    float ylo = 1.0e38f, yhi = -1.0e38f, start = 1.0e38f, end = -1.0e38f, frequency = -1.0e38f;
    const int32_t count = item_address(f.args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        int32_t e = gtenty_(&f.args, &i);
        const int32_t *w = item_address(e);
        // A nonzero name word means a named or already taken argument, so neither is treated as a
        // series.
        if (w[0] != 0 || w[1] == OLD_S_OMITTED) continue;
        int32_t data = 0, tsp = 0;
        const int32_t real = OLD_S_REAL, naok = 1;
        coetss_(&e, &data, &tsp, &real, &naok);
        tsp = coerced(tsp, OLD_S_REAL, false);
        const float *t = real_values(tsp);
        const int32_t n = entry_length(data);
        float lo, hi;
        narang_(real_values(data), &n, &lo, &hi);
        ylo = std::min(ylo, lo), yhi = std::max(yhi, hi);
        // Series may differ in span: times 1 to 5 and 3 to 9 give an axis from 1 to 9.
        start = std::min(start, t[0]), end = std::max(end, t[1]), frequency = std::max(frequency, t[2]);
    }
    // ylo still has its starting value when no series lowered it.
    if (!(ylo < 1.0e38f)) return f.fail("No data");
    const int32_t ky = static_cast<int32_t>(bgrp()[bgrp_word::lab + 1]);
    // xlim narrows or widens the time axis: users expect it to be honoured.
    if (const int32_t xlim = f.find("xlim", lookup::exact)) {
        const int32_t v = coerced(xlim, OLD_S_REAL, false);
        if (entry_length(v) < 2) return f.fail("xlim must hold two values");
        start = real_values(v)[0], end = real_values(v)[1];
    }
    if (const int32_t ylim = f.find("ylim", lookup::exact)) {
        const int32_t v = coerced(ylim, OLD_S_REAL, false);
        if (entry_length(v) < 2) return f.fail("ylim must hold two values");
        // These replace the range found from the data and may cut series off or leave room around
        // them.
        ylo = real_values(v)[0], yhi = real_values(v)[1];
    }
    beginz_();
    const int32_t left = 2, bottom = 1, coordinates_only = 2;
    const char style = ' ';
    if (ylog)
        logaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
    else
        stdaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
    timaxz_(&bottom, &style, &start, &end, &frequency, &coordinates_only, 1);
    f.chain("tslines");
    // Tells tslines to chain on to axes once the series are drawn.
    f.add(extras, "extras");
    f.add_untaken();
    return f.finish();
}
