// The t and F kernels at huge and infinite degrees of freedom against the
// normal and chi-square limits (scipy) and the exact forms at finite huge
// df (mpmath): golden/make_large_df.py writes golden/large_df.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "stats/distributions/kernels.h"

namespace {

const std::map<std::string, std::function<double(double, double, double)>> kernels = {
    {"pt", [](double x, double a, double) { return S_pt(x, a); }},
    {"qt", [](double x, double a, double) { return S_qt(x, a); }},
    {"dt", [](double x, double a, double) { return S_dt(x, a); }},
    {"pf", [](double x, double a, double b) { return S_pf(x, a, b); }},
    {"qf", [](double x, double a, double b) { return S_qf(x, a, b); }},
    {"df", [](double x, double a, double b) { return S_df(x, a, b); }},
};

TEST(LargeDf, KernelsMatchLimitsAndExactForms) {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/distributions/golden/large_df.txt");
    ASSERT_TRUE(in) << "no golden/large_df.txt";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, v[5];
        fields >> name >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
        double a[5];
        for (int i = 0; i < 5; i++) a[i] = std::strtod(v[i].c_str(), nullptr);
        double got = kernels.at(name)(a[0], a[1], a[2]);
        EXPECT_NEAR(got, a[3], a[4] * std::fabs(a[3])) << line;
        ++cases;
    }
    EXPECT_GT(cases, 90);
}

// Each infinite df is the limit, not NaN, at the ends of the support too.
TEST(LargeDf, InfiniteDfAtTheEnds) {
    EXPECT_EQ(S_pt(HUGE_VAL, HUGE_VAL), 1);
    EXPECT_EQ(S_pt(-HUGE_VAL, HUGE_VAL), 0);
    EXPECT_EQ(S_pf(HUGE_VAL, 3, HUGE_VAL), 1);
    EXPECT_EQ(S_pf(0, HUGE_VAL, 3), 0);
    EXPECT_EQ(S_df(1, HUGE_VAL, HUGE_VAL), HUGE_VAL);
    EXPECT_EQ(S_df(2, HUGE_VAL, HUGE_VAL), 0);
    EXPECT_EQ(S_qt(0.5, 1e300), 0);
}

}  // namespace
