// The autoregression kernels at their edges: in-place transposition of
// every shape the lag reordering meets, the lattice at order 0 and with its
// order lowered, the residual marks, and the Cholesky status the fits stop on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/ar_kernels.h"
#include "stats/timeseries/missing_values.h"

namespace {

class Autoregression : public kelb_test::LayerTest {};

TEST_F(Autoregression, TransposesEveryShapeInPlace) {
    const int32_t shapes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 3}, {3, 2}, {4, 7}, {9, 4}, {4, 21}, {16, 3}};
    for (const auto &s : shapes) {
        const int32_t m = s[0], c = s[1];
        std::vector<double> a(m * c);
        for (size_t e = 0; e < a.size(); ++e) a[e] = static_cast<double>(e) + 0.5;
        const std::vector<double> before = a;
        transp8_(a.data(), &m, &c);
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < c; ++j)
                EXPECT_EQ(a[j + i * c], before[i + j * m]) << m << " by " << c << " at (" << i << ", " << j << ")";
    }
}

// The lagged sums, taken lags a block at a time, equal the sums of one lag
// at a time in the order of t, to the bit, for lag counts on both sides of
// a block and series so short that a lag has fewer terms than the block.
TEST_F(Autoregression, LaggedSumsEqualOneLagAtATime) {
    const int32_t shapes[][3] = {{1, 1, 0},   {5, 1, 4},   {9, 1, 8},   {10, 2, 9},  {12, 1, 7},  {20, 3, 16},
                                 {40, 2, 17}, {17, 1, 16}, {50, 1, 15}, {60, 1, 20}, {70, 2, 33}, {34, 1, 32}};
    for (const auto &shape : shapes) {
        const int32_t n = shape[0], s = shape[1], K = shape[2];
        std::vector<double> x(static_cast<size_t>(n) * s);
        for (size_t e = 0; e < x.size(); ++e) x[e] = std::sin(0.7 * static_cast<double>(e) + 0.3) * 3.1 + 0.01 * e;
        std::vector<double> centred = x, mean(s), acov(static_cast<size_t>(s) * s * (K + 1));
        for (int32_t j = 0; j < s; ++j) {
            double sum = 0;
            for (int32_t t = 0; t < n; ++t) sum += x[t + j * n];
            for (int32_t t = 0; t < n; ++t) centred[t + j * n] -= sum / n;
        }
        mlag8_(&n, &n, &s, &K, x.data(), mean.data(), acov.data());
        EXPECT_EQ(x, centred);
        for (int32_t k = 0; k <= K; ++k)
            for (int32_t j = 0; j < s; ++j)
                for (int32_t i = 0; i < s; ++i) {
                    double sum = 0;
                    for (int32_t t = 0; t < n - k; ++t) sum += centred[t + k + i * n] * centred[t + j * n];
                    EXPECT_EQ(acov[i + j * s + k * s * s], sum) << n << " times, lag " << k << ", (" << i << ", " << j << ")";
                }
    }
}

// The lattice's calls for one call of mrauto8_ with room for order q.
struct Lattice {
    int32_t n, m, q;
    std::vector<double> x, innov, coef, bcoef, vhist, uhist, bres, w1, w2, w3, w4, aic, fstat, partial;
    int32_t order = -1, ier = -1;
    Lattice(int32_t n_, int32_t m_, int32_t q_, std::vector<double> data)
        : n(n_), m(m_), q(q_), x(std::move(data)), innov(m * m), coef(m * m * std::max(q, 1)),
          bcoef(coef.size()), vhist(m * m * (std::max(q, 0) + 1)), uhist(vhist.size()), bres(x.size()), w1(m * m),
          w2(m * m), w3(m * m), w4(m * m), aic(std::max(q, 0) + 1), fstat(aic.size()), partial(coef.size()) {}
    void run(int32_t useaic) {
        mrauto8_(&n, &n, &m, &q, x.data(), &order, innov.data(), coef.data(), bcoef.data(), vhist.data(),
                 uhist.data(), bres.data(), w1.data(), w2.data(), w3.data(), w4.data(), aic.data(), fstat.data(),
                 &useaic, partial.data(), &ier);
    }
};

TEST_F(Autoregression, LatticeAtOrderZeroCopiesTheErrors) {
    const std::vector<double> x = {1.5, -0.5, 2.0, -3.0, 0.25, -0.25};
    Lattice l(6, 1, 0, x);
    l.run(1);
    EXPECT_EQ(l.order, 0);
    EXPECT_EQ(l.ier, 0);
    EXPECT_EQ(l.aic[0], 0.0);
    double c0 = 0;
    for (double v : x) c0 += v * v / 6;
    EXPECT_DOUBLE_EQ(l.innov[0], c0);
    EXPECT_EQ(l.x, x);
    EXPECT_EQ(l.bres, x);
}

TEST_F(Autoregression, LatticeLowersItsOrderAndLeavesUnfittedOrdersMissing) {
    std::vector<double> x(22);
    for (size_t t = 0; t < x.size(); ++t) x[t] = std::sin(1.3 * t * t) + (t < 11 ? 0.2 : -0.2);
    Lattice l(11, 2, 5, x);
    l.run(0);
    EXPECT_EQ(l.q, 2);  // 11 div (2 * 2)
    EXPECT_EQ(l.ier, 0);
    EXPECT_EQ(l.order, 2);
    for (int32_t k = 3; k <= 5; ++k) {
        EXPECT_TRUE(ts_missing(l.aic[k])) << k;
        EXPECT_TRUE(ts_missing(l.fstat[k])) << k;
    }
}

TEST_F(Autoregression, ProportionalSeriesStopTheLattice) {
    std::vector<double> x(40);
    for (int t = 0; t < 20; ++t) x[t] = std::cos(0.7 * t * t), x[t + 20] = 2 * x[t];
    Lattice l(20, 2, 3, x);
    l.run(1);
    EXPECT_EQ(l.ier, 1);
}

TEST_F(Autoregression, CholeskyStatusCatchesNaNAndCollinearPivots) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> a;
        double tol;
        int32_t row;
    } cases[] = {
        {{4, 2, 2, 5}, 0, 0},
        {{nan, 0, 0, 1}, 0, 1},
        {{1, 0, 0, nan}, 0, 2},
        {{1, 2, 2, 4 + 1e-15}, 0, 0},  // positive by rounding: passes the plain test
        {{1, 2, 2, 4 + 1e-15}, 1e-12, 2},
        {{-1, 0, 0, 1}, 0, 1},
    };
    for (auto &c : cases) EXPECT_EQ(ar_cholesky(c.a.data(), 2, 2, c.tol), c.row);
}

TEST_F(Autoregression, ResidualsMarkTheFirstOrderPlaces) {
    const double coef[] = {0.5, 0.25};
    std::vector<double> x = {9, 1, 2, 3, 9}, resid(5, -1);
    const int32_t p = 2, m = 1, n = 3, start = 2, ld = 5;
    arres8_(coef, &p, x.data(), &m, resid.data(), &n, &start, &ld);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(ts_missing(resid[r])) << r;
    EXPECT_DOUBLE_EQ(resid[3], 1.0 - 0.5 * 0.0 - 0.25 * -1.0);  // rows 2..4 centred to -1, 0, 1
    EXPECT_EQ(resid[4], -1);
    const int32_t big = 5, none = 0;
    std::vector<double> r2(5, -1);
    arres8_(coef, &big, x.data(), &m, r2.data(), &n, &start, &ld);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(ts_missing(r2[r])) << r;
    std::vector<double> r3(5, -1);
    arres8_(coef, &p, x.data(), &m, r3.data(), &none, &start, &ld);
    EXPECT_TRUE(ts_missing(r3[0]));
    EXPECT_EQ(r3[1], -1);
}

// The residuals, formed a stretch of places at a time, equal those of one
// place at a time (each place's lag terms added lag by lag, series by
// series), to the bit, across stretch ends, for several series and orders,
// with and without a leading part of the rows left out.
TEST_F(Autoregression, ResidualsEqualOnePlaceAtATime) {
    const int32_t shapes[][4] = {{1, 0, 7, 1},    {1, 2, 1100, 1}, {1, 5, 600, 3}, {2, 1, 513, 1},
                                 {2, 3, 1030, 2}, {3, 2, 40, 1},   {1, 1, 1, 1},   {1, 4, 3, 2}};
    for (const auto &shape : shapes) {
        const int32_t m = shape[0], p = shape[1], n = shape[2], start = shape[3];
        const int32_t ld = n + start - 1;
        std::vector<double> x(static_cast<size_t>(ld) * m), coef(static_cast<size_t>(m) * m * std::max(p, 1));
        for (size_t e = 0; e < x.size(); ++e) x[e] = std::sin(0.37 * static_cast<double>(e) + 0.1) * 2.3 + 1e-3 * e;
        for (size_t e = 0; e < coef.size(); ++e) coef[e] = 0.3 * std::cos(1.1 * static_cast<double>(e)) / (1 + e);
        std::vector<double> centred = x, expected(x.size(), -7), resid(x.size(), -7);
        auto at = [&](std::vector<double> &v, long t, int32_t i) -> double & { return v[(t - 1) + i * ld]; };
        for (int32_t i = 0; i < m; ++i) {
            double sum = 0;
            for (long t = start; t < start + n; ++t) sum += at(x, t, i);
            for (long t = start; t < start + n; ++t) at(centred, t, i) -= sum / n, at(expected, t, i) = at(centred, t, i);
        }
        for (long t = start + p; t < start + n; ++t)
            for (int32_t i = 0; i < m; ++i) {
                double sum = 0;
                for (long l = 1; l <= p; ++l)
                    for (int32_t j = 0; j < m; ++j) sum += coef[(l - 1) * m * m + i + j * m] * at(centred, t - l, j);
                at(expected, t, i) -= sum;
            }
        arres8_(coef.data(), &p, x.data(), &m, resid.data(), &n, &start, &ld);
        EXPECT_EQ(x, centred) << m << " series, order " << p << ", " << n << " places";
        for (int32_t i = 0; i < m; ++i)
            for (long t = 1; t <= ld; ++t) {
                if (t < start + std::min(p, n)) {
                    EXPECT_TRUE(ts_missing(at(resid, t, i))) << t;
                    continue;
                }
                EXPECT_EQ(at(resid, t, i), at(expected, t, i)) << m << " series, order " << p << ", place " << t;
            }
    }
}

}  // namespace
