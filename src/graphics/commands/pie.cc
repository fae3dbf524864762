// The pie command: one slice per value (its share of the sum of absolute
// values), some exploded, filled, shaded or outlined, optionally labelled;
// drawn by piez_ in inch coordinates centred on the plot, chained to title.
#include <cmath>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"

// Gathers the data and the options of each slice, brings the options to one value per slice, and
// has piez_ draw the result before the title command is chained. x, names and explode are
// arguments of their own, while sizes, angles, densities, colours and rotation are looked up with
// the style argument in place. The refusals all come before beginz_, so a refused call starts no
// new figure.
int32_t zpie_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().pie_name,
                {"x", "names", "explode", "style", "PAR", "size", "inner", "outer", "angle", "density", "col",
                 "rotate"}))
        return 3;
    const int32_t x = real_arg(f, "x");
    if (!x) return f.fail("missing argument x ");
    int32_t names = f.find("names", lookup::partial);
    if (names) names = coerced(names, OLD_S_CHARACTER, false);
    int32_t explode = f.find("explode", lookup::partial);
    int32_t style = f.find("style", lookup::partial);
    if (!style) return f.fail("missing argument style ");
    f.take_par();
    const int32_t n = entry_length(x);
    float size, inner, outer;
    int32_t angle, density, colour;
    bool rotate;
    {
        // The lookups run while place is alive, and the braces end it before the frame is used
        // further. The results are declared outside the block to outlive it.
        list_place place(f, style);
        size = first_real(f, "size", 0.75f);
        inner = first_real(f, "inner", 0.3f);
        outer = first_real(f, "outer", 1.1f);
        angle = real_arg(f, "angle");
        density = real_arg(f, "density");
        colour = real_arg(f, "col");
        rotate = first_logical(f, "rotate", true);
    }
    if (names && entry_length(names) != n) return f.fail("There must be as many names as data values");
    std::vector<int32_t> exploded(static_cast<size_t>(n), 0);
    if (explode) {
        // Logical values are flags, repeated over the slices: true, false for five slices explodes
        // the first, third and fifth. An empty vector explodes none.
        if (numode_(&explode) == OLD_S_LOGICAL) {
            explode = coerced(explode, OLD_S_LOGICAL, false);
            const int32_t m = entry_length(explode);
            const int32_t *v = item_address(item_address(explode)[3]);
            for (int32_t i = 0; i < n && m > 0; i++) exploded[static_cast<size_t>(i)] = v[i % m] & 1;
        } else {
            // Other modes hold slice numbers counted from 1, so 3 marks element 2. Repeats do no
            // harm, and a number outside 1 to n is refused.
            explode = coerced(explode, OLD_S_INTEGER, false);
            const int32_t *v = item_address(item_address(explode)[3]);
            for (int32_t k = 0; k < entry_length(explode); k++) {
                if (v[k] < 1 || v[k] > n) return f.fail("explode value out of bounds");
                exploded[static_cast<size_t>(v[k] - 1)] = 1;
            }
        }
    }
    // Every share is a fraction of the sum of the absolute values: with
    // none above 0 there is no circle to divide.
    double total = 0;
    // Values -1 and 3 give a total of 4, hence shares of a quarter and three quarters. The negated
    // test also refuses a total that is not a number, and empty data, whose total stays 0.
    for (int32_t i = 0; i < n; i++) total += std::fabs(real_values(x)[i]);
    if (!(total > 0)) return f.fail("x values must not all be 0");
    const std::vector<float> a = recycled(angle, n, 45), d = recycled(density, n, 0), c = recycled(colour, n, 0);
    beginz_();
    // Without names, piez_ is given the address of a single 0 in place of the name list.
    const int32_t none = 0, rot = rotate;
    piez_(real_values(x), &n, names ? item_address(item_address(names)[3]) : &none, &size, &inner, &outer,
          exploded.data(), a.data(), d.data(), c.data(), &rot);
    f.chain("title");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
