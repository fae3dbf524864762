// The row-block QR update and the scale update: factorising a Jacobian in
// one block or in several gives R with R'R = J'J and R'(Q'r) = J'r, the
// single-row and negligible-column shortcuts, and the scale floors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerical/optimisation/nl2sol/nl2sol.h"

namespace {

using vec = std::vector<double>;

constexpr int n = 6, p = 3;
// J column-major, 6 by 3, and the right-hand side.
const vec J0 = {1, 2, -1, 0.5, 3, 1, 0, 1, 4, -2, 1, 1, 2, -1, 0, 1, 0.25, 3};
const vec y0 = {1, -2, 0.5, 3, -1, 2};

double rij(const vec &R, int i, int j) { return i <= j ? R[j * (j - 1) / 2 + i - 1] : 0.0; }

// Factorises rows in blocks of the given sizes into a zero R.
void factorise(const std::vector<int> &blocks, vec &R, vec &qtr) {
    R.assign(p * (p + 1) / 2, 0.0);
    qtr.assign(p, 0.0);
    int first = 0;
    const int32_t yes = -1, np = p;
    for (int m : blocks) {
        vec w(m * p), y(m);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < p; ++j) w[i + j * m] = J0[first + i + j * n];
            y[i] = y0[first + i];
        }
        int32_t mm = m, ld = m;
        dq7rad_(&mm, &ld, &np, qtr.data(), &yes, R.data(), w.data(), y.data());
        first += m;
    }
}

TEST(RowBlockQR, OneBlockOrSeveralGiveTheNormalEquations) {
    for (auto blocks : {std::vector<int>{6}, {4, 2}, {2, 2, 2}, {1, 1, 1, 1, 1, 1}, {3, 1, 2}}) {
        vec R, qtr;
        factorise(blocks, R, qtr);
        for (int a = 1; a <= p; ++a) {
            double jty = 0, rtq = 0;
            for (int i = 0; i < n; ++i) jty += J0[i + (a - 1) * n] * y0[i];
            for (int k = 1; k <= p; ++k) rtq += rij(R, k, a) * qtr[k - 1];
            EXPECT_NEAR(rtq, jty, 1e-12) << blocks.size() << " col " << a;
            for (int b = 1; b <= p; ++b) {
                double jtj = 0, rtr = 0;
                for (int i = 0; i < n; ++i) jtj += J0[i + (a - 1) * n] * J0[i + (b - 1) * n];
                for (int k = 1; k <= p; ++k) rtr += rij(R, k, a) * rij(R, k, b);
                EXPECT_NEAR(rtr, jtj, 1e-12) << blocks.size() << " " << a << "," << b;
            }
        }
    }
}

TEST(RowBlockQR, SingleRowIntoZeroFactorIsCopied) {
    vec R(6, 0.0), qtr(3, 0.0), w = {2, -3, 5}, y = {7};
    int32_t m = 1, ld = 1, np = 3, yes = -1;
    dq7rad_(&m, &ld, &np, qtr.data(), &yes, R.data(), w.data(), y.data());
    EXPECT_EQ(rij(R, 1, 1), 2);
    EXPECT_EQ(rij(R, 1, 2), -3);
    EXPECT_EQ(rij(R, 1, 3), 5);
    EXPECT_EQ(qtr[0], 7);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(rij(R, 2, 2), 0);
}

TEST(RowBlockQR, NegligibleColumnLeavesZeroDiagonal) {
    // Column 1 is zero: R(1,1) stays 0 and column 2 takes the first row.
    vec R(3, 0.0), qtr(2, 0.0), w = {0, 0, 3, 4}, y = {1, 1};
    int32_t m = 2, ld = 2, np = 2, no = 0;
    dq7rad_(&m, &ld, &np, qtr.data(), &no, R.data(), w.data(), y.data());
    EXPECT_EQ(rij(R, 1, 1), 0);
    EXPECT_DOUBLE_EQ(std::fabs(rij(R, 2, 2)), 5.0);
    EXPECT_EQ(qtr[0], 0);  // without Q'r nothing is written there
}

TEST(ScaleUpdate, ColumnMaximaFloorsAndDecay) {
    // iv(16) = 1, maxima at v(100..101), floors at v(110..113), S diagonal
    // S(1,1) at v(120), S(2,2) at v(122).
    std::vector<int32_t> iv(90, 0);
    vec v(130, 0.0);
    iv[16 - 1] = 1;
    iv[66 - 1] = 100;
    iv[59 - 1] = 110;
    iv[62 - 1] = 120;
    v[41 - 1] = 0.6;
    v[110 - 1] = 1e-3;  // dtol
    v[111 - 1] = 1e-3;
    v[112 - 1] = 2.0;  // d0
    v[113 - 1] = 0.5;
    v[122 - 1] = 9.0;  // S(2,2): sqrt = 3 beats the column maximum 1
    vec d = {10, 1};
    vec jac = {0, 0, 1, -0.5};  // column 1 zero
    int32_t liv = 90, lv = 130, nn = 4, ld = 2, m = 2, last = 2, np = 2;
    dd7upd_(d.data(), jac.data(), iv.data(), &liv, &lv, &nn, &ld, &m, &last, &np, v.data());
    EXPECT_EQ(iv[66 - 1], -100);
    EXPECT_EQ(d[0], 10);  // more rows to come: d untouched
    vec jac2 = {0, 0, 0.25, 0.5};
    last = 4;
    dd7upd_(d.data(), jac2.data(), iv.data(), &liv, &lv, &nn, &ld, &m, &last, &np, v.data());
    EXPECT_DOUBLE_EQ(d[0], 6.0);  // max(0.6*10, max(d0, dtol) = 2)
    EXPECT_DOUBLE_EQ(d[1], 3.0);  // max(0.6, max(sqrt(9), 1))
    EXPECT_DOUBLE_EQ(v[101 - 1], 1.0);
}

}  // namespace
