// Reading and checking a cluster tree (see tree_args.h).
#include "graphics/commands/tree_args.h"

#include <vector>

#include "ffi/ffi.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/matrix_args.h"
#include "stats/classic/classic.h"

// Takes a cluster tree apart into typed vectors and tests that its merges can be followed.
// read_tree finds and converts the three components, fixes N from the number of heights and fills
// the pointers; tree_fault then relies on N, m1 and m2, so it must come after a successful
// read_tree. The length of order is not compared with N here.
int32_t read_tree(command_frame &f, int32_t tree, tree_args &t) {
    int32_t merge = component_of(tree, "merge");
    if (!merge) return f.fail("missing structure merge ");
    int32_t dim = 0;
    const int32_t integer = OLD_S_INTEGER, naok = 1;
    coemas_(&merge, &t.merge, &dim, &integer, &naok);
    dim = coerced(dim, OLD_S_INTEGER, false);
    const int32_t *d = item_address(item_address(dim)[3]);
    const int32_t rows = d[0], cols = entry_length(dim) > 1 ? d[1] : 1;
    const int32_t height = component_of(tree, "height");
    if (!height) return f.fail("missing structure height ");
    t.height = coerced(height, OLD_S_REAL, true);
    const int32_t order = component_of(tree, "order");
    if (!order) return f.fail("missing structure order ");
    t.order = coerced(order, OLD_S_INTEGER, true);
    const int32_t merges = entry_length(t.height);
    if (merges < 1) return f.fail("The tree has no merges");
    if (cols != 2 || rows != merges) return f.fail("merge must have two columns and one row per height");
    t.N = merges + 1;
    t.m1 = item_address(item_address(t.merge)[3]);
    // The matrix is stored by columns, so the second column starts one column length after the
    // first.
    t.m2 = t.m1 + rows;
    t.h = real_values(t.height);
    t.o = item_address(item_address(t.order)[3]);
    return 0;
}

const char *tree_fault(const tree_args &t, int32_t leaves, bool once) {
    // Leaves are numbered from 1, so slot 0 stays unused.
    std::vector<char> leaf_used(static_cast<size_t>(leaves > 0 ? leaves : 0) + 1, 0);
    std::vector<char> merge_used(static_cast<size_t>(t.N), 0);
    for (int32_t i = 1; i < t.N; i++)
        for (const int32_t v : {t.m1[i - 1], t.m2[i - 1]}) {
            // NA is the most negative integer: out of range like any other.
            if (v < 0 && v >= -leaves) {
                if (once && leaf_used[static_cast<size_t>(-v)]++) return "merge uses a leaf twice";
            } else if (v > 0 && v < i) {
                if (once && merge_used[static_cast<size_t>(v)]++) return "merge uses a cluster twice";
            } else {
                return "merge entries must be leaves -1 to -n or clusters made in earlier rows";
            }
        }
    return "";
}
