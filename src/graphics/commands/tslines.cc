// The time-series lines and points command: each unnamed argument drawn as
// a series against its times in the current plot, its style taken in turn
// from the cyclic lists; a series of type n advances only the type list.
// With extras true (as tsplot sends it) it chains on to axes.
#include <cstring>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/style_lists.h"
#include "stats/classic/classic.h"

int32_t ztslin_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().tslines_name, {"type", "pch", "lty", "col", "extras", "PAR"})) return 3;
    style_lists styles;
    styles.read(f, std::strcmp(char_address(f.name), "tspoints") == 0 ? "p" : "l");
    const int32_t ex = f.find("extras", lookup::exact);
    const bool extras = ex && first_logical(ex);
    f.take_par();
    const bool ylog = logarithmic(bgrp_word::yaxt);
    {
        const bgrp_word_guard mark(bgrp_word::pch, bgrp()[bgrp_word::pch]);
        const bgrp_word_guard line(bgrp_word::lty, bgrp()[bgrp_word::lty]);
        const bgrp_word_guard colour(bgrp_word::col, bgrp()[bgrp_word::col]);
        const int32_t count = item_address(f.args)[DIR_COUNT];
        for (int32_t i = 1; i <= count; i++) {
            int32_t e = gtenty_(&f.args, &i);
            int32_t *w = item_address(e);
            if (w[0] != 0 || w[1] == OLD_S_OMITTED) continue;
            w[0] = 1;
            const char letter = styles.next_type();
            if (letter == 'n') continue;
            int32_t data = 0, tsp = 0;
            const int32_t real = OLD_S_REAL, naok = 1, no_copy = 0;
            coetss_(&e, &data, &tsp, &real, &naok);
            tsp = coerced(tsp, OLD_S_REAL, false);
            float t[3];
            std::memcpy(t, real_values(tsp), sizeof t);
            int32_t n = entry_length(data);
            if (ylog) logtrn_(real_values(data), &n);
            const int32_t times = alcvesr_(&real, &n, nullptr, &no_copy);
            if (n > 0) tsvecz_(real_values(times), &t[0], &t[1], &t[2], &n);
            styles.next_style();
            typlot_(real_values(times), real_values(data), &n, &letter, 1);
        }
    }
    if (extras) {
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
