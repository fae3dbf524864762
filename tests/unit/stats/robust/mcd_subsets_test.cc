// The FAST-MCD subset routines: the generator's first seeds and its
// period, distinct draws, insertion into a sorted list, the partition and
// the lexicographic enumeration, with values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "stats/robust/mcd_subsets.h"

namespace {

TEST(McdSubsets, GeneratorSeedsAndPeriod) {
    int32_t seed = 0;
    EXPECT_EQ(vexaluniran_(&seed), 999.0f / 65536);
    std::vector<int32_t> seen = {seed};
    for (int i = 0; i < 3; i++) {
        vexaluniran_(&seed);
        seen.push_back(seed);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{999, 54606, 13365, 57500}));
    seed = 0;
    std::set<int32_t> all;
    for (int i = 0; i < 65536; i++) {
        vexaluniran_(&seed);
        all.insert(seed);
    }
    EXPECT_EQ(all.size(), 65536u);
    EXPECT_EQ(seed, 0);
}

TEST(McdSubsets, DistinctDrawsAndInsertion) {
    int32_t seed = 0, n = 10, k = 10;
    std::vector<int32_t> idx(10);
    vexalrangen_(&n, &k, idx.data(), &seed);
    std::vector<int32_t> sorted = idx;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> perm(10);
    std::iota(perm.begin(), perm.end(), 1);
    EXPECT_EQ(sorted, perm);
    EXPECT_EQ(idx[0], 1);  // int(999/65536 * 10) + 1

    // prdraw_ on (2, 5), n = 6: the draw num is int(u * 4) + 1.
    struct insert_case {
        int32_t seed;  // a seed whose next u gives the num wanted
        std::vector<int32_t> out;
    };
    // From seed s the next seed is (5761 s + 999) mod 65536; choose s so
    // that it lands at 0 (num 1), 32768 (num 3) and 49152 (num 4).
    auto before = [](int32_t target) {
        for (int32_t s = 0; s < 65536; s++)
            if ((s * 5761 + 999) % 65536 == target) return s;
        return -1;
    };
    const std::vector<insert_case> cases = {
        {before(0), {1, 2, 5}}, {before(32768), {2, 4, 5}}, {before(49152), {2, 5, 6}}};
    for (const auto &c : cases) {
        int32_t a[3] = {2, 5, 0}, s = c.seed, m = 2, six = 6;
        prdraw_(a, &m, &s, &six);
        EXPECT_EQ(std::vector<int32_t>(a, a + 3), c.out);
    }
}

TEST(McdSubsets, PartitionTakesEveryObservationOnceInOrder) {
    const int32_t n = 600, t = 1500, g = 2, kmax = 5, sizes[2] = {300, 300};
    int32_t seed = 0;
    std::vector<int32_t> tab(2 * t, -1);
    vexalrdraw_(tab.data(), &n, &seed, &t, sizes, &g, &kmax);
    int32_t in_first = 0;
    for (int32_t c = 0; c < n; c++) {
        ASSERT_EQ(tab[2 * c], c + 1);
        ASSERT_TRUE(tab[2 * c + 1] == 1 || tab[2 * c + 1] == 2);
        in_first += tab[2 * c + 1] == 1;
    }
    EXPECT_EQ(in_first, 300);
    // A partial draw stays sorted and distinct.
    const int32_t n2 = 50, part[3] = {4, 5, 6}, g3 = 3;
    seed = 7;
    vexalrdraw_(tab.data(), &n2, &seed, &t, part, &g3, &kmax);
    for (int32_t c = 1; c < 15; c++) ASSERT_LT(tab[2 * (c - 1)], tab[2 * c]);
}

TEST(McdSubsets, EnumerationAndCount) {
    const int32_t n = 4, k = 2;
    int32_t idx[2] = {1, 1};
    std::vector<std::vector<int32_t>> got;
    for (int i = 0; i < vexalncomb_(&k, &n); i++) {
        vexalgenpn_(&n, &k, idx);
        got.push_back({idx[0], idx[1]});
    }
    EXPECT_EQ(got, (std::vector<std::vector<int32_t>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
    const int32_t three = 3, zero = 0, n22 = 22, n40 = 40, k20 = 20, n100 = 100, k50 = 50;
    EXPECT_EQ(vexalncomb_(&three, &n22), 1540);
    EXPECT_EQ(vexalncomb_(&zero, &n22), 1);
    EXPECT_EQ(vexalncomb_(&k20, &n40), INT32_MAX);  // C(40, 20) = 137846528820
    EXPECT_EQ(vexalncomb_(&k50, &n100), INT32_MAX);
    // Three of five: 10 subsets, the last (3, 4, 5).
    const int32_t five = 5;
    int32_t s3[3] = {1, 2, 2};
    for (int i = 0; i < vexalncomb_(&three, &five); i++) vexalgenpn_(&five, &three, s3);
    EXPECT_EQ(std::vector<int32_t>(s3, s3 + 3), (std::vector<int32_t>{3, 4, 5}));
}

}  // namespace
