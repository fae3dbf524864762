// The bounded minimisers: the dogleg step that fixes the variables it runs
// into, the test problems with active bounds against scipy's L-BFGS-B,
// fixed variables, a start outside the box and inconsistent bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "golden/bounded_golden.h"
#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/port.h"

namespace {

using vec = std::vector<double>;

// The objective of the current run and the points it was asked at.
std::function<double(const double *)> objective;
std::function<void(const double *, double *)> gradient;
std::function<void(const double *, double *)> hessian;  // packed lower triangle by rows
std::vector<vec> asked;

void fn(const int32_t *n, const double *x, int32_t *, double *f, int32_t *, double *, void *) {
    asked.emplace_back(x, x + *n);
    *f = objective(x);
}

void gr(const int32_t *, const double *x, int32_t *, double *g, int32_t *, double *, void *) {
    gradient(x, g);
}

void gh(const int32_t *n, const double *x, int32_t *nf, double *g, double *h, int32_t *ip,
        double *dp, void *fp) {
    gr(n, x, nf, g, ip, dp, fp);
    hessian(x, h);
}

enum kind { differences, with_gradient, with_hessian };

struct outcome {
    int32_t code;
    vec x;
    double f;
};

// One run of dmnfb_, dmngb_ or dmnhb_ from x over the bounds.
outcome minimise(kind how, vec x, const vec &lower, const vec &upper) {
    const int32_t n = static_cast<int32_t>(x.size());
    int32_t liv = 59 + 3 * n, lv = 78 + n * (n + 15) + 7;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv, 0.0), d(n, 1.0), b(2 * n);
    for (int32_t i = 0; i < n; ++i) {
        b[2 * i] = lower[i];
        b[2 * i + 1] = upper[i];
    }
    asked.clear();
    if (how == with_hessian)
        dmnhb_(&n, d.data(), x.data(), b.data(), fn, gh, iv.data(), &liv, &lv, v.data(), nullptr,
               nullptr, nullptr);
    else if (how == with_gradient)
        dmngb_(&n, d.data(), x.data(), b.data(), fn, gr, iv.data(), &liv, &lv, v.data(), nullptr,
               nullptr, nullptr);
    else
        dmnfb_(&n, d.data(), x.data(), b.data(), fn, iv.data(), &liv, &lv, v.data(), nullptr,
               nullptr, nullptr);
    return {iv[0], x, v[10 - 1]};
}

void rosenbrock() {
    objective = [](const double *x) {
        return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2);
    };
    gradient = [](const double *x, double *g) {
        g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
        g[1] = 200 * (x[1] - x[0] * x[0]);
    };
    hessian = [](const double *x, double *h) {
        h[0] = 1200 * x[0] * x[0] - 400 * x[1] + 2;
        h[1] = -400 * x[0];
        h[2] = 200;
    };
}

void set_problem(const std::string &name) {
    if (name.rfind("rosenbrock", 0) == 0) {
        rosenbrock();
    } else if (name == "hs45") {
        objective = [](const double *x) { return 2 - x[0] * x[1] * x[2] * x[3] * x[4] / 120; };
        gradient = [](const double *x, double *g) {
            for (int i = 0; i < 5; ++i) {
                double p = 1;
                for (int j = 0; j < 5; ++j)
                    if (j != i) p *= x[j];
                g[i] = -p / 120;
            }
        };
        hessian = [](const double *x, double *h) {
            for (int i = 0, k = 0; i < 5; ++i)
                for (int j = 0; j <= i; ++j, ++k) {
                    double p = i == j ? 0 : 1;
                    for (int m = 0; m < 5; ++m)
                        if (m != i && m != j) p *= x[m];
                    h[k] = -p / 120;
                }
        };
    } else {  // hs4
        objective = [](const double *x) { return std::pow(x[0] + 1, 3) / 3 + x[1]; };
        gradient = [](const double *x, double *g) {
            g[0] = std::pow(x[0] + 1, 2);
            g[1] = 1;
        };
        hessian = [](const double *x, double *h) {
            h[0] = 2 * (x[0] + 1);
            h[1] = h[2] = 0;
        };
    }
}

TEST(BoundedMinimisers, TestProblemsMatchLbfgsb) {
    for (const auto &p : bounded_golden::problems) {
        set_problem(p.name);
        for (kind how : {differences, with_gradient, with_hessian}) {
            outcome r = minimise(how, vec(p.start, p.start + p.n), vec(p.lower, p.lower + p.n),
                                 vec(p.upper, p.upper + p.n));
            SCOPED_TRACE(std::string(p.name) + " kind " + std::to_string(how));
            EXPECT_GE(r.code, 3);
            EXPECT_LE(r.code, 6);
            EXPECT_NEAR(r.f, p.f, 1e-9 * (1 + std::fabs(p.f)));
            for (int i = 0; i < p.n; ++i) EXPECT_NEAR(r.x[i], p.x[i], 2e-6 * (1 + std::fabs(p.x[i])));
            for (const vec &x : asked)
                for (int i = 0; i < p.n; ++i) {
                    EXPECT_GE(x[i], p.lower[i]);
                    EXPECT_LE(x[i], p.upper[i]);
                }
        }
    }
}

// f = (x1 - 3)^2 + (x2 + 1)^2 + x1 x2 with x1 <= 1: the minimum sits on
// the bound, x1 = 1, x2 = -1.5, and the run stops with a convergence code.
TEST(BoundedMinimisers, QuadraticStopsOnTheActiveBound) {
    objective = [](const double *x) {
        return std::pow(x[0] - 3, 2) + std::pow(x[1] + 1, 2) + x[0] * x[1];
    };
    gradient = [](const double *x, double *g) {
        g[0] = 2 * (x[0] - 3) + x[1];
        g[1] = 2 * (x[1] + 1) + x[0];
    };
    hessian = [](const double *, double *h) {
        h[0] = 2;
        h[1] = 1;
        h[2] = 2;
    };
    for (kind how : {differences, with_gradient, with_hessian}) {
        outcome r = minimise(how, {0, 0}, {-10, -10}, {1, 10});
        EXPECT_GE(r.code, 3) << how;
        EXPECT_LE(r.code, 6) << how;
        EXPECT_EQ(r.x[0], 1.0) << how;
        EXPECT_NEAR(r.x[1], -1.5, how == differences ? 1e-6 : 1e-8) << how;
    }
    // lower = upper holds x2 at 4 from a start outside the box.
    for (kind how : {differences, with_gradient, with_hessian}) {
        outcome r = minimise(how, {0, 7}, {-10, 4}, {10, 4});
        EXPECT_GE(r.code, 3) << how;
        EXPECT_LE(r.code, 6) << how;
        EXPECT_NEAR(r.x[0], 1.0, how == differences ? 1e-6 : 1e-8) << how;  // 2(x1 - 3) + 4 = 0
        ASSERT_FALSE(asked.empty());
        for (const vec &x : asked) EXPECT_EQ(x[1], 4.0) << how;
    }
}

TEST(BoundedMinimisers, InconsistentBoundsAreRefused) {
    rosenbrock();
    for (kind how : {differences, with_gradient, with_hessian}) {
        outcome r = minimise(how, {0, 0}, {-1, 2}, {1, 1});
        EXPECT_EQ(r.code, 82) << how;
        EXPECT_TRUE(asked.empty()) << how;
    }
}

// Minimises g's = g.s + s'Hs/2 with H = L L' over a wide radius: the first
// piece runs into x1 <= 0.5, the second is the minimiser over x2 alone with
// x1 held on its bound, from the model gradient at the point reached.
TEST(BoundedSteps, SecondPieceStartsFromTheModelGradient) {
    const int32_t p = 2, nfree = 2, lv = 80;
    const double H[2][2] = {{2, 1}, {1, 3}};
    const double g[2] = {-4, -1};
    // L packed by rows: L11, L21, L22 with L L' = H.
    const double l11 = std::sqrt(2.0), l21 = 1 / l11, l22 = std::sqrt(3 - l21 * l21);
    vec l{l11, l21, l22};
    vec v(lv, 0.0), b{-10, 0.5, -10, 10}, d{1, 1}, x0{0, 0};
    vec sdir(p), sstep(p), nstep(p), step(p), dperm(p), gperm(p), w(p);
    std::vector<int32_t> perm{1, 2};
    int32_t restart = -1;
    v[8 - 1] = 100;  // radius
    v[43 - 1] = 0.6;  // relaxation of the dogleg's Newton point
    dd7dgb_(b.data(), d.data(), sdir.data(), sstep.data(), g, perm.data(), &restart, l.data(),
            &lv, &p, &nfree, nstep.data(), step.data(), dperm.data(), gperm.data(), v.data(),
            w.data(), x0.data());
    // Unbounded Newton step: H^-1 (-g) = (2.2, -0.4); x1 runs into 0.5.
    EXPECT_NEAR(step[0], 0.5, 1e-12);
    EXPECT_GT(step[0], 0.5);  // pushed past the bound for the projection
    // With s1 = 0.5: s2 = -(g2 + H21 s1) / H22 = 0.5 / 3.
    EXPECT_NEAR(step[1], 0.5 / 3, 1e-12);
    const double s[2] = {0.5, 0.5 / 3};
    const double model = g[0] * s[0] + g[1] * s[1] +
                         0.5 * (H[0][0] * s[0] * s[0] + 2 * H[0][1] * s[0] * s[1] +
                                H[1][1] * s[1] * s[1]);
    EXPECT_NEAR(v[7 - 1], -model, 1e-12);  // predicted reduction
    EXPECT_EQ(perm[0], 2);
    EXPECT_EQ(perm[1], 1);
    EXPECT_EQ(v[8 - 1], 100);
}

// The Newton step (2.2, -0.4) of the same model runs into x1 <= 0.5; the
// piece on x2 that follows starts from the point reached (x2 = -0.4 t) and
// ends at 1/6, inside x2 <= 0.2, so it is not cut.
TEST(BoundedSteps, NewtonPiecesTestTheBoundsFromThePointReached) {
    const int32_t p = 2, lv = 80;
    const double l11 = std::sqrt(2.0), l21 = 1 / l11, l22 = std::sqrt(3 - l21 * l21);
    vec l{l11, l21, l22}, v(lv, 0.0), b{-10, 0.5, -10, 0.2}, d{1, 1}, x0{0, 0}, x{0, 0};
    vec sstep(p), step{2.2, -0.4}, dperm{1, 1}, gperm{-4, -1}, w(p);
    std::vector<int32_t> perm{1, 2}, shuffle(p), origin(p);
    int32_t done = -1, nmoves = 0, q = 2;
    v[4 - 1] = -4 * 2.2 + 0.4;  // g's
    v[8 - 1] = 100;
    v[20 - 1] = -0.1;
    v[21 - 1] = 0.1;
    ds7bqn_(b.data(), d.data(), sstep.data(), perm.data(), shuffle.data(), origin.data(), &done,
            l.data(), &lv, &nmoves, &p, &q, step.data(), dperm.data(), gperm.data(), v.data(),
            w.data(), x.data(), x0.data());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(nmoves, 1);
    EXPECT_NEAR(step[0], 0.5, 1e-12);
    EXPECT_NEAR(step[1], 1.0 / 6, 1e-12);
    EXPECT_EQ(perm[0], 2);
    EXPECT_EQ(perm[1], 1);
    const double s0 = 0.5, s1 = 1.0 / 6;
    const double model = -4 * s0 - s1 + 0.5 * (2 * s0 * s0 + 2 * s0 * s1 + 3 * s1 * s1);
    EXPECT_NEAR(v[7 - 1], -model, 1e-12);
    EXPECT_NEAR(x[1], 1.0 / 6, 1e-12);
}

// The Gauss-Newton step of ||J s + r|| with J = (1 0; 1 1; 0 2) and
// r = (-1, -2, -1) is (11/9, 5/9); with x1 <= 0.5 it stops there and the
// second parameter takes its best value with the first held, s2 = 0.7.
TEST(BoundedSteps, LevenbergMarquardtStepHeldAtTheBound) {
    int32_t n = 3, p = 2, one_row_block = 3, with_qtr = -1, liv = 100, lv = 200, regression = 1;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv, 0.0);
    divset_(&regression, iv.data(), &liv, &lv, v.data());
    vec J{1, 1, 0, 0, 1, 2}, r{-1, -2, -1}, rfac(3, 0.0), qtr(2, 0.0);
    dq7rad_(&n, &one_row_block, &p, qtr.data(), &with_qtr, rfac.data(), J.data(), r.data());
    vec g{-3, -4}, d{1, 1}, b{-10, 0.5, -10, 10}, x0{0, 0}, x(2);
    vec lscaled(3), step(6), dperm(2), gperm(2), w(2), lmwork(11);
    std::vector<int32_t> perm{1, 2}, shuffle(2), origin(2);
    int32_t rank_code = 0, lm_state = -1, nfact = 0, nfree = 2;
    v[8 - 1] = 100;
    dl7msb_(b.data(), d.data(), g.data(), &rank_code, perm.data(), shuffle.data(), origin.data(),
            &lm_state, lscaled.data(), &lv, &p, &nfact, &nfree, qtr.data(), rfac.data(),
            step.data(), dperm.data(), gperm.data(), v.data(), w.data(), lmwork.data(), x.data(),
            x0.data());
    EXPECT_NEAR(step[0], 0.5, 1e-12);
    EXPECT_NEAR(step[1], 0.7, 1e-12);
    EXPECT_NEAR(x[1], 0.7, 1e-12);
    const double model = -3 * 0.5 - 4 * 0.7 + 0.5 * (2 * 0.25 + 2 * 0.5 * 0.7 + 5 * 0.49);
    EXPECT_NEAR(v[7 - 1], -model, 1e-12);
    EXPECT_NEAR(v[4 - 1], -3 * step[0] - 4 * step[1], 1e-12);
    EXPECT_EQ(perm[0], 2);
    EXPECT_EQ(perm[1], 1);
    EXPECT_EQ(nfact, 0);
    // R and Q'r follow the move: R'R is J'J with the columns swapped.
    EXPECT_NEAR(rfac[0] * rfac[0], 5, 1e-12);
    EXPECT_NEAR(rfac[0] * rfac[1], 1, 1e-12);
    // Within a radius of 0.3 (a shifted step) and x1 <= 0.1: the step stays
    // in the box and the radius, and the prediction is the model's decrease.
    J = {1, 1, 0, 0, 1, 2};
    r = {-1, -2, -1};
    rfac.assign(3, 0.0);
    qtr.assign(2, 0.0);
    dq7rad_(&n, &one_row_block, &p, qtr.data(), &with_qtr, rfac.data(), J.data(), r.data());
    perm = {1, 2};
    b[1] = 0.1;
    lm_state = -1;
    v[8 - 1] = 0.3;
    dl7msb_(b.data(), d.data(), g.data(), &rank_code, perm.data(), shuffle.data(), origin.data(),
            &lm_state, lscaled.data(), &lv, &p, &nfact, &nfree, qtr.data(), rfac.data(),
            step.data(), dperm.data(), gperm.data(), v.data(), w.data(), lmwork.data(), x.data(),
            x0.data());
    const double s0 = step[0], s1 = step[1];
    EXPECT_NEAR(s0, 0.1, 1e-12);
    EXPECT_LE(std::hypot(s0, s1), 1.1 * 1.0001 * 0.3);
    EXPECT_GT(s1, 0.0);
    const double m2 = -3 * s0 - 4 * s1 + 0.5 * (2 * s0 * s0 + 2 * s0 * s1 + 5 * s1 * s1);
    EXPECT_NEAR(v[7 - 1], -m2, 1e-12);
}

}  // namespace
