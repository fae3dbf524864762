// The normal quantile against mpmath over the whole range (golden/qnorm.txt,
// written by golden/make_qnorm.py): full relative precision in the far
// tails down to the smallest subnormal, at the joins of the three ranges,
// and next to one half, where the quantile is near 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "stats/distributions/normal.h"

namespace {

TEST(NormalQuantile, MatchesMpmathToTheLastBits) {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/distributions/golden/qnorm.txt");
    ASSERT_TRUE(in) << "golden/qnorm.txt";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string ps, xs;
        fields >> ps >> xs;
        double p = std::strtod(ps.c_str(), nullptr), want = std::strtod(xs.c_str(), nullptr);
        double got = normal_quantile(p);
        // Near one half erf's own accuracy (a few units in the last place)
        // is the floor.
        EXPECT_LE(std::fabs(got - want), 3e-15 * std::fabs(want)) << "p = " << ps;
        cases++;
    }
    EXPECT_GT(cases, 30);
}

TEST(NormalQuantile, EndsOutsideTheDomain) {
    EXPECT_EQ(normal_quantile(0), -HUGE_VAL);
    EXPECT_EQ(normal_quantile(1), HUGE_VAL);
    EXPECT_TRUE(std::isnan(normal_quantile(-0.1)));
    EXPECT_TRUE(std::isnan(normal_quantile(1.5)));
    EXPECT_TRUE(std::isnan(normal_quantile(std::nan(""))));
    // The smallest subnormal is finite and far out (its digits are in
    // the golden table).
    double x = normal_quantile(4.9e-324);
    EXPECT_TRUE(x < -38 && x > -39) << x;
}

}  // namespace
