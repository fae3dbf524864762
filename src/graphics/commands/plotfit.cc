// The plotfit command: an additive two-way fit (overall value, row and
// column effects, residuals) drawn as a grid turned by 45 degrees, each
// fitted value at its own height and at the horizontal position row effect
// minus column effect; residuals beyond a cut-off as vertical strokes.
// pltfit_ computes the segments; the command draws them with equal scales,
// the left axis and the line labels, and chains to title.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Turns row and column effects into line end points, then draws and labels them from one shared
// table. pltfit_ fills that table in a fixed order, column lines, row lines, residual strokes, and
// hands back g, the end of the grid lines, and t, the end of everything. zplotf_ depends on that
// order both to split the drawing and to match labels to lines. It checks its arguments before
// beginz_, so a bad one fails with no figure begun. Later direct writes to usr and xpd are each
// followed by zscalz_.
KELB_ARG_SIGNATURES(commands_plotfit_signatures) = {
    {"pltfit_", "row:real[nr] nr:int col:real[nc] nc:int grand:real[1] w:real[1] resid:real[ldr*nc] ldr:int "
                "c:real[1] table:real[4*L] L:int t:int[1] g:int[1]"},
};

// With e = (1 + w * row) * col, a cell lies at x = row - e and y = row + e + grand, so y is the
// fitted value grand + row + col + w * row * col. For row 1, col 2, grand 10 and w 0.5, e is 3 and
// the cell is at (-2, 14). With one effect fixed, both coordinates are linear in the other, so two
// end points give the whole line.
extern "C" void pltfit_(const float *row, const int32_t *nr, const float *col, const int32_t *nc, const float *grand,
                        const float *w, const float *resid, const int32_t *ldr, const float *c, float *table,
                        const int32_t *L, int32_t *t, int32_t *g) {
    const int32_t real = OLD_S_REAL;
    float alo, ahi, blo, bhi;
    narang_(row, nr, &alo, &ahi);
    narang_(col, nc, &blo, &bhi);
    const float m = *grand, W = *w;
    int32_t k = 0;
    // Row k of the L by 4 table, stored by columns.
    auto segment = [&](float x0, float x1, float y0, float y1) {
        // A full table drops further segments, so k, and with it g and t, cannot pass L.
        if (k >= *L) return;
        table[k] = x0, table[k + *L] = x1, table[k + 2 * *L] = y0, table[k + 3 * *L] = y1;
        k++;
    };
    // Each column line runs from the smallest to the largest row effect. A missing effect takes no
    // table row, so g can be less than nr + nc.
    for (int32_t j = 0; j < *nc; j++) {
        if (nnatst_(&col[j], &real)) continue;
        const float p = (1 + W * alo) * col[j], q = (1 + W * ahi) * col[j];
        segment(alo - p, ahi - q, alo + p + m, ahi + q + m);
    }
    for (int32_t i = 0; i < *nr; i++) {
        if (nnatst_(&row[i], &real)) continue;
        const float f = 1 + W * row[i];
        segment(row[i] - f * blo, row[i] - f * bhi, row[i] + f * blo + m, row[i] + f * bhi + m);
    }
    *g = k;
    if (*c >= 0)
        for (int32_t i = 0; i < *nr; i++)
            for (int32_t j = 0; j < *nc; j++) {
                const float r = resid[static_cast<long>(j) * *ldr + i];
                if (nnatst_(&r, &real)) continue;
                // The fitted height h already holds the w term, so it is taken out of the residual
                // and the stroke ends at grand + row + col + resid. For row 1, col 2, grand 10, w
                // 0.5 and residual 3, d is 3 - 1 = 2 and the stroke runs from 14 to 16.
                const float d = r - W * row[i] * col[j];
                // Written as a negation so that a NaN d, as from a missing effect, is skipped too.
                if (!(std::fabs(d) > *c)) continue;
                const float e = (1 + W * row[i]) * col[j], h = row[i] + e + m;
                segment(row[i] - e, row[i] - e, h, h + d);
            }
    *t = k;
}

namespace {

using namespace bgrp_word;

// Labels for n lines: the given strings recycled, or "Row 1", "Row 2" ...
std::vector<std::string> line_labels(int32_t given, int32_t n, const char *word) {
    std::vector<std::string> out;
    // An empty vector counts as none given, which also keeps i % m from dividing by zero.
    const int32_t m = given ? entry_length(given) : 0;
    for (int32_t i = 0; i < n; i++)
        out.push_back(m > 0 ? char_address(item_address(item_address(given)[3])[i % m])
                            : std::string(word) + " " + std::to_string(i + 1));
    return out;
}

}  // namespace

int32_t zplotf_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().plotfit_name, {"fit", "w", "c", "rowlab", "collab", "grid", "ylim", "PAR"}))
        return 3;
    const int32_t fit = f.find("fit", lookup::partial);
    if (!fit) return f.fail("missing argument fit ");
    int32_t row = component_of(fit, "row");
    if (!row) return f.fail("missing structure row ");
    row = coerced(row, OLD_S_REAL, true);
    int32_t col = component_of(fit, "col");
    if (!col) return f.fail("missing structure col ");
    col = coerced(col, OLD_S_REAL, true);
    int32_t grand = component_of(fit, "grand");
    if (!grand) return f.fail("missing structure grand ");
    grand = coerced(grand, OLD_S_REAL, false);
    int32_t resid = component_of(fit, "resid");
    if (!resid) return f.fail("missing structure resid ");
    resid = coerced(resid, OLD_S_REAL, true);
    // The defaults give a purely additive fit and, c being negative, no residual strokes.
    const float w = first_real(f, "w", 0.0f), c = first_real(f, "c", -1.0f);
    int32_t rowlab = f.find("rowlab", lookup::partial);
    if (rowlab) rowlab = coerced(rowlab, OLD_S_CHARACTER, false);
    int32_t collab = f.find("collab", lookup::partial);
    if (collab) collab = coerced(collab, OLD_S_CHARACTER, false);
    const bool grid = first_logical(f, "grid", true);
    const int32_t ylim = real_arg(f, "ylim", lookup::exact);
    f.take_par();
    const int32_t nr = entry_length(row), nc = entry_length(col);
    if (entry_length(grand) < 1) return f.fail("grand must hold a value");
    // The residuals are read as an nr by nc table.
    if (static_cast<long>(entry_length(resid)) < static_cast<long>(nr) * nc)
        return f.fail("resid must hold a value for every row and column");
    if (ylim && entry_length(ylim) < 2) return f.fail("ylim must hold two values");
    // Upper bound on the segments: a 3 by 4 fit needs 7 rows, or 19 when strokes are wanted.
    const int32_t L = nr + nc + (c >= 0 ? nr * nc : 0);
    if (L < 1) return f.fail("The fit has no rows and no columns");
    std::vector<float> table(static_cast<size_t>(L) * 4);
    int32_t t = 0, g = 0;
    pltfit_(real_values(row), &nr, real_values(col), &nc, real_values(grand), &w, real_values(resid), &nr, &c,
            table.data(), &L, &t, &g);
    // The columns are L apart, not t, though only the first t rows are filled.
    const float *x0 = table.data(), *x1 = x0 + L, *y0 = x0 + 2 * L, *y1 = x0 + 3 * L;
    float ylo, yhi, xlo, xhi;
    if (ylim) ylo = real_values(ylim)[0], yhi = real_values(ylim)[1];
    else rangev_(y0, &t, &ylo, &yhi);
    rangec_(y1, &t, &ylo, &yhi);
    rangev_(x0, &t, &xlo, &xhi);
    rangec_(x1, &t, &xlo, &xhi);
    const float margin = 0.01f * (xhi - xlo);
    xlo -= margin, xhi += margin;
    beginz_();
    const int32_t left = 2, set_and_draw = 3, intervals = static_cast<int32_t>(bgrp()[lab + 1]);
    const char blank = ' ';
    stdaxz_(&left, &blank, &ylo, &yhi, &intervals, &set_and_draw, 1);
    bgrp()[usr] = xlo, bgrp()[usr + 1] = xhi;
    zscalz_();
    {
        // Equal inches per unit on both axes give the 45 degree grid. The axis with the larger
        // scale has its range widened about its middle, so nothing is cut off. With a 6 by 4 inch
        // region and ranges of 3 and 4, ux is 2 and uy is 1; half becomes 6 / 1 / 2 = 3, and x
        // spans 6 units at 1 inch each.
        const float ux = bgrp()[uin], uy = bgrp()[uin + 1], px = bgrp()[pin], py = bgrp()[pin + 1];
        float *u = bgrp() + usr;
        if (ux > uy) {
            const float mid = (u[0] + u[1]) / 2, half = px / uy / 2;
            u[0] = mid - half, u[1] = mid + half;
        } else {
            const float mid = (u[2] + u[3]) / 2, half = py / ux / 2;
            u[2] = mid - half, u[3] = mid + half;
        }
        zscalz_();
    }
    const bool strokes = t > g;
    {
        // The grid is dashed only when there are strokes to tell it from.
        bgrp_word_guard dashed(lty, strokes ? 2.0f : bgrp()[lty]);
        if (grid && g > 0) segmtz_(x0, y0, x1, y1, &g);
    }
    if (strokes) {
        bgrp_word_guard red(col, 2);
        const int32_t n = t - g;
        segmtz_(x0 + g, y0 + g, x1 + g, y1 + g, &n);
    }
    {
        // Labels stand beyond the line ends and may leave the plot region, so xpd is opened for
        // them and put back afterwards.
        const bool wide = bgrp()[xpd] > 0.5f;
        bgrp()[xpd] = 1;
        zscalz_();
        const float cx = bgrp()[cxy], hy = bgrp()[cxy + 1] / 2;
        const int32_t real = OLD_S_REAL;
        const float *a = real_values(row), *b = real_values(col);
        int32_t columns = 0, rows = 0;
        // Counts only the effects that got a line, so that k below steps through the table rows
        // exactly.
        for (int32_t j = 0; j < nc; j++) columns += !nnatst_(&b[j], &real);
        for (int32_t i = 0; i < nr; i++) rows += !nnatst_(&a[i], &real);
        const std::vector<std::string> cl = line_labels(collab, columns, "Col"), rl = line_labels(rowlab, rows, "Row");
        for (int32_t k = 0; k < columns + rows; k++) {
            const bool column = k < columns;
            const std::string &text = column ? cl[static_cast<size_t>(k)] : rl[static_cast<size_t>(k - columns)];
            if (text.empty()) continue;
            // Column lines are labelled at their higher end, row lines at
            // their right end; the ending point on a tie.
            const bool start = column ? y0[k] > y1[k] : x0[k] > x1[k];
            // One character to the right of the end, then half a line up for columns and down for
            // rows. With w 0 a row line starts at row - blo, its right end, so the start is the
            // end labelled.
            const float x = (start ? x0[k] : x1[k]) + cx;
            const float y = (start ? y0[k] : y1[k]) + (column ? hy : -hy);
            textlz_(&x, &y, text.c_str(), text.size());
        }
        bgrp()[xpd] = wide ? 1.0f : 0.0f;
        zscalz_();
    }
    f.chain("title");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
