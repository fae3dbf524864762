// Fisher's exact test by the network: reference p-values from exact
// enumeration (golden/make_fisher.py writes golden/fisher.txt), random small
// tables against a direct enumeration here, the work-table limits and the
// hybrid mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" void dfishexact_(int32_t *table, int32_t *nrow, int32_t *ncol, double *pre, int32_t *base,
                            int32_t *hash, int32_t *capacity, int32_t *hybrid, int32_t *keys,
                            int32_t *heads, int32_t *links, int32_t *counts, double *values,
                            int32_t *code);

namespace {

struct result {
    double p;
    int32_t code;
};

result fisher(std::vector<int32_t> table, int32_t nrow, int32_t ncol, int32_t hybrid = 0,
              int32_t hash = 1009, int32_t capacity = 20000) {
    std::vector<int32_t> keys(2 * hash), heads(2 * hash), links(2 * capacity), counts(2 * capacity);
    std::vector<double> values(2 * capacity);
    int32_t base = 0, code = -99;
    double p = -1;
    dfishexact_(table.data(), &nrow, &ncol, &p, &base, &hash, &capacity, &hybrid, keys.data(),
                heads.data(), links.data(), counts.data(), values.data(), &code);
    return {p, code};
}

// The p-value by visiting every table with the observed margins.
double enumerate(const std::vector<int32_t> &table, int nrow, int ncol) {
    std::vector<int> rows(nrow, 0), cols(ncol, 0);
    for (int j = 0; j < ncol; j++)
        for (int i = 0; i < nrow; i++) rows[i] += table[i + j * nrow], cols[j] += table[i + j * nrow];
    auto logw = [&](const std::vector<int> &t) {
        double s = 0;
        for (int v : t) s -= std::lgamma(v + 1.0);
        return s;
    };
    std::vector<int> obs(table.begin(), table.end()), t(nrow * ncol, 0), left = rows;
    double lobs = logw(obs), hit = 0, total = 0, scale = lobs;
    std::function<void(int, int, int)> fill = [&](int j, int i, int rest) {
        if (j == ncol - 1) {  // the last column is forced
            for (int r = 0; r < nrow; r++) t[r + j * nrow] = left[r];
            double w = std::exp(logw(t) - scale);
            total += w;
            if (logw(t) <= lobs + 1e-7 * std::fabs(lobs) + 1e-12) hit += w;
            return;
        }
        if (i == nrow - 1) {
            if (rest > left[i]) return;
            t[i + j * nrow] = rest;
            left[i] -= rest;
            fill(j + 1, 0, cols[j + 1]);
            left[i] += rest;
            return;
        }
        for (int v = std::min(rest, left[i]); v >= 0; v--) {
            t[i + j * nrow] = v;
            left[i] -= v;
            fill(j, i + 1, rest - v);
            left[i] += v;
        }
    };
    fill(0, 0, cols[0]);
    return hit / total;
}

TEST(Fisher, GoldenTables) {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/distributions/golden/fisher.txt");
    std::string line;
    int seen = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        int32_t nrow, ncol;
        f >> nrow >> ncol;
        std::vector<int32_t> cells(nrow * ncol);
        for (int32_t &v : cells) f >> v;
        double want;
        f >> want;
        result got = fisher(cells, nrow, ncol);
        EXPECT_EQ(got.code, 0) << line;
        EXPECT_NEAR(got.p / want, 1, 1e-10) << line;
        seen++;
    }
    EXPECT_GE(seen, 12);
}

// Random tables up to 4 x 5 with counts up to 3: no failure, p in [0, 1], and the
// enumeration's value where the total is small enough to enumerate; the
// hybrid p stays in [0, 1].
TEST(Fisher, RandomSmallTablesMatchEnumeration) {
    std::mt19937 gen(20261229);
    for (int trial = 0; trial < 300; trial++) {
        int nrow = 2 + gen() % 3, ncol = 2 + gen() % 4, cap = 1 + gen() % 3;
        std::vector<int32_t> cells(nrow * ncol);
        for (int32_t &v : cells) v = gen() % (cap + 1);
        int total = 0;
        for (int32_t v : cells) total += v;
        result got = fisher(cells, nrow, ncol);
        ASSERT_EQ(got.code, 0);
        ASSERT_GE(got.p, 0);
        ASSERT_LE(got.p, 1 + 1e-12);
        if (total <= 24) {
            double want = enumerate(cells, nrow, ncol);
            EXPECT_NEAR(got.p, want, 1e-9 * std::max(want, 1e-300)) << "trial " << trial;
        }
        result h = fisher(cells, nrow, ncol, 1);
        ASSERT_EQ(h.code, 0);
        EXPECT_GE(h.p, 0);
        EXPECT_LE(h.p, 1 + 1e-9);
    }
}

TEST(Fisher, ZeroRowsAndColumnsChangeNothing) {
    std::vector<int32_t> t = {1, 2, 0, 2, 0, 3, 0, 4, 1, 3, 1, 2};  // 3 x 4
    double p = fisher(t, 3, 4).p;
    std::vector<int32_t> zero_row = {1, 2, 0, 0, 2, 0, 3, 0, 0, 4, 1, 0, 3, 1, 2, 0};  // 4 x 4
    EXPECT_NEAR(fisher(zero_row, 4, 4).p, p, 1e-12);
    std::vector<int32_t> zero_col = t;
    zero_col.insert(zero_col.begin() + 6, {0, 0, 0});  // 3 x 5
    EXPECT_NEAR(fisher(zero_col, 3, 5).p, p, 1e-12);
}

TEST(Fisher, WorkTableLimitsGiveTheirCodes) {
    std::vector<int32_t> t = {3, 1, 2, 0, 4, 2, 0, 2, 5, 2, 1, 1, 2, 2, 2};  // 3 x 5
    EXPECT_EQ(fisher(t, 3, 5, 0, 1).code, 5);            // one key slot: stage 5 fills it
    EXPECT_EQ(fisher(t, 3, 5, 0, 1009, 2).code, 50);     // two entries
    std::vector<int32_t> big(11 * 2, 1);
    EXPECT_EQ(fisher(big, 11, 2).code, -2);               // more than 10 rows
    std::vector<int32_t> heavy = {150, 20, 20, 20};
    EXPECT_EQ(fisher(heavy, 2, 2).code, -2);              // total above 200
    std::vector<int32_t> negative = {1, -1, 2, 3};
    EXPECT_EQ(fisher(negative, 2, 2).code, -2);
    std::vector<int32_t> one_col = {3, 4};
    EXPECT_EQ(fisher(one_col, 2, 1).p, 1);
}

// Expected counts below 1 everywhere: the hybrid mode never approximates,
// so it gives the exact p-value.
TEST(Fisher, HybridKeepsSparseSubtablesExact) {
    std::vector<int32_t> t = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};  // 3 x 4, total 4
    EXPECT_NEAR(fisher(t, 3, 4, 1).p, fisher(t, 3, 4, 0).p, 1e-14);
    // A large table with big expected counts is approximated, close to exact.
    std::vector<int32_t> dense = {12, 9, 11, 8, 14, 10, 9, 13, 10, 11, 9, 12};  // 3 x 4
    result exact = fisher(dense, 3, 4, 0, 10007, 200000), hybrid = fisher(dense, 3, 4, 1, 10007, 200000);
    ASSERT_EQ(exact.code, 0);
    ASSERT_EQ(hybrid.code, 0);
    EXPECT_NEAR(hybrid.p, exact.p, 0.02);
}

}  // namespace
