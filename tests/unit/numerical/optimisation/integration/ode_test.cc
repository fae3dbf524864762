// The Adams solver driven by reverse communication as the S library drives
// it: closed-form problems, the protocol's edge cases, the starting-step and
// interpolation routines, and a problem solved inside another's derivative.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "golden/second_golden.h"
#include "numerical/optimisation/ode/ode.h"

namespace {

using derivative = std::function<void(double, const double *, double *)>;

// One problem's arrays and the loop of logical calls over its output points.
struct solver {
    int32_t neq;
    double t;
    std::vector<double> y, reltol, abstol, work, ycomm;
    std::vector<int32_t> iwork;
    int32_t requests = 0;
    solver(std::vector<double> y0, double t0, double tol)
        : neq(static_cast<int32_t>(y0.size())), t(t0), y(y0), reltol(y0.size(), tol),
          abstol(y0.size(), tol), work(95 + 20 * y0.size()), ycomm(y0.size()), iwork(16) {
        work[0] = 2.220446049250313e-16;
        work[1] = 1e300;
        iwork[1] = 1;  // overshoot and interpolate back
    }
    // One logical call toward tout; returns the final status.
    int32_t advance(double tout, const derivative &f, int32_t budget = 100000,
                    bool save_state = false) {
        int32_t status = budget;
        double tcomm = tout;
        for (;;) {
            ivpab_(&neq, &t, y.data(), reltol.data(), abstol.data(), &status, work.data(),
                   iwork.data(), &tcomm, ycomm.data());
            if (status != 0) break;
            ++requests;
            std::vector<double> saved(60);
            int32_t size = 60, save = 0, restore = 1;
            if (save_state) ivpab_state_(saved.data(), &size, &save);
            std::vector<double> yp(neq);
            f(tcomm, ycomm.data(), yp.data());
            if (save_state) ivpab_state_(saved.data(), &size, &restore);
            ycomm = yp;
        }
        iwork[2] = 1;  // the next call continues
        return status;
    }
};

const std::vector<derivative> golden_fns = {
    [](double, const double *y, double *yp) { yp[0] = -y[0]; },
    [](double, const double *y, double *yp) {
        yp[0] = y[1];
        yp[1] = -y[0];
    },
    [](double t, const double *y, double *yp) { yp[0] = -50 * (y[0] - std::cos(t)); },
};

TEST(AdamsSolver, ClosedFormProblemsToTheTolerance) {
    for (size_t c = 0; c < std::size(second_golden::odes); ++c) {
        const auto &p = second_golden::odes[c];
        for (double tol : {1e-6, 1e-10}) {
            solver s(std::vector<double>(p.y0, p.y0 + p.n), 0.0, tol);
            const int32_t status = s.advance(p.t_end, golden_fns[c]);
            EXPECT_TRUE(status == 2 || status == 3) << p.name << " status " << status;
            EXPECT_EQ(s.t, p.t_end);
            // the tolerance bounds the local error; over ten periods of the
            // oscillator the global error grows to some tens of it
            for (int i = 0; i < p.n; ++i)
                EXPECT_NEAR(s.y[i], p.y[i], 100 * tol) << p.name << " tol " << tol << " y" << i;
        }
    }
}

TEST(AdamsSolver, OutputPointsAlongTheWayMatchTheSolution) {
    solver s({1.0}, 0.0, 1e-9);
    for (int k = 1; k <= 10; ++k) {
        const int32_t status = s.advance(k, golden_fns[0]);
        ASSERT_TRUE(status == 2 || status == 3);
        EXPECT_NEAR(s.y[0], std::exp(-k), 1e-8) << k;
        EXPECT_NEAR(s.ycomm[0], -std::exp(-k), 1e-7) << k;  // the derivative there
    }
}

TEST(AdamsSolver, ProtocolEdgeCases) {
    const auto &f = golden_fns[0];
    {  // the output point is the starting point: one request, status 2
        solver s({2.0}, 1.0, 1e-6);
        EXPECT_EQ(s.advance(1.0, f), 2);
        EXPECT_EQ(s.requests, 1);
        EXPECT_EQ(s.y[0], 2.0);
        EXPECT_EQ(s.ycomm[0], -2.0);
    }
    {  // a tolerance pair of zero is raised before any request, then it runs
        solver s({1.0}, 0.0, 1e-6);
        s.reltol[0] = s.abstol[0] = 0.0;
        EXPECT_EQ(s.advance(1.0, f), -2);
        EXPECT_EQ(s.requests, 0);
        EXPECT_EQ(s.reltol[0], 4 * 2.220446049250313e-16);
        s.reltol[0] = s.abstol[0] = 1e-6;
        s.iwork[2] = 0;
        EXPECT_EQ(s.advance(1.0, f), 3);
    }
    {  // the budget is spent: status -1 at the internal point
        solver s({1.0}, 0.0, 1e-10);
        EXPECT_EQ(s.advance(10.0, f, 20), -1);
        EXPECT_GT(s.t, 0.0);
        EXPECT_LT(s.t, 10.0);
        EXPECT_NEAR(s.y[0], std::exp(-s.t), 1e-8);
    }
    {  // without overshoot the internal point never passes the output point
        solver s({1.0}, 0.0, 1e-8);
        s.iwork[1] = 0;
        double passed = 0.0;
        derivative watch = [&](double t, const double *y, double *yp) {
            passed = std::fmax(passed, t);
            yp[0] = -y[0];
        };
        const int32_t status = s.advance(3.0, watch);
        EXPECT_TRUE(status == 2 || status == 3);
        EXPECT_LE(passed, 3.0);
        EXPECT_NEAR(s.y[0], std::exp(-3.0), 1e-7);
    }
}

TEST(AdamsSolver, StartingStepAndInterpolationPieces) {
    const int32_t zero = 0, three = 3;
    const double v[3] = {1, -4, 2};
    EXPECT_EQ(vnrmab_(v, &zero), 0.0);
    EXPECT_EQ(vnrmab_(v, &three), 4.0);
    const double withnan[3] = {NAN, 1, NAN};
    EXPECT_EQ(vnrmab_(withnan, &three), 1.0);
    // order 0: y + hi dif(., 1) and dif(., 1)
    const int32_t two = 2;
    const double x = 1, y[2] = {3, 4}, xout = 1.5, dif[2] = {2, -2}, hsum[1] = {0.5};
    double yout[2], ypout[2];
    intpab_(&x, y, &xout, yout, ypout, &two, &zero, dif, hsum);
    EXPECT_EQ(yout[0], 4.0);
    EXPECT_EQ(yout[1], 3.0);
    EXPECT_EQ(ypout[0], 2.0);
    EXPECT_EQ(ypout[1], -2.0);
}

TEST(AdamsSolver, AProblemSolvedInsideTheDerivativeOfAnother) {
    // y' = -z(1) y where z solves z' = -z... from 0 to t (so z(1) at t = e^-t)
    derivative outer = [](double t, const double *y, double *yp) {
        solver inner({1.0}, 0.0, 1e-10);
        double zt = 1.0;
        if (t != 0.0) {
            inner.advance(t, golden_fns[0]);
            zt = inner.y[0];
        }
        yp[0] = -zt * y[0];
    };
    solver s({1.0}, 0.0, 1e-8);
    const int32_t status = s.advance(2.0, outer, 100000, true);
    EXPECT_TRUE(status == 2 || status == 3);
    // y = exp(-(1 - e^-t))
    EXPECT_NEAR(s.y[0], std::exp(-(1 - std::exp(-2.0))), 1e-6);
}

}  // namespace
