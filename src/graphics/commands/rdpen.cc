// The rdpen command: points marked on the device (or one query of the
// pointer) read through the device's read-pen operation, drawn while they
// arrive as the type asks, and returned in user coordinates, 10 raised to
// them on a logarithmic axis.  The count the device answers is outside
// data: one outside 0..n is an error naming it, never a read past x and y.
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/commands_state.h"

using namespace bgrp_word;

namespace {

// The drawing for point i (from 0) of a point-by-point read.
void draw_point(char type, const float *x, const float *y, int32_t i) {
    const int32_t one = 1, two = 2;
    if (type == 'p') pointz_(x + i, y + i, &one);
    if (i == 0) return;
    if (type == 'l' || type == 'o') linesz_(x + i - 1, y + i - 1, &two);
    if (type == 'b') dlinez_(x + i - 1, y + i - 1, &two);
    if (type == 'b' || type == 'o') pointz_(x + i, y + i, &one);
}

}  // namespace

int32_t zrdpen_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().rdpen_name, {"n", "type", "noclick", "PAR"})) return 3;
    const int32_t n = first_integer(f, "n", 500);
    const int32_t type_entry = f.find("type", lookup::partial);
    const char type = type_entry ? first_string_of(type_entry)[0] : 'n';
    const bool noclick = first_logical(f, "noclick", false);
    f.take_par();
    if (const int32_t r = f.check_leftovers()) return r;

    std::vector<float> x(static_cast<size_t>(n > 1 ? n : 1), NAN), y = x;
    int32_t count = 0, status = 0;
    // The most points the device may answer: one for the pointer query.
    const int32_t most = noclick ? 1 : n;
    auto refuse = [&](int32_t said) {
        return f.fail("the device answered " + std::to_string(said) + " points to a read of at most " +
                      std::to_string(most));
    };
    if (noclick) {
        zrdpnz_(x.data(), y.data(), &count, &status);
        if (count < 0 || count > 1) return refuse(count);
    } else if (n < 1) {
        // Nothing to ask: a maximum of 0 would be the pointer query.
    } else if (type == 'n') {
        zrdpnz_(x.data(), y.data(), &count, &n);
        if (count < 0 || count > n) return refuse(count);
    } else {
        const bool clipped_before = bgrp()[xpd] > 0.5f;
        bgrp()[xpd] = 1.0f;
        zscalz_();
        const int32_t one = 1;
        for (int32_t i = 0; i < n; i++) {
            int32_t got = 0;
            zrdpnz_(&x[static_cast<size_t>(i)], &y[static_cast<size_t>(i)], &got, &one);
            if (got > 1) {
                bgrp()[xpd] = clipped_before ? 1.0f : 0.0f;
                zscalz_();
                return f.fail("the device answered " + std::to_string(got) + " points to a read of at most 1");
            }
            if (got < 1) break;
            count = i + 1;
            draw_point(type, x.data(), y.data(), i);
        }
        bgrp()[xpd] = clipped_before ? 1.0f : 0.0f;
        zscalz_();
    }
    if (count >= 1) {
        if (logarithmic(xaxt))
            for (int32_t k = 0; k < count; k++) x[static_cast<size_t>(k)] = std::pow(10.0f, x[static_cast<size_t>(k)]);
        if (logarithmic(yaxt))
            for (int32_t k = 0; k < count; k++) y[static_cast<size_t>(k)] = std::pow(10.0f, y[static_cast<size_t>(k)]);
        f.add(new_reals(x.data(), count), "x");
        f.add(new_reals(y.data(), count), "y");
        if (noclick) f.add(new_integers(&status, 1), "n");
    }
    return f.finish();
}
