// The boxplot command: groups gathered from the unnamed arguments (vectors,
// or lists of them), each group's five box statistics, notch limits and
// outliers (bxstat_, vstat_), returned as a list or handed to bxp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "builtins/builtins.h"
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Computes box plot statistics for any number of groups. zboxpl_ gathers the groups and calls
// bxstat_ on each, which sorts the values and passes them to vstat_ for the quartiles, whisker
// ends and notch limits. Outliers wait in one stack block per group until they are joined into a
// single vector. The results form one list, which is either the value of the command or the input
// of bxp.
KELB_ARG_SIGNATURES(commands_boxplot_signatures) = {
    {"bxstat_", "x:real[n] n:int nout:int[1] iout:int[1] stats:real[5] conf:real[2] reach:real[1]"},
    {"vstat_", "x:real[n] n:int stats:real[5] conf:real[2] reach:real[1] nlo:int[1] ihi:int[1]"},
};

namespace {

// A group without values keeps its place in the order, with a count of 0 and zero statistics.
struct group {
    int32_t values = 0;  // real vector entry without NA, or 0 for NULL
    int32_t name = 0;    // default name (string index)
};

// A group's values coerced to real with the NA values taken out.
int32_t present_values(int32_t entry) {
    entry = coerced(entry, OLD_S_REAL, true);
    naout_(&entry);
    return entry;
}

// The first word of an entry holds its name as a string index; 0 and 1 are not names, since 0
// means untaken and unnamed and 1 marks an entry as taken.
int32_t entry_name(const int32_t *w) { return w[0] > 1 ? w[0] : 0; }

}  // namespace

extern "C" {

// Needs x in ascending order and at least one value. The statistics run downwards: upper whisker,
// upper quartile, median, lower quartile, lower whisker. For 1, 2, 3, 4, 100 with quartiles 4 and
// 2 and reach 1.5, the fences are 7 and -1, so the whiskers end at 4 and 1, nlo is 0 and ihi is 5.
void vstat_(const float *x, const int32_t *n, float *stats, float *conf, const float *reach, int32_t *nlo,
            int32_t *ihi) {
    const int32_t count = *n, three = 3;
    const float p[3] = {0.75f, 0.5f, 0.25f};
    qantle_(x, n, stats + 1, p, &three);
    if (*reach > 0) {
        // The fences are kept in double: a value equal to a fence stays inside.
        const double d = static_cast<double>(*reach) * (static_cast<double>(stats[1]) - stats[3]);
        const double lower = stats[3] - d, upper = stats[1] + d;
        int32_t lo = 0;
        while (lo < count && x[lo] < lower) lo++;
        int32_t hi = count;  // one past the largest value inside, 1-based: hi + 1
        while (hi > 0 && x[hi - 1] > upper) hi--;
        *nlo = lo;
        *ihi = hi + 1;
        // Should no value pass a fence, the whisker falls back to an end of the data and the index
        // stays in range.
        stats[4] = lo < count ? x[lo] : x[count - 1];
        stats[0] = hi > 0 ? x[hi - 1] : x[0];
    } else {
        // Without a positive reach the whiskers go to the extremes, and these two indexes make the
        // outlier count in bxstat_ come to 0.
        stats[0] = x[count - 1], stats[4] = x[0];
        *nlo = 0, *ihi = count + 1;
    }
    // 1.25 I rounded to single, the rest of the half-width in double.
    const float spread = 1.25f * (stats[1] - stats[3]);
    // For quartiles 2 apart and 4 values, spread is 2.5 and h is 4.25 / 2.7, about 1.57. The upper
    // limit goes into conf[0], the lower into conf[1].
    const double h = 1.7 * static_cast<double>(spread) / (1.35 * std::sqrt(static_cast<double>(std::max(count, 1))));
    conf[0] = static_cast<float>(stats[2] + h);
    conf[1] = static_cast<float>(stats[2] - h);
}

// Sorts x in place, so the caller's values are reordered. The outliers are then simply the two
// ends of x, and their block is returned as a stack index in iout.
void bxstat_(float *x, const int32_t *n, int32_t *nout, int32_t *iout, float *stats, float *conf,
             const float *reach) {
    *iout = 0;
    *nout = 0;
    // An empty group must stop here, because vstat_ reads the first and last value.
    if (*n <= 0) {
        std::fill(stats, stats + 5, 0.0f);
        conf[0] = conf[1] = 0;
        return;
    }
    osort(x, const_cast<int32_t *>(n));
    int32_t nlo = 0, ihi = 0;
    vstat_(x, n, stats, conf, reach, &nlo, &ihi);
    *nout = nlo + (*n - ihi + 1);
    // iout stays 0 without outliers, so callers have to look at nout before using it.
    if (*nout <= 0) return;
    const int32_t real = OLD_S_REAL;
    *iout = jstkgt_(nout, &real);
    float *out = reinterpret_cast<float *>(item_address(*iout));
    std::copy(x, x + nlo, out);
    // ihi counts from 1, hence the step back: with 5 values and ihi 5, only x[4] is copied, after
    // the nlo low ones.
    std::copy(x + ihi - 1, x + *n, out + nlo);
}

}  // extern "C"

// Takes the options by exact name and treats each remaining unnamed argument as data. Without plot
// the list's components become the value; otherwise the list goes on to bxp.
int32_t zboxpl_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().boxplot_name, {"range", "plot", "style", "names"})) return 3;
    const float range = first_real(f, "range", 1.0f, lookup::exact);
    const bool plot = first_logical(f, "plot", true, lookup::exact);
    int32_t style = f.find("style", lookup::exact);
    if (!style) return f.fail("missing keyword arg style ");
    coehis_(&style, &style);

    std::vector<group> groups;
    const int32_t count = item_address(f.args)[DIR_COUNT];
    for (int32_t i = 1; i <= count; i++) {
        const int32_t e = gtenty_(&f.args, &i);
        int32_t *w = item_address(e);
        // A nonzero first word means the argument is named or already taken, so it is no data; the
        // 1 stored next marks this one as taken.
        if (w[0] != 0) continue;
        w[0] = 1;
        // A list contributes one group for each component, so vectors and lists can be mixed in
        // one call.
        if (w[1] != OLD_S_NULL && numode_(&e) == OLD_S_REFERENCE) {
            const int32_t d = item_address(deref_(&e))[3];
            const int32_t copy = cpdir_(&d);
            for (int32_t k = 1; k <= item_address(copy)[DIR_COUNT]; k++) {
                const int32_t c = gtenty_(&copy, &k);
                const int32_t *cw = item_address(c);
                if (cw[0] == 1) continue;
                group g;
                g.name = cw[1] == OLD_S_REFERENCE ? f.structure_name(c) : 0;
                // structure_name(0) is the index that stands for no name, so a match is turned
                // into 0 and the component's own name is tried next.
                if (g.name == f.structure_name(0)) g.name = 0;
                if (!g.name) g.name = entry_name(cw);
                if (cw[1] != OLD_S_NULL) g.values = present_values(c);
                groups.push_back(g);
            }
            continue;
        }
        group g;
        g.name = f.structure_name(e);
        if (g.name == f.structure_name(0)) g.name = 0;
        if (w[1] != OLD_S_NULL) g.values = present_values(e);
        groups.push_back(g);
    }
    if (groups.empty()) return f.fail("no data ");
    const int32_t K = static_cast<int32_t>(groups.size());

    int32_t names = f.find("names", lookup::partial);
    // Groups start out with the no-name string; given names replace all of them, otherwise default
    // names are filled in below.
    std::vector<int32_t> name_of(static_cast<size_t>(K), f.structure_name(0));
    if (names) {
        names = coerced(names, OLD_S_CHARACTER, false);
        if (entry_length(names) != K) return f.fail("Should be as many names as boxplots");
        const int32_t *v = item_address(item_address(names)[3]);
        std::copy(v, v + K, name_of.begin());
    }
    std::vector<float> stats(static_cast<size_t>(5 * K), 0.0f), conf(static_cast<size_t>(2 * K), 0.0f);
    std::vector<int32_t> n(static_cast<size_t>(K), 0), nout(static_cast<size_t>(K), 0), block(static_cast<size_t>(K), 0);
    // The default range of 1 puts the fences 1.5 quartile distances out; a range of 0 extends the
    // whiskers to the extremes.
    const float reach = 1.5f * range;
    int32_t total = 0;
    for (int32_t k = 0; k < K; k++) {
        const group &g = groups[static_cast<size_t>(k)];
        if (!g.values) continue;
        n[static_cast<size_t>(k)] = entry_length(g.values);
        // A default name is used only for a group with values and when no names were given.
        if (!names && n[static_cast<size_t>(k)] > 0 && g.name) name_of[static_cast<size_t>(k)] = g.name;
        bxstat_(real_values(g.values), &n[static_cast<size_t>(k)], &nout[static_cast<size_t>(k)],
                &block[static_cast<size_t>(k)], &stats[static_cast<size_t>(5 * k)],
                &conf[static_cast<size_t>(2 * k)], &reach);
        total += nout[static_cast<size_t>(k)];
    }

    new_list z;
    const int32_t real = OLD_S_REAL, five = 5, two = 2, copy = 1;
    z.add(alcmasr_(&real, &five, &K, stats.data(), &copy), "stats");
    z.add(new_integers(n.data(), K), "n");
    z.add(alcmasr_(&real, &two, &K, conf.data(), &copy), "conf");
    z.add(new_strings(name_of.data(), K), "names");
    // out and group exist only when there are outliers. Two in the first group and one in the
    // third give group 1, 1, 3.
    if (total > 0) {
        std::vector<float> out;
        std::vector<int32_t> grp;
        for (int32_t k = 0; k < K; k++) {
            const int32_t m = nout[static_cast<size_t>(k)];
            if (m <= 0) continue;
            const float *b = reinterpret_cast<const float *>(item_address(block[static_cast<size_t>(k)]));
            out.insert(out.end(), b, b + m);
            grp.insert(grp.end(), static_cast<size_t>(m), k + 1);
        }
        z.add(new_reals(out.data(), total), "out");
        z.add(new_integers(grp.data(), total), "group");
    }
    const int32_t list = z.reference();
    if (!plot) {
        // The statistics list itself is the value.
        const int32_t d = item_address(list)[3];
        for (int32_t i = 1; i <= item_address(d)[DIR_COUNT]; i++) {
            const int32_t c = gtenty_(&d, &i);
            // The component's name is stored as a string index and is turned into text for the
            // result.
            f.add(c, char_address(item_address(c)[0]));
        }
        return f.finish();
    }
    f.chain("bxp");
    f.add(list, "z");
    f.add(style, "style");
    f.add_untaken();
    return f.finish();
}
