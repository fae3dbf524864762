// Merge trees and classifications of the model-based agglomeration: the
// signed encoding, the leaf order and the incremental cuts, on trees
// small enough to work by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stats/cluster/mclust.h"

namespace {

using ivec = std::vector<int32_t>;

struct tree {
    ivec merge, order;
};

tree grow(ivec merge) {
    int32_t n = static_cast<int32_t>(merge.size() / 2 + 1);
    ivec order(n), work(n);
    mtree_(&n, merge.data(), order.data(), work.data());
    return {merge, order};
}

ivec cut(const ivec &merge, int32_t ncl, int32_t cur, ivec &stage, ivec &label) {
    int32_t n = static_cast<int32_t>(label.size());
    mclass_(&n, &ncl, &cur, merge.data(), stage.data(), label.data());
    return label;
}

TEST(MergeTree, SignsStagesAndOrdersLeaves) {
    // (1,2), (3,4), (1,3): two pairs, then the pairs joined.
    tree a = grow({1, 2, 3, 4, 1, 3});
    EXPECT_EQ(a.merge, (ivec{-1, -2, -3, -4, 1, 2}));
    EXPECT_EQ(a.order, (ivec{1, 2, 3, 4}));
    // (2,3), (1,2): observation 1 joins a cluster and goes first.
    tree b = grow({2, 3, 1, 2});
    EXPECT_EQ(b.merge, (ivec{-2, -3, -1, 1}));
    EXPECT_EQ(b.order, (ivec{1, 2, 3}));
    // A chain where the later observations join: the leaf order follows it.
    tree c = grow({3, 4, 2, 3, 1, 2});
    EXPECT_EQ(c.merge, (ivec{-3, -4, -2, 1, -1, 2}));
    EXPECT_EQ(c.order, (ivec{1, 2, 3, 4}));
}

TEST(MergeTree, CutsAreIncremental) {
    tree a = grow({1, 2, 3, 4, 1, 3});
    ivec stage(3), label(4);
    EXPECT_EQ(cut(a.merge, 3, 4, stage, label), (ivec{1, 1, 3, 4}));
    ivec once_stage(3), once(4);
    ivec two = cut(a.merge, 2, 4, once_stage, once);
    EXPECT_EQ(two, (ivec{1, 1, 3, 3}));
    // From the three-cluster state down to two gives the same labels.
    EXPECT_EQ(cut(a.merge, 2, 3, stage, label), two);
    // Asking for as many clusters as held changes nothing.
    EXPECT_EQ(cut(a.merge, 2, 2, stage, label), two);
    EXPECT_EQ(cut(a.merge, 1, 2, stage, label), (ivec{1, 1, 1, 1}));
}

}  // namespace
