// The tree routines against independent references (golden/make_tree.py:
// scikit-learn's trees on continuous predictors, a brute-force search over
// level subsets for factor splits), with the table checks and the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "layer_fixture.h"
#include "stats/trees/tree.h"
#include "stats/trees/tree_table.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
using dvec = std::vector<double>;
using ivec = std::vector<int32_t>;

struct tree_case {
    const char *what;
    int32_t nclass, minsize, mincut, nleaves;
    dvec x, y;
    ivec partition;
    dvec mean, dev;
};
struct factor_case {
    const char *what;
    int32_t n, nlev, nclass;
    dvec level, y;
    ivec side;
};

struct allsplits_case {
    const char *what;
    int32_t nlev, nclass, mincut;
    dvec x, y;
    ivec which;
    std::vector<std::string> labels;
    dvec cut;
    ivec left_count;
    dvec improvement;
};

struct prune_case {
    ivec size;
    dvec dev, k;
};

#include "golden/tree_golden.inc"

// A grown tree's table, sized as the S function sizes it.
struct grown {
    long rows = 0;
    ivec node, var, count, where;
    std::vector<char *> left, right;
    dvec dev, fitted, prob;
    ivec levels;
};

grown grow_tree(const dvec &x, const dvec &y, const dvec &w, ivec levels, int32_t minsize, int32_t mincut,
                double mindev = 0) {
    grown g;
    const int32_t n = static_cast<int32_t>(y.size()), p = static_cast<int32_t>(levels.size()) - 1;
    const long m = 2L * n;
    g.node.assign(m, 0), g.var.assign(m, 0), g.count.assign(m, 0), g.where.assign(n, 0);
    g.left.assign(m, nullptr), g.right.assign(m, nullptr);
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

ivec canonical(const ivec &ids) {
    std::vector<std::pair<int32_t, int32_t>> seen;
    ivec out;
    for (int32_t i : ids) {
        int32_t k = -1;
        for (auto [id, c] : seen)
            if (id == i) k = c;
        if (k < 0) seen.push_back({i, k = static_cast<int32_t>(seen.size())});
        out.push_back(k);
    }
    return out;
}

class Tree : public kelb_test::LayerTest {};

TEST_F(Tree, GrowsTheTreesOfTheReference) {
    for (const tree_case &c : tree_cases) {
        SCOPED_TRACE(c.what);
        const size_t n = c.y.size();
        const grown g = grow_tree(c.x, c.y, dvec(n, 1), {0, 0, 0, c.nclass}, c.minsize, c.mincut);
        long leaves = 0;
        for (long r = 0; r < g.rows; r++) leaves += g.var[r] == 0;
        EXPECT_EQ(leaves, c.nleaves);
        EXPECT_EQ(canonical(g.where), c.partition);
        for (size_t i = 0; i < n; i++) {
            const long r = g.where[i] - 1;
            ASSERT_EQ(g.var[r], 0);
            if (c.nclass == 0) {
                EXPECT_NEAR(g.fitted[r], c.mean[i], 1e-12 * std::max(1.0, std::fabs(c.mean[i])));
            }
            EXPECT_NEAR(g.dev[r], c.dev[i], 1e-12 * std::max(1.0, c.dev[i]));
        }
    }
}

TEST_F(Tree, FactorSplitsAreTheBestLevelSubsets) {
    for (const factor_case &c : factor_cases) {
        SCOPED_TRACE(c.what);
        const grown g = grow_tree(c.level, c.y, dvec(c.n, 1), {c.nlev, c.nclass}, c.n, 1);
        ASSERT_EQ(g.rows, 3);
        ASSERT_EQ(g.var[0], 1);
        // Levels named in the labels; an absent level in neither.
        std::string want_left = ":", want_right = ":", flipped_left = ":", flipped_right = ":";
        for (int32_t v = 0; v < c.nlev; v++) {
            const char ch = static_cast<char>(97 + v);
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
    EXPECT_STREQ(g.left[0], "<3.5");
    EXPECT_STREQ(g.right[0], ">3.5");
    EXPECT_EQ((ivec{g.node[0], g.node[1], g.node[2]}), (ivec{1, 2, 3}));
    EXPECT_EQ(g.where, (ivec{2, 2, 2, 3, 3, 3}));
    EXPECT_STREQ(g.left[1], "");
    EXPECT_DOUBLE_EQ(g.fitted[1], 1);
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
        EXPECT_STREQ(a.left[r], b.left[r]);
        EXPECT_DOUBLE_EQ(2 * a.dev[r], b.dev[r]);
    }
    const dvec cls = {1, 1, 1, 2, 2, 1, 2, 2};
    const grown c = grow_tree(x, cls, dvec(8, 1), {0, 2}, 2, 1), d = grow_tree(x, cls, dvec(8, 3), {0, 2}, 2, 1);
    ASSERT_EQ(c.rows, d.rows);
    for (long r = 0; r < c.rows; r++) EXPECT_EQ(c.dev[r], d.dev[r]);
    EXPECT_NEAR(c.dev[0], -2 * 8 * std::log(0.5), 1e-12);
    EXPECT_DOUBLE_EQ(c.prob[0], 0.5);
}

TEST_F(Tree, LevelTwentySevenIsWrittenPastZ) {
    // 28 levels, the response rising with the level: the split puts levels
    // 1..14 left; the right label runs past "z" into "{".
    const int32_t L = 28;
    dvec x, y;
    for (int32_t v = 1; v <= L; v++) x.push_back(v), y.push_back(v);
    const grown g = grow_tree(x, y, dvec(L, 1), {L, 0}, L, 1);
    EXPECT_STREQ(g.left[0], ":abcdefghijklmn");
    EXPECT_STREQ(g.right[0], ":opqrstuvwxyz{|");
}

TEST_F(Tree, RejectsBadCodesAndLimits) {
    const dvec x = {1, 2, 3, 4}, y = {1, 2, 3, 4}, w(4, 1);
    const auto err = [&](const dvec &xx, const dvec &yy, ivec levels, int32_t minsize = 2) {
        return error_of(ev, [&] { grow_tree(xx, yy, w, levels, minsize, 1); });
    };
    EXPECT_EQ(err(x, y, {0, 3}), "class code outside 1..3");
    EXPECT_EQ(err(x, y, {3, 0}), "level code outside 1..3 in predictor 1");
    EXPECT_EQ(err(x, {1, std::nan(""), 2, 3}, {0, 0}), "missing value in the response");
    EXPECT_EQ(err(x, y, {33, 0}), "no factor predictor can have more than 32 levels");
    EXPECT_EQ(err(x, {1, 2, 1, 2}, {0, 129}), "factor response cannot have more than 128 levels");
    // Neither limit is checked when the root is never split.
    EXPECT_EQ(err(x, {1, 2, 1, 2}, {0, 129}, 5), "(no error)");
}

// The candidates of allsplits, as (left label or cut, left count,
// improvement) sorted by label or cut.
struct split_row {
    std::string label;
    double cut;
    int32_t count;
    double improvement;
};

std::vector<split_row> all_splits(const dvec &x, const dvec &y, const ivec &which, int32_t nlev, int32_t K,
                                  int32_t mincut, int32_t room) {
    const int32_t n = static_cast<int32_t>(y.size());
    std::vector<char *> left(room, nullptr), right(room, nullptr);
    dvec improvement(room), cut(room);
    ivec count(room);
    int32_t ncand = room;
    allsplits(x.data(), y.data(), dvec(n, 1).data(), &nlev, &K, which.data(), &n, left.data(), right.data(),
              improvement.data(), cut.data(), count.data(), &ncand, &mincut);
    std::vector<split_row> rows;
    for (int32_t c = 0; c < ncand; c++) rows.push_back({nlev ? left[c] : "", cut[c], count[c], improvement[c]});
    std::sort(rows.begin(), rows.end(),
              [&](const split_row &a, const split_row &b) { return nlev ? a.label < b.label : a.cut < b.cut; });
    return rows;
}

TEST_F(Tree, AllSplitsListsEveryCandidateWithItsImprovement) {
    for (const allsplits_case &c : allsplits_cases) {
        SCOPED_TRACE(c.what);
        const std::vector<split_row> rows = all_splits(c.x, c.y, c.which, c.nlev, c.nclass, c.mincut, 200);
        ASSERT_EQ(rows.size(), c.left_count.size());
        for (size_t i = 0; i < rows.size(); i++) {
            if (c.nlev) {
                EXPECT_EQ(rows[i].label, c.labels[i]);
            } else {
                EXPECT_EQ(rows[i].cut, c.cut[i]);
            }
            EXPECT_EQ(rows[i].count, c.left_count[i]);
            EXPECT_NEAR(rows[i].improvement, c.improvement[i], 1e-10 * std::max(1.0, c.improvement[i]));
        }
    }
}

TEST_F(Tree, AllSplitsChecksLimitsAndRoom) {
    const dvec x = {1, 2, 3, 4}, y = {1, 2, 1, 2};
    const ivec which(4, 1);
    EXPECT_EQ(error_of(ev, [&] { all_splits(x, y, which, 33, 0, 1, 10); }),
              "no factor predictor can have more than 32 levels");
    EXPECT_EQ(error_of(ev, [&] { all_splits(x, y, which, 0, 129, 1, 10); }),
              "factor response cannot have more than 128 levels");
    EXPECT_EQ(error_of(ev, [&] { all_splits(x, y, which, 0, 0, 1, 2); }),
              "more candidate splits than the room of 2");
    EXPECT_EQ(all_splits(x, y, which, 0, 0, 1, 3).size(), 3u);
}

TEST_F(Tree, BranchesStopThirtyLevelsBelowTheRoot) {
    // y = 4^i: the best split always peels the largest value off to the
    // right, so the tree is one chain down the left; node 2^29 still
    // splits, its children (numbers of 2^30 and more) do not.
    dvec x, y;
    for (int i = 0; i < 40; i++) x.push_back(i), y.push_back(std::ldexp(1.0, 2 * i));
    const grown g = grow_tree(x, y, dvec(40, 1), {0, 0}, 2, 1);
    long leaves = 0, bottom = -1;
    int32_t deepest = 0;
    for (long r = 0; r < g.rows; r++) {
        leaves += g.var[r] == 0;
        deepest = std::max(deepest, g.node[r]);
        if (g.node[r] == 1 << 30) bottom = r;
    }
    EXPECT_EQ(leaves, 31);
    EXPECT_EQ(deepest, (1 << 30) + 1);
    ASSERT_EQ(bottom, 30);
    EXPECT_EQ(g.var[bottom], 0);
    EXPECT_EQ(g.count[bottom], 10);  // would split but for its number
}

// Fixture: x1 numeric split at 2.5, then node 3 split on the factor x2.
struct small_tree {
    ivec node = {1, 2, 3, 6, 7}, var = {1, 0, 2, 0, 0}, count = {10, 4, 6, 2, 4}, levels = {0, 3};
    std::vector<std::string> ltext = {"<2.5", "", ":a", "", ""}, rtext = {">2.5", "", ":c", "", ""};
    std::vector<char *> left, right;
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
    EXPECT_EQ(hard, (ivec{2, 5, 4, 3, 2}));
    S_zupred1(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(), nullptr,
              &rows, &n, &p, byno.data());
    EXPECT_EQ(byno, (ivec{2, 5, 4, 3, 1}));
    std::vector<float> mem(n * rows);
    S_zupred2(x.data(), t.var.data(), t.left.data(), t.right.data(), t.levels.data(), t.node.data(),
              t.count.data(), &rows, &n, &p, mem.data());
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
    bad_number.node[3] = 5;
    EXPECT_EQ(run(bad_number, 5), "corrupt tree");
    small_tree bad_cut;
    bad_cut.ltext[0] = ":a";
    bad_cut.left[0] = bad_cut.ltext[0].data();
    EXPECT_EQ(run(bad_cut, 5), "corrupt tree");
}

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
    EXPECT_EQ(node_dev, (dvec{16 + 2 + 25, 0, 16 + 8, 2, 0}));
    // Log-likelihood: a zero probability on the path gives minus infinity.
    const ivec cls = {2, 2, 2};
    const dvec prob = {0.5, 1, 0.5, 0.25, 0, /**/ 0.5, 0, 0.5, 0.75, 1};
    S_zudev2(&nnode, t.node.data(), parent.data(), node_dev.data(), leaf_dev.data(), cls.data(), &n,
             prob.data(), where.data(), w.data());
    EXPECT_EQ(leaf_dev[1], -HUGE_VAL);
    EXPECT_EQ(node_dev[1], -HUGE_VAL);
    EXPECT_DOUBLE_EQ(leaf_dev[3], 2 * std::log(0.75));
    EXPECT_DOUBLE_EQ(node_dev[0], 4 * std::log(0.5));
    EXPECT_DOUBLE_EQ(node_dev[2], 3 * std::log(0.5));
    // Loss matrix, column by fitted class: class 2 taken for 1 costs 1.
    const ivec fitted = {1, 1, 2, 2, 1};
    const dvec loss = {0, 1, 3, 0};
    const int32_t K = 2;
    S_zudev1(&nnode, t.node.data(), parent.data(), node_dev.data(), leaf_dev.data(), cls.data(), &n,
             fitted.data(), where.data(), w.data(), &K, loss.data());
    EXPECT_EQ(node_dev, (dvec{4, 1, 0, 0, 0}));
    EXPECT_EQ(leaf_dev, (dvec{0, 1, 0, 0, 0}));
}

// The cost-complexity sequence of a grown tree; new data optional.
struct pruned {
    int32_t ntree = 0;
    ivec size, snipped;
    dvec dev, newdev, k;
};

pruned prune_tree(grown g, int32_t method, const dvec &ynew = {}, const ivec &where = {}) {
    pruned p;
    const int32_t rows = static_cast<int32_t>(g.rows), nnew = static_cast<int32_t>(ynew.size());
    const int32_t K = g.levels.back();
    int32_t ncv = 0;
    p.size.assign(rows, 0), p.snipped.assign(rows, 0), p.dev.assign(rows, 0), p.newdev.assign(rows, 0);
    p.k.assign(rows, -HUGE_VAL);
    ivec extent(rows, 1);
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
    EXPECT_EQ(p.snipped[p.ntree - 1], 1);
}

TEST_F(Tree, PruningEdgeCases) {
    // A single leaf: tree 0 alone.
    const dvec x = {1, 2, 3, 4, 5, 6, 7, 8};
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
    const pruned q = prune_tree(c, 1, {2, 1}, {2, 3});
    ASSERT_EQ(q.ntree, 2);
    EXPECT_NEAR(q.newdev[0], -2 * std::log(1 / 40.0) * 2, 1e-12);
    EXPECT_NEAR(q.newdev[1], -2 * std::log(0.5) * 2, 1e-12);
    EXPECT_NEAR(q.k[1], (-2 * 8 * std::log(0.5)) / 1, 1e-12);
}

// ---- Pruning by node numbers ----------------------------------------------

// The two-level tree 1; 2 (4, 5); 3 (6, 7) in preorder.  Nodes 2 and 3
// both gain 10 over their leaves: one pass snips both.
struct numbered_tree {
    ivec node = {1, 2, 4, 5, 3, 6, 7}, leaf = {0, 0, 1, 1, 0, 1, 1}, order = {1, 2, 3, 4, 5, 6, 7};
    dvec dev = {100, 20, 5, 5, 20, 5, 5}, leaf_dev = dvec(7, 0);
    dvec new_dev = {50, 8, 1, 2, 9, 3, 4}, new_leaf_dev = {0, 0, 0, 0, 1, 0, 0};  // one stopped at node 3
};

struct zupruned {
    int32_t ntree;
    ivec snipped, size;
    dvec k, dev, newdev;
};

zupruned zuprune(numbered_tree t) {
    const size_t n = t.node.size();
    int32_t rows = static_cast<int32_t>(n);
    ivec in_tree(n), leaves(n);
    dvec g(n), subtree(n);
    zupruned z{0, ivec(n), ivec(n), dvec(n), dvec(n), dvec(n)};
    S_zuprune2(&rows, t.node.data(), t.leaf.data(), t.dev.data(), t.leaf_dev.data(), t.new_dev.data(),
               t.new_leaf_dev.data(), in_tree.data(), t.order.data(), g.data(), leaves.data(), subtree.data(),
               z.k.data(), z.snipped.data(), z.size.data(), z.dev.data(), z.newdev.data());
    z.ntree = rows;
    return z;
}

TEST_F(Tree, PruningByNodeNumbersSnipsEquallyWeakNodesInOnePass) {
    const zupruned z = zuprune({});
    ASSERT_EQ(z.ntree, 4);
    EXPECT_EQ(z.k[0], -1e200);
    EXPECT_EQ((dvec{z.k[1], z.k[2], z.k[3]}), (dvec{10, 10, 60}));
    EXPECT_EQ((ivec{z.snipped[0], z.snipped[1], z.snipped[2], z.snipped[3]}), (ivec{0, 2, 3, 1}));
    EXPECT_EQ((ivec{z.size[0], z.size[1], z.size[2], z.size[3]}), (ivec{4, 3, 2, 1}));
    EXPECT_EQ((dvec{z.dev[0], z.dev[1], z.dev[2], z.dev[3]}), (dvec{20, 30, 40, 100}));
    EXPECT_EQ((dvec{z.newdev[0], z.newdev[1], z.newdev[2], z.newdev[3]}), (dvec{11, 16, 17, 50}));
}

TEST_F(Tree, PruningByNodeNumbersRefusesBadTablesAndEndsOnNaN) {
    // Infinite deviances make every g a NaN: the sequence ends at tree 0
    // instead of looping for ever.
    numbered_tree inf;
    inf.dev.assign(7, HUGE_VAL);
    EXPECT_EQ(zuprune(inf).ntree, 1);
    numbered_tree nan;
    nan.dev[3] = NAN;
    EXPECT_EQ(error_of(ev, [&] { zuprune(nan); }), "missing deviance in the tree");
    numbered_tree twice, late_parent, childless;
    twice.order[6] = 6;
    late_parent.order = {2, 1, 3, 4, 5, 6, 7};
    childless.leaf[4] = 0, childless.leaf[5] = 0;  // node 6 inner without children
    for (const numbered_tree *t : {&twice, &late_parent, &childless})
        EXPECT_EQ(error_of(ev, [&] { zuprune(*t); }), "corrupt tree");
}

// ---- Shrinking -------------------------------------------------------------

struct shrunk {
    dvec q, out, fit, size, newdev;
};

// The root split into rows 2 and 3 (4 and 6 observations), weights 1/n.
shrunk shrink_tree(const dvec &kappa, int32_t K, dvec fit, const dvec &ynew, const ivec &where) {
    const ivec node = {1, 2, 3}, var = {1, 0, 0};
    const dvec dev = {100, 10, 20};
    const int32_t rows = 3, m = static_cast<int32_t>(kappa.size()), n = static_cast<int32_t>(ynew.size());
    shrunk s{{0.1, 0.25, 1 / 6.0}, dvec(3), std::move(fit), dvec(m), dvec(std::max(3, m))};
    shrink(node.data(), var.data(), dev.data(), &rows, &K, kappa.data(), &m, s.q.data(), s.out.data(),
           s.fit.data(), ynew.data(), where.data(), &n, s.size.data(), s.newdev.data());
    return s;
}

TEST_F(Tree, ShrinkingPullsChildrenTowardsTheirParent) {
    // sigma = 100 / (10 - 1); the split gains 70, so with kappa = 1/2 the
    // children keep a = 1 - (100/9)/70 = 53/63 of their own fit.
    const dvec fit = {5, 2, 9};
    const ivec where = {2, 3};
    const dvec y = {3, 9};
    const shrunk half = shrink_tree({0.5}, 0, fit, y, where);
    EXPECT_NEAR(half.out[1], (10 * 5 + 53 * 2) / 63.0, 1e-13);
    EXPECT_NEAR(half.out[2], (10 * 5 + 53 * 9) / 63.0, 1e-13);
    EXPECT_NEAR(half.q[1], (10 * 0.1 + 53 * 0.25) / 63, 1e-15);
    // kappa = 1 keeps every fit; kappa near 0 gives every node the root's.
    const shrunk one = shrink_tree({1}, 0, fit, y, where);
    EXPECT_EQ(one.out, fit);
    EXPECT_EQ(one.newdev, (dvec{4 + 16, 1, 0}));  // per row, over the observations below it
    const shrunk tiny = shrink_tree({1e-9}, 0, fit, y, where);
    EXPECT_EQ(tiny.out, (dvec{5, 5, 5}));
    // Several parameters: effective sizes from the leaves' weights and the
    // deviances at the observations' own rows; the inputs stay as they were.
    const shrunk seq = shrink_tree({1, 1e-9}, 0, fit, y, where);
    EXPECT_NEAR(seq.size[0], 2, 1e-15);
    EXPECT_NEAR(seq.size[1], 0.1 / 0.25 + 0.1 * 6, 1e-12);
    EXPECT_EQ((dvec{seq.newdev[0], seq.newdev[1]}), (dvec{1, 4 + 16}));
    EXPECT_EQ(seq.fit, fit);
    EXPECT_EQ(seq.q, (dvec{0.1, 0.25, 1 / 6.0}));
}

TEST_F(Tree, ShrinkingClassesAndZeroProbabilities) {
    // Row 2 gives class 2 no probability: the deviance is infinite there,
    // while the root's tie goes to class 1.
    const dvec prob = {0.5, 0.5, 1, 0, 0, 1};
    const shrunk s = shrink_tree({1}, 2, prob, {2}, {2});
    EXPECT_EQ(s.out, (dvec{1, 1, 2}));
    EXPECT_EQ(s.newdev[1], HUGE_VAL);
    EXPECT_NEAR(s.newdev[0], -2 * std::log(0.5), 1e-15);
    const shrunk t = shrink_tree({1e-9}, 2, prob, {2}, {2});
    EXPECT_EQ(t.fit, (dvec{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(error_of(ev, [&] { shrink_tree({1}, 2, prob, {3}, {2}); }), "class code outside 1..2");
    EXPECT_EQ(error_of(ev, [&] { shrink_tree({}, 0, {5, 2, 9}, {}, {}); }), "no shrinking parameter");
}

// ---- Labels and the drawing ----------------------------------------------

// x1 numeric split, then the factor x2 (levels lo, mid, hi).
struct labelled_tree {
    ivec var = {1, 0, 2, 0, 0}, nlevels = {0, 3};
    std::vector<std::string> ltext = {"<2.5", "", ":ac", "", ""}, rtext = {">2.5", "", ":b", "", ""};
    std::vector<std::string> names = {"lo", "mid", "hi"};
};

std::vector<std::string> readable(labelled_tree t) {
    std::vector<char *> left, right, names, out(10, const_cast<char *>(""));
    for (auto &s : t.ltext) left.push_back(s.data());
    for (auto &s : t.rtext) right.push_back(s.data());
    for (auto &s : t.names) names.push_back(s.data());
    const int32_t rows = 5, p = 2, nn = static_cast<int32_t>(names.size());
    prlab(out.data(), left.data(), right.data(), names.data(), t.var.data(), t.nlevels.data(), &rows, &p, &nn);
    return {out.begin(), out.end()};
}

TEST_F(Tree, SplitLabelsNameTheLevels) {
    const std::vector<std::string> out = readable({});
    EXPECT_EQ(out, (std::vector<std::string>{"<2.5", "", ":lo,hi", "", "", ">2.5", "", ":mid", "", ""}));
    // Labels without ":" pass through with a warning; a letter past the
    // levels is written as itself.
    labelled_tree bad;
    bad.ltext[2] = "ac";
    EXPECT_EQ(warning_of(ev, [&] { readable(bad); }),
              "Bad labels \"ac\" and \":b\" for split 3 (split variable is a factor)");
    labelled_tree beyond;
    beyond.ltext[2] = ":ad";
    EXPECT_EQ(warning_of(ev, [&] { readable(beyond); }), "Label for left split 3 out of bounds");
    // Level 32 is the byte 128, read unsigned.
    labelled_tree wide;
    wide.nlevels[1] = 32;
    wide.names.clear();
    for (int v = 1; v <= 32; v++) wide.names.push_back("L" + std::to_string(v));
    wide.rtext[2] = std::string(":b") + static_cast<char>(128);
    EXPECT_EQ(readable(wide)[7], ":L2,L32");
    labelled_tree outside, few;
    outside.var[0] = 3;
    few.names.pop_back();
    EXPECT_EQ(error_of(ev, [&] { readable(outside); }), "corrupt tree");
    EXPECT_EQ(error_of(ev, [&] { readable(few); }), "fewer level names than levels");
}

// The drawing of a tree given by its split rows, with the node positions.
struct drawing {
    std::string text;
    dvec x, y;
};

drawing draw(ivec var, const std::string &title, const std::string &path, double font = 10) {
    const int32_t rows = static_cast<int32_t>(var.size());
    std::vector<std::string> texts(rows, "a)b");
    std::vector<char *> t;
    for (auto &s : texts) t.push_back(s.data());
    std::string tt = title, pp = path;
    char *title_p = tt.data(), *path_p = pp.data();
    drawing d{"", dvec(rows), dvec(rows)};
    post(var.data(), t.data(), t.data(), t.data(), t.data(), nullptr, &rows, &title_p, &path_p, &font, d.x.data(),
         d.y.data());
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) d.text.append(buf, got);
        std::fclose(f);
    }
    return d;
}

// A file of the test process's own: the suite runs copies of this test at
// the same time.
std::string own_temp_file(const char *name) {
    return testing::TempDir() + name + std::to_string(static_cast<long>(getpid())) + ".ps";
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST_F(Tree, DrawingLayoutAndScaling) {
    const std::string path = own_temp_file("tree_drawing");
    // One leaf: X = D = 0, so sx = 6.5 and sy = 8; nothing is squeezed.
    const drawing one = draw({0}, "one", path);
    EXPECT_TRUE(has(one.text, "/ndsz 23.8 def\n\n/nndsz -23.8 def\n\n306.0 567.0 translate\n\n6.500000 6.500000 scale"));
    EXPECT_TRUE(has(one.text, " 0.0 0.0 dorectangle\n0.0 -16.9 moveto\n(a\\)b) centershow\n"));
    EXPECT_TRUE(one.text.rfind("%!PS\n\n", 0) == 0);
    // A chain down the left, four levels deep: the parents sit over the
    // mean of their children, shifted right past the leaves of their depth;
    // the depth squeezes the drawing (sy < sx) and the node size with it.
    const drawing deep = draw({1, 1, 1, 1, 0, 0, 0, 0, 0}, "deep", path);
    EXPECT_EQ(deep.x, (dvec{144, 108, 72, 36, 0, 72, 108, 144, 180}));
    const double sx = 468.0 / (180 + 72);
    const double sy = 576.0 / (4 * 72 + 72);
    ASSERT_LT(sy, sx);
    EXPECT_NEAR(deep.y[4], -288 * sy / sx, 1e-12);
    char want[80];
    std::snprintf(want, sizeof want, "/ndsz %.1f def", 23.76 * sy / sx);
    EXPECT_TRUE(has(deep.text, want)) << want;
    std::snprintf(want, sizeof want, "/Helvetica findfont\n%.1f scalefont setfont\n", 10 * sy / sx);
    EXPECT_TRUE(has(deep.text, want));
    // The next drawing, shallower, has its own node size again.  The
    // right subtree's parent would sit left of the leaf at its depth: the
    // whole subtree moves right.
    const drawing shifted = draw({1, 0, 1, 0, 0}, "shifted", path);
    EXPECT_TRUE(has(shifted.text, "/ndsz 23.8 def"));
    EXPECT_EQ(shifted.x, (dvec{36, 0, 72, 36, 108}));
    const double stretch = (576.0 / (144 + 72)) / (468.0 / (108 + 72));  // sy/sx > 1: no squeeze
    for (long r = 0; r < 5; r++) EXPECT_NEAR(shifted.y[r], -72.0 * (r == 0 ? 0 : r < 3 ? 1 : 2) * stretch, 1e-12);
    std::remove(path.c_str());
}

TEST_F(Tree, DrawingQuotesItsTextsAndChecksTheTable) {
    const std::string path = own_temp_file("tree_hostile");
    const drawing d = draw({1, 0, 0}, "a) show (x \\ \001", path);
    EXPECT_TRUE(has(d.text, "(a\\) show \\(x \\\\ \\001) centershow"));
    EXPECT_TRUE(has(d.text, "(a\\)b) edgeshow"));
    EXPECT_EQ(error_of(ev, [&] { draw({1, 0, 0}, "t", "/nonexistent/dir/t.ps"); }),
              "cannot open the file \"/nonexistent/dir/t.ps\" for the drawing");
    for (const ivec &bad : {ivec{1, 0}, ivec{0, 0}, ivec{-1}, ivec{1, 0, 0, 0}})
        EXPECT_EQ(error_of(ev, [&] { draw(bad, "t", path); }), "corrupt tree");
    // An independent reader renders the hostile drawing without error.
    if (std::system("command -v gs > /dev/null 2>&1") == 0) {
        const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + path + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::remove(path.c_str());
}

// The heapsort permutation sorts ascending, missing values last, whatever
// the ties; the Gray-code bits change in the bit of the step's trailing
// zeros, the level the factor search moves at that step.
TEST_F(Tree, SortPermutationAndGrayCodeBits) {
    const double nan = std::nan("");
    const std::vector<dvec> tables = {{}, {5}, {3, 1, 2}, {2, 1, 2, 1, 2, 1, 0}, {4, nan, 1, nan, 3},
                                      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}};
    for (const dvec &v : tables) {
        const long n = static_cast<long>(v.size());
        std::vector<long> index(n);
        indexx(n, v.data(), index.data());
        std::vector<long> seen = index;
        std::sort(seen.begin(), seen.end());
        for (long i = 0; i < n; i++) ASSERT_EQ(seen[i], i + 1);
        for (long i = 1; i < n; i++) {
            const double a = v[index[i - 1] - 1], b = v[index[i] - 1];
            EXPECT_TRUE(a <= b || std::isnan(b)) << "n " << n << " at " << i;
        }
    }
    const struct {
        uint64_t g;
        std::vector<signed char> bits;
    } codes[] = {{1, {1, 0, 0}}, {2, {1, 1, 0}}, {3, {0, 1, 0}}, {5, {1, 1, 1}}, {6, {1, 0, 1}}};
    for (const auto &c : codes) {
        std::vector<signed char> bit(3);
        grayrep(c.g, 3, bit.data());
        EXPECT_EQ(bit, c.bits) << c.g;
    }
    std::vector<signed char> prev(6, 0), bit(6);
    for (uint64_t g = 1; g < 32; g++) {
        grayrep(g, 6, bit.data());
        for (long k = 0; k < 6; k++) EXPECT_EQ(bit[k] != prev[k], k == __builtin_ctzll(g)) << g << " " << k;
        prev = bit;
    }
}

}  // namespace
