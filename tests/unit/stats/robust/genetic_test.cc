// The subset-search kernels and the genetic searches: the sweep against a
// known inverse and determinant, selection against a full sort, the
// objectives of fixed subsets against golden/make_subset_objectives.py,
// and the draws, matings and searches by their invariants and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "stats/distributions/distributions.h"
#include "stats/distributions/distributions_state.h"
#include "layer_fixture.h"
#include "golden_tables.h"
#include "stats/robust/genetic.h"
#include "stats/robust/subset_kernels.h"

namespace {

using kelb_test::error_of;

// Pins the random generator before each test: gtest calls SetUp for a new fixture object every
// time, so the draws in one test do not depend on which tests ran earlier. A test that adds or
// removes a draw shifts the numbers only for the draws after it in the same test.
class Genetic : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        kelb_test::LayerTest::SetUp();
        // The words of set.seed(0), without a .Random.seed to read.
        seed_words_for(0, &distributions_st().seed_congr, &distributions_st().seed_taus);
        distributions_st().seed_read = 1;
    }
};

// Sweeps a symmetric 3 by 3 matrix, stored by column, on pivots 1, 2 and 3 in turn. The result is
// checked by multiplying it with the untouched copy a0, so no inverse has to be written down.
TEST_F(Genetic, SweepOnEveryPivotGivesInverseAndDeterminant) {
    const std::vector<double> a0 = {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2};
    std::vector<double> a = a0;
    const int32_t n = 3;
    double det = 1;
    for (int32_t k = 1; k <= 3; k++) {
        // The diagonal sits at 0, 4 and 8, hence the step of 4. The pivot has to be read before
        // the sweep, which replaces it by its reciprocal.
        det *= a[(k - 1) * 4];
        vexalcovsweep_(a.data(), &n, &k);
    }
    // The pivots met are 4, then 3 - 1/4 = 2.75, then 21.29/11; their product is the determinant.
    EXPECT_NEAR(det, 21.29, 1e-12);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            // Entry (i, j) of a0 times the swept matrix: a0[l * 3 + i] walks along row i and a[j *
            // 3 + l] down column j.
            double s = 0;
            for (int l = 0; l < 3; l++) s += a0[l * 3 + i] * a[j * 3 + l];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-14) << i << "," << j;
        }
    // One sweep: row k divided by the pivot, column k its negative.
    std::vector<double> b = a0;
    const int32_t two = 2;
    vexalcovsweep_(b.data(), &n, &two);
    // With pivot 3 and off-diagonal 1, row 2 of column 1 becomes 1/3 and row 1 of column 2 becomes
    // -1/3, so a partly swept matrix is not symmetric.
    EXPECT_DOUBLE_EQ(b[0 * 3 + 1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(b[1 * 3 + 0], -1.0 / 3);
    EXPECT_DOUBLE_EQ(b[4], 1.0 / 3);
}

// Tries every rank k of each case, including ties, a single value and already ordered input.
// Besides the k-th smallest value, the rearranged array itself is checked.
TEST_F(Genetic, SelectionMatchesFullSort) {
    const std::vector<std::vector<double>> cases = {
        {3, 1, 2}, {5, 5, 5, 5}, {9}, {2, 8, -1, 8, 0, 3, 3, 7, -4, 1}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}};
    for (const auto &c : cases)
        for (int32_t k = 1; k <= static_cast<int32_t>(c.size()); k++) {
            // A new copy for each k, because the selection reorders its input and a later rank
            // would otherwise start from partly sorted data.
            std::vector<double> a = c, sorted = c;
            std::sort(sorted.begin(), sorted.end());
            const int32_t n = static_cast<int32_t>(c.size());
            // No case contains -99, so an output left unwritten cannot match.
            double q = -99;
            vexalfindqs_(a.data(), &n, &k, &q);
            EXPECT_EQ(q, sorted[k - 1]);
            EXPECT_EQ(a[k - 1], q);
            // Position k - 1 splits the array: nothing before it exceeds q and nothing after it is
            // below q. Equal values may fall on either side, as in the case of four fives.
            for (int32_t i = 0; i < n; i++) EXPECT_TRUE(i < k - 1 ? a[i] <= q : i > k - 1 ? a[i] >= q : true);
        }
}

// The rows are stored by column, so x holds 1, 3, 2 and then 2, 2, 5. Centred they are -1, 1, 0
// and -1, -1, 2, with cross products 2, 0 and 6 before the factor 1/3.
TEST_F(Genetic, CovarianceOfRowsAndDistance) {
    // Rows (1,2), (3,2), (2,5): mean (2,3); centred cross products /3.
    std::vector<double> x = {1, 3, 2, 2, 2, 5};
    const int32_t n = 3, p = 2;
    const double f = 1.0 / 3;
    double c[4], mean[2];
    covari_(x.data(), &n, &p, c, mean, &f);
    EXPECT_DOUBLE_EQ(mean[0], 2);
    EXPECT_DOUBLE_EQ(mean[1], 3);
    EXPECT_DOUBLE_EQ(c[0], 2.0 / 3);
    EXPECT_DOUBLE_EQ(c[3], 6.0 / 3);
    EXPECT_DOUBLE_EQ(c[1], 0);
    EXPECT_EQ(c[1], c[2]);
    // The data are centred in place, so the first column now sums to zero and the caller's
    // original values are gone.
    EXPECT_DOUBLE_EQ(x[0] + x[1] + x[2], 0);
    const double a[4] = {2, 1, 1, 3}, pt[2] = {3, 1};
    double d = -1;
    mahads_(pt, &p, mean, a, &d);
    // The point less the mean is (1, -2), which gives 2 - 4 + 12 = 10.
    EXPECT_DOUBLE_EQ(d, 2 * 1 + 2 * 1 * (-2) + 3 * 4);
    mahads_(mean, &p, mean, a, &d);
    EXPECT_EQ(d, 0);
}

// golden/subset_objectives.txt: kind, rank, subset..., objective.
struct golden_case {
    std::string kind;
    int32_t rank;
    std::vector<int32_t> ind;
    double value;
};
// Splits each table line by position: kind first, rank second, objective last, and whatever lies
// between is the subset. Lines under three words are skipped, and a line of exactly three would
// give an empty subset.
std::vector<golden_case> golden() {
    std::vector<golden_case> out;
    for (auto words : kelb_test::golden_lines("tests/unit/stats/robust/golden/subset_objectives.txt")) {
        if (words.size() < 3) continue;
        golden_case g;
        g.kind = words[0];
        g.rank = std::stoi(words[1]);
        g.value = std::strtod(words.back().c_str(), nullptr);
        for (size_t i = 2; i + 1 < words.size(); i++) g.ind.push_back(std::stoi(words[i]));
        out.push_back(g);
    }
    return out;
}

const std::vector<double> gx = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> gz = {2, 1, 4, 3, 7, 5, 6, 9, 8, 2.5};
// Close to gx except at observations 8 and 10, where 30 and -20 lie far off the line.
const std::vector<double> gy = {1.1, 2.3, 2.9, 4.2, 5.1, 5.8, 7.3, 30.0, 8.9, -20.0};

// Design matrix with an intercept: the values run 1, 1, 1, 2, 1, 3 and so on, so observation i
// starts at 2 * (i - 1). This is the transpose of the n x 2 layout the ellipsoid objective takes.
struct lts_data {
    std::vector<double> x;  // 2 x n, observation by column
    lts_data() {
        for (double v : gx) {
            x.push_back(1);
            x.push_back(v);
        }
    }
};

TEST_F(Genetic, ObjectivesOfFixedSubsetsMatchGolden) {
    const auto cases = golden();
    // Guards against a short or empty table, with which the loop below would pass having checked
    // little or nothing.
    ASSERT_EQ(cases.size(), 9u);
    const int32_t n = 10, p = 2, hi = 10;
    lts_data d;
    std::vector<double> xy(gx);
    xy.insert(xy.end(), gz.begin(), gz.end());  // n x 2 for the ellipsoid
    for (const auto &g : cases) {
        const int32_t m = static_cast<int32_t>(g.ind.size());
        if (g.kind == "lts") {
            // Work space has hi = n rows, enough for a subset of up to all ten observations.
            std::vector<double> xs(hi * p), ys(hi), qraux(p), qty(hi), b(p), r2(n), work(2 * p);
            std::vector<int32_t> jpvt(p);
            double q = 0;
            const double v = gtobjlts_(d.x.data(), gy.data(), g.ind.data(), &m, &q, &n, &p, &g.rank, xs.data(),
                                       ys.data(), &hi, jpvt.data(), qraux.data(), qty.data(), b.data(), r2.data(),
                                       work.data(), nullptr, nullptr);
            // The tolerance is absolute for objectives below 1 and relative above, so a golden
            // value near zero does not demand an impossible match.
            EXPECT_NEAR(v, g.value, 1e-12 * std::max(1.0, g.value)) << "lts subset of " << m;
        } else {
            std::vector<double> cov(4), center(2), cinv(4), row(2), dist(n), xs(m * p);
            // A golden subset wrongly judged singular would return this huge value and miss its
            // reference.
            const double bad = 1e100, tol = 1e-10;
            const double v = gtobjmve_(xy.data(), g.ind.data(), &m, &n, &p, &g.rank, &bad, cov.data(),
                                       center.data(), cinv.data(), &tol, row.data(), dist.data(), xs.data());
            EXPECT_NEAR(v, g.value, 1e-10 * g.value) << "mve subset of " << m;
        }
    }
}

TEST_F(Genetic, SingularSubsetsGetTheirFixedObjectives) {
    const int32_t n = 10, p = 2, hi = 10, h = 6, m = 3;
    lts_data d;
    const int32_t same[] = {4, 4, 4};  // one distinct point: rank 1
    std::vector<double> xs(hi * p), ys(hi), qraux(p), qty(hi), b(p), r2(n), work(2 * p);
    std::vector<int32_t> jpvt(p);
    double q = 0;
    EXPECT_EQ(gtobjlts_(d.x.data(), gy.data(), same, &m, &q, &n, &p, &h, xs.data(), ys.data(), &hi, jpvt.data(),
                        qraux.data(), qty.data(), b.data(), r2.data(), work.data(), nullptr, nullptr),
              1e36);
    std::vector<double> xy(gx);
    xy.insert(xy.end(), gx.begin(), gx.end());  // the second column equals the first
    const int32_t ind[] = {1, 5, 9};
    std::vector<double> cov(4), center(2), cinv(4), row(2), dist(n), xsm(m * p);
    // The singular value is the caller's choice here, unlike the fixed 1e36 above; an unusual 7
    // shows that it is passed through.
    const double bad = 7, tol = 1e-10;
    EXPECT_EQ(gtobjmve_(xy.data(), ind, &m, &n, &p, &h, &bad, cov.data(), center.data(), cinv.data(), &tol,
                        row.data(), dist.data(), xsm.data()),
              7);
}

TEST_F(Genetic, DrawsStayInRange) {
    std::set<int32_t> seen;
    for (int t = 0; t < 2000; t++) {
        // k is both input and output: the draw overwrites it, so it must be set again on every
        // turn.
        int32_t k = 1;
        const double w = 7;
        sampl1_(&k, &w);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 7);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 7u);
    // Cumulative probabilities: a zero-width position is never drawn.
    const double csel[] = {0.5, 0.5, 1.0};
    for (int t = 0; t < 500; t++) {
        int32_t k = 3;
        sampl1_(&k, csel);
        ASSERT_NE(k, 2);
    }
    const int32_t n = 9, lo = 3, hi = 6;
    int32_t ind[6], m = 0;
    for (int t = 0; t < 500; t++) {
        getrandind_(&n, &lo, &hi, ind, &m);
        ASSERT_GE(m, lo);
        // The upper size is exclusive, so sizes 3 to 5 occur here. Equal limits, tried below, give
        // that one size.
        ASSERT_LT(m, hi);
        for (int i = 0; i < m; i++) ASSERT_TRUE(ind[i] >= 1 && ind[i] <= n);
    }
    const int32_t three = 3;
    getrandind_(&n, &three, &three, ind, &m);
    EXPECT_EQ(m, 3);
    std::vector<int32_t> flags(10, 0);
    flags[4] = 1;  // already taken: counts as marked
    int32_t want = 6;
    const double ten = 10;
    sampln_(&want, &ten, flags.data());
    EXPECT_EQ(want, 0);
    // Six new marks plus the one set beforehand make seven; the request counts down to 0 as they
    // are placed.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 7);
}

// Asking for exactly the population size, 4 of 4, is already refused, not just asking for more.
TEST_F(Genetic, SamplingTheWholePopulationIsRefused) {
    int32_t m = 4;
    const double w = 4;
    std::vector<int32_t> flags(4, 0);
    EXPECT_EQ(error_of(ev, [&] { sampln_(&m, &w, flags.data()); }),
              "sample size 4 at least as large as population 4.000000");
}

TEST_F(Genetic, ChildrenComeFromTheirParents) {
    const int32_t hi = 4, npop = 2, n = 50, lo = 2;
    // Each member owns hi = 4 slots, and the 0 pads member 1, which has size 3. The tens digit of
    // a number tells which member it came from.
    const std::vector<int32_t> pop = {11, 12, 13, 0, 21, 22, 23, 24};
    const std::vector<int32_t> size = {3, 4};
    const double csel[] = {0.5, 1.0};
    const double noise[] = {0, 0, 0, 0};       // no mutation, size kept
    const double random_size[] = {0, 0, 0, 1}; // size drawn in lo..hi-1
    for (const double *prob : {noise, random_size})
        for (int t = 0; t < 300; t++) {
            // child and flags have 2 * hi entries, room for the numbers of two parents of the
            // largest size.
            int32_t child[8], m = 0, parents[2], flags[8];
            marriage_(pop.data(), &hi, &npop, csel, size.data(), prob, child, &m, &n, &lo, parents, flags);
            const int32_t s1 = size[parents[0] - 1], s = s1 + size[parents[1] - 1];
            // Compares pointers, to tell which of the two probability sets is in use. With no
            // mutation the child takes the first parent's size.
            if (prob == noise) ASSERT_EQ(m, s1);
            else ASSERT_TRUE(m >= lo && m < hi);
            ASSERT_LE(m, s);
            // Marked positions keep their order: first parent's numbers, then the second's.
            std::vector<int32_t> from;
            for (int i = 0; i < size[parents[0] - 1]; i++) from.push_back(pop[(parents[0] - 1) * hi + i]);
            for (int i = 0; i < size[parents[1] - 1]; i++) from.push_back(pop[(parents[1] - 1) * hi + i]);
            size_t at = 0;
            // The scan only moves forward, so the child must be a subsequence of the joined
            // parents. From 11, 12, 13, 21, 22, 23, 24 the child 12, 21, 23 passes, while 21, 12
            // runs off the end.
            for (int i = 0; i < m; i++) {
                while (at < from.size() && from[at] != child[i]) at++;
                ASSERT_LT(at, from.size()) << "child number " << child[i] << " out of order";
                at++;
            }
        }
}

// A search over the golden regression (the searches themselves, which read
// .Random.seed, are run by tests/S/stats/robust/genetic.S).
struct lts_search {
    // These sizes must stay declared ahead of the vectors: members are initialised in declaration
    // order and the constructor sizes the vectors from them. Changing hi or npop later does not
    // resize anything.
    int32_t n = 10, p = 2, npop = 6, nimm = 5, ngen = 40, hi = 6, nstart = 0, h = 6;
    std::vector<double> prob = {0.2, 0.2, 0.2, 0.1}, obj, csel, r2, xs, qty, qraux, ys, b, work;
    std::vector<int32_t> pop, size, cand, jpvt, flags;
    lts_data d;
    lts_search()
        : obj(npop), r2(n), xs(hi * p), qty(hi), qraux(p), ys(hi), b(p), work(2 * p), pop(hi * npop), size(npop),
          cand(hi), jpvt(p), flags(2 * hi) {
        // Equal steps of 1/6 up to 1, which gives each of the six members the same chance of
        // selection.
        for (int l = 1; l <= npop; l++) csel.push_back(double(l) / npop);
    }
    void run() {
        ltsreg_(d.x.data(), gy.data(), &n, &p, &npop, prob.data(), &nimm, &ngen, pop.data(), &hi, obj.data(),
                size.data(), &nstart, nullptr, cand.data(), r2.data(), csel.data(), xs.data(), qty.data(),
                jpvt.data(), qraux.data(), ys.data(), b.data(), work.data(), nullptr, flags.data(), &h);
    }
};

// One search object is broken in one way at a time, and each fault is repaired before the next is
// set, so every message comes from its own check.
TEST_F(Genetic, SearchesRefuseBadSuppliedMembers) {
    lts_search s;
    s.nstart = 1;
    s.size[0] = 2;
    s.pop[0] = 3;
    // One past the last observation, n = 10.
    s.pop[1] = 11;
    EXPECT_EQ(error_of(ev, [&] { s.run(); }), "ltsreg: member 1 holds 11, not an observation number in 1..10");
    s.pop[1] = 2;
    s.size[0] = 7;
    EXPECT_EQ(error_of(ev, [&] { s.run(); }), "ltsreg: member 1 has size 7, not in 1..6");
    s.size[0] = 2;
    // pop and the other vectors still have the room made for hi = 6, so this size has to be
    // refused before they are used.
    s.hi = 11;
    EXPECT_EQ(error_of(ev, [&] { s.run(); }), "ltsreg: largest subset size 11 must lie in 2..10");
    s.hi = 6;
    s.h = 0;
    EXPECT_EQ(error_of(ev, [&] { s.run(); }), "ltsreg: trimming rank 0 must lie in 1..10");
}

}  // namespace
