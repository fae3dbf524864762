// Matrix and scalar argument values and the user-coordinate guard of the
// matrix-drawing commands (see matrix_args.h).
#include "graphics/commands/matrix_args.h"

#include <algorithm>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "stats/classic/classic.h"

// Turns argument entries into the plain values that the matrix-drawing commands compute with. The
// values of a coerced entry are reached through its word 3. Functions that can refuse an argument
// do so through the command_frame and return its code, so a caller has to return a non-zero result
// at once. usr_guard works on the shared parameter block instead of on arguments.
float *matrix_arg::values() const { return real_values(data); }

// coemas_ fills in two entries, the data and its dimensions. Dimensions 3 and 4 give a 3 by 4
// matrix, in which at(2, 1) reads value 1 * 3 + 2 = 5; a single dimension gives one column.
matrix_arg matrix_of(int32_t entry, bool na_ok) {
    matrix_arg m;
    int32_t dim = 0;
    const int32_t real = OLD_S_REAL, naok = na_ok ? 1 : 0;
    coemas_(&entry, &m.data, &dim, &real, &naok);
    dim = coerced(dim, OLD_S_INTEGER, false);
    const int32_t *d = item_address(item_address(dim)[3]);
    m.nrow = d[0];
    m.ncol = entry_length(dim) > 1 ? d[1] : 1;
    return m;
}

// Entry 0 is accepted, so the result of a failed lookup can be passed straight in. A component
// that exists but has the null mode counts as absent.
int32_t component_of(int32_t entry, const char *name) {
    if (entry == 0 || item_address(entry)[1] != OLD_S_REFERENCE) return 0;
    int32_t d = item_address(entry)[3];
    if (item_address(d)[DIR_MODE] != OLD_S_DIRECTORY) return 0;
    const int32_t c = dirfnd_(&d, name);
    return c && item_address(c)[1] == OLD_S_NULL ? 0 : c;
}

// An empty argument gives 0.
int32_t first_integer(int32_t entry) {
    entry = coerced(entry, OLD_S_INTEGER, false);
    return entry_length(entry) > 0 ? item_address(item_address(entry)[3])[0] : 0;
}

// Just the lowest bit decides, and an empty argument is false.
bool first_logical(int32_t entry) {
    entry = coerced(entry, OLD_S_LOGICAL, false);
    return entry_length(entry) > 0 && (item_address(item_address(entry)[3])[0] & 1) != 0;
}

float first_real(int32_t entry) {
    entry = coerced(entry, OLD_S_REAL, false);
    return entry_length(entry) > 0 ? real_values(entry)[0] : 0.0f;
}

// A limit not given leaves its pair untouched. The values are taken in the order given, so 10 and
// 0 make the low end 10. A bad ylim is found after xlim has been stored.
int32_t take_limits(command_frame &f, float &xlo, float &xhi, float &ylo, float &yhi) {
    for (const char *name : {"xlim", "ylim"}) {
        const int32_t lim = f.find(name, lookup::exact);
        if (!lim) continue;
        const int32_t v = coerced(lim, OLD_S_REAL, false);
        // A short limit is refused before anything is drawn.
        if (entry_length(v) < 2) return f.fail(std::string(name) + " must hold two values");
        (name[0] == 'x' ? xlo : ylo) = real_values(v)[0];
        (name[0] == 'x' ? xhi : yhi) = real_values(v)[1];
    }
    return 0;
}

usr_guard::usr_guard() { std::copy(bgrp() + bgrp_word::usr, bgrp() + bgrp_word::usr + 4, u_); }

usr_guard::~usr_guard() {
    std::copy(u_, u_ + 4, bgrp() + bgrp_word::usr);
    zscalz_();
}

// A y component inside x is what selects the structure form. There xe is replaced last, because
// the lookups of z and x still need the structure. z is left uncoerced in both forms.
int32_t grid_arguments(command_frame &f, int32_t &xe, int32_t &ye, int32_t &ze) {
    xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    if (const int32_t sy = component_of(xe, "y")) {
        ye = coerced(sy, OLD_S_REAL, true);
        ze = component_of(xe, "z");
        if (!ze) return f.fail("missing structure z ");
        const int32_t sx = component_of(xe, "x");
        if (!sx) return f.fail("missing structure x ");
        xe = sx;
    } else {
        ye = f.find("y", lookup::partial);
        if (!ye) return f.fail("missing argument y ");
        ye = coerced(ye, OLD_S_REAL, false);
        ze = f.find("z", lookup::partial);
        if (!ze) return f.fail("missing argument z ");
    }
    xe = coerced(xe, OLD_S_REAL, true);
    return 0;
}
