// The Levenberg-Marquardt step: the Gauss-Newton step when it fits, the
// one-parameter secular equation, the shifted normal equations the step
// solves, the zero gradient, the rank-deficient start and restarts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerical/optimisation/nl2sol/nl2sol.h"

namespace {

using vec = std::vector<double>;

struct lm_case {
    int32_t p;
    vec d, rfac, qtr;  // R packed by columns
    std::vector<int32_t> perm;
    vec v = vec(30, 0.0), w, step, g;
    int32_t state = -1;
    lm_case(vec d_, vec r_, vec q_, std::vector<int32_t> perm_)
        : p(static_cast<int32_t>(d_.size())), d(d_), rfac(r_), qtr(q_), perm(perm_) {
        w.assign(p * (p + 5) / 2 + 4, 0.0);
        step.assign(p, 0.0);
        v[20 - 1] = -0.1;
        v[21 - 1] = 0.1;
        v[19 - 1] = 0.1;
        // g = J'r = pi(R' qtr).
        g.assign(p, 0.0);
        for (int j = 1; j <= p; ++j) {
            double s = 0;
            for (int i = 1; i <= j; ++i) s += rfac[j * (j - 1) / 2 + i - 1] * qtr[i - 1];
            g[perm[j - 1] - 1] = s;
        }
    }
    void run(double radius, int32_t rank = 0) {
        v[8 - 1] = radius;
        dl7mst_(d.data(), g.data(), &rank, perm.data(), &state, &p, qtr.data(), rfac.data(),
                step.data(), v.data(), w.data());
    }
    double scaled_length() const {
        double s = 0;
        for (int i = 0; i < p; ++i) s += d[i] * d[i] * step[i] * step[i];
        return std::sqrt(s);
    }
    // max |(R'R + alpha D^2) s + R'qtr| in permuted order.
    double normal_residual(double alpha) const {
        double worst = 0;
        for (int a = 1; a <= p; ++a) {
            double lhs = alpha * d[perm[a - 1] - 1] * d[perm[a - 1] - 1] * step[perm[a - 1] - 1];
            for (int b = 1; b <= p; ++b) {
                double rr = 0;
                for (int k = 1; k <= std::min(a, b); ++k)
                    rr += rfac[a * (a - 1) / 2 + k - 1] * rfac[b * (b - 1) / 2 + k - 1];
                lhs += rr * step[perm[b - 1] - 1];
            }
            worst = std::max(worst, std::fabs(lhs + g[perm[a - 1] - 1]));
        }
        return worst;
    }
};

TEST(LevenbergMarquardtStep, OneParameterSecularEquation) {
    lm_case c({1}, {2}, {4}, {1});
    c.run(1.0);
    EXPECT_DOUBLE_EQ(c.v[3 - 1], 2.0);  // the Gauss-Newton length
    double alpha = c.v[5 - 1];
    EXPECT_GT(alpha, 3.27);
    EXPECT_LT(alpha, 4.9);
    EXPECT_NEAR(c.step[0], -8.0 / (4.0 + alpha), 1e-14);
    EXPECT_GE(std::fabs(c.step[0]), 0.9);
    EXPECT_LE(std::fabs(c.step[0]), 1.1);
    EXPECT_NEAR(c.v[2 - 1], std::fabs(c.step[0]), 1e-15);
    EXPECT_NEAR(c.v[6 - 1], 8.0, 1e-15);
    EXPECT_NEAR(c.v[4 - 1], 8.0 * c.step[0], 1e-14);
}

TEST(LevenbergMarquardtStep, GaussNewtonStepWhenItFits) {
    lm_case c({1, 2}, {2, 1, 4}, {2, 4}, {1, 2});
    c.run(10.0);
    // R z = qtr: z2 = 1, z1 = (2 - 1)/2 = 0.5.
    EXPECT_EQ(c.v[5 - 1], 0.0);
    EXPECT_NEAR(c.step[0], -0.5, 1e-15);
    EXPECT_NEAR(c.step[1], -1.0, 1e-15);
    EXPECT_NEAR(c.v[2 - 1], std::sqrt(0.25 + 4.0), 1e-14);
    EXPECT_EQ(c.v[3 - 1], c.v[2 - 1]);
    EXPECT_EQ(c.state, 0);  // no shifted factorisation
}

TEST(LevenbergMarquardtStep, ShortenedStepsSolveTheShiftedSystem) {
    // A permuted 3-parameter factor; radii shrinking then growing, as
    // restarts with the same R.
    lm_case c({1, 0.5, 3}, {3, 1, 2, -1, 0.5, 1.5}, {1, -2, 3}, {2, 3, 1});
    double first = 0;
    for (double radius : {0.5, 0.2, 0.05, 0.3}) {
        c.run(radius);
        double alpha = std::fabs(c.v[5 - 1]);
        EXPECT_GT(alpha, 0) << radius;
        EXPECT_LT(c.normal_residual(alpha), 1e-10) << radius;
        EXPECT_NEAR(c.scaled_length(), c.v[2 - 1], 1e-12) << radius;
        if (c.v[5 - 1] > 0) {
            EXPECT_GE(c.scaled_length(), 0.9 * radius - 1e-12) << radius;
        }
        EXPECT_LE(c.scaled_length(), 1.1 * radius + 1e-12) << radius;
        EXPECT_LE(c.v[4 - 1], 0.0);
        if (first == 0) first = c.v[3 - 1];
    }
    EXPECT_GT(first, 0.5);  // the Gauss-Newton step was too long
    EXPECT_EQ(c.v[3 - 1], first);
    // A restart whose radius holds the Gauss-Newton step returns it.
    c.run(2 * first);
    EXPECT_EQ(c.v[5 - 1], 0.0);
    EXPECT_NEAR(c.v[2 - 1], first, 1e-14);
}

TEST(LevenbergMarquardtStep, ZeroGradientAndRankDeficiency) {
    lm_case z({1, 1}, {1, 0, 1}, {0, 0}, {1, 2});
    z.run(1.0, 1);  // rank 0: no Gauss-Newton trial, zero gradient
    EXPECT_EQ(z.v[3 - 1], -1.0);
    EXPECT_EQ(z.v[5 - 1], 0.0);
    EXPECT_EQ(z.v[7 - 1], 0.0);
    EXPECT_EQ(z.step[0], 0.0);
    EXPECT_EQ(z.step[1], 0.0);
    z.run(0.5);  // a restart stays at the zero step
    EXPECT_EQ(z.step[1], 0.0);
    EXPECT_EQ(z.v[2 - 1], 0.0);

    // Rank 2 of 3: R(3,3) = 0; v(6) counts the first two of Q'r only.
    lm_case r({1, 1, 1}, {2, 0, 1, 1, 1, 0}, {1, 1, 5}, {1, 2, 3});
    r.run(0.3, 3);
    EXPECT_EQ(r.v[3 - 1], -1.0);
    EXPECT_DOUBLE_EQ(r.v[6 - 1], 1.0);
    EXPECT_TRUE(std::isfinite(r.step[2]));
    EXPECT_LE(r.scaled_length(), 0.33 + 1e-12);
}

}  // namespace
