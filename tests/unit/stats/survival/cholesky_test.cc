// The generalized Cholesky toolkit: full and block forms on matrices whose
// inverses are checked by multiplying back, singular and indefinite
// pivots, and the degenerate orders.
#include "stats/survival/cholesky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// An n x n row-pointer matrix over its own storage.
struct square {
    int32_t n;
    std::vector<double> data;
    std::vector<double *> rows;
    explicit square(const std::vector<std::vector<double>> &a) : n(static_cast<int32_t>(a.size())) {
        data.resize(static_cast<size_t>(n) * n + 1);
        rows.resize(n + 1);
        for (int32_t i = 0; i < n; i++) {
            rows[i] = data.data() + i * n;
            for (int32_t j = 0; j < n; j++) rows[i][j] = a[i][j];
        }
    }
    double **m() { return rows.data(); }
};

// inv (a row-pointer matrix) times a is the identity.
void expect_inverse(const std::vector<std::vector<double>> &a, double **inv) {
    const size_t n = a.size();
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) {
            double s = 0;
            for (size_t k = 0; k < n; k++) s += a[i][k] * inv[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
        }
}

const std::vector<std::vector<double>> spd = {{4, 2, 2}, {2, 5, 3}, {2, 3, 6}};

TEST(Cholesky2, InverseAndSolveOfAPositiveDefiniteMatrix) {
    square f(spd);
    EXPECT_EQ(S_cholesky2(f.m(), 3, 1e-9), 3);
    std::vector<double> y = {1, 2, 3};
    S_chsolve2(f.m(), 3, y.data());
    for (int i = 0; i < 3; i++) {
        double s = 0;
        for (int j = 0; j < 3; j++) s += spd[i][j] * y[j];
        EXPECT_NEAR(s, i + 1.0, 1e-13);
    }
    S_chinv2(f.m(), 3);
    mirror_upper(f.m(), 3);
    expect_inverse(spd, f.m());
}

TEST(Cholesky2, ALinearlyDependentColumnIsZeroedOut) {
    // Column 3 = column 1 + column 2: the inverse of the leading block,
    // [[2, 1], [1, 2]]^-1 = [[2, -1], [-1, 2]] / 3, and zeros for the third.
    square f({{2, 1, 3}, {1, 2, 3}, {3, 3, 6}});
    EXPECT_EQ(S_cholesky2(f.m(), 3, 1e-9), 2);
    std::vector<double> y = {1, 1, 5};
    S_chsolve2(f.m(), 3, y.data());
    EXPECT_NEAR(y[0], 1.0 / 3, 1e-14);
    EXPECT_NEAR(y[1], 1.0 / 3, 1e-14);
    EXPECT_EQ(y[2], 0);
    S_chinv2(f.m(), 3);
    mirror_upper(f.m(), 3);
    const double want[3][3] = {{2.0 / 3, -1.0 / 3, 0}, {-1.0 / 3, 2.0 / 3, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(f.m()[i][j], want[i][j], 1e-14) << i << "," << j;
}

TEST(Cholesky2, PivotSignsAndDegenerateOrders) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        std::vector<std::vector<double>> a;
        int32_t rank;
    } cases[] = {
        {{}, 0},                        // nothing to decompose
        {{{0}}, 1},                     // eps is 0 and 0 is not below it
        {{{1, 0}, {0, -1}}, -1},        // clearly negative: indefinite
        {{{1, 0}, {0, -1e-12}}, 1},     // within 8 eps of 0: singular only
        {{{1, 0}, {0, nan}}, 1},        // not a number: singular
    };
    for (auto &c : cases) {
        square f(c.a);
        EXPECT_EQ(S_cholesky2(f.m(), f.n, 1e-9), c.rank) << f.n;
        std::vector<double> y(f.n, 1.0);
        S_chsolve2(f.m(), f.n, y.data());
        for (double v : y) EXPECT_FALSE(std::isnan(v));
        S_chinv2(f.m(), f.n);
        for (int32_t i = 0; i < f.n; i++)
            for (int32_t j = i; j < f.n; j++) EXPECT_FALSE(std::isnan(f.m()[i][j]));
    }
    square z(std::vector<std::vector<double>>{{0.0}});
    S_cholesky2(z.m(), 1, 1e-9);
    double y = 3;
    S_chsolve2(z.m(), 1, &y);
    EXPECT_EQ(y, 0);
    S_chinv2(z.m(), 1);
    EXPECT_EQ(z.m()[0][0], 0);
}

// The block form on a matrix of two sparse and two dense terms agrees with
// the full form's inverse, which is checked by multiplying back.
TEST(Cholesky3, BlockFormMatchesTheFullInverse) {
    const std::vector<std::vector<double>> a = {
        {3, 0, 1, 0.5}, {0, 2, 0.5, 1}, {1, 0.5, 4, 1}, {0.5, 1, 1, 5}};
    square full(a);
    ASSERT_EQ(S_cholesky2(full.m(), 4, 1e-9), 4);
    S_chinv2(full.m(), 4);
    mirror_upper(full.m(), 4);
    expect_inverse(a, full.m());

    std::vector<double> diag = {3, 2};
    std::vector<double> dense = {a[2][0], a[2][1], a[2][2], a[2][3], a[3][0], a[3][1], a[3][2], a[3][3]};
    double *rows[2] = {dense.data(), dense.data() + 4};
    EXPECT_EQ(S_cholesky3(rows, 4, 2, diag.data(), 1e-9), 4);
    std::vector<double> y = {1, 2, 3, 4};
    S_chsolve3(rows, 4, 2, diag.data(), y.data());
    for (int i = 0; i < 4; i++) {
        double want = 0;
        for (int j = 0; j < 4; j++) want += full.m()[i][j] * (j + 1);
        EXPECT_NEAR(y[i], want, 1e-13);
    }
    S_chinv3(rows, 4, 2, diag.data());
    S_chprod3(rows, 4, 2);
    for (int i = 0; i < 2; i++)
        for (int j = i; j < 2; j++) EXPECT_NEAR(rows[i][j + 2], full.m()[i + 2][j + 2], 1e-13);
}

TEST(Cholesky3, SingularPivotsOfBothKinds) {
    // A sparse pivot below eps keeps its value (only its cross column goes);
    // a dependent dense term is zeroed and solves to 0.
    std::vector<double> diag = {1e-12, 2};
    // Dense term 1 repeats dense term 0.
    std::vector<double> dense = {0.3, 1, 4, 4, 0.3, 1, 4, 4};
    double *rows[2] = {dense.data(), dense.data() + 4};
    const int32_t rank = S_cholesky3(rows, 4, 2, diag.data(), 1e-9);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(diag[0], 1e-12);
    EXPECT_EQ(rows[0][0], 0);
    EXPECT_EQ(rows[1][0], 0);
    EXPECT_EQ(rows[1][3], 0);
    std::vector<double> y = {0, 2, 4, 1};
    S_chsolve3(rows, 4, 2, diag.data(), y.data());
    EXPECT_EQ(y[3], 0);
    EXPECT_EQ(y[0], 0);
    EXPECT_NEAR(y[2], 3 / 3.5, 1e-15);
    EXPECT_NEAR(y[1], 1 - 0.5 * 3 / 3.5, 1e-15);
}

}  // namespace
