// The node routines of the Fisher network: the daughter arcs against a plain
// enumeration of the column vectors, the sort, and the hybrid test's
// conditions and chi-square tail; then the by-reference entries of the node
// and bound routines on small cases worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "stats/distributions/fisher_network.h"

extern "C" {
void dfexsort_(int32_t *x, int32_t *out, int32_t *n, int32_t *count);
void dfexgenr_(int32_t *rem, int32_t *s, int32_t *ck, int32_t *n, int32_t *first, int32_t *done, double *Lx);
void dfexhybrid_(int32_t *r, int32_t *n, int32_t *c, int32_t *kk, int32_t *N, double *obs, double *V, double *Lrem,
                 int32_t *flag, double *pv);
void dfexmini_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, double *val);
void dfexminil_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, double *val);
void dfexmaxi_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, double *val);
void dfexminmal_(int32_t *a, int32_t *b, int32_t *na, int32_t *nb, double *val, int32_t *flag);
void dfexchange_(int32_t *a, int32_t *b, int32_t *na, int32_t *nb);
void dfexlastr_(int32_t *t, int32_t *c, int32_t *n, int32_t *kk, int32_t *x, int32_t *N);
void dfexllastr_(int32_t *t, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, int32_t *first, int32_t *last,
                 int32_t *table);
void dfexreduce_(int32_t *stack, int32_t *position, int32_t *count, int32_t *level);
void dfexrevise_(int32_t *stack, int32_t *value, int32_t *position, int32_t *count, int32_t *level);
}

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

// Margins (3, 2) and (3, 2), B = log 3! + log 2!: the most balanced table
// has y11 = floor(4 * 4 / 7) = 2 (sum F[y] = log 2), the least balanced
// y11 = 3 (sum F[y] = log 12 = B).  A single row is forced: 0 from all three.
// Rows (6, 6) and columns (4, 4, 4) split evenly: the shortcut's sum is
// 6 log 2.
TEST(FisherEntries, BoundsOnHandWorkedSubtables) {
    int32_t r[] = {3, 2}, c[] = {3, 2}, n = 2, kk = 2, N = 5;
    const double B = std::log(12.0);
    double val = B;
    dfexmini_(r, c, &n, &kk, &N, &val);
    EXPECT_NEAR(val, std::log(6.0), 1e-12);
    val = B;
    dfexminil_(r, c, &n, &kk, &N, &val);
    EXPECT_NEAR(val, std::log(6.0), 1e-12);
    val = B;
    dfexmaxi_(r, c, &n, &kk, &val);
    EXPECT_NEAR(val, 0, 1e-12);
    int32_t one[] = {5}, cols[] = {3, 2}, n1 = 1;
    for (auto bound : {dfexmini_, dfexminil_}) {
        val = std::log(12.0);
        bound(one, cols, &n1, &kk, &N, &val);
        EXPECT_NEAR(val, 0, 1e-12);
    }
    val = 7;
    dfexmaxi_(one, cols, &n1, &kk, &val);
    EXPECT_EQ(val, 0);
    int32_t rows[] = {6, 6}, even[] = {4, 4, 4}, na = 2, nb = 3, flag = -1;
    val = 0;
    dfexminmal_(rows, even, &na, &nb, &val, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(val, -6 * std::log(2.0), 1e-12);
    // Rows (9, 1) against two columns: 1 + 2 < 9, no even split fits.
    int32_t uneven[] = {9, 1}, cols2[] = {5, 5}, two = 2;
    val = 3;
    dfexminmal_(uneven, cols2, &two, &two, &val, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(val, 3);
}

TEST(FisherEntries, VectorEditsAndSplits) {
    int32_t a[10] = {1, 2, 3}, b[10] = {4, 5}, na = 3, nb = 2;
    dfexchange_(a, b, &na, &nb);
    EXPECT_EQ(na, 2);
    EXPECT_EQ(nb, 3);
    EXPECT_EQ(std::vector<int>(a, a + 2), (std::vector<int>{4, 5}));
    EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{1, 2, 3}));
    // Levels of 10 entries: level 1 holds (9, 7, 5, 3).
    std::vector<int32_t> stack(30, 0);
    int32_t start[] = {9, 7, 5, 3};
    std::copy(start, start + 4, stack.begin());
    int32_t pos = 2, count = 4, level = 1, value = 6;
    dfexreduce_(stack.data(), &pos, &count, &level);
    EXPECT_EQ(std::vector<int>(stack.begin() + 10, stack.begin() + 13), (std::vector<int>{9, 5, 3}));
    pos = 1;
    dfexrevise_(stack.data(), &value, &pos, &count, &level);
    EXPECT_EQ(std::vector<int>(stack.begin() + 10, stack.begin() + 14), (std::vector<int>{7, 6, 5, 3}));
    // Splits of the last row total 4 of a 3-row subtable with columns
    // (6, 5, 3), total 14: each a row of the subtable.
    int32_t t = 4, c[] = {6, 5, 3}, n = 3, kk = 3, N = 14, x[3];
    dfexlastr_(&t, c, &n, &kk, x, &N);
    EXPECT_EQ(x[0] + x[1] + x[2], 4);
    std::vector<int32_t> table(4000, -1);
    int32_t first = 0, last = 0;
    dfexllastr_(&t, c, &n, &kk, &N, &first, &last, table.data());
    ASSERT_EQ(first, 1);
    ASSERT_GE(last, 1);
    bool greedy_found = false;
    for (int i = first - 1; i < last; i++) {
        const int32_t *rec = table.data() + 10 * i;
        EXPECT_EQ(rec[0] + rec[1] + rec[2], 4) << i;
        for (int j = 0; j < 3; j++) EXPECT_TRUE(rec[j] >= 0 && rec[j] <= c[j]) << i;
        greedy_found |= rec[0] == x[0] && rec[1] == x[1] && rec[2] == x[2];
    }
    EXPECT_TRUE(greedy_found);
}

TEST(FisherEntries, NodeRoutinesByReference) {
    int32_t s[] = {2, 3}, rem[2], ck = 2, n = 2, first = 1, done = 0;
    double Lx = 0;
    dfexgenr_(rem, s, &ck, &n, &first, &done, &Lx);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(std::vector<int>(rem, rem + 2), (std::vector<int>{0, 3}));
    EXPECT_NEAR(Lx, 0, 1e-12);
    dfexgenr_(rem, s, &ck, &n, &first, &done, &Lx);
    EXPECT_EQ(std::vector<int>(rem, rem + 2), (std::vector<int>{1, 2}));
    EXPECT_NEAR(Lx, std::log(2.0), 1e-12);
    dfexgenr_(rem, s, &ck, &n, &first, &done, &Lx);
    dfexgenr_(rem, s, &ck, &n, &first, &done, &Lx);
    EXPECT_EQ(done, 1);
    int32_t x[] = {0, 4, 2}, out[3], len = 3, count = 0;
    dfexsort_(x, out, &len, &count);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{4, 2, 0}));
    EXPECT_EQ(count, 2);
    int32_t r[] = {10, 1}, c[] = {6, 5}, kk = 2, N = 11, flag = -1;
    double obs = 0, V = 0, Lrem = 0, pv = -1;
    dfexhybrid_(r, &n, c, &kk, &N, &obs, &V, &Lrem, &flag, &pv);
    EXPECT_EQ(flag, 0);
}

}  // namespace
