// The usa command: the built-in map of the contiguous United States (the
// outline, the state boundaries and, with fifty, two squares west of the
// coast), in a new figure whose longitude degrees are 0.8 times as long as
// its latitude degrees, or added to the current plot.  Draws no axes.
#include <algorithm>
#include <cmath>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

namespace {

using namespace bgrp_word;

constexpr int32_t first_state_boundary = 25, last_outline = 24, last_state_boundary = 73, last_square = 75;
constexpr int32_t longest_record = 44;  // the room usabdy_ fills
constexpr float longitude_scale = 0.8f;

// Whether all n values lie beyond one end of [lo, hi].
bool beyond(const float *v, int32_t n, float lo, float hi) {
    return std::all_of(v, v + n, [&](float a) { return a > hi; }) ||
           std::all_of(v, v + n, [&](float a) { return a < lo; });
}

}  // namespace

int32_t zusa_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().usa_name, {"states", "coast", "add", "xlim", "ylim", "fifty", "PAR"})) return 3;
    const bool states = first_logical(f, "states", true), coast = first_logical(f, "coast", true);
    const bool add = first_logical(f, "add", false);
    const int32_t xlim = real_arg(f, "xlim"), ylim = real_arg(f, "ylim");
    const bool fifty = first_logical(f, "fifty", false);
    f.take_par();
    if (const int32_t bad = f.check_leftovers()) return bad;
    float r[4] = {-130, -65, 24, 50};
    if (add) std::copy(bgrp() + usr, bgrp() + usr + 4, r);
    if (xlim) {
        if (entry_length(xlim) != 2) return f.fail("Bad Xlim");
        const float a = std::fabs(real_values(xlim)[0]), b = std::fabs(real_values(xlim)[1]);
        r[0] = -std::max(a, b), r[1] = -std::min(a, b);
    }
    if (ylim) {
        if (entry_length(ylim) != 2) return f.fail("Bad Ylim");
        const float a = std::fabs(real_values(ylim)[0]), b = std::fabs(real_values(ylim)[1]);
        r[2] = std::min(a, b), r[3] = std::max(a, b);
    }
    if (!add) {
        beginz_();
        const float px = bgrp()[pin], py = bgrp()[pin + 1];
        const float dx = longitude_scale * (r[1] - r[0]), dy = r[3] - r[2];
        const float s = std::min(px / dx, py / dy);
        const float wx = (px / s - dx) / 2 / longitude_scale, wy = (py / s - dy) / 2;
        r[0] -= wx, r[1] += wx, r[2] -= wy, r[3] += wy;
        std::copy(r, r + 4, bgrp() + usr);
        zscalz_();
    }
    const int32_t first = coast ? 1 : first_state_boundary;
    const int32_t last = !states ? last_outline : fifty ? last_square : last_state_boundary;
    if (coast || states) {
        bgrp_word_guard quiet(err, -1);
        // The records are numbered from 1; usabdy_ counts them from 0.
        int32_t next = first - 1;
        float x[longest_record], y[longest_record];
        for (int32_t k = first; k <= last; k++) {
            int32_t n = 0;
            usabdy_(x, y, &n, &next);
            if (n <= 0) break;
            if (xlim && beyond(x, n, r[0], r[1])) continue;
            if (ylim && beyond(y, n, r[2], r[3])) continue;
            linesz_(x, y, &n);
        }
    }
    return f.finish();
}
