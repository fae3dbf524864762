// Row and column summaries: blocks of 256, NA before other not-a-numbers,
// removal of missing values, integer wrap-around, sums of rows by group and
// the transpose index; the sort with a companion array; the orthonormal
// polynomial basis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/core.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "linear_algebra_test.h"

namespace {

class Summaries : public linear_algebra_test::LinearAlgebraTest {};

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

double na_double() {
    double v;
    set_na3(&v, S_MODE_DOUBLE, 1, S_evaluator);
    return v;
}

int code(double v) { return kernel_na_code_double(&v); }

TEST_F(Summaries, SumsMeansAndMissingValues) {
    // Columns: plain; NA and NaN (NA wins); +Inf and -Inf in one block.
    const double na = na_double();
    std::vector<double> x = {1, 2, 3, na, nan_value, 1, inf, -inf, 5};
    int nrow = 3, ncol = 3, mean = 0, narm = 0;
    std::vector<double> r(3);
    S_colSums_NA(&nrow, &ncol, x.data(), r.data(), &mean, &narm);
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(code(r[1]), NA_CODE_NA);
    EXPECT_EQ(code(r[2]), NA_CODE_NAN);
    std::vector<double> ss(3);
    int divisor = 1;
    S_colSS_NA(&nrow, &ncol, x.data(), ss.data(), &divisor, &narm);
    EXPECT_EQ(ss[0], 1);
    EXPECT_EQ(code(ss[1]), NA_CODE_NA);
    // Removal: the mean divides by the count of numbers; infinities stay.
    narm = 1;
    mean = 1;
    S_colSums_NA(&nrow, &ncol, x.data(), r.data(), &mean, &narm);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 1);
    EXPECT_TRUE(std::isnan(r[2]));
    // Rows, the same data read across: 1, na, inf; 2, nan, -inf; 3, 1, 5.
    std::vector<double> rows(3);
    mean = 0;
    S_rowSums_NA(&nrow, &ncol, x.data(), rows.data(), &mean, &narm);
    EXPECT_EQ(rows[0], inf);
    EXPECT_EQ(rows[1], -inf);
    EXPECT_EQ(rows[2], 9);
    // Divisor flags: 0 the sum of squares, 1 by n - 1, 2 by n.
    std::vector<double> y = {1, 2, 4, 5}, out(1);
    int four = 4, one = 1;
    for (auto [flag, want] : {std::pair{0, 10.0}, {1, 10.0 / 3}, {2, 2.5}}) {
        S_colSS(&four, &one, y.data(), out.data(), &flag);
        EXPECT_DOUBLE_EQ(out[0], want) << flag;
    }
    S_rowSS(&one, &four, y.data(), out.data(), &one);
    EXPECT_DOUBLE_EQ(out[0], 10.0 / 3);
}

TEST_F(Summaries, BlocksOf256) {
    // 2^53 followed by ones: added one by one the ones are lost; each block
    // of 256 ones sums exactly first.
    for (int n : {256, 257, 600}) {
        std::vector<double> x(n, 1.0);
        x[0] = 0x1p53;
        double blocked = 0, running = 0;
        for (int start = 0; start < n; start += 256) {
            double block = 0;
            for (int i = start; i < std::min(n, start + 256); i++) block += x[i];
            blocked += block;
        }
        for (double v : x) running += v;
        int one = 1, mean = 0;
        double col = 0, row = 0;
        S_colSums(&n, &one, x.data(), &col, &mean);
        S_rowSums(&one, &n, x.data(), &row, &mean);
        EXPECT_EQ(col, blocked) << n;
        EXPECT_EQ(row, blocked) << n;
        if (n == 600) {
            EXPECT_NE(col, running);
        }
    }
    int zero = 0, one = 1, mean = 1;
    double empty = 5;
    S_colSums(&zero, &one, nullptr, &empty, &mean);
    EXPECT_TRUE(std::isnan(empty));
}

TEST_F(Summaries, IntegerSums) {
    const int na = static_cast<int>(na_pattern);
    std::vector<int> x = {INT32_MAX, 1, 5, na};
    int nrow = 2, ncol = 2, narm = 0;
    std::vector<int> r(2);
    S_colSums_long(&nrow, &ncol, x.data(), r.data());
    EXPECT_EQ(r[0], INT32_MIN);  // wraps
    S_colSums_long_NA(&nrow, &ncol, x.data(), r.data(), &narm);
    EXPECT_EQ(r[1], na);
    narm = 1;
    S_rowSums_long_NA(&nrow, &ncol, x.data(), r.data(), &narm);
    EXPECT_EQ(r[0], static_cast<int>(static_cast<uint32_t>(INT32_MAX) + 5u));
    EXPECT_EQ(r[1], 1);
}

TEST_F(Summaries, RowsumByGroupAndTransposeIndex) {
    // Codes 2, 1, 2, 3: groups in the order 2, 1, 3; a marked cell gives the
    // marker for its group and column only.
    std::vector<double> x = {1, 2, 3, 4, 10, -99, 30, 40}, group = {2, 1, 2, 3};
    int dims[2] = {4, 2};
    double marker = -99;
    S_rowsum(dims, &marker, x.data(), group.data());
    EXPECT_EQ(dims[0], 3);
    EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 3), (std::vector<double>{4, 2, 4}));
    EXPECT_EQ(std::vector<double>(x.begin() + 4, x.begin() + 7),
              (std::vector<double>{40, -99, 40}));
    std::vector<int> index(6);
    int nrow = 2, ncol = 3;
    S_transpose(index.data(), &nrow, &ncol);
    EXPECT_EQ(index, (std::vector<int>{1, 3, 5, 2, 4, 6}));
}

TEST_F(Summaries, SortWithCompanion) {
    struct {
        int kflag;
        std::vector<double> dx, dy;
    } cases[] = {{2, {1, 2, 3}, {10, 20, 30}},
                 {-2, {3, 2, 1}, {30, 20, 10}},
                 {0, {3, 2, 1}, {30, 10, 20}},
                 {3, {1, 2, 3}, {30, 10, 20}}};
    for (auto &c : cases) {
        std::vector<double> dx = {3, 1, 2}, dy = {30, 10, 20};
        int n = 3;
        dsort_(dx.data(), dy.data(), &n, &c.kflag);
        EXPECT_EQ(dx, c.dx) << c.kflag;
        EXPECT_EQ(dy, c.dy) << c.kflag;
    }
    // Long inputs of every shape, including the all-equal one and a
    // million-entry organ pipe: sorted, companions following.
    std::mt19937 gen(7);
    const int big = 1 << 20;
    std::vector<std::vector<double>> inputs(4, std::vector<double>(big));
    for (int i = 0; i < big; i++) {
        inputs[0][i] = std::uniform_real_distribution<double>()(gen);
        inputs[1][i] = big - i;
        inputs[2][i] = 4;
        inputs[3][i] = i < big / 2 ? i : big - i;
    }
    for (auto &dx : inputs) {
        std::vector<double> dy(dx), want(dx);
        std::sort(want.begin(), want.end());
        int n = big, kflag = 2;
        dsort_(dx.data(), dy.data(), &n, &kflag);
        EXPECT_EQ(dx, want);
        EXPECT_EQ(dy, want);
    }
}

TEST_F(Summaries, OrthonormalPolynomials) {
    std::vector<double> x = {1, 2, 3}, z(12), alpha(2), norm2(4, 0.0);
    int n = 3, degree = 2;
    orth_(x.data(), z.data(), &n, &degree, alpha.data(), norm2.data());
    EXPECT_EQ(alpha, (std::vector<double>{2, 2}));
    EXPECT_DOUBLE_EQ(norm2[3], 2.0 / 3);
    EXPECT_EQ(norm2[1], 3);
    const double r3 = 1 / std::sqrt(3.0), r2 = 1 / std::sqrt(2.0), r6 = 1 / std::sqrt(6.0);
    const double want[] = {0, 0, 0, r3, r3, r3, -r2, 0, r2, r6, -2 * r6, r6};
    for (int i = 0; i < 12; i++) EXPECT_NEAR(z[i], want[i], 1e-15) << i;
    // Evaluation with the fitted recurrence reproduces the columns.
    std::vector<double> again(12);
    orth_(x.data(), again.data(), &n, &degree, alpha.data(), norm2.data());
    EXPECT_EQ(again, z);
}

}  // namespace
