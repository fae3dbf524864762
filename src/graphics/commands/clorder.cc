// The clorder command: a cluster tree reordered so that at every merge the
// member with the smaller mean of x comes first, with the leaf order that
// the reordered tree gives.
#include <vector>

#include "ffi/ffi.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/tree_args.h"
#include "stats/cluster/cluster.h"
#include "stats/classic/classic.h"

int32_t zclord_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().clorder_name, {"tree", "x"})) return 3;
    const int32_t tree = f.find("tree", lookup::partial);
    if (!tree) return f.fail("missing argument tree ");
    const int32_t xe = real_arg(f, "x");
    if (!xe) return f.fail("missing argument x ");
    if (const int32_t bad = f.check_leftovers()) return bad;
    tree_args t;
    if (const int32_t bad = read_tree(f, tree, t)) return bad;
    if (entry_length(xe) != t.N) return f.fail("Ordering vector must match number of items in tree");
    // treelv_ walks the tree from its last merge: each leaf and each merge
    // must be met once, or the walk would write past the order.
    if (const char *fault = tree_fault(t, t.N, true); *fault) return f.fail(fault);
    const float *x = real_values(xe);
    const int32_t merges = t.N - 1;
    std::vector<float> sum(static_cast<size_t>(merges));
    std::vector<int32_t> count(static_cast<size_t>(t.N));
    for (int32_t i = 0; i < merges; i++) {
        float s[2];
        int32_t c[2];
        const int32_t members[2] = {t.m1[i], t.m2[i]};
        for (int k = 0; k < 2; k++) {
            const int32_t m = members[k];
            c[k] = m < 0 ? 1 : count[static_cast<size_t>(m - 1)];
            s[k] = m < 0 ? x[-m - 1] : sum[static_cast<size_t>(m - 1)];
        }
        if (s[1] / c[1] < s[0] / c[0]) std::swap(t.m1[i], t.m2[i]);
        count[static_cast<size_t>(i)] = c[0] + c[1];
        sum[static_cast<size_t>(i)] = s[0] + s[1];
    }
    const int32_t order = new_integers(nullptr, t.N);
    treelv_(t.m1, t.m2, &t.N, item_address(item_address(order)[3]), count.data());
    const int32_t integer = OLD_S_INTEGER, rows = merges, two = 2, copy = 1;
    f.add(alcmasi_(&integer, &rows, &two, t.m1, &copy), "merge");
    f.add(t.height, "height");
    f.add(order, "order");
    return f.finish();
}
