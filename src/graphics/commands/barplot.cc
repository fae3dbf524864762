// The barplot command: bars of a matrix of heights (rows stacked, or each
// value its own bar with beside), vertical or horizontal, filled, shaded or
// outlined, with names, a legend and axes, chained to title with the bar
// centres.  barset_ lays the bars out and stacks them; bardrw_ outlines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Turns a matrix of heights into a bar chart. zbarpl_ reads the arguments, settles which values
// are stacked and which stand alone, and hands the arrays to barset_, which computes positions,
// centres and the value range and may overwrite the heights with stacked levels. The drawing
// calls, bardrw_ among them, then read those same arrays, so barset_ has to run first. Geometry is
// kept as position and value, and horizontal bars differ only where the two are swapped.
KELB_ARG_SIGNATURES(commands_barplot_signatures) = {
    {"barset_", "h:real[nrow*nbars] nrow:int nbars:int group:int[1] space:real[nspace] nspace:int "
                "width:real[nwidth] nwidth:int sp:real[nbars] w:real[nbars] vlo:real[1] vhi:real[1] "
                "plo:real[1] phi:real[1] m:real[1] start:real[1] center:real[nbars] blocks:lgl[1]"},
    {"bardrw_", "h:real[nrow*nbars] nrow:int nbars:int sp:real[nbars] w:real[nbars] plo:real[1] phi:real[1] "
                "m:real[1] inside:lgl[1] horiz:lgl[1]"},
};

namespace {

using namespace bgrp_word;

// The smallest and largest present value of n (NA skipped); false when none.
bool present_range(const float *x, int32_t n, float &lo, float &hi) {
    // Until a present value turns up, lo and hi stay as the caller set them. barset_ relies on
    // this by starting from NAN, so a matrix with no present value yields a NAN range.
    bool any = false;
    for (int32_t i = 0; i < n; i++) {
        if (std::isnan(x[i])) continue;
        if (!any || x[i] < lo) lo = x[i];
        if (!any || x[i] > hi) hi = x[i];
        any = true;
    }
    return any;
}

// A line between two points along the position axis p and the value axis v.
void line(float p1, float v1, float p2, float v2, bool horiz) {
    float x[2] = {p1, p2}, y[2] = {v1, v2};
    const int32_t two = 2;
    // Swapping the arguments lets one geometry serve both directions: line(1, 0, 1, 5, true) runs
    // from x 0, y 1 to x 5, y 1.
    if (horiz) linesz_(y, x, &two);
    else linesz_(x, y, &two);
}

// Takes the first two values as real and ignores further ones. With fewer than two it returns
// false and leaves lo and hi unchanged.
bool read_limits(int32_t entry, float &lo, float &hi) {
    entry = coerced(entry, OLD_S_REAL, false);
    if (entry_length(entry) < 2) return false;
    lo = real_values(entry)[0], hi = real_values(entry)[1];
    return true;
}

}  // namespace

extern "C" {

void barset_(float *h, const int32_t *nrow, const int32_t *nbars, const int32_t *group, const float *space,
             const int32_t *nspace, const float *width, const int32_t *nwidth, float *sp, float *w, float *vlo,
             float *vhi, float *plo, float *phi, float *m, const float *start, float *center,
             const int32_t *blocks) {
    const int32_t nb = *nbars;
    if (nb < 1) return;
    // Two spaces with real groups mean space[0] inside a group and space[1] before each group. For
    // space 0 and 1, groups of 3 and six bars, sp becomes 1, 0, 0, 1, 0, 0.
    if (*nspace == 2 && *group >= 2) {
        // The smaller of the two keeps the loop inside sp when a group is larger than the number
        // of bars.
        const int32_t g = std::min(*group, nb);
        sp[0] = space[1];
        for (int32_t i = 1; i < g; i++) sp[i] = space[0];
        for (int32_t i = g; i < nb; i++) sp[i] = sp[i % g];
    } else {
        // Otherwise the spaces are reused in turn, and an empty space vector means no gap.
        for (int32_t i = 0; i < nb; i++) sp[i] = *nspace > 0 ? space[i % *nspace] : 0;
    }
    for (int32_t i = 0; i < nb; i++) w[i] = *nwidth > 0 ? width[i % *nwidth] : 1;
    *m = mean_(w, nbars);
    *plo = *phi = *start;
    for (int32_t i = 0; i < nb; i++) {
        *phi = *phi + w[i] + sp[i] * *m;
        // phi is already the right edge of bar i here, so the centre lies half a width back.
        center[i] = *phi - 0.5f * w[i];
    }
    *phi = *phi + sp[0] * *m;
    // Stacking happens in place, and positive and negative pieces pile up separately from zero: 3,
    // -1, 2 becomes 3, -1, 5. Afterwards h holds levels, not heights. An NA is passed over and
    // does not break the sums above it.
    if (*blocks & 1) {
        for (int32_t j = 0; j < nb; j++) {
            float up = 0, down = 0;
            for (int32_t i = 0; i < *nrow; i++) {
                float &v = h[static_cast<size_t>(j) * static_cast<size_t>(*nrow) + static_cast<size_t>(i)];
                if (std::isnan(v)) continue;
                if (v >= 0) v = up += v;
                else v = down += v;
            }
        }
    }
    // The range over the present heights: an NA anywhere leaves it to the
    // others (all NA: NA, which the caller refuses).
    float lo = NAN, hi = NAN;
    present_range(h, *nrow * nb, lo, hi);
    // Bars grow from zero, so the range is widened to contain it: 2 to 5 becomes 0 to 5. A NAN
    // range fails these comparisons and passes through unchanged.
    if (lo > 0 && hi > 0) lo = 0;
    if (lo < 0 && hi < 0) hi = 0;
    *vlo = lo, *vhi = hi;
}

// Draws the base line, a line across the bar at each level, and the sides. A side shared by
// touching bars is drawn once, by the bar on its right, which is why the previous bar's extent is
// carried along in prev_lo and prev_hi.
void bardrw_(const float *h, const int32_t *nrow, const int32_t *nbars, const float *sp, const float *w,
             const float *plo, const float *phi, const float *m, const int32_t *inside, const int32_t *horiz) {
    const bool across = (*horiz & 1) != 0, in = (*inside & 1) != 0;
    line(*plo, 0, *phi, 0, across);
    float right = *plo, prev_lo = 0, prev_hi = 0;
    for (int32_t i = 0; i < *nbars; i++) {
        // Repeats the steps of barset_, so sp, w, m and plo must be the ones it produced or the
        // outlines leave the centres.
        const float left = right + sp[i] * *m;
        right = left + w[i];
        const float *col = h + static_cast<size_t>(i) * static_cast<size_t>(*nrow);
        for (int32_t r = 0; r < *nrow; r++)
            if (!std::isnan(col[r])) line(left, col[r], right, col[r], across);
        float lo = 0, hi = 0;
        // The sides always reach the base line: a column of levels 2 and 5 spans 0 to 5, and one
        // with only NA spans nothing.
        if (present_range(col, *nrow, lo, hi)) {
            if (hi < 0) hi = 0;
            if (lo > 0) lo = 0;
        } else {
            lo = hi = 0;
        }
        // Between touching bars without inside lines only the step is drawn. A bar of 5 after one
        // of 3 gets a line from 3 to 5, and equal bars get none.
        if (!in && sp[i] == 0 && i > 0) {
            if (hi != prev_hi) line(left, prev_hi, left, hi, across);
            if (lo != prev_lo) line(left, prev_lo, left, lo, across);
        } else {
            // With inside lines the shared side must cover both bars, since the previous one left
            // out its right side: extents 0 to 3 and -1 to 2 give a line from -1 to 3.
            float a = lo, b = hi;
            if (sp[i] == 0 && i > 0) a = std::min(a, prev_lo), b = std::max(b, prev_hi);
            line(left, a, left, b, across);
        }
        // The test for the last bar comes first so that sp[i + 1] is never read past the end.
        if (i == *nbars - 1 || sp[i + 1] != 0) line(right, hi, right, lo, across);
        prev_lo = lo, prev_hi = hi;
    }
}

}  // extern "C"

// Needs height, optargs and style; the other arguments have defaults. The shape and shading are
// settled first, then barset_ supplies the geometry for the limits, the drawing and the centres
// that go on to title.
int32_t zbarpl_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().barplot_name,
                {"height", "optargs", "style", "PAR", "width", "names", "legend", "space", "inside", "beside",
                 "horiz", "angle", "density", "col", "blocks", "histo", "axes", "erase", "xlim", "ylim"}))
        return 3;
    int32_t height = f.find("height", lookup::partial);
    if (!height) return f.fail("missing argument height ");
    int32_t optargs = f.find("optargs", lookup::partial);
    if (!optargs) return f.fail("missing argument optargs ");
    int32_t style = f.find("style", lookup::partial);
    if (!style) return f.fail("missing argument style ");
    f.take_par();
    int32_t width = 0, names = 0, legend = 0;
    {
        list_place place(f, optargs);
        width = real_arg(f, "width");
        if ((names = f.find("names", lookup::partial))) names = coerced(names, OLD_S_CHARACTER, false);
        if ((legend = f.find("legend", lookup::partial))) legend = coerced(legend, OLD_S_CHARACTER, false);
    }
    int32_t space = 0, angle = 0, density = 0, colour = 0;
    bool inside, beside, horiz, blocks, histo, axes, erase;
    {
        list_place place(f, style);
        space = real_arg(f, "space");
        inside = first_logical(f, "inside", true);
        beside = first_logical(f, "beside", false);
        horiz = first_logical(f, "horiz", false);
        angle = real_arg(f, "angle");
        density = real_arg(f, "density");
        colour = real_arg(f, "col");
        blocks = first_logical(f, "blocks", true);
        histo = first_logical(f, "histo", false);
        axes = first_logical(f, "axes", true);
        erase = first_logical(f, "erase", true);
    }
    std::vector<float> widths = width ? std::vector<float>(real_values(width), real_values(width) + entry_length(width))
                                      : std::vector<float>{1.0f};
    float start = 0;
    // Kept before the conversion below, because the check on the number of breaks needs the
    // original length.
    const size_t breaks = widths.size();
    // For a histogram the widths arrive as break points and become differences, with the first
    // break as the start: 0, 10, 30 gives start 0 and widths 10 and 20.
    if (histo) {
        start = widths[0];
        for (size_t i = 0; i + 1 < widths.size(); i++) widths[i] = widths[i + 1] - widths[i];
        if (widths.size() > 1) widths.pop_back();
    }

    // The shape: a vector without two extents is one row of bars.
    bool had_dim = false;
    if (item_address(height)[1] == OLD_S_REFERENCE) {
        const int32_t d = item_address(height)[3];
        const int32_t dim = dirfnd_(&d, "Dim");
        had_dim = dim && entry_length(dim) >= 2;
    }
    int32_t data = 0, dim = 0;
    const int32_t real = OLD_S_REAL, no_na = 1;
    coemas_(&height, &data, &dim, &real, &no_na);
    int32_t rows = item_address(item_address(dim)[3])[0];
    int32_t cols = entry_length(dim) > 1 ? item_address(item_address(dim)[3])[1] : 1;
    // had_dim tells a plain vector from a one-column matrix. Five plain values become one row of
    // five bars, while a 5 by 1 matrix stays a single bar of five pieces.
    if (cols == 1 && !had_dim) cols = rows, rows = 1;
    const int32_t total = rows * cols;
    // A 2 by 3 matrix gives three bars of two pieces when stacked; with beside it gives six bars
    // of one piece in groups of two. nrect is 6 either way.
    const int32_t nrow = beside ? 1 : rows, nbars = beside ? total : cols, group = beside ? rows : 1;
    const int32_t nrect = nrow * nbars;
    if (histo && breaks > 1 && breaks != static_cast<size_t>(nbars) + 1)
        return f.fail("Number of breaks must be one more than the number of bars");

    std::vector<float> dens = recycled(density, nrect, 5), fillc = recycled(colour, nrect, 0);
    std::vector<float> linec = fillc;
    bool any_filled = false, all_filled = true, all_solid = true;
    for (int32_t k = 0; k < nrect; k++) {
        const size_t i = static_cast<size_t>(k);
        // Colour 0 or density -1 marks an unfilled rectangle. Its density becomes -1 and its line
        // colour the current one, and a single such rectangle is enough to bring back the outlines
        // below.
        if (fillc[i] == 0 || dens[i] == -1) {
            dens[i] = -1;
            linec[i] = bgrp()[col];
            all_filled = false;
        } else {
            any_filled = true;
        }
        if (fillc[i] == 0 || dens[i] > 0) all_solid = false;
    }
    if (names && entry_length(names) != nbars) return f.fail("Wrong number of bar names");

    // A copy, because barset_ stacks in place and must not alter the stored data.
    std::vector<float> h(real_values(data), real_values(data) + total);
    std::vector<float> sp(static_cast<size_t>(nbars)), w(static_cast<size_t>(nbars)), center(static_cast<size_t>(nbars));
    const std::vector<float> space_v = space ? std::vector<float>(real_values(space), real_values(space) + entry_length(space))
                                             : std::vector<float>{0.2f};
    const int32_t nspace = static_cast<int32_t>(space_v.size()), nwidth = static_cast<int32_t>(widths.size());
    float vlo = 0, vhi = 0, plo = 0, phi = 0, m = 0;
    const int32_t bl = blocks;
    barset_(h.data(), &nrow, &nbars, &group, space_v.data(), &nspace, widths.data(), &nwidth, sp.data(), w.data(),
            &vlo, &vhi, &plo, &phi, &m, &start, center.data(), &bl);
    float xs[2] = {plo, phi}, ys[2] = {vlo, vhi};
    // Only the computed range is swapped for horizontal bars; xlim and ylim below refer to the
    // page's own x and y and replace it as given.
    if (horiz) std::swap(xs, ys);
    float xlo, xhi, ylo, yhi;
    const int32_t two = 2, no = 0;
    naxy2_(xs, ys, &two, &xlo, &xhi, &ylo, &yhi, &no, &no);
    const int32_t xlim = f.find("xlim", lookup::exact), ylim = f.find("ylim", lookup::exact);
    if (xlim && !read_limits(xlim, xlo, xhi)) return f.fail("xlim must hold two values");
    if (ylim && !read_limits(ylim, ylo, yhi)) return f.fail("ylim must hold two values");
    const int32_t nx = static_cast<int32_t>(bgrp()[lab]), ny = static_cast<int32_t>(bgrp()[lab + 1]);

    beginz_();
    const int32_t side1 = 1, side2 = 2, scale_only = 2;
    stdaxz_(&side2, " ", &ylo, &yhi, &ny, &scale_only, 1);
    stdaxz_(&side1, " ", &xlo, &xhi, &nx, &scale_only, 1);
    beginz_();
    const int32_t hz = horiz, in = inside;
    if (any_filled) {
        const std::vector<float> ang = recycled(angle, nrect, 45);
        bhtchz_(h.data(), &nrow, &nbars, center.data(), w.data(), &hz, nullptr, fillc.data(), ang.data(),
                dens.data());
        // bardrw_ also draws the base line but is skipped when all bars are solid, so it is drawn
        // here too.
        line(plo, 0, phi, 0, horiz);
    }
    if (!(all_filled && all_solid)) bardrw_(h.data(), &nrow, &nbars, sp.data(), w.data(), &plo, &phi, &m, &in, &hz);
    // Solid histogram bars would run together; outlining them in colour 0 at width 2 separates
    // them.
    if (histo && erase && all_filled && all_solid) {
        const bgrp_word_guard colour0(col, 0), width2(lwd, 2);
        bardrw_(h.data(), &nrow, &nbars, sp.data(), w.data(), &plo, &phi, &m, &in, &hz);
    }
    if (legend && any_filled) {
        const int32_t nl = entry_length(legend);
        // The shading arrays hold nrect values, so more legend strings would read past them.
        if (nl > nrect) return f.fail("More legends than bar components");
        std::vector<float> ang = recycled(angle, nrect, 45);
        std::vector<int32_t> strings(item_address(item_address(legend)[3]), item_address(item_address(legend)[3]) + nl);
        if (!horiz) {
            std::reverse(ang.begin(), ang.end());
            std::reverse(dens.begin(), dens.end());
            std::reverse(fillc.begin(), fillc.end());
            std::reverse(linec.begin(), linec.end());
            std::reverse(strings.begin(), strings.end());
        }
        const float *u = bgrp() + usr;
        // The legend is placed at the top, 70 percent along the x range: for x from 0 to 10 that
        // is 7.
        const float x = u[1] - 0.3f * (u[1] - u[0]), y = u[3];
        const std::vector<float> lty(static_cast<size_t>(nrect), 0.0f), lwd_v(static_cast<size_t>(nrect), -1.0f);
        const std::vector<float> marks(static_cast<size_t>(nrect), -1.0f);
        const int32_t one = 1, background = 0;
        legndz_(&nl, ang.data(), dens.data(), linec.data(), fillc.data(), lty.data(), lwd_v.data(), marks.data(),
                " ", 1, strings.data(), &x, &y, &one, &one, &background);
    }
    if (names) bnamez_(nullptr, nullptr, &nbars, &hz, center.data(), &vlo, item_address(item_address(names)[3]));
    if (axes) {
        // Forces the tick length negative whatever its sign was, so 0.02 and -0.02 both give -0.02
        // for the axes drawn here.
        const bgrp_word_guard ticks(tck, -std::fabs(bgrp()[tck]));
        const int32_t yes = 1, position = horiz ? 2 : 1, value = horiz ? 1 : 2;
        // Only a histogram has a numeric position axis; other bars get just the value axis. The
        // sides change places for horizontal bars.
        if (histo) saxisz_(&position, &yes, &yes);
        saxisz_(&value, &yes, &yes);
    }
    f.chain("title");
    f.add(new_reals(center.data(), nbars), "center");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
