// The least median of squares helpers: selection and sorting against a
// full sort, the shortest half with its ties, and the subset draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "stats/robust/lms_helpers.h"

namespace {

TEST(LmsHelpers, PullAndSortAgreeWithFullSort) {
    const std::vector<double> b = {4.5, -1, 3, 3, 10, 0, 2.25, -7};
    const int32_t n = static_cast<int32_t>(b.size());
    std::vector<double> sorted = b;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t k = 1; k <= n; k++) {
        std::vector<double> a(n);
        EXPECT_EQ(pull_(a.data(), b.data(), &n, &k), sorted[k - 1]);
    }
    std::vector<double> a = b;
    rangs_(a.data(), &n);
    EXPECT_EQ(a, sorted);
}

TEST(LmsHelpers, ShortestHalfAndItsTies) {
    struct shortest_case {
        std::vector<double> x;
        int32_t h;
        double loc, s;  // s before the constant 2 is applied
    };
    const double tol = 1e-9, two = 2;
    const std::vector<shortest_case> cases = {
        {{0, 1, 1.5, 2, 10}, 3, 1.5, 0.5},         // windows 1.5, 1, 8.5: the second
        {{0, 1, 2, 3}, 2, 1.5, 0.5},                // three tied windows: the second of them
        {{0, 1, 2, 5}, 2, 0.5, 0.5},                // two tied, (0,1) and (1,2): the first
        {{0, 2, 2.5, 3, 3.5}, 2, 2.75, 0.25},       // three tied windows of 0.5: the second
    };
    for (const auto &c : cases) {
        const int32_t n = static_cast<int32_t>(c.x.size());
        std::vector<double> work(n);
        double loc = 0, s = 0;
        lmsloc_(c.x.data(), &n, &c.h, &loc, &s, &tol, work.data(), &two);
        EXPECT_DOUBLE_EQ(loc, c.loc) << c.x.size() << " points, h " << c.h;
        EXPECT_DOUBLE_EQ(s, 2 * c.s);
    }
    // Two points: the one window, and no constant.
    const double two_points[] = {1, 4};
    const int32_t n2 = 2, h2 = 2;
    double work[2], loc = 0, s = 0;
    lmsloc_(two_points, &n2, &h2, &loc, &s, &tol, work, &two);
    EXPECT_EQ(loc, 2.5);
    EXPECT_EQ(s, 1.5);
}

TEST(LmsHelpers, RandomSubsetsFromSeedZeroAndTheirLimit) {
    int32_t n = 10, p = 3, idx[3] = {0, 0, 0}, seed = 0, count = 0, maxcount = 2;
    ranpn_(&n, &p, idx, nullptr, &seed, &count, &maxcount);
    EXPECT_EQ(idx[0], 1);  // seed 999: int(999/65536 * 10) + 1
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(idx[0] != idx[1] && idx[1] != idx[2] && idx[0] != idx[2]);
    ranpn_(&n, &p, idx, nullptr, &seed, &count, &maxcount);
    const std::vector<int32_t> kept(idx, idx + 3);
    const int32_t kept_seed = seed;
    ranpn_(&n, &p, idx, nullptr, &seed, &count, &maxcount);  // past the limit: counted only
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), kept);
    EXPECT_EQ(seed, kept_seed);
}

}  // namespace
