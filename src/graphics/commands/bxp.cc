// The bxp command: box plots from precomputed statistics.  Its arguments
// come from three places (the call, the statistics list z and the style
// list), are checked against the number of boxes before the figure is
// started, and the boxes, value axis, outliers and labels are drawn; the
// box centres go on to title.  bxfors_ is the drawing of the boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Draws box plots from statistics computed beforehand. zbxp_ collects and checks the arguments,
// sets up the figure from the range of the data, and calls bxfors_ for the boxes and the value
// axis. Outliers, labels and the centres for title follow, all placed by bxxvz_ or bxlabz_ from
// the same widths so that they line up with the boxes. Character size and plotting character live
// in the shared graphics block, so code that changes them has to put them back.
KELB_ARG_SIGNATURES(commands_bxp_signatures) = {
    {"bxfors_", "stats:real[5*k] conf:real[2*k] k:int n:int[k] width:real[k] axes:lgl[1] boxwex:real[1] "
                "fill:real[2] medline:lgl[1] medchar:lgl[1] medlwd:real[1] medcol:real[1] medpch:real[1] "
                "confint:lgl[1] confcol:real[1] confangle:real[1] confdensity:real[1] confnotch:lgl[1] "
                "whisklty:real[1] staplelty:real[1] staplewex:real[1] staplehex:real[1]"},
};

namespace {

using namespace bgrp_word;

// The size of the box characters: the plot width shared by k boxes of s
// character widths each, s = 100 / k within [lo, hi].
float box_character_size(int32_t k, float hi) {
    // Many boxes get smaller characters. With hi 5, ten boxes give s 5 and a fiftieth of the plot
    // width, while a hundred boxes are held at s 2 and give a two-hundredth. k must be at least 1.
    const float s = std::clamp(100.0f / static_cast<float>(k), 2.0f, hi);
    return bgrp()[pin] / (static_cast<float>(k) * s);
}

// The plotting character of medpch or outpch: a string's first character,
// else the first number (the coercion reports an absent one).
float plotting_character(int32_t entry) {
    if (entry && item_address(entry)[1] == OLD_S_CHARACTER) {
        const char *s = first_string_of(entry);
        // The string "*" gives 42. The cast through unsigned char keeps codes above 127 from
        // turning negative.
        return static_cast<float>(static_cast<unsigned char>(s[0]));
    }
    if (!entry) {
        const int32_t zero = 0;
        entry = ientry_(&zero, &zero, &zero, &zero);
    }
    entry = coerced(entry, OLD_S_REAL, true);
    return entry_length(entry) > 0 ? real_values(entry)[0] : 0.0f;
}

// Returns 0 for an absent argument, which the callers test before reading values.
int32_t integers_arg(command_frame &f, const char *name) {
    const int32_t e = f.find(name, lookup::partial);
    return e ? coerced(e, OLD_S_INTEGER, false) : 0;
}

const int32_t *ints(int32_t entry) { return item_address(item_address(entry)[3]); }

}  // namespace

// Draws one box for each count that is not 0. Skipped boxes still hold their place, because the
// position comes from the index in the full set of widths.
extern "C" void bxfors_(const float *stats, const float *conf, const int32_t *k, const int32_t *n,
                        const float *width, const int32_t *axes, const float *boxwex, const float *fill,
                        const int32_t *medline, const int32_t *medchar, const float *medlwd, const float *medcol,
                        const float *medpch, const int32_t *confint, const float *confcol,
                        const float *confangle, const float *confdensity, const int32_t *confnotch,
                        const float *whisklty, const float *staplelty, const float *staplewex,
                        const float *staplehex) {
    // The hook length is 1 percent of the y range times staplehex: for y from 0 to 50 and
    // staplehex 1 it is 0.5.
    const float hook = (bgrp()[usr + 3] - bgrp()[usr + 2]) * 0.01f * *staplehex;
    // Saved because the boxes use their own character size; it is restored before the axis is
    // drawn, so the axis labels keep the normal size.
    const float saved_csi = bgrp()[cin + 1];
    const float size = std::min(box_character_size(*k, 5.0f), 0.3f);
    spcsiz_(&size);
    const bool notch = (*confint & 1) != 0;
    bool again = false;
    for (int32_t i = 0; i < *k; i++) {
        if (n[i] == 0) continue;
        const float *s = stats + 5 * i;
        // The statistics in order from top to bottom, with the notch limits placed on either side
        // of the median. Without notches, -999 fills their two places and conf is not read.
        const float box[7] = {s[0], s[1], notch ? conf[2 * i] : -999.0f, s[2], notch ? conf[2 * i + 1] : -999.0f,
                              s[3], s[4]};
        // Despite its name, this is 0 for the first box drawn and 1 for later ones. Skipped boxes
        // do not count, since again is set only after a call.
        const int32_t index = i + 1, first = again ? 1 : 0;
        float p = 0, w = 0;
        bxxvz_(k, &index, width, &first, &p, &w);
        again = true;
        // Everything scales with the box: for w 2 and boxwex 0.5, h is 1, the notch depth 0.5 and
        // the staple equal to staplewex.
        const float h = w * *boxwex, depth = h * 0.5f, staple = h * *staplewex;
        nbxnz_(box, &p, &h, fill, medline, medchar, medlwd, medcol, medpch, confint, confcol, confangle,
               confdensity, confnotch, &depth, whisklty, staplelty, &staple, &hook);
    }
    spcsiz_(&saved_csi);
    if (*axes & 1) {
        const int32_t side = 2, yes = 1;
        saxisz_(&side, &yes, &yes);
        boxz_();
    }
}

// Reads z first, then style, then the call's own arguments. Either list must be present, while
// stats is the only component that z cannot do without.
int32_t zbxp_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().bxp_name,
                {"z", "style", "stats", "conf", "n", "names", "out", "group", "boxwex", "boxcol", "medlwd",
                 "medcol", "medchar", "medpch", "medline", "confint", "confcol", "confangle", "confdensity",
                 "confnotch", "whisklty", "staplelty", "staplewex", "staplehex", "outchar", "outpch", "outline",
                 "outwex", "width", "varwidth", "axes", "ylim", "PAR"}))
        return 3;
    int32_t z = f.find("z", lookup::partial);
    if (!z) return f.fail("missing argument z ");
    coehis_(&z, &z);
    int32_t style = f.find("style", lookup::partial);
    if (!style) return f.fail("missing argument style ");
    coehis_(&style, &style);

    matrix_arg stats, conf;
    int32_t n = 0, names = 0, out = 0, group = 0;
    {
        // The inner scope limits the lookups to z. Components nobody asked for are reported before
        // it closes.
        list_place place(f, z);
        const int32_t s = f.find("stats", lookup::partial);
        if (!s) return f.fail("missing argument stats ");
        stats = matrix_of(s, false);
        if (const int32_t c = f.find("conf", lookup::partial)) conf = matrix_of(c, false);
        n = integers_arg(f, "n");
        if ((names = f.find("names", lookup::partial))) names = coerced(names, OLD_S_CHARACTER, false);
        out = real_arg(f, "out");
        group = real_arg(f, "group");
        if (int32_t bad = f.check_leftovers_of(place.directory())) return bad;
    }
    // The number of boxes comes from the columns of stats, and the other lengths are measured
    // against it.
    const int32_t K = stats.ncol;

    float boxwex, medlwd, medcol, confcol, confangle, confdensity, whisklty, staplelty, staplewex, staplehex, outwex;
    bool medchar, medline, confint, confnotch, outchar, outline;
    int32_t boxcol = 0, medpch = 0, outpch = 0;
    {
        list_place place(f, style);
        boxwex = first_real(f, "boxwex", 1);
        boxcol = real_arg(f, "boxcol");
        medlwd = first_real(f, "medlwd", 1);
        medcol = first_real(f, "medcol", 1);
        medchar = first_logical(f, "medchar", false);
        medpch = f.find("medpch", lookup::partial);
        medline = first_logical(f, "medline", false);
        confint = first_logical(f, "confint", false);
        confcol = first_real(f, "confcol", -1);
        confangle = first_real(f, "confangle", -1);
        confdensity = first_real(f, "confdensity", -1);
        confnotch = first_logical(f, "confnotch", false);
        whisklty = first_real(f, "whisklty", 1);
        staplelty = first_real(f, "staplelty", 1);
        staplewex = first_real(f, "staplewex", 1);
        staplehex = first_real(f, "staplehex", 1);
        outchar = first_logical(f, "outchar", false);
        outpch = f.find("outpch", lookup::partial);
        outline = first_logical(f, "outline", false);
        outwex = first_real(f, "outwex", 1);
    }
    // These are looked up after both list scopes have closed, so they come from the call itself.
    const int32_t width = real_arg(f, "width");
    const bool varwidth = first_logical(f, "varwidth", false);
    const bool axes = first_logical(f, "axes", true);
    const int32_t ylim = real_arg(f, "ylim");
    f.take_par();

    // The lengths are checked here, before the figure is started: the
    // drawing reads 5 statistics and 2 notch limits per box, a count and a
    // width per box, and one box number per outlier.
    if (K < 1 || stats.nrow != 5) return f.fail("stats must hold 5 values for each box");
    if (conf.data && entry_length(conf.data) != 2 * K) return f.fail("conf must hold 2 values for each box");
    if (n && entry_length(n) != K) return f.fail("n must hold one value for each box");
    if (width && entry_length(width) != K) return f.fail("width must hold one value for each box");
    // An absent vector counts as length 0, so out without group is refused unless out is empty.
    if ((out ? entry_length(out) : 0) != (group ? entry_length(group) : 0))
        return f.fail("out and group must have the same length");
    if (ylim && entry_length(ylim) < 2) return f.fail("ylim must hold two values");
    if (confint && !conf.data) return f.fail("Conf needed for notched boxes");
    // Without n each count is 1, so bxfors_ skips no box.
    std::vector<int32_t> counts(static_cast<size_t>(K), 1);
    if (n) std::copy(ints(n), ints(n) + K, counts.begin());
    std::vector<float> widths(static_cast<size_t>(K));
    // Given widths win, then square roots of the counts, then equal widths. Counts 4 and 9 give
    // widths 2 and 3, and a count of 0 is treated as 1.
    for (int32_t i = 0; i < K; i++)
        widths[static_cast<size_t>(i)] =
            width ? real_values(width)[i]
                  : varwidth ? std::sqrt(static_cast<float>(std::max(counts[static_cast<size_t>(i)], 1))) : 1.0f;
    double sum = 0;
    for (float w : widths) sum += w;
    // Written as a negated test so that a NAN sum is refused as well.
    if (!(sum > 0)) return f.fail("widths must add up to more than 0");
    const int32_t nout = out ? entry_length(out) : 0;
    std::vector<int32_t> box_of(static_cast<size_t>(nout));
    for (int32_t k = 0; k < nout; k++) {
        const float g = std::trunc(real_values(group)[k]);
        // The range is checked before the conversion to an integer, and the negated form also
        // catches NAN. A group value of 2.7 is cut to 2.
        if (!(g >= 1 && g <= static_cast<float>(K))) return f.fail("group values must lie between 1 and the number of boxes");
        box_of[static_cast<size_t>(k)] = static_cast<int32_t>(g);
    }

    beginz_();
    const float medcode = plotting_character(medpch), outcode = plotting_character(outpch);
    const float *bc = boxcol ? real_values(boxcol) : nullptr;
    const int32_t nbc = boxcol ? entry_length(boxcol) : 0;
    // One colour fills only the first place; a missing one is passed as -1.
    const float fill[2] = {nbc >= 1 ? bc[0] : -1.0f, nbc >= 2 ? bc[1] : -1.0f};
    const float *sv = real_values(stats.data), *cv = conf.data ? real_values(conf.data) : nullptr;
    float limits[2];
    if (ylim) {
        limits[0] = real_values(ylim)[0], limits[1] = real_values(ylim)[1];
    } else {
        // The limits start from the statistics and are then widened by notches and outliers, so
        // rangev_ has to come first.
        const int32_t all = 5 * K, two = 2 * K;
        rangev_(sv, &all, &limits[0], &limits[1]);
        if (confint) rangec_(cv, &two, &limits[0], &limits[1]);
        if (nout > 0) rangec_(real_values(out), &nout, &limits[0], &limits[1]);
    }
    const int32_t one = 1, two = 2;
    bxintz_(limits, &one, &two);
    // The text expansion relative to its base, noted before the boxes and outliers change the
    // character size and given back to spcexz_ before the labels.
    const float expansion = bgrp()[cex_abs] / bgrp()[base_cex];
    // Stands in when conf is absent, so bxfors_ still gets an array of full length.
    const std::vector<float> no_conf(static_cast<size_t>(2 * K), 0.0f);
    const int32_t ax = axes, ml = medline, mc = medchar, ci = confint, cn = confnotch;
    bxfors_(sv, cv ? cv : no_conf.data(), &K, counts.data(), widths.data(), &ax, &boxwex, fill, &ml, &mc, &medlwd,
            &medcol, &medcode, &ci, &confcol, &confangle, &confdensity, &cn, &whisklty, &staplelty, &staplewex,
            &staplehex);

    std::vector<float> px(static_cast<size_t>(nout)), half(static_cast<size_t>(nout));
    // Each outlier gets the position and width of its own box. box_of counts from 1, as bxxvz_ is
    // given it elsewhere.
    for (int32_t k = 0; k < nout; k++) {
        const int32_t again = k > 0 ? 1 : 0;
        bxxvz_(&K, &box_of[static_cast<size_t>(k)], widths.data(), &again, &px[static_cast<size_t>(k)],
               &half[static_cast<size_t>(k)]);
    }
    if (nout > 0 && outchar) {
        float *w = bgrp();
        const float saved_pch = w[pch], saved_csi = w[cin + 1];
        w[pch] = outcode;
        // Codes up to 18 get a size fitted to the number of boxes; higher codes keep the current
        // size.
        if (outcode <= 18) {
            // The upper bound is never below 0.11, because std::clamp needs its lower bound not to
            // exceed the upper one.
            const float size = std::clamp(box_character_size(K, 10.0f), 0.11f, std::max(saved_csi, 0.11f));
            spcsiz_(&size);
        }
        pointz_(px.data(), real_values(out), &nout);
        spcsiz_(&saved_csi);
        bgrp()[pch] = saved_pch;
    }
    if (nout > 0 && outline) {
        std::vector<float> x0(static_cast<size_t>(nout)), x1(static_cast<size_t>(nout));
        for (size_t k = 0; k < static_cast<size_t>(nout); k++) {
            // The line runs equally far to both sides of the centre: px 2 with a reach of 0.5 goes
            // from 1.5 to 2.5 at the outlier's value.
            const float reach = half[k] * boxwex * outwex;
            x0[k] = px[k] - reach, x1[k] = px[k] + reach;
        }
        segmtz_(x0.data(), real_values(out), x1.data(), real_values(out), &nout);
    }
    spcexz_(&expansion);
    std::vector<float> mid(static_cast<size_t>(K));
    // Centres are computed for all K boxes, including those left undrawn for a count of 0, so mid
    // has one value per column of stats.
    for (int32_t i = 0; i < K; i++) {
        const int32_t index = i + 1, again = i > 0 ? 1 : 0;
        float w = 0;
        bxxvz_(&K, &index, widths.data(), &again, &mid[static_cast<size_t>(i)], &w);
    }
    if (names) {
        if (entry_length(names) != K) return f.fail("Number of names should match number of boxes");
        const int32_t no = 0;
        bxlabz_(ints(names), &K, &no, widths.data());
    }
    f.chain("title");
    f.add(new_reals(mid.data(), K), "mid");
    f.hand_on_par();
    f.add_untaken();
    return f.finish();
}
