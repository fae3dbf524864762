// The bounded finite-difference Hessian: from gradients and from function
// values against the exact Hessian, fixed parameters left at 0, one-sided
// columns at a bound, the order of the points, and a box too narrow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerical/optimisation/bounded/bounded.h"

namespace {

using vec = std::vector<double>;

// f = x1^2 x2 + 3 x2^2 + x1 x3 + x3^3, with x3 = 0 when there are two
// parameters.
int32_t dims = 3;
double f(const double *x) {
    const double x3 = dims > 2 ? x[2] : 0.0;
    return x[0] * x[0] * x[1] + 3 * x[1] * x[1] + x[0] * x3 + x3 * x3 * x3;
}
void grad(const double *x, double *g) {
    const double x3 = dims > 2 ? x[2] : 0.0;
    g[0] = 2 * x[0] * x[1] + x3;
    g[1] = x[0] * x[0] + 6 * x[1];
    if (dims > 2) g[2] = x[0] + 3 * x3 * x3;
}
// Exact Hessian packed by rows.
vec exact(const vec &x) { return {2 * x[1], 2 * x[0], 6, 1, 0, 6 * x[2]}; }

struct run {
    int32_t status;  // iv(74)
    vec h, x;
    std::vector<vec> points;
};

run difference(bool gradients, vec x, const vec &b, int32_t p) {
    dims = p;
    std::vector<int32_t> iv(100, 0);
    vec v(200, 0.0), g(p), d(p, 1.0);
    iv[56 - 1] = 100;
    iv[65 - 1] = 150;
    iv[15 - 1] = gradients ? 1 : -1;
    iv[7 - 1] = 1;
    v[42 - 1] = 6.055454452393343e-06;
    v[44 - 1] = 1.4901161193847656e-08;
    v[10 - 1] = f(x.data());
    grad(x.data(), g.data());
    run out;
    int32_t request = 0, liv = 100, lv = 200;
    for (;;) {
        df7dhb_(b.data(), d.data(), g.data(), &request, iv.data(), &liv, &lv, &p, v.data(),
                x.data());
        if (request == 1) {
            out.points.push_back(x);
            v[10 - 1] = f(x.data());
        } else if (request == 2) {
            out.points.push_back(x);
            grad(x.data(), g.data());
        } else {
            break;
        }
    }
    out.status = iv[74 - 1];
    out.h.assign(v.begin() + 99, v.begin() + 99 + p * (p + 1) / 2);
    out.x = x;
    return out;
}

TEST(BoundedDifferenceHessian, GradientsAndFunctionValuesInsideTheBox) {
    const double inf = 1e300;
    const vec x{1, 2, 0.5};
    const vec wide{-inf, inf, -inf, inf, -inf, inf};
    for (bool gradients : {true, false}) {
        run r = difference(gradients, x, wide, 3);
        EXPECT_EQ(r.status, 100) << gradients;
        const vec e = exact(x);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.h[i], e[i], gradients ? 1e-6 : 1e-4) << i;
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.points.size(), gradients ? 3u : 9u);
    }
    // x2 fixed and x1 on its lower bound: the column of x1 is one-sided
    // upward and every entry of x2 stays 0.
    const vec box{1, 5, 2, 2, -inf, inf};
    for (bool gradients : {true, false}) {
        run r = difference(gradients, x, box, 3);
        EXPECT_EQ(r.status, 100) << gradients;
        const vec e = exact(x);
        const double tol = gradients ? 1e-6 : 1e-4;
        EXPECT_NEAR(r.h[0], e[0], tol);
        EXPECT_EQ(r.h[1], 0.0);
        EXPECT_EQ(r.h[2], 0.0);
        EXPECT_NEAR(r.h[3], e[3], tol);
        EXPECT_EQ(r.h[4], 0.0);
        EXPECT_NEAR(r.h[5], e[5], tol);
        for (const vec &pt : r.points) {
            EXPECT_GE(pt[0], 1.0);
            EXPECT_EQ(pt[1], 2.0);
        }
    }
}

TEST(BoundedDifferenceHessian, OrderOfPointsAndNarrowBox) {
    const double inf = 1e300;
    run r = difference(false, {1, 2}, {-inf, inf, -inf, inf}, 2);
    ASSERT_EQ(r.points.size(), 5u);
    const double h1 = 6.055454452393343e-06, h2 = 2 * h1;
    const double want[5][2] = {{1 + h1, 2}, {1 - h1, 2}, {1, 2 + h2}, {1 + h1, 2 + h2},
                               {1, 2 - h2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(r.points[i][0], want[i][0]) << i;
        EXPECT_DOUBLE_EQ(r.points[i][1], want[i][1]) << i;
    }
    for (bool gradients : {true, false}) {
        run n = difference(gradients, {1, 2}, {1 - 1e-9, 1 + 1e-9, -inf, inf}, 2);
        EXPECT_EQ(n.status, -2) << gradients;
        EXPECT_TRUE(n.points.empty()) << gradients;
        EXPECT_EQ(n.x, vec({1, 2})) << gradients;
    }
}

}  // namespace
