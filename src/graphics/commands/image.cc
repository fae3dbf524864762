// The image command: a matrix drawn as a grid of cells shaded by the
// device's own image operation.  Cell boundaries come from the x and y
// values (centres or boundaries); only the cells that reach into the plot
// region go to the device; values outside the limits or missing get the
// below value and stay unpainted.  Without add it sets up a new figure and
// chains to axes.
#include <algorithm>
#include <cmath>
#include <string>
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

using namespace bgrp_word;

// The cell boundaries of one side from n values for `cells` cells; an
// empty message when they are made.
std::string boundaries(const float *v, int32_t n, int32_t cells, char axis, std::vector<float> &b) {
    b.assign(static_cast<size_t>(cells) + 1, 0.0f);
    if (n == cells) {
        if (cells < 1) return axis == 'x' ? "x is 0 long vector " : "y is 0 long vector ";
        if (cells == 1) {
            const float h = v[0] == 0 ? 0.5f : v[0] * 0.5f;
            b[0] = v[0] - h, b[1] = v[0] + h;
            return "";
        }
        b[0] = v[0] - (v[1] - v[0]) * 0.5f;
        for (int32_t i = 0; i + 1 < n; i++) b[i + 1] = (v[i] + v[i + 1]) * 0.5f;
        b[n] = v[n - 1] + (v[n - 1] - v[n - 2]) * 0.5f;
        return "";
    }
    if (n == cells + 1) {
        std::copy(v, v + n, b.begin());
        return "";
    }
    return std::string("bad dimension for ") + axis + " ";
}

// Clipping reads boundaries as increasing: decreasing values are turned
// round (the caller turns the cells with them); 0 when they go both ways.
int monotone(const std::vector<float> &b) {
    bool up = true, down = true;
    for (size_t i = 0; i + 1 < b.size(); i++) {
        if (std::isnan(b[i]) || std::isnan(b[i + 1])) continue;
        up = up && b[i] < b[i + 1];
        down = down && b[i] > b[i + 1];
    }
    return up ? 1 : down ? -1 : 0;
}

// The first and one-past-last boundary index (from 0) reaching into
// [lo, hi]; false with the message when the image lies outside.
bool cell_range(const std::vector<float> &b, float lo, float hi, int32_t &i1, int32_t &i2, bool &outside) {
    const int32_t N = static_cast<int32_t>(b.size());
    if (b[0] > hi) return outside = true, false;
    i1 = -1;
    if (b[0] >= lo) i1 = 0;
    else
        for (int32_t i = 0; i + 1 < N && i1 < 0; i++)
            if (b[i + 1] >= lo) i1 = i;
    if (b[N - 1] < lo) return outside = true, false;
    i2 = -1;
    if (b[N - 1] <= hi) i2 = N - 1;
    else
        for (int32_t j = N - 2; j >= 0 && i2 < 0; j--)
            if (b[j] <= hi) i2 = j + 1;
    return i1 >= 0 && i2 >= 0;
}

}  // namespace

int32_t zimage_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().image_name, {"x", "zlim", "nint", "add", "labex", "scr", "PAR", "xlim", "ylim"}))
        return 3;
    int32_t xe = 0, ye = 0, ze = 0;
    if (const int32_t failed = grid_arguments(f, xe, ye, ze)) return failed;
    const matrix_arg Z = matrix_of(ze, true);
    int32_t zlim = f.find("zlim", lookup::partial);
    if (zlim) zlim = coerced(zlim, OLD_S_REAL, false);
    if (const int32_t e = f.find("nint", lookup::exact)) first_integer(e);
    const int32_t ae = f.find("add", lookup::exact);
    const bool add = ae && first_logical(ae);
    if (const int32_t e = f.find("labex", lookup::exact)) coerced(e, OLD_S_REAL, false);
    int32_t scr = f.find("scr", lookup::exact);
    if (scr) scr = coerced(scr, OLD_S_REAL, false);
    f.take_par();

    float zmin, zmax;
    if (!zlim) {
        int32_t n = entry_length(Z.data);
        narang_(Z.values(), &n, &zmin, &zmax);
    } else if (entry_length(zlim) != 2) {
        return f.fail("length of zlim must be 2 : contains min and max of z");
    } else {
        zmin = real_values(zlim)[0], zmax = real_values(zlim)[1];
    }
    if (!(zmin <= zmax)) return f.fail("zmin>zmax");
    if (zmin == zmax) zmin -= 0.5f, zmax += 0.5f;
    const float below = zmin - 10.0f;

    std::vector<float> xb, yb;
    std::string bad = boundaries(real_values(xe), entry_length(xe), Z.nrow, 'x', xb);
    if (!bad.empty()) return f.fail(bad);
    bad = boundaries(real_values(ye), entry_length(ye), Z.ncol, 'y', yb);
    if (!bad.empty()) return f.fail(bad);
    const float *xv = real_values(xe), *yv = real_values(ye);
    const int xdir = monotone(std::vector<float>(xv, xv + entry_length(xe)));
    const int ydir = monotone(std::vector<float>(yv, yv + entry_length(ye)));
    if (xdir == 0) return f.fail("x values must be increasing");
    if (ydir == 0) return f.fail("y values must be increasing");
    if (xdir < 0) std::reverse(xb.begin(), xb.end());
    if (ydir < 0) std::reverse(yb.begin(), yb.end());

    char plot_type = 0;
    if (!add) {
        int32_t N = static_cast<int32_t>(xb.size()), M = static_cast<int32_t>(yb.size());
        float xlo, xhi, ylo, yhi;
        rangev_(xb.data(), &N, &xlo, &xhi);
        rangev_(yb.data(), &M, &ylo, &yhi);
        const int32_t kx = static_cast<int32_t>(bgrp()[lab]), ky = static_cast<int32_t>(bgrp()[lab + 1]);
        if (int32_t bad = take_limits(f, xlo, xhi, ylo, yhi)) return bad;
        beginz_();
        const int32_t left = 2, bottom = 1, coordinates_only = 2;
        const char style = ' ';
        stdaxz_(&left, &style, &ylo, &yhi, &ky, &coordinates_only, 1);
        stdaxz_(&bottom, &style, &xlo, &xhi, &kx, &coordinates_only, 1);
        plot_type = static_cast<char>(static_cast<int32_t>(bgrp()[pty]) & 0xff);
        if (scr) {
            const int32_t ns = entry_length(scr);
            setscr_(real_values(scr), &ns);
        } else {
            spptyz_(&plot_type, 1);
        }
    }
    const float *u = bgrp() + usr;
    int32_t ix1 = 0, ix2 = 0, iy1 = 0, iy2 = 0;
    bool outside = false;
    const bool xin = cell_range(xb, u[0], u[1], ix1, ix2, outside);
    if (outside) return f.fail("image is not within current plot region");
    const bool yin = cell_range(yb, u[2], u[3], iy1, iy2, outside);
    if (outside) return f.fail("image is not within current plot region");
    if (!xin || !yin || ix2 - ix1 <= 0 || iy2 - iy1 <= 0) return f.fail("image does not intersect the plot region");

    const int32_t nx = ix2 - ix1, ny = iy2 - iy1, ncell = nx * ny, nbx = nx + 1, nby = ny + 1;
    std::vector<float> cells(static_cast<size_t>(ncell));
    const int32_t single = OLD_S_REAL;
    for (int32_t j = 0; j < ny; j++)
        for (int32_t i = 0; i < nx; i++) {
            // Cell i of turned-round boundaries is row nrow - 1 - i of z.
            const int32_t r = xdir < 0 ? Z.nrow - 1 - (ix1 + i) : ix1 + i;
            const int32_t c = ydir < 0 ? Z.ncol - 1 - (iy1 + j) : iy1 + j;
            const float *z = &Z.at(r, c);
            cells[static_cast<size_t>(j) * nx + i] = nnatst_(z, &single) || *z > zmax || *z < zmin ? below : *z;
        }
    zimagz_(xb.data() + ix1, yb.data() + iy1, cells.data(), &nbx, &nby, &ncell, &zmin, &zmax, &below);
    if (!add) {
        bgrp()[pty] = static_cast<float>(static_cast<unsigned char>(plot_type));
        f.chain("axes");
        f.hand_on_par();
        f.add_untaken();
    }
    return f.finish();
}
