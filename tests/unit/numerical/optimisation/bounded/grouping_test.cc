// Column grouping of sparse patterns: banded, diagonal, dense and the
// small staircase, each partition checked to share no row within a group,
// repeated pairs, and the input checks.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "numerical/optimisation/sparse/grouping.h"

namespace {

// Rows, columns, groups and pointers all count from 1. The columns of row i are entries rowptr[i -
// 1] to rowptr[i] - 1 of col, again counted from 1.
struct result {
    int32_t ngroups = 0, lbound = 0, status = 0;
    std::vector<int32_t> group, row, col, rowptr, colptr;
};

// Splits the pairs into the two index arrays and runs dsm_ on them. It reorders these arrays in
// place, so afterwards row and col no longer match entry by entry. A negative liw selects max(m,
// 6n); another value is passed on as given, which lets a test offer too little workspace.
result group_columns(int32_t m, int32_t n, std::vector<std::pair<int32_t, int32_t>> pairs,
                     int32_t liw = -1) {
    result r;
    for (auto [i, j] : pairs) {
        r.row.push_back(i);
        r.col.push_back(j);
    }
    int32_t np = static_cast<int32_t>(pairs.size());
    if (liw < 0) liw = std::max(m, 6 * n);
    r.group.assign(n, 0);
    r.rowptr.assign(m + 1, 0);
    r.colptr.assign(n + 1, 0);
    std::vector<int32_t> iw(std::max(liw, 1)), mark(n);
    dsm_(&m, &n, &np, r.row.data(), r.col.data(), r.group.data(), &r.ngroups, &r.lbound,
         &r.status, r.rowptr.data(), r.colptr.data(), iw.data(), &liw, mark.data());
    return r;
}

// No two columns of one group share a row, and groups run 1..ngroups.
void expect_valid(const result &r, int32_t m, int32_t n) {
    for (int32_t i = 1; i <= m; ++i) {
        std::set<int32_t> seen;
        for (int32_t k = r.rowptr[i - 1]; k < r.rowptr[i]; ++k) {
            int32_t g = r.group[r.col[k - 1] - 1];
            // insert reports false when the group is already in the set, meaning two columns of
            // this row were put together.
            EXPECT_TRUE(seen.insert(g).second) << "row " << i;
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        EXPECT_GE(r.group[j], 1);
        EXPECT_LE(r.group[j], r.ngroups);
    }
}

TEST(SparseGrouping, BandedDiagonalDenseAndStaircase) {
    // An inner row of a band holds lower + upper + 1 columns, which all need different groups: 2 +
    // 1 + 1 = 4 for the second case. Numbering the columns cyclically reaches that count, so it is
    // also the optimum.
    struct band_case {
        int32_t n, lower, upper, groups;
    } bands[] = {{10, 1, 1, 3}, {12, 2, 1, 4}, {20, 2, 2, 5}, {7, 0, 0, 1}};
    for (auto b : bands) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t i = 1; i <= b.n; ++i)
            for (int32_t j = std::max(1, i - b.lower); j <= std::min(b.n, i + b.upper); ++j)
                pairs.push_back({i, j});
        result r = group_columns(b.n, b.n, pairs);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.ngroups, b.groups) << b.n << " " << b.lower << " " << b.upper;
        EXPECT_EQ(r.lbound, b.groups);
        expect_valid(r, b.n, b.n);
    }
    std::vector<std::pair<int32_t, int32_t>> dense;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 4; ++j) dense.push_back({i, j});
    result d = group_columns(3, 4, dense);
    EXPECT_EQ(d.ngroups, 4);
    EXPECT_EQ(d.lbound, 4);
    expect_valid(d, 3, 4);

    // Row 1 joins columns 1 and 2, row 2 joins 2 and 3. Columns 1 and 3 meet in no row, so they
    // can share a group.
    result s = group_columns(3, 3, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}});
    EXPECT_EQ(s.ngroups, 2);
    EXPECT_EQ(s.lbound, 2);
    EXPECT_EQ(s.group[0], s.group[2]);
    EXPECT_NE(s.group[0], s.group[1]);
    // The row-oriented pattern lists columns in increasing order.
    EXPECT_EQ(std::vector<int32_t>(s.col.begin(), s.col.begin() + 5),
              (std::vector<int32_t>{1, 2, 2, 3, 3}));
}

TEST(SparseGrouping, RepeatedPairsAndIrregularPattern) {
    // A scattered pattern, given out of order with repeats.
    std::vector<std::pair<int32_t, int32_t>> pairs = {
        {5, 1}, {1, 1}, {2, 3}, {1, 4}, {3, 2}, {5, 5}, {4, 6}, {2, 6}, {1, 1}, {3, 5},
        {4, 2}, {6, 3}, {6, 4}, {2, 3}, {5, 6}, {6, 1}};
    result r = group_columns(6, 6, pairs);
    EXPECT_EQ(r.status, 1);
    // Of the 16 pairs, (1, 1) and (2, 3) appear twice, leaving 14. The last pointer is one past
    // the end, hence the - 1.
    EXPECT_EQ(r.colptr[6] - 1, 14);  // distinct non-zeros
    // Rows 5 and 6 have three distinct columns and no row has more.
    EXPECT_EQ(r.lbound, 3);
    EXPECT_GE(r.ngroups, r.lbound);
    EXPECT_LE(r.ngroups, 4);
    expect_valid(r, 6, 6);
}

TEST(SparseGrouping, InputChecks) {
    // Row 3 and, in the next case, column 0 lie outside the 2 by 2 pattern. The bad pair is second
    // in both lists, and the status is minus its position.
    EXPECT_EQ(group_columns(2, 2, {{1, 1}, {3, 1}}).status, -2);
    EXPECT_EQ(group_columns(2, 2, {{1, 1}, {1, 0}}).status, -2);
    EXPECT_EQ(group_columns(2, 2, {}).status, 0);
    // Two columns need max(2, 6 * 2) = 12 words of workspace, so 11 is refused and 12 is just
    // enough.
    EXPECT_EQ(group_columns(2, 2, {{1, 1}}, 11).status, 0);
    EXPECT_EQ(group_columns(2, 2, {{1, 1}}, 12).status, 1);
}

}  // namespace
