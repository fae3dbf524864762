// The plclust command: a dendrogram of a cluster tree.  treeco_ lays the
// tree out (leaf positions from the order, line ends, merge positions and
// heights), treepl_ draws the merges; with plot the command chains to
// labclust for the leaf labels and the axis, without it returns the layout.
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
#include "graphics/commands/commands_state.h"
#include "graphics/commands/tree_args.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(commands_plclust_signatures) = {
    {"treeco_", "m1:int[N-1] m2:int[N-1] height:real[N-1] order:int[N] N:int n:int unit:lgl[1] level:lgl[1] "
                "hmin:real[1] hang:real[1] x:real[n] y:real[n] xn:real[N-1] yn:real[N-1]"},
};

extern "C" {

void treeco_(const int32_t *m1, const int32_t *m2, float *height, const int32_t *order, const int32_t *N,
             const int32_t *n, const int32_t *unit, const int32_t *level, const float *hmin, const float *hang,
             float *x, float *y, float *xn, float *yn) {
    const int32_t merges = *N - 1, leaves = *n;
    if (merges < 1) return;
    for (int32_t i = 0; i < merges && height[i] < *hmin; i++) height[i] = *hmin;
    if ((*level & 1) && *N >= 2) {
        for (int32_t k = 0; k < merges;) {
            // Merge k opens a run; it goes on while a merge joins only
            // leaves and clusters made before k (merges are from 0 here).
            int32_t e = k;
            while (e + 1 < merges) {
                const int32_t a = m1[e + 1], b = m2[e + 1];
                if ((a > 0 && a - 1 >= k) || (b > 0 && b - 1 >= k)) break;
                e++;
            }
            std::fill(height + k, height + e + 1, height[e]);
            k = e + 1;
        }
    }
    if (*unit & 1) {
        yn[0] = 1;
        for (int32_t i = 1; i < merges; i++) yn[i] = yn[i - 1] + (height[i - 1] < height[i] ? 1.0f : 0.0f);
    } else {
        std::copy(height, height + merges, yn);
    }
    std::fill(x, x + leaves, -1.0f);
    std::fill(y, y + leaves, 0.0f);  // a placed leaf that no merge names ends at 0
    for (int32_t i = 0; i < *N; i++)
        if (order[i] >= 1 && order[i] <= leaves) x[order[i] - 1] = static_cast<float>(i + 1);
    const auto [lo, hi] = std::minmax_element(yn, yn + merges);
    const float drop = (*hi - *lo) * *hang;
    for (int32_t i = 0; i < merges; i++) {
        float sum = 0;
        for (const int32_t m : {m1[i], m2[i]}) {
            if (m < 0 && -m <= leaves) {
                y[-m - 1] = *hang > 0 ? yn[i] - drop : 0.0f;
                sum += x[-m - 1];
            } else if (m > 0 && m <= i) {
                sum += xn[m - 1];
            }
        }
        xn[i] = sum / 2;
    }
    for (int32_t j = 0; j < leaves; j++)
        if (x[j] < 0) y[j] = yn[0];
}

void treepl_(const int32_t *m1, const int32_t *m2, const int32_t *N, const float *x, const float *y,
             const float *xn, const float *yn, const int32_t *square) {
    for (int32_t i = 0; i < *N - 1; i++) {
        float px[2], py[2];
        const int32_t members[2] = {m1[i], m2[i]};
        for (int s = 0; s < 2; s++) {
            const int32_t m = members[s];
            px[s] = m < 0 ? x[-m - 1] : xn[m - 1];
            py[s] = m < 0 ? y[-m - 1] : yn[m - 1];
        }
        if (*square & 1) {
            const float lx[4] = {px[0], px[0], px[1], px[1]}, ly[4] = {py[0], yn[i], yn[i], py[1]};
            const int32_t four = 4;
            linesz_(lx, ly, &four);
        } else {
            const float lx[3] = {px[0], xn[i], px[1]}, ly[3] = {py[0], yn[i], py[1]};
            const int32_t three = 3;
            linesz_(lx, ly, &three);
        }
    }
}

}  // extern "C"

namespace {

using namespace bgrp_word;

// The characters of the label of leaf j: the string given, or its number.
size_t label_chars(int32_t labels, int32_t j) {
    if (labels && numode_(&labels) == OLD_S_CHARACTER) {
        if (j >= entry_length(labels)) return 0;
        return std::char_traits<char>::length(char_address(item_address(item_address(labels)[3])[j]));
    }
    size_t digits = 1;
    for (int32_t k = j + 1; k >= 10; k /= 10) digits++;
    return digits;
}

// The lower y limit that leaves room for each leaf's label, which labclust
// hangs from the leaf half a character below it: the labels may take one
// line of the margin, so that a long one is not cut off at the edge of the
// figure (and so by the next panel of a layout).  The plot region is laid
// out already; lo and hi are the heights' range.
float lower_limit_for_labels(int32_t labels, const float *y, const float *x, int32_t n, float lo, float hi) {
    const float *w = bgrp();
    const float height = w[pin + 1], cex = w[base_cex] > 0 ? w[cex_abs] / w[base_cex] : 1;
    const float char_w = w[cin] * cex, char_h = w[cin + 1] * cex;
    if (height <= 0 || hi <= lo) return lo;
    const float room = std::min(w[mai], char_h);
    const int32_t real = OLD_S_REAL;
    float limit = lo;
    for (int32_t j = 0; j < n; j++) {
        if (nnatst_(&x[j], &real)) continue;
        const size_t chars = label_chars(labels, j);
        if (chars == 0) continue;
        // the share of the plot region's height the label needs below its leaf
        const float need = std::min((static_cast<float>(chars) * char_w + char_h / 2 - room) / height, 0.9f);
        if (need <= 0) continue;
        limit = std::min(limit, (y[j] - need * hi) / (1 - need));
    }
    return limit;
}

}  // namespace

int32_t zplclu_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().plclust_name,
                {"tree", "hang", "unit", "level", "hmin", "square", "labels", "plot", "ylim", "PAR"}))
        return 3;
    const int32_t tree = f.find("tree", lookup::partial);
    if (!tree) return f.fail("missing argument tree ");
    const float hang = first_real(f, "hang", 0.1f);
    const int32_t unit = first_logical(f, "unit", false), level = first_logical(f, "level", false);
    const float hmin = first_real(f, "hmin", 0.0f);
    const int32_t square = first_logical(f, "square", true);
    int32_t labels = f.find("labels", lookup::partial);
    if (labels) labels = coerced(labels, numode_(&labels), false);
    const bool plot = first_logical(f, "plot", true);
    const int32_t ylim = real_arg(f, "ylim");
    f.take_par();
    tree_args t;
    if (const int32_t bad = read_tree(f, tree, t)) return bad;
    if (entry_length(t.order) < t.N) return f.fail("order must hold a leaf number for every leaf");
    int32_t n = 0;
    for (int32_t i = 0; i < t.N; i++) {
        if (t.o[i] < 1) return f.fail("order must hold leaf numbers from 1 up");
        n = std::max(n, t.o[i]);
    }
    for (int32_t i = t.N; i < entry_length(t.order); i++) n = std::max(n, t.o[i]);
    if (const char *fault = tree_fault(t, n, false); *fault) return f.fail(fault);
    const int32_t merges = t.N - 1;
    const int32_t x = new_reals(nullptr, n), y = new_reals(nullptr, n);
    const int32_t xn = new_reals(nullptr, merges), yn = new_reals(nullptr, merges);
    float *xv = real_values(x), *yv = real_values(y), *xnv = real_values(xn), *ynv = real_values(yn);
    treeco_(t.m1, t.m2, t.h, t.o, &t.N, &n, &unit, &level, &hmin, &hang, xv, yv, xnv, ynv);
    const int32_t real = OLD_S_REAL;
    for (int32_t j = 0; j < n; j++)
        if (xv[j] < 0) setna2_(&xv[j], &real);
    if (!plot) {
        f.add(x, "x");
        f.add(y, "y");
        f.add(xn, "xn");
        f.add(yn, "yn");
        return f.finish();
    }
    float lo, hi;
    if (ylim) {
        if (entry_length(ylim) < 2) return f.fail("ylim must hold two values");
        lo = real_values(ylim)[0], hi = real_values(ylim)[1];
    } else {
        rangev_(ynv, &merges, &lo, &hi);
        rangec_(yv, &n, &lo, &hi);
    }
    beginz_();
    if (!ylim) {
        bool shown = true;
        if (labels && numode_(&labels) != OLD_S_CHARACTER) {
            const int32_t l = coerced(labels, OLD_S_LOGICAL, true);
            shown = entry_length(l) > 0 && item_address(item_address(l)[3])[0] == 1;
        }
        if (shown) lo = lower_limit_for_labels(labels, yv, xv, n, lo, hi);
    }
    const int32_t left = 2, coordinates_only = 2, intervals = static_cast<int32_t>(bgrp()[bgrp_word::lab + 1]);
    const char blank = ' ';
    stdaxz_(&left, &blank, &lo, &hi, &intervals, &coordinates_only, 1);
    bgrp()[bgrp_word::usr] = 0;
    bgrp()[bgrp_word::usr + 1] = static_cast<float>(t.N + 1);
    zscalz_();
    treepl_(t.m1, t.m2, &t.N, xv, yv, xnv, ynv, &square);
    const int32_t logical = OLD_S_LOGICAL, one = 1, yes = 1;
    f.chain("labclust");
    f.add(x, "x");
    f.add(y, "y");
    f.add(alcvesl_(&logical, &one, &yes, &one), "axis");
    f.add(labels ? labels : alcvesl_(&logical, &one, &yes, &one), "labels");
    f.add(xn, "xn");
    f.add(yn, "yn");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
