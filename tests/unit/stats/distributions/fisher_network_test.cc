// The node routines of the Fisher network: the daughter arcs against a plain
// enumeration of the column vectors, the sort, and the hybrid test's
// conditions and chi-square tail.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "stats/distributions/fisher_network.h"

namespace {

struct logs {
    double F[201], G[201];
    logs() {
        F[0] = G[0] = 0;
        for (int i = 1; i <= 200; i++) F[i] = std::lgamma(i + 1.0), G[i] = std::log(i);
    }
};
const logs L;

// Every x with sum ck and 0 <= x_i <= s_i, largest first in lexicographic order.
std::vector<std::vector<int>> column_vectors(const std::vector<int> &s, int ck) {
    std::vector<std::vector<int>> out;
    std::vector<int> x(s.size());
    std::function<void(size_t, int)> fill = [&](size_t i, int left) {
        if (i == s.size()) {
            if (left == 0) out.push_back(x);
            return;
        }
        for (int v = std::min(s[i], left); v >= 0; v--) {
            x[i] = v;
            fill(i + 1, left - v);
        }
    };
    fill(0, ck);
    return out;
}

std::vector<std::vector<int>> arcs(const std::vector<int> &s, int ck, std::vector<double> *values) {
    int n = s.size(), first = 1, done = 0;
    std::vector<int> rem(n);
    std::vector<std::vector<int>> out;
    double Lx = L.F[ck];
    for (;;) {
        fisher::dfexgenr_(L.F, rem.data(), s.data(), ck, n, &first, &done, &Lx);
        if (done) return out;
        std::vector<int> x(n);
        for (int i = 0; i < n; i++) x[i] = s[i] - rem[i];
        out.push_back(x);
        values->push_back(Lx);
    }
}

// Node totals with zero rows, full rows and more than the column needs; a
// column larger than the node can take has no arc.
TEST(FisherNetwork, ArcsAreEveryColumnVectorInDecreasingOrder) {
    struct {
        std::vector<int> s;
        int ck;
    } cases[] = {{{2, 3}, 2}, {{3, 0, 2, 1}, 3}, {{1, 1, 1}, 3}, {{4}, 4}, {{0, 5, 0, 2}, 4},
                 {{2, 2, 2, 2, 2}, 5}, {{1, 2}, 4}};
    for (auto &c : cases) {
        std::vector<double> values;
        auto got = arcs(c.s, c.ck, &values);
        EXPECT_EQ(got, column_vectors(c.s, c.ck)) << "column " << c.ck;
        for (size_t a = 0; a < got.size(); a++) {
            double want = L.F[c.ck];
            for (int v : got[a]) want -= L.F[v];
            EXPECT_NEAR(values[a], want, 1e-12);
        }
    }
    std::mt19937 gen(7);
    for (int trial = 0; trial < 200; trial++) {
        std::vector<int> s(1 + gen() % 6);
        int total = 0;
        for (int &v : s) total += v = gen() % 5;
        int ck = gen() % (total + 2);
        std::vector<double> values;
        ASSERT_EQ(arcs(s, ck, &values), column_vectors(s, ck)) << "trial " << trial;
    }
}

TEST(FisherNetwork, SortIsDescendingAndCountsThePositive) {
    int x[] = {0, 3, 1, 3, 0, 7}, out[6], count = -1;
    fisher::dfexsort_(x, out, 6, &count);
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{7, 3, 3, 1, 0, 0}));
    EXPECT_EQ(count, 4);
    int zeros[] = {0, 0}, zout[2];
    fisher::dfexsort_(zeros, zout, 2, &count);
    EXPECT_EQ(count, 0);
}

// Declines on an expected count below 1 or with 20 percent or more below 5;
// accepting, the tail is that of chi-square on (n - 1)(kk - 1) degrees of
// freedom: with 2 rows and 3 columns, exp(-X / 2).
TEST(FisherNetwork, HybridTestFollowsCochranAndTheChiSquareTail) {
    double pv = -1;
    int r1[] = {10, 1}, c1[] = {6, 5};
    EXPECT_FALSE(fisher::dfexhybrid_(L.G, r1, 2, c1, 2, 11, 0, 0, 0, &pv));  // 1*5/11 < 1
    int r2[] = {20, 4}, c2[] = {12, 12};
    EXPECT_FALSE(fisher::dfexhybrid_(L.G, r2, 2, c2, 2, 24, 0, 0, 0, &pv));  // 2 of 4 cells below 5
    EXPECT_EQ(pv, -1);
    int r[] = {30, 20}, c[] = {20, 15, 15};
    int N = 50;
    double W = 2 * 1.837877 + (L.G[20] + 2 * L.G[15]) + 2 * (L.G[30] + L.G[20]) - 5 * L.G[N];
    for (double slack : {-10.0, -3.0, -0.5}) {
        // slack = obs - V - Lrem; X = -W - 2 slack
        double X = -W - 2 * slack;
        ASSERT_TRUE(fisher::dfexhybrid_(L.G, r, 2, c, 3, N, slack, 0, 0, &pv));
        EXPECT_NEAR(pv, X <= 0 ? 1 : std::exp(-X / 2), 1e-12) << slack;
    }
}

}  // namespace
