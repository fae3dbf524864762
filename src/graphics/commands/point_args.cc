// Point arguments: x and y, an x-y structure, or a series against its times.
#include "graphics/commands/point_args.h"

#include "ffi/ffi.h"
#include "graphics/commands/command_frame.h"
#include "stats/classic/classic.h"

// Reduces three forms of input to one pair of real vectors with names for the axis labels. An x
// component in a structure decides first, then a separate y argument; failing both, x is taken as
// a series and its times are generated. Only p.n, the length of x, is set here.
int32_t read_points(command_frame &frame, point_args &p) {
    int32_t x = frame.find("x", lookup::partial);
    if (x == 0) return frame.fail("missing argument x ");
    p.x_name = frame.structure_name(x);
    int32_t y = 0;
    int32_t d = item_address(x)[1] == OLD_S_REFERENCE ? item_address(x)[3] : 0;
    // With one component or none, or no reference at all, x is treated as a plain argument.
    int32_t xc = d && item_address(d)[DIR_COUNT] > 1 ? dirfnd_(&d, "x") : 0;
    if (xc) {
        y = dirfnd_(&d, "y");
        if (y == 0) return frame.fail("Invalid x-y structure");
        x = xc;
        p.y_name = frame.structure_name(0);
    } else {
        y = frame.find("y", lookup::partial);
        if (y) {
            p.y_name = frame.structure_name(y);
        } else {
            int32_t data = 0, tsp = 0;
            const int32_t real = OLD_S_REAL, naok = 1;
            coetss_(&x, &data, &tsp, &real, &naok);
            tsp = coerced(tsp, OLD_S_REAL, false);
            const float *t = real_values(tsp);
            p.series = true;
            p.start = t[0];
            p.end = t[1];
            p.frequency = t[2];
            y = data;
            p.y_name = p.x_name;
            p.x_name = frame.structure_name(0);
            // The data has become y, so x gets a new vector of equal length for tsvecz_ to fill.
            const int32_t n = entry_length(data), no_copy = 0;
            x = alcvesr_(&real, &n, nullptr, &no_copy);
            if (n > 0) tsvecz_(real_values(x), &p.start, &p.end, &p.frequency, &n);
        }
    }
    p.x = coerced(x, OLD_S_REAL, true);
    p.y = coerced(y, OLD_S_REAL, true);
    p.n = entry_length(p.x);
    return 0;
}
