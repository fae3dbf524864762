// The contour command: contour lines of a matrix of heights over a grid,
// at the levels given or at rounded levels chosen inside the data, each
// labelled with its level.  Without add it sets up a new figure from the
// grid and chains to axes; with add it draws into the current plot.
#include <cmath>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

namespace {

// Rounded levels inside [zmin, zmax], about nint intervals apart; a level
// that rounding leaves a hair from 0 is 0.
std::vector<float> chosen_levels(const float *z, int32_t n, int32_t nint) {
    float zmin, zmax;
    narang_(z, &n, &zmin, &zmax);
    float top = zmax, bottom = zmin, step = 0;
    int32_t m = std::max(nint, 1);
    zuintz_(&top, &bottom, &m, &step);
    std::vector<float> v(static_cast<size_t>(m) + 1);
    for (int32_t i = 0; i < m; i++) {
        v[i] = bottom + static_cast<float>(i) * step;
        if (std::fabs(v[i]) < 0.001f * step) v[i] = 0;
    }
    v[m] = top;
    return v;
}

}  // namespace

int32_t zconto_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().contour_name, {"x", "v", "nint", "add", "labex", "PAR", "xlim", "ylim"}))
        return 3;
    int32_t xe = 0, ye = 0, ze = 0;
    if (const int32_t failed = grid_arguments(f, xe, ye, ze)) return failed;
    const matrix_arg Z = matrix_of(ze, true);
    const int32_t ve = f.find("v", lookup::partial);
    const int32_t levels = ve ? coerced(ve, OLD_S_REAL, false) : 0;
    const int32_t ne = f.find("nint", lookup::exact), ae = f.find("add", lookup::exact);
    const int32_t nint = ne ? first_integer(ne) : 5;
    const bool add = ae && first_logical(ae);
    const int32_t le = f.find("labex", lookup::exact);
    const float labex = le ? first_real(le) : bgrp()[bgrp_word::cex_abs] / bgrp()[bgrp_word::base_cex];
    f.take_par();
    int32_t nx = entry_length(xe), ny = entry_length(ye);
    if (nx != Z.nrow || ny != Z.ncol) return f.fail("x,y,z sizes do not match");
    const float *x = real_values(xe), *y = real_values(ye);
    if (!add) {
        float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
        if (nx > 0) rangev_(x, &nx, &xlo, &xhi);
        if (ny > 0) rangev_(y, &ny, &ylo, &yhi);
        if (int32_t bad = take_limits(f, xlo, xhi, ylo, yhi)) return bad;
        const int32_t kx = static_cast<int32_t>(bgrp()[bgrp_word::lab]);
        const int32_t ky = static_cast<int32_t>(bgrp()[bgrp_word::lab + 1]);
        beginz_();
        const int32_t left = 2, bottom = 1, coordinates_only = 2;
        const char style = ' ';
        stdaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
        stdaxz_(&bottom, &style, &xlo, &xhi, &kx, &coordinates_only, 1);
    }
    std::vector<float> v;
    if (levels) {
        const float *p = real_values(levels);
        v.assign(p, p + entry_length(levels));
    } else {
        v = chosen_levels(Z.values(), entry_length(Z.data), nint);
    }
    // cont2z_ joins and draws its crossings whenever its work space nears
    // full, so a large grid is drawn in pieces rather than overrunning it.
    const int32_t nlev = static_cast<int32_t>(v.size()), ldz = Z.nrow;
    if (!v.empty()) cont2z_(x, &nx, y, &ny, Z.values(), &ldz, v.data(), &nlev, &labex);
    if (!add) {
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
