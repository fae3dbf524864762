// Merge trees and classifications of the model-based agglomeration: the
// signed encoding, the leaf order and the incremental cuts, on trees
// small enough to work by hand; and the model routines called one by one
// in the driver's order against a brute-force agglomeration written from
// the definitions (sum of squares and single linkage).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "stats/cluster/cluster_state.h"
#include "stats/cluster/mclust.h"
#include "stats/distributions/distributions.h"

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

// ---- the model routines one by one ----

// The searches draw on ties; a seed loaded here stands for the one the
// drivers read.
class MclustRoutines : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        std::vector<int32_t> seed(12, 1);
        load_seed_values(seed.data(), 12, nullptr, ev);
    }
};

// Six points in the plane, no two pair costs equal at any stage (so no
// search draws).
const std::vector<float> points = {0.0f, 1.1f, 3.4f, 7.9f, 8.6f, 15.2f, 0.3f, -0.8f, 2.9f, 0.1f, 4.4f, -1.7f};
constexpr int32_t n_points = 6, p_points = 2;

// The record as the driver sets it for n points of p variables before the
// first step, with workspace length lw.
void start_record(int32_t lrec, float npar2, int32_t lw) {
    mclust_common &m = cluster_st().mclust;
    m = mclust_common{};
    m.nobs = m.ncur = m.ktop = n_points;
    m.nvar = p_points;
    m.nvarsq = p_points * p_points;
    m.ntri = p_points * (p_points + 1) / 2;
    m.big = 1e30f;
    m.eps = 1e-6f;
    m.logeps = std::log(m.eps);
    m.logbig = std::log(m.big);
    m.hres = 1e-3f;
    m.loghres = std::log(m.hres);
    m.lrec = lrec;
    m.npar2 = npar2;
    m.lscr = 4 * n_points + 1 + n_points * (n_points - 1);
    m.ltop = lw + 1;
}

struct stage {
    int32_t into, from, size;
    double crit;  // sum of squares: the stage's criterion change
};

// Brute force from the definitions: each step joins the pair of clusters
// whose merge costs least (single linkage: nearest members; sum of
// squares: the growth of the within-cluster sum of squares), the smaller
// index receiving.
std::vector<stage> brute_force(bool single) {
    auto at = [](int32_t i, int32_t j) { return static_cast<double>(points[j * n_points + i]); };
    std::vector<std::vector<int32_t>> members(n_points);
    for (int32_t i = 0; i < n_points; i++) members[i] = {i};
    auto within = [&](const std::vector<int32_t> &c) {
        double ss = 0;
        for (int32_t j = 0; j < p_points; j++) {
            double mean = 0;
            for (int32_t i : c) mean += at(i, j);
            mean /= static_cast<double>(c.size());
            for (int32_t i : c) ss += (at(i, j) - mean) * (at(i, j) - mean);
        }
        return ss;
    };
    auto cost = [&](const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
        if (!single) {
            std::vector<int32_t> u = a;
            u.insert(u.end(), b.begin(), b.end());
            return within(u) - within(a) - within(b);
        }
        double best = std::numeric_limits<double>::infinity();
        for (int32_t i : a)
            for (int32_t k : b) {
                double d = 0;
                for (int32_t j = 0; j < p_points; j++) d += (at(i, j) - at(k, j)) * (at(i, j) - at(k, j));
                best = std::min(best, d);
            }
        return best;
    };
    std::vector<stage> out;
    double total = 0;
    const double np = n_points * p_points, hres = 1e-3;
    for (int32_t s = 1; s < n_points; s++) {
        int32_t bi = -1, bj = -1;
        double low = std::numeric_limits<double>::infinity();
        for (int32_t i = 0; i < n_points; i++)
            for (int32_t j = i + 1; j < n_points; j++) {
                if (members[i].empty() || members[j].empty()) continue;
                double c = cost(members[i], members[j]);
                if (c < low) low = c, bi = i, bj = j;
            }
        members[bi].insert(members[bi].end(), members[bj].begin(), members[bj].end());
        members[bj].clear();
        const double grown = total + low, size = static_cast<double>(members[bi].size());
        out.push_back({bi + 1, bj + 1, static_cast<int32_t>(size),
                       np * (std::log(grown + hres) - std::log(total + hres)) -
                           2.0 * p_points * (std::log(p_points * size) + 1.5)});
        total = grown;
    }
    return out;
}

TEST_F(MclustRoutines, SumOfSquaresStepByStep) {
    const int32_t lw = 400, lrec = 2 * p_points + 4, ld = n_points, plain = 0;
    start_record(lrec, 2.0f * p_points, lw);
    std::vector<float> x = points, w(lw), crit(n_points - 1);
    std::vector<int32_t> nksize(n_points - 1), merge(2 * (n_points - 1));
    mclust_common &m = cluster_st().mclust;
    auto *loc = reinterpret_cast<int32_t *>(w.data() + 2 * n_points), *link = reinterpret_cast<int32_t *>(w.data());
    float *cost = w.data() + 4 * n_points;
    fst4_(x.data(), &ld, loc, link, cost, w.data(), &plain);
    lmp4_(x.data(), &ld, loc, link, w.data(), nksize.data(), merge.data(), crit.data());
    m.ncur--;
    for (int32_t s = 2; s < n_points; s++) {
        if (s < n_points - 1) upd4_(x.data(), &ld, loc, link, cost, w.data());
        nxt_(x.data(), &ld, loc, cost);
        lmp4_(x.data(), &ld, loc, link, w.data(), nksize.data(), merge.data(), crit.data());
        m.ncur--;
    }
    ASSERT_EQ(m.ierr, 0);
    const std::vector<stage> want = brute_force(false);
    for (int32_t s = 0; s < n_points - 1; s++) {
        EXPECT_EQ(merge[2 * s], want[s].into) << "stage " << s + 1;
        EXPECT_EQ(merge[2 * s + 1], want[s].from) << "stage " << s + 1;
        EXPECT_EQ(nksize[s], want[s].size) << "stage " << s + 1;
        EXPECT_NEAR(crit[s], want[s].crit, 1e-4 * std::fabs(want[s].crit)) << "stage " << s + 1;
    }
}

TEST_F(MclustRoutines, SingleLinkageStepByStep) {
    const int32_t lw = 400, ld = n_points, model = 11;
    start_record(2, 0, lw);
    std::vector<float> x = points, w(lw);
    std::vector<int32_t> nksize(n_points - 1), merge(2 * (n_points - 1));
    mclust_common &m = cluster_st().mclust;
    auto *loc = reinterpret_cast<int32_t *>(w.data() + 2 * n_points);
    float *cost = w.data() + 4 * n_points;
    fst7_(x.data(), &ld, loc, cost, w.data());
    lmp7_(x.data(), &ld, loc, w.data(), nksize.data(), merge.data());
    m.ncur--;
    for (int32_t s = 2; s < n_points; s++) {
        if (s < n_points - 1) upd7_(x.data(), &ld, loc, cost, w.data(), &model);
        nxt_(x.data(), &ld, loc, cost);
        lmp7_(x.data(), &ld, loc, w.data(), nksize.data(), merge.data());
        m.ncur--;
    }
    const std::vector<stage> want = brute_force(true);
    for (int32_t s = 0; s < n_points - 1; s++) {
        EXPECT_EQ(merge[2 * s], want[s].into) << "stage " << s + 1;
        EXPECT_EQ(merge[2 * s + 1], want[s].from) << "stage " << s + 1;
        EXPECT_EQ(nksize[s], want[s].size) << "stage " << s + 1;
    }
}

TEST_F(MclustRoutines, SharedRoutines) {
    start_record(6, 4, 400);
    const int32_t five = 5, two = 2;
    EXPECT_EQ(ijh_(&five, &two), 8);
    EXPECT_EQ(ijh_(&two, &five), 8);
    cluster_st().mclust.nobs = 5;
    const std::vector<int32_t> labels = {3, 3, 1, 3, 2};
    std::vector<int32_t> map(5, 0);
    int32_t k = 0;
    inmap_(&k, labels.data(), map.data());
    EXPECT_EQ(k, 3);
    EXPECT_EQ(map, (std::vector<int32_t>{3, 1, 2, 0, 0}));
    // The members 1 and 3 of one cluster about (1, 1): deviations (-1, -1)
    // and (1, 3); the scatter [[2, 4], [4, 10]] of trace 12 and eigenvalues
    // 6 +- sqrt(32).
    std::vector<float> x = {0, 5, 2, 0, 5, 4};
    std::vector<int32_t> link = {3, 0, 0};
    const int32_t ld = 3, one = 1, zero = 0, ldr = 3;
    const float mu[2] = {1, 1};
    float v[2], t = 99, s[3] = {};
    t1_(x.data(), &ld, &one, link.data(), &t, mu, v, &zero);
    EXPECT_EQ(t, 12);
    w1_(x.data(), &ld, &one, link.data(), &t, s, mu, v, &zero);
    EXPECT_EQ(t, 12);
    EXPECT_EQ(std::vector<float>(s, s + 3), (std::vector<float>{2, 4, 10}));
    // The packed matrix into the upper triangle of a 2 x 2 held with
    // leading dimension 3, the lower triangle left alone, then added again.
    float rr[6] = {-1, -1, -1, -1, -1, -1};
    w12_(&t, rr, &ldr, s, &zero);
    EXPECT_EQ(std::vector<float>(rr, rr + 6), (std::vector<float>{2, -1, -1, 4, 10, -1}));
    float r2[6] = {-1, -1, -1, -1, -1, -1}, t2 = 0;
    w2_(x.data(), &ld, &one, link.data(), &t2, r2, &ldr, mu, v, &zero);
    EXPECT_EQ(std::vector<float>(r2, r2 + 6), (std::vector<float>{2, -1, -1, 4, 10, -1}));
    EXPECT_EQ(t2, 12);
    float sv[2], e[2], work[2];
    int32_t info = -1;
    const int32_t p = 2;
    sngval_(rr, &ldr, &p, sv, e, work, &info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(sv[0], 6 + std::sqrt(32.0), 1e-5);
    EXPECT_NEAR(sv[1], 6 - std::sqrt(32.0), 1e-5);
}

}  // namespace
