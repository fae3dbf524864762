// The Levenberg-Marquardt solver and its kernels: problems with exact
// solutions (Rosenbrock's valley, a noiseless exponential), a noisy fit
// against golden/least_squares.txt (golden/make_least_squares.py, scipy's
// "lm"), the termination codes and the improper-input checks; the norm at
// the ends of the double range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/fracdiff_lm.h"
#include "stats/timeseries/timeseries_state.h"

namespace {

class LeastSquares : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        fracdiff_common &c = timeseries_st().fracdiff;
        c = fracdiff_common{};
        c.eps_max = 0x1p-52, c.fl_min = 2.2250738585072014e-308, c.big = 0x1p53;
    }
    void TearDown() override {
        timeseries_st().fracdiff = fracdiff_common{};
        LayerTest::TearDown();
    }
};

// Problems: residuals of x at t = 0 .. m-1 against data, with Jacobian.
struct problem {
    int kind;  // 0 Rosenbrock, 1 a exp(b t) + c
    std::vector<double> y;
    int stop_at = 0;  // a residual pass that sets iflag -1 (0: never)
    int passes = 0;
};
problem *current = nullptr;

void residuals(const double *x, double *f, double *jac, const int32_t *ld, int32_t *iflag, const double *) {
    problem &p = *current;
    if (*iflag == 1 && ++p.passes == p.stop_at) {
        *iflag = -1;
        return;
    }
    if (p.kind == 0) {
        if (*iflag == 1) {
            f[0] = 10 * (x[1] - x[0] * x[0]);
            f[1] = 1 - x[0];
        } else {
            jac[0] = -20 * x[0], jac[1] = -1, jac[*ld] = 10, jac[*ld + 1] = 0;
        }
        return;
    }
    for (size_t t = 0; t < p.y.size(); t++) {
        const double e = std::exp(x[1] * static_cast<double>(t));
        if (*iflag == 1) {
            f[t] = x[0] * e + x[2] - p.y[t];
        } else {
            jac[t] = e, jac[t + *ld] = x[0] * static_cast<double>(t) * e, jac[t + 2 * *ld] = 1;
        }
    }
}

struct solve {
    std::vector<double> x, f, jac, diag, qtf, wa1, wa2, wa3, wa4;
    std::vector<int32_t> ipvt;
    int32_t info = -99, nfev = 0, njev = 0;
    solve(problem &p, std::vector<double> start, int32_t m, double tol = 1e-12, int32_t maxfev = 200,
          int32_t mode = 1, std::vector<double> scale = {}, double xtol = -1) {
        const int32_t n = static_cast<int32_t>(start.size());
        x = start, f.resize(m), jac.resize(m * n), diag = scale.empty() ? std::vector<double>(n) : scale;
        qtf.resize(n), wa1.resize(n), wa2.resize(n), wa3.resize(n), wa4.resize(m), ipvt.resize(n);
        current = &p;
        const double factor = 100;
        const double step_tol = xtol < 0 ? tol : xtol;
        lmder1_(residuals, &m, &n, x.data(), f.data(), jac.data(), &m, &tol, &step_tol, &tol, &maxfev, diag.data(),
                &mode, &factor, &info, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(),
                wa4.data(), nullptr);
    }
};

TEST_F(LeastSquares, ExactSolutionsAndANoisyFit) {
    problem rosen{0, {}};
    solve a(rosen, {-1.2, 1}, 2);
    EXPECT_GE(a.info, 1);
    EXPECT_LE(a.info, 4);
    EXPECT_NEAR(a.x[0], 1, 1e-10);
    EXPECT_NEAR(a.x[1], 1, 1e-10);

    problem exact{1, {}};
    for (int t = 0; t < 10; t++) exact.y.push_back(2 * std::exp(-0.5 * t) + 0.25);
    solve b(exact, {1, -0.1, 0}, 10);
    EXPECT_NEAR(b.x[0], 2, 1e-10);
    EXPECT_NEAR(b.x[1], -0.5, 1e-10);
    EXPECT_NEAR(b.x[2], 0.25, 1e-10);
    EXPECT_EQ(b.info, 1);  // the residual norm itself fell below ftol

    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/least_squares.txt");
    std::string line, key;
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls >> key;
        rows.emplace_back();
        double v;
        while (ls >> v) rows.back().push_back(v);
    }
    problem noisy{1, rows[0]};
    solve c(noisy, {1, -0.1, 0}, 10);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(c.x[j], rows[1][j], 1e-10) << j;
    EXPECT_NEAR(timeseries_st().fracdiff.lm_fnorm, rows[2][0], 1e-12);
    EXPECT_GE(c.info, 1);
    EXPECT_LE(c.info, 4);
}

TEST_F(LeastSquares, TerminationCodes) {
    // A zero residual at the start: orthogonal to everything.
    problem zero{1, {}};
    for (int t = 0; t < 5; t++) zero.y.push_back(1);
    solve a(zero, {0, 0, 1}, 5);
    EXPECT_EQ(a.info, 4);
    EXPECT_EQ(a.nfev, 1);
    EXPECT_EQ(a.njev, 1);

    // The evaluation limit.
    problem rosen{0, {}};
    solve b(rosen, {-1.2, 1}, 2, 1e-12, 2);
    EXPECT_EQ(b.info, 5);
    EXPECT_EQ(b.nfev, 2);

    // Only a loose step tolerance: ended by the step bound.
    problem noisy{1, {4.05, 2.98, 2.37, 1.94, 1.56, 1.42, 1.25, 1.21, 1.11, 1.1}};
    solve c(noisy, {1, -0.1, 0}, 10, 0, 200, 1, {}, 1e-3);
    EXPECT_EQ(c.info, 2);

    // The callback stops the solve on its third residual pass.
    problem stopped{0, {}, 3};
    solve d(stopped, {-1.2, 1}, 2);
    EXPECT_EQ(d.info, -1);
    EXPECT_EQ(d.nfev, 3);

    // Improper input: nothing is evaluated.
    problem never{0, {}, 1};
    solve e(never, {-1.2, 1}, 1);  // m < n
    EXPECT_EQ(e.info, 0);
    EXPECT_EQ(e.nfev, 0);
    solve f(never, {-1.2, 1}, 2, 1e-12, 200, 2, {1, 0});  // a given scale of 0
    EXPECT_EQ(f.info, 0);
    EXPECT_EQ(never.passes, 0);
}

TEST_F(LeastSquares, NormAtTheEndsOfTheRange) {
    const double wide[] = {1e200, 1e-200}, tiny[] = {1e-30, 1e-30, 1e-30, 1e-30};
    const int32_t two = 2, four = 4, none = 0;
    EXPECT_DOUBLE_EQ(enorm_(&two, wide), 1e200);
    EXPECT_DOUBLE_EQ(enorm_(&four, tiny), 2e-30);
    EXPECT_EQ(enorm_(&none, wide), 0);
}

}  // namespace
