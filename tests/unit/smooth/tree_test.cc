// The tree routines against independent references (golden/make_tree.py:
// scikit-learn's trees on continuous predictors, a brute-force search over
// level subsets for factor splits), with the table checks and the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "smooth/tree.h"

namespace {

using kelb_test::error_of;
using dvec = std::vector<double>;
using ivec = std::vector<int32_t>;

// x holds the predictors one column after another, three of them as the growing test passes them.
// partition gives each observation's leaf as numbered by canonical, and mean and dev repeat the
// leaf's value for each observation, so neither depends on the order of rows in the table.
struct tree_case {
    const char *what;
    int32_t nclass, minsize, mincut, nleaves;
    dvec x, y;
    ivec partition;
    dvec mean, dev;
};
// One factor predictor, coded 1..nlev in level. side has one entry per level: 1 and -1 for the two
// sides of the split, another value for a level that does not occur.
struct factor_case {
    const char *what;
    int32_t n, nlev, nclass;
    dvec level, y;
    ivec side;
};

// Entry t describes the tree after t pruning steps, with entry 0 the unpruned one.
struct prune_case {
    ivec size;
    dvec dev, k;
};

#include "golden/tree_golden.inc"

// A grown tree's table, sized as the S function sizes it.
struct grown {
    long rows = 0;
    // where holds 1-based row positions in this table, not node numbers; the two part company once
    // a branch stops early, as node 6 in row 4 of small_tree does.
    ivec node, var, count, where;
    // Pointers to the split labels, null until grow sets them. The tests read them after grow_tree
    // has returned, so the text must outlive that call.
    std::vector<char *> left, right;
    dvec dev, fitted, prob;
    ivec levels;
};

// levels has one entry per predictor, 0 for a numeric one and the level count for a factor, then
// the number of classes, 0 for regression. p is therefore one less than its length.
grown grow_tree(const dvec &x, const dvec &y, const dvec &w, ivec levels, int32_t minsize, int32_t mincut,
                double mindev = 0) {
    grown g;
    const int32_t n = static_cast<int32_t>(y.size()), p = static_cast<int32_t>(levels.size()) - 1;
    // A binary tree with n leaves has 2n - 1 nodes, so 2n rows hold even a tree with every
    // observation in its own leaf.
    const long m = 2L * n;
    g.node.assign(m, 0), g.var.assign(m, 0), g.count.assign(m, 0), g.where.assign(n, 0);
    g.left.assign(m, nullptr), g.right.assign(m, nullptr);
    // prob needs a column per class. Regression has levels[p] = 0 and still gets one column, so
    // the array is never empty for a non-empty response.
    g.dev.assign(m, 0), g.fitted.assign(m, 0), g.prob.assign(m * std::max(1, levels[p]), 0);
    const ivec which(n, 1);
    int32_t nrow = 0;
    grow(x.data(), y.data(), w.data(), levels.data(), which.data(), &n, &p, g.node.data(), g.var.data(),
         g.left.data(), g.right.data(), g.count.data(), g.dev.data(), g.fitted.data(), g.prob.data(), &minsize,
         &mincut, &mindev, &nrow, g.where.data());
    g.rows = nrow;
    g.levels = levels;
    return g;
}

// Renumbers labels from 0 in order of first appearance, so that two partitions compare equal
// whenever they group alike: {5, 2, 5, 3} and {1, 4, 1, 2} both become {0, 1, 0, 2}.
ivec canonical(const ivec &ids) {
    std::vector<std::pair<int32_t, int32_t>> seen;
    ivec out;
    for (int32_t i : ids) {
        int32_t k = -1;
        for (auto [id, c] : seen)
            if (id == i) k = c;
        // k is taken from the size before the pair is added, so the first new label gets 0.
        if (k < 0) seen.push_back({i, k = static_cast<int32_t>(seen.size())});
        out.push_back(k);
    }
    return out;
}

class Tree : public kelb_test::EngineTest {};

TEST_F(Tree, GrowsTheTreesOfTheReference) {
    for (const tree_case &c : tree_cases) {
        SCOPED_TRACE(c.what);
        const size_t n = c.y.size();
        const grown g = grow_tree(c.x, c.y, dvec(n, 1), {0, 0, 0, c.nclass}, c.minsize, c.mincut);
        long leaves = 0;
        // var is 0 in a leaf and the 1-based predictor index in a split row.
        for (long r = 0; r < g.rows; r++) leaves += g.var[r] == 0;
        EXPECT_EQ(leaves, c.nleaves);
        EXPECT_EQ(canonical(g.where), c.partition);
        for (size_t i = 0; i < n; i++) {
            const long r = g.where[i] - 1;
            ASSERT_EQ(g.var[r], 0);
            // The fitted mean is checked for regression only; class trees are compared by
            // partition and deviance.
            if (c.nclass == 0) {
                EXPECT_NEAR(g.fitted[r], c.mean[i], 1e-12 * std::max(1.0, std::fabs(c.mean[i])));
            }
            // The tolerance is relative above 1 and absolute below it, so a pure leaf with
            // deviance 0 can still be compared.
            EXPECT_NEAR(g.dev[r], c.dev[i], 1e-12 * std::max(1.0, c.dev[i]));
        }
    }
}

TEST_F(Tree, FactorSplitsAreTheBestLevelSubsets) {
    for (const factor_case &c : factor_cases) {
        SCOPED_TRACE(c.what);
        // With minsize equal to n only the root is large enough to split. Both children are
        // smaller, which is why the table must have exactly three rows.
        const grown g = grow_tree(c.level, c.y, dvec(c.n, 1), {c.nlev, c.nclass}, c.n, 1);
        ASSERT_EQ(g.rows, 3);
        ASSERT_EQ(g.var[0], 1);
        // Levels named in the labels; an absent level in neither.
        std::string want_left = ":", want_right = ":", flipped_left = ":", flipped_right = ":";
        for (int32_t v = 0; v < c.nlev; v++) {
            const char ch = static_cast<char>(97 + v);
            // A split has no preferred orientation when the reference is a subset search, so the
            // mirrored labels are built alongside and either pair is accepted, but not a mixture
            // of the two.
            if (c.side[v] == 1) want_left += ch, flipped_right += ch;
            if (c.side[v] == -1) want_right += ch, flipped_left += ch;
        }
        const std::string l = g.left[0], r = g.right[0];
        EXPECT_TRUE((l == want_left && r == want_right) || (l == flipped_left && r == flipped_right))
            << l << " " << r;
    }
}

TEST_F(Tree, NumericSplitRulesAndLabels) {
    // Values equal within the node give no cut; x2 splits instead.  x1 and
    // x3 give the same criterion: the lower index wins, and the first cut.
    const dvec y = {1, 1, 1, 5, 5, 5};
    const dvec x = {2, 2, 2, 2, 2, 2, /**/ 1, 2, 3, 4, 5, 6, /**/ 1, 2, 3, 4, 5, 6};
    const grown g = grow_tree(x, y, dvec(6, 1), {0, 0, 0, 0}, 2, 1);
    ASSERT_EQ(g.rows, 3);
    EXPECT_EQ(g.var[0], 2);
    // The cut lies midway between the neighbouring values 3 and 4.
    EXPECT_STREQ(g.left[0], "<3.5");
    EXPECT_STREQ(g.right[0], ">3.5");
    EXPECT_EQ((ivec{g.node[0], g.node[1], g.node[2]}), (ivec{1, 2, 3}));
    // Rows 2 and 3 of the table, which here coincide with the node numbers.
    EXPECT_EQ(g.where, (ivec{2, 2, 2, 3, 3, 3}));
    EXPECT_STREQ(g.left[1], "");
    EXPECT_DOUBLE_EQ(g.fitted[1], 1);
    // The mean is 3 and every response is 2 away from it: 6 * 4 = 24.
    EXPECT_DOUBLE_EQ(g.dev[0], 24);
    // A root below min_node_size is a one-row table.
    const grown one = grow_tree(x, y, dvec(6, 1), {0, 0, 0, 0}, 7, 1);
    EXPECT_EQ(one.rows, 1);
    EXPECT_EQ(one.where, ivec(6, 1));
    EXPECT_DOUBLE_EQ(one.fitted[0], 3);
}

TEST_F(Tree, WeightsCountForRegressionOnly) {
    const dvec x = {1, 2, 3, 4, 5, 6, 7, 8};
    const dvec y = {1, 2, 1, 2, 6, 7, 6, 9};
    const grown a = grow_tree(x, y, dvec(8, 1), {0, 0}, 2, 1), b = grow_tree(x, y, dvec(8, 2), {0, 0}, 2, 1);
    ASSERT_EQ(a.rows, b.rows);
    for (long r = 0; r < a.rows; r++) {
        // Scaling all weights by one factor scales every candidate's deviance alike, so the chosen
        // splits must not move.
        EXPECT_STREQ(a.left[r], b.left[r]);
        EXPECT_DOUBLE_EQ(2 * a.dev[r], b.dev[r]);
    }
    const dvec cls = {1, 1, 1, 2, 2, 1, 2, 2};
    const grown c = grow_tree(x, cls, dvec(8, 1), {0, 2}, 2, 1), d = grow_tree(x, cls, dvec(8, 3), {0, 2}, 2, 1);
    ASSERT_EQ(c.rows, d.rows);
    for (long r = 0; r < c.rows; r++) EXPECT_EQ(c.dev[r], d.dev[r]);
    // The root has four observations of each class, so each contributes -2 log 0.5, about 11.09 in
    // total.
    EXPECT_NEAR(c.dev[0], -2 * 8 * std::log(0.5), 1e-12);
    EXPECT_DOUBLE_EQ(c.prob[0], 0.5);
}

TEST_F(Tree, LevelTwentySevenIsWrittenPastZ) {
    // 28 levels, the response rising with the level: the split puts levels
    // 1..14 left; the right label runs past "z" into "{".
    const int32_t L = 28;
    dvec x, y;
    for (int32_t v = 1; v <= L; v++) x.push_back(v), y.push_back(v);
    // Letters are 97 + level - 1, so level 27 is character 123 and level 28 is 124. minsize = L
    // again stops after the root's split.
    const grown g = grow_tree(x, y, dvec(L, 1), {L, 0}, L, 1);
    EXPECT_STREQ(g.left[0], ":abcdefghijklmn");
    EXPECT_STREQ(g.right[0], ":opqrstuvwxyz{|");
}

TEST_F(Tree, RejectsBadCodesAndLimits) {
    const dvec x = {1, 2, 3, 4}, y = {1, 2, 3, 4}, w(4, 1);
    const auto err = [&](const dvec &xx, const dvec &yy, ivec levels, int32_t minsize = 2) {
        return error_of(ev, [&] { grow_tree(xx, yy, w, levels, minsize, 1); });
    };
    // The four rows carry codes 1 to 4, so with three classes, or three levels in the next check,
    // the code 4 is the one out of range.
    EXPECT_EQ(err(x, y, {0, 3}), "class code outside 1..3");
    EXPECT_EQ(err(x, y, {3, 0}), "level code outside 1..3 in predictor 1");
    EXPECT_EQ(err(x, {1, std::nan(""), 2, 3}, {0, 0}), "missing value in the response");
    EXPECT_EQ(err(x, y, {33, 0}), "no factor predictor can have more than 32 levels");
    EXPECT_EQ(err(x, {1, 2, 1, 2}, {0, 129}), "factor response cannot have more than 128 levels");
    // Neither limit is checked when the root is never split.
    EXPECT_EQ(err(x, {1, 2, 1, 2}, {0, 129}, 5), "(no error)");
}

// Fixture: x1 numeric split at 2.5, then node 3 split on the factor x2.
struct small_tree {
    // Children of node k are numbered 2k and 2k + 1, and counts add up: 10 = 4 + 6, 6 = 2 + 4.
    // Level b is in neither label of node 3. levels here has no class entry at the end.
    ivec node = {1, 2, 3, 6, 7}, var = {1, 0, 2, 0, 0}, count = {10, 4, 6, 2, 4}, levels = {0, 3};
    std::vector<std::string> ltext = {"<2.5", "", ":a", "", ""}, rtext = {">2.5", "", ":c", "", ""};
    std::vector<char *> left, right;
    // left and right point into this object's own strings. Pass it by reference: a copy's pointers
    // would still address the strings of the source.
    small_tree() {
        for (auto &s : ltext) left.push_back(s.data());
        for (auto &s : rtext) right.push_back(s.data());
    }
};

TEST_F(Tree, DescentsOfMissingValuesUnseenLevelsAndTheCut) {
    small_tree t;
    // Rows: below the cut; equal to the cut; level a; level b unseen at the
    // split; numeric missing.
    const dvec x = {1, 2.5, 3, 3, NAN, /**/ 1, 3, 1, 2, 1};
    const int32_t n = 5, p = 2, rows = 5;
    ivec hard(n), byno(n);
    predict(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(),
            t.count.data(), &rows, &n, &p, hard.data());
    // Row positions, not node numbers: the unseen level stays at inner row 3, while the missing
    // value goes on to row 2.
    EXPECT_EQ(hard, (ivec{2, 5, 4, 3, 2}));
    S_zupred1(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(), nullptr,
              &rows, &n, &p, byno.data());
    // This descent gets no counts and leaves the missing value at the root, row 1; the other four
    // agree with predict.
    EXPECT_EQ(byno, (ivec{2, 5, 4, 3, 1}));
    std::vector<float> mem(n * rows);
    S_zupred2(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(),
              t.count.data(), &rows, &n, &p, mem.data());
    // One column per table row. Inner rows carry their share too, as the 0.6 in node 3 shows.
    const auto at = [&](int i, int r) { return mem[i + r * n]; };
    EXPECT_FLOAT_EQ(at(3, 3), 2.0f / 6);  // unseen level: split 2:4
    EXPECT_FLOAT_EQ(at(3, 4), 4.0f / 6);
    EXPECT_FLOAT_EQ(at(4, 1), 0.4f);       // missing: 4 of 10 left
    EXPECT_FLOAT_EQ(at(4, 2), 0.6f);
    EXPECT_FLOAT_EQ(at(4, 3), 0.6f);          // then level a: all left
    EXPECT_FLOAT_EQ(at(4, 4), 0.0f);
    EXPECT_FLOAT_EQ(at(1, 4), 1.0f);       // equal to the cut: right
}

TEST_F(Tree, CorruptTablesAreRejected) {
    const dvec x = {1, 1};
    const int32_t n = 1, p = 2;
    ivec out(5 * n);
    // The observation has x1 = 1 and would end in row 2, so the errors for a missing last row and
    // a wrong node number come from parts of the table it never visits.
    const auto run = [&](small_tree &t, int32_t rows) {
        return error_of(ev, [&] {
            predict(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(),
                    t.count.data(), &rows, &n, &p, out.data());
        });
    };
    small_tree ok;
    EXPECT_EQ(run(ok, 5), "(no error)");
    EXPECT_EQ(run(ok, 4), "corrupt tree");  // the last leaf cut off
    small_tree bad_var;
    bad_var.var[0] = 3;
    EXPECT_EQ(run(bad_var, 5), "corrupt tree");
    small_tree bad_number;
    // The left child of node 3 must be node 6.
    bad_number.node[3] = 5;
    EXPECT_EQ(run(bad_number, 5), "corrupt tree");
    small_tree bad_cut;
    bad_cut.ltext[0] = ":a";
    // The pointer is taken again because assigning to a string may move its text.
    bad_cut.left[0] = bad_cut.ltext[0].data();
    EXPECT_EQ(run(bad_cut, 5), "corrupt tree");
}

// leaf_dev charges an observation only to the row where it stopped, node_dev to every row on its
// path from the root. parent is 0-based, with -1 for the root.
TEST_F(Tree, NodeDeviancesOfNewData) {
    small_tree t;
    const int32_t nnode = 5, n = 3;
    ivec parent(nnode);
    dvec node_dev(nnode), leaf_dev(nnode);
    const ivec where = {2, 4, 3};  // the third stopped at an inner node
    const dvec y = {1, 4, 10}, w = {1, 2, 1}, fit = {5, 1, 6, 3, 8};
    S_zudev3(&nnode, t.node.data(), parent.data(), node_dev.data(), leaf_dev.data(), y.data(), &n, fit.data(),
             where.data(), w.data());
    EXPECT_EQ(parent, (ivec{-1, 1, 1, 3, 3}));
    EXPECT_EQ(leaf_dev, (dvec{0, 0, 16, 2, 0}));
    // Root, fitted 5: 1*16 + 2*1 + 1*25 = 43. Row 3, fitted 6, sees the last two observations: 2*4
    // + 1*16 = 24.
    EXPECT_EQ(node_dev, (dvec{16 + 2 + 25, 0, 16 + 8, 2, 0}));
    // Log-likelihood: a zero probability on the path gives minus infinity.
    const ivec cls = {2, 2, 2};
    const dvec prob = {0.5, 1, 0.5, 0.25, 0, /**/ 0.5, 0, 0.5, 0.75, 1};
    S_zudev2(&nnode, t.node.data(), parent.data(), node_dev.data(), leaf_dev.data(), cls.data(), &n,
             prob.data(), where.data(), w.data());
    EXPECT_EQ(leaf_dev[1], -HUGE_VAL);
    EXPECT_EQ(node_dev[1], -HUGE_VAL);
    EXPECT_DOUBLE_EQ(leaf_dev[3], 2 * std::log(0.75));
    // The root stays finite although row 2 does not: each row uses its own probability, here 0.5
    // with total weight 4.
    EXPECT_DOUBLE_EQ(node_dev[0], 4 * std::log(0.5));
    EXPECT_DOUBLE_EQ(node_dev[2], 3 * std::log(0.5));
    // Loss matrix, column by fitted class: class 2 taken for 1 costs 1.
    const ivec fitted = {1, 1, 2, 2, 1};
    const dvec loss = {0, 1, 3, 0};
    const int32_t K = 2;
    S_zudev1(&nnode, t.node.data(), parent.data(), node_dev.data(), leaf_dev.data(), cls.data(), &n,
             fitted.data(), where.data(), w.data(), &K, loss.data());
    // All observations are class 2. The root predicts 1 and pays the total weight, 4; rows 3 and 4
    // predict 2 and pay nothing. The unequal costs 1 and 3 make a transposed matrix show, as the
    // root would then give 12.
    EXPECT_EQ(node_dev, (dvec{4, 1, 0, 0, 0}));
    EXPECT_EQ(leaf_dev, (dvec{0, 1, 0, 0, 0}));
}

// The cost-complexity sequence of a grown tree; new data optional.
struct pruned {
    int32_t ntree = 0;
    ivec size, snipped;
    dvec dev, newdev, k;
};

// g is taken by value, so anything prune writes to the table stays in this copy. where gives the
// 1-based row of each new observation, and without new data both arrays are empty.
pruned prune_tree(grown g, int32_t method, const dvec &ynew = {}, const ivec &where = {}) {
    pruned p;
    const int32_t rows = static_cast<int32_t>(g.rows), nnew = static_cast<int32_t>(ynew.size());
    const int32_t K = g.levels.back();
    int32_t ncv = 0;
    p.size.assign(rows, 0), p.snipped.assign(rows, 0), p.dev.assign(rows, 0), p.newdev.assign(rows, 0);
    p.k.assign(rows, -HUGE_VAL);
    ivec extent(rows, 1);
    // Class probabilities for a class tree, means for regression.
    dvec fit = K ? g.prob : g.fitted;
    prune(g.node.data(), g.count.data(), g.var.data(), fit.data(), g.dev.data(), ynew.data(), &nnew, &K,
          where.data(), nullptr, &ncv, p.snipped.data(), p.dev.data(), p.newdev.data(), p.k.data(),
          p.size.data(), extent.data(), &rows, &p.ntree, &method);
    return p;
}

TEST_F(Tree, PruningFollowsTheReferencePath) {
    const tree_case &c = tree_cases[0];
    const grown g = grow_tree(c.x, c.y, dvec(c.y.size(), 1), {0, 0, 0, 0}, c.minsize, c.mincut);
    const pruned p = prune_tree(g, 1);
    ASSERT_EQ(p.ntree, static_cast<int32_t>(prune_golden.size.size()));
    for (int32_t t = 0; t < p.ntree; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(p.size[t], prune_golden.size[t]);
        EXPECT_NEAR(p.dev[t], prune_golden.dev[t], 1e-10 * prune_golden.dev[t]);
        if (t > 0) {
            EXPECT_NEAR(p.k[t], prune_golden.k[t], 1e-10 * std::max(1.0, prune_golden.k[t]));
        }
    }
    // The last step snips the root, leaving a single leaf.
    EXPECT_EQ(p.snipped[p.ntree - 1], 1);
}

TEST_F(Tree, PruningEdgeCases) {
    // A single leaf: tree 0 alone.
    const dvec x = {1, 2, 3, 4, 5, 6, 7, 8};
    // minsize 9 exceeds the eight observations, so the root is not split.
    const grown leaf = grow_tree(x, {1, 2, 1, 2, 1, 2, 1, 2}, dvec(8, 1), {0, 0}, 9, 1);
    EXPECT_EQ(prune_tree(leaf, 1).ntree, 1);
    // Only two-leaf nodes are snipped with method 2: one leaf less per step.
    const grown g = grow_tree(x, {1, 2, 4, 8, 16, 32, 64, 128}, dvec(8, 1), {0, 0}, 2, 1);
    const pruned p = prune_tree(g, 2);
    ASSERT_EQ(p.ntree, 8);
    for (int32_t t = 0; t < p.ntree; t++) EXPECT_EQ(p.size[t], 8 - t);
    // New data in a leaf whose probability of its class is 0: 1/(10 n).
    const grown c = grow_tree(x, {1, 1, 1, 1, 2, 2, 2, 2}, dvec(8, 1), {0, 2}, 2, 1);
    ASSERT_EQ(c.rows, 3);
    // Both new observations land in the pure leaf of the other class.
    const pruned q = prune_tree(c, 1, {2, 1}, {2, 3});
    ASSERT_EQ(q.ntree, 2);
    // Each leaf holds 4 training observations, so the zero becomes 1/(10 * 4), once for each of
    // the two.
    EXPECT_NEAR(q.newdev[0], -2 * std::log(1 / 40.0) * 2, 1e-12);
    EXPECT_NEAR(q.newdev[1], -2 * std::log(0.5) * 2, 1e-12);
    // Deviance gained per leaf removed: the root's, less 0 for two pure leaves, over 2 - 1 leaves.
    EXPECT_NEAR(q.k[1], (-2 * 8 * std::log(0.5)) / 1, 1e-12);
}

} // namespace
