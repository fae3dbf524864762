// Packed distances between the rows of a matrix: distan_ with each of its
// metrics against a model of their single-precision arithmetic
// (golden/make_distances.py), every value to the bit, and the rows of no
// variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "golden_tables.h"
#include "layer_fixture.h"
#include "single_bits.h"
#include "stats/classic/classic.h"

namespace {

class Distances : public kelb_test::LayerTest {};

using kelb_test::bits;
using kelb_test::single_na;

const std::map<std::string, distance_metric> metrics = {
    {"euclidean", diseuc_}, {"maximum", dismax_}, {"manhattan", disman_}, {"binary", disbin_}};

// Missing values fall on every place of the blocks of pairs that are taken
// together, so a block that reads the wrong rows, misses a pair at the end
// of a row or sums in another order shows.  Missing values alternate
// between NA and another NaN, which counts as missing too.
TEST_F(Distances, EveryPairToTheBit) {
    int cases = 0;
    for (const auto &k : kelb_test::read_keyed_golden("tests/unit/stats/classic/golden/distances.txt")) {
        const std::string &metric = k.head[0];
        const int32_t n = std::stoi(k.head[1]), p = std::stoi(k.head[2]);
        std::vector<float> x;
        bool as_na = true;
        for (double v : k.vec.at("x:")) {
            float f = static_cast<float>(v);
            if (std::isnan(v)) {
                if (as_na) f = kelb_test::from_bits(single_na);
                as_na = !as_na;
            } else if (metric == "binary") {
                f = v != 0 ? 1.0f : 0.0f;
            }
            x.push_back(f);
        }
        const auto &want = k.vec.at("want:");
        ASSERT_EQ(want.size(), static_cast<size_t>(n) * (n - 1) / 2) << metric << " " << n;
        std::vector<float> d(want.size());
        distan_(x.data(), &n, &p, d.data(), metrics.at(metric));
        int wrong = 0;
        for (size_t i = 0; i < d.size() && wrong < 5; i++) {
            const uint32_t expected = std::isnan(want[i]) ? single_na : bits(static_cast<float>(want[i]));
            if (bits(d[i]) != expected) {
                ADD_FAILURE() << metric << " " << n << " x " << p << " [" << i << "]: " << d[i] << " against "
                              << static_cast<float>(want[i]);
                wrong++;
            }
        }
        ++cases;
    }
    EXPECT_EQ(cases, 8);
}

// Rows of no variables: nothing to sum is 0, nothing to take the maximum
// of or to share is NA.  One row gives no pair, and nothing is written.
TEST_F(Distances, NoVariablesAndOneRow) {
    const struct {
        const char *metric;
        bool na;
    } cases[] = {{"euclidean", false}, {"maximum", true}, {"manhattan", false}, {"binary", true}};
    for (const auto &c : cases) {
        const float x[1] = {0};
        const int32_t n = 3, p = 0;
        std::vector<float> d(3, -5);
        distan_(x, &n, &p, d.data(), metrics.at(c.metric));
        for (float v : d) EXPECT_EQ(bits(v), c.na ? single_na : bits(0.0f)) << c.metric;
        const float row[2] = {1, 2};
        const int32_t one = 1, two = 2;
        float untouched = -5;
        distan_(row, &one, &two, &untouched, metrics.at(c.metric));
        EXPECT_EQ(untouched, -5) << c.metric;
    }
}

}  // namespace
