// Histogram class counts, breaks and prob heights against the numpy model
// of make_histograms.py, and the drawing of hhistz_ on the recording
// device: touching bars, 10^4 classes drawn whole, no NaN from an empty prob.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/layout.h"

namespace {

// One row of the golden table. k and ks are what hhdonz_ must return for x, and breaks is what
// hhbrkz_ must make from that k. counts and prob hold one entry per class, so they are one shorter
// than breaks.
struct histogram_case {
    const char *name;
    std::vector<float> x;
    int32_t k, ks;
    std::vector<float> breaks;
    std::vector<int> counts;
    std::vector<double> prob;
};
struct given_breaks_case {
    std::vector<float> breaks, x;
    std::vector<int> counts;
    std::vector<double> prob;
};
#include "golden/histograms_table.inc"

int32_t size_of(const std::vector<float> &v) { return static_cast<int32_t>(v.size()); }

// Runs the three steps as a chain: the k found by hhdonz_ sizes and drives hhbrkz_, whose breaks
// then go to hhcntz_ twice, once for counts and once for prob heights.
TEST(Histogram, ClassesBreaksAndCountsFollowTheModel) {
    for (const histogram_case &c : histogram_table) {
        SCOPED_TRACE(c.name);
        const int32_t n = size_of(c.x);
        int32_t k = -1, ks = -1;
        hhdonz_(c.x.data(), &n, &k, &ks);
        EXPECT_EQ(k, c.k);
        EXPECT_EQ(ks, c.ks);
        // Room for 2k + 7 breaks, the bound ClassRuleAndBreakRoom checks. The NaN fill makes a
        // slot that was never written fail its comparison, since NaN equals nothing.
        std::vector<float> b(2 * static_cast<size_t>(k) + 7, NAN);
        int32_t nb = 0;
        hhbrkz_(c.x.data(), &n, &k, &nb, b.data());
        // Fatal on a mismatch, because nb sizes the arrays below and bounds the loops that index
        // the expected vectors.
        ASSERT_EQ(nb, size_of(c.breaks));
        for (int32_t i = 0; i < nb; i++) EXPECT_FLOAT_EQ(b[i], c.breaks[i]) << "break " << i;
        std::vector<float> counts(static_cast<size_t>(nb) - 1), heights(counts.size());
        const int32_t no = 0, yes = -1;
        hhcntz_(c.x.data(), &n, &nb, b.data(), counts.data(), &no);
        hhcntz_(c.x.data(), &n, &nb, b.data(), heights.data(), &yes);
        double sum = 0;
        for (size_t i = 0; i < counts.size(); i++) {
            EXPECT_EQ(counts[i], c.counts[i]) << "class " << i;
            EXPECT_NEAR(heights[i], c.prob[i], 1e-6) << "class " << i;
            sum += heights[i];
        }
        // The heights add up to 1 without being multiplied by class widths.
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

// Left-open means that a value equal to an inner break belongs to the class below it: with breaks
// 0, 1, 2 the value 1 counts in the first class.
TEST(Histogram, GivenBreaksCountLeftOpenClasses) {
    for (const given_breaks_case &c : given_breaks_table) {
        const int32_t n = size_of(c.x), nb = size_of(c.breaks), no = 0, yes = -1;
        std::vector<float> counts(static_cast<size_t>(nb) - 1), heights(counts.size());
        hhcntz_(c.x.data(), &n, &nb, c.breaks.data(), counts.data(), &no);
        hhcntz_(c.x.data(), &n, &nb, c.breaks.data(), heights.data(), &yes);
        for (size_t i = 0; i < counts.size(); i++) {
            EXPECT_EQ(counts[i], c.counts[i]) << "class " << i;
            EXPECT_NEAR(heights[i], c.prob[i], 1e-6) << "class " << i;
        }
    }
}

TEST(Histogram, ProbWithNothingCountedIsZeroNotNaN) {
    // One value below the first break, one above the last and a NaN, so the total is zero and
    // dividing by it would give 0 / 0.
    const float b[3] = {0, 1, 2}, x[3] = {-1, 5, NAN};
    const int32_t n = 3, nb = 3, yes = -1;
    float c[2] = {7, 7};
    hhcntz_(x, &n, &nb, b, c, &yes);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
}

// Class counts per sample size, and the room the break array needs never
// above 2k + 7 whatever the data.
TEST(Histogram, ClassRuleAndBreakRoom) {
    // From n = 2 on, kb equals ceil(log2 n) + 1: 5 gives 3 + 1 = 4, and 1000 and 1024 both give 10
    // + 1 = 11. A single value still gets 2 classes.
    struct { int32_t n, kb; } sizes[] = {{1, 2}, {2, 2}, {4, 3}, {5, 4}, {100, 8}, {1000, 11}, {1024, 11}};
    for (auto s : sizes) {
        std::vector<float> x(static_cast<size_t>(s.n), 1.0f);  // no spread: no skewness term
        int32_t k = 0, ks = -1;
        hhdonz_(x.data(), &s.n, &k, &ks);
        EXPECT_EQ(k, s.kb) << "n " << s.n;
        EXPECT_EQ(ks, 0);
    }
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1000, 1000);
    for (int trial = 0; trial < 3000; trial++) {
        // n runs over 2 to 10, k over 0 to 12 and the scale over 10^-3 to 10^3. The periods 9, 13
        // and 7 share no factor, so 819 trials meet every combination and 3000 meet each at least
        // three times.
        const int32_t n = 2 + trial % 9, k = trial % 13;
        std::vector<float> x(static_cast<size_t>(n));
        const float scale = std::pow(10.0f, static_cast<float>(trial % 7 - 3));
        for (float &v : x) v = std::round(u(gen)) * scale;
        const histogram_breaks b = histogram_layout(x.data(), n, k);
        ASSERT_LE(b.count, 2 * k + 7) << "trial " << trial;
    }
}

class HistogramDrawing : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
        beginz_();
        // Cleared last, so that the tests see only what hhistz_ itself draws.
        log().clear();
    }
};

TEST_F(HistogramDrawing, TenThousandClassesAreDrawnWhole) {
    std::vector<float> x(20001);
    for (size_t i = 0; i < x.size(); i++) x[i] = static_cast<float>(i) * 0.5f;
    // The negative nbreak, passed with a null break array, asks for a number of classes; a
    // positive one comes with its breaks, as in the next test.
    const int32_t n = static_cast<int32_t>(x.size()), no = 0, nbreak = -10000;
    const float tck_before = w()[bgrp_word::tck];
    hhistz_(x.data(), &n, &no, &no, &nbreak, nullptr);
    EXPECT_EQ(w()[bgrp_word::tck], tck_before);
    // The user x range spans every class: from below 0 to beyond 10000.
    EXPECT_LT(w()[bgrp_word::usr], 0.0f);
    EXPECT_GT(w()[bgrp_word::usr + 1], 10000.0f);
    for (const std::string &l : log()) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

TEST_F(HistogramDrawing, GivenBreaksDrawJoinedBarsAndCounts) {
    const float x[5] = {0.5f, 1.5f, 1.5f, 2.5f, 9}, b[4] = {0, 1, 2, 3};
    const int32_t n = 5, no = 0, yes = -1, nb = 4;
    const float adj_before = w()[bgrp_word::adj];
    hhistz_(x, &n, &no, &yes, &nb, b);
    EXPECT_FLOAT_EQ(w()[bgrp_word::adj], adj_before);
    EXPECT_NEAR(w()[bgrp_word::usr], 0, 0.05);
    // The axis follows the breaks, not the data: the value 9 lies beyond the last break and
    // neither widens the range nor enters a count, leaving 1, 2, 1.
    EXPECT_NEAR(w()[bgrp_word::usr + 1], 3, 0.05);
    // The bars' sides: 0 to 1 at x = 0, then the shared sides of the
    // touching bars from 0 to the taller neighbour, the last back to 0.
    const std::vector<std::string> sides = {"segments n=1 x0=0 y0=0 x1=0 y1=1",
                                            "segments n=1 x0=1 y0=0 x1=1 y1=2",
                                            "segments n=1 x0=2 y0=0 x1=2 y1=2",
                                            "segments n=1 x0=3 y0=1 x1=3 y1=0"};
    for (const std::string &s : sides) EXPECT_NE(std::find(log().begin(), log().end(), s), log().end()) << s;
    // The counts written at the class midpoints.
    std::vector<kelb_test::drawn_text> counts;
    // Axis numbers can also read "1" or "2", so only the last three matches are compared, which
    // relies on the counts being written after the axes.
    for (const auto &t : kelb_test::drawn_texts())
        if (t.s == "1" || t.s == "2") counts.push_back(t);
    // Fatal, because with fewer than three entries the unsigned subtraction below would wrap
    // around and index out of range.
    ASSERT_GE(counts.size(), 3u);
    const auto &last = counts[counts.size() - 3];
    EXPECT_EQ(last.s, "1");
    EXPECT_EQ(counts[counts.size() - 2].s, "2");
    EXPECT_EQ(counts.back().s, "1");
}

}  // namespace
