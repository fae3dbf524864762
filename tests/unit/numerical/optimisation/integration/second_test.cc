// The second minimiser: its kernels, check, dogleg step and factor update,
// the iteration's limits, and the drivers on problems with known minima.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "golden/second_golden.h"
#include "numerical/optimisation/second/second.h"

namespace {

using objective = std::function<double(const double *)>;

// An objective with its own evaluation count. Its address travels through the minimiser as p1, so
// a nested run with its own problem keeps a separate count.
struct problem {
    objective f;
    int32_t calls = 0;
};

// The callback handed to the drivers. The cast holds only if the caller passes a problem as the
// first of the three user pointers.
void call_f(const int32_t *, double *x, int32_t *nf, double *f, void *p1, void *, void *) {
    auto *p = static_cast<problem *>(p1);
    ++p->calls;
    *f = p->f(x);
    // Setting nf to 0 says that f has no value at this x. Both NaN and infinity count; at the
    // starting point this ends the run with code 13.
    if (!std::isfinite(*f)) *nf = 0;
}

// The order must follow second_golden::minima, since the driver test pairs the two by index. Entry
// 0 must also stay the function that rosenbrock_gradient differentiates.
const std::vector<objective> golden_fns = {
    [](const double *x) {
        return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2);
    },
    [](const double *x) {
        return std::pow(x[0] - 1, 2) + 10 * std::pow(x[1] + 2, 2) + 0.5 * std::pow(x[2] - 3, 2);
    },
    [](const double *x) {
        // All three terms vanish at (3, 0.5): for example 2.25 - 3 + 3 * 0.25 = 0.
        return std::pow(1.5 - x[0] + x[0] * x[1], 2) + std::pow(2.25 - x[0] + x[0] * x[1] * x[1], 2) +
               std::pow(2.625 - x[0] + x[0] * x[1] * x[1] * x[1], 2);
    },
    [](const double *x) {
        // The minimum is 0 at (1, 1, 1, 1). The cross term can be negative but never outweighs the
        // squares before it, because 19.8 is less than 2 * 10.1.
        return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2) +
               90 * std::pow(x[3] - x[2] * x[2], 2) + std::pow(1 - x[2], 2) +
               10.1 * (std::pow(x[1] - 1, 2) + std::pow(x[3] - 1, 2)) +
               19.8 * (x[1] - 1) * (x[3] - 1);
    },
};

// Arrays of the minimiser with defaults and the listing off.
struct arrays {
    std::vector<int32_t> iv;
    std::vector<double> v;
    // The length of v depends on n, so one set of arrays serves one problem size. The defaults go
    // in first; single entries are changed only afterwards, or dfaltu_ could overwrite them.
    explicit arrays(int32_t n) : iv(kelb::second::iv_length), v(kelb::second::v_length(n)) {
        dfaltu_(iv.data(), v.data());
        iv[20] = 0;
    }
};

TEST(SecondKernels, GuardedProductsNormsAndSolves) {
    const int32_t one = 1, two = 2, three = 3;
    double a = 1e-200, b = 2, c = 1e-300;
    // The true product 1e-400 lies below the smallest double and must come out as exactly 0, while
    // 2e-300 on the next line is still representable and must survive.
    EXPECT_EQ(dotprd_(&one, &a, &a), 0.0);
    EXPECT_EQ(dotprd_(&one, &b, &c), 2e-300);
    // Squaring 1e200 would overflow, so the norm of x2 is right only if the entries are scaled
    // first. The one-element case checks that the sign is dropped.
    const double x1[3] = {0, 3, 4}, x2[2] = {1e-200, 1e200}, x3[1] = {-7};
    EXPECT_EQ(v2norm_(&three, x1), 5.0);
    EXPECT_EQ(v2norm_(&two, x2), 1e200);
    EXPECT_EQ(v2norm_(&one, x3), 7.0);
    // With x and both points zero, the relative distance would be 0/0; the expected answer is 0.
    const double zero[2] = {0, 0};
    EXPECT_EQ(reldst_(&two, x1, zero, zero), 0.0);
    // identity factor, leading zeros of y copied without a division
    const double ident[6] = {1, 0, 1, 0, 0, 1};
    const double y[3] = {0, 0, 5};
    // The nonzero fill shows that the solve really writes the leading zeros.
    double x[3] = {9, 9, 9};
    livmul_(&three, x, ident, y);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], 5.0);
    // the products give the same result in place
    const double l[6] = {2, 1, 3, -1, 0.5, 4};
    // The factor is packed by rows, with its diagonal at indices 0, 2 and 5. Here L w = (2, -5,
    // -1) and Lᵀ w = (-0.25, -5.875, 1).
    const double w[3] = {1, -2, 0.25};
    for (auto product : {lvmul_, ltvmul_}) {
        double apart[3], inplace[3] = {w[0], w[1], w[2]};
        product(&three, apart, l, w);
        // Output and input share storage, so each product must run in an order that never
        // overwrites an entry it still has to read.
        product(&three, inplace, l, inplace);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(apart[i], inplace[i]);
    }
}

TEST(SecondCheck, CodesOfTheParameterCheck) {
    const int32_t n = 2;
    const double d[2] = {1, 1}, d0[2] = {1, 0};
    // k and k2 are one-based positions in v, and 0 leaves v alone. Code 12 means accepted; the
    // other codes are the position of the rejected value, or 18 for the zero in d0.
    struct {
        int k;
        double value;
        int k2;
        double value2;
        const double *scale;
        int code;
    } cases[] = {
        {0, 0, 0, 0, d, 12},          {27, 0.6, 0, 0, d, 27},     {27, 0.6, 22, 0.9, d, 27},
        {27, 0.6, 0, 0, d0, 18},      {31, 0.0, 0, 0, d, 12},     {31, -1.0, 0, 0, d, 12},
        {36, NAN, 0, 0, d, 36},       {38, 1.0, 27, 0.6, d0, 27}, {19, 0.95, 0, 0, d, 19},
    };
    for (const auto &c : cases) {
        arrays a(n);
        if (c.k) a.v[c.k - 1] = c.value;
        if (c.k2) a.v[c.k2 - 1] = c.value2;
        parcku_(c.scale, a.iv.data(), &n, a.v.data());
        EXPECT_EQ(a.iv[0], c.code) << "v(" << c.k << ")";
    }
    // d(i) = 0 passes when the driver will replace it (scale update on)
    {
        arrays a(n);
        a.iv[15] = 1;
        parcku_(d0, a.iv.data(), &n, a.v.data());
        EXPECT_EQ(a.iv[0], 12);
    }
    // iv(1) = 0 takes the defaults; restarts with a bad code or another n
    std::vector<int32_t> iv(39, 0);
    std::vector<double> v(kelb::second::v_length(5));
    const double d5[5] = {1, 1, 1, 1, 1};
    const int32_t five = 5, four = 4;
    parcku_(d5, iv.data(), &five, v.data());
    EXPECT_EQ(iv[0], 12);
    // The check stores n in iv(33), and a later call with n = 4 is compared with it and gives 17.
    EXPECT_EQ(iv[32], 5);
    for (int32_t code : {-3, 13}) {
        iv[0] = code;
        parcku_(d5, iv.data(), &five, v.data());
        EXPECT_EQ(iv[0], 50);
    }
    // Unlike -3 and 13, code 4 is a valid restart code, so the check gets as far as comparing n.
    iv[0] = 4;
    parcku_(d5, iv.data(), &four, v.data());
    EXPECT_EQ(iv[0], 17);
}

// The step for H = L Lᵀ, D = I and gradient g at radius r, as the iteration
// prepares it.
std::vector<double> step_for(const double *l, const double *g, double r, double *v) {
    // Inputs to dbldog_ in v: the gradient norm in v(1), the Newton norm in v(3), the norm of Lᵀ g
    // in v(42), the radius in v(8) and the relaxation bias in v(36). The step comes back in step,
    // its figures in v.
    const int32_t n = 2;
    double nw[2], dg[2] = {g[0], g[1]}, lt[2];
    livmul_(&n, nw, l, g);
    // The second solve works in place and leaves nw = H⁻¹ g without a minus sign; the step runs
    // against it.
    litvmu_(&n, nw, l, nw);
    v[0] = v2norm_(&n, g);
    v[2] = v2norm_(&n, nw);
    ltvmul_(&n, lt, l, dg);
    v[41] = v2norm_(&n, lt);
    v[7] = r;
    v[35] = 0.8;
    std::vector<double> step(2);
    dbldog_(dg, g, &n, nw, step.data(), v);
    return step;
}

TEST(SecondDogleg, BranchesOfTheDoubleDogleg) {
    std::vector<double> v(100);
    const double ident[3] = {1, 0, 1}, g[2] = {3, 4};
    auto s = step_for(ident, g, 10, v.data());
    // Radius 10 exceeds the Newton length 5, so the full step -(3, 4) is taken: v(7) is the
    // predicted decrease 25 - 25/2 = 12.5 and v(4) is gᵀs = -25.
    EXPECT_EQ(v[4], 0.0);
    EXPECT_DOUBLE_EQ(v[1], 5.0);
    EXPECT_DOUBLE_EQ(v[6], 12.5);
    EXPECT_DOUBLE_EQ(v[3], -25.0);
    s = step_for(ident, g, 1, v.data());
    EXPECT_DOUBLE_EQ(s[0], -0.6);
    EXPECT_DOUBLE_EQ(s[1], -0.8);
    // Along the gradient, v(5) is 1 plus the Cauchy length over the radius: 1 + 5/1 = 6.
    EXPECT_DOUBLE_EQ(v[4], 6.0);
    EXPECT_DOUBLE_EQ(v[3], -5.0);
    EXPECT_DOUBLE_EQ(v[6], 4.5);

    // H = diag(1, 4), so the Newton step is -(1, 1), of length 1.414. The relaxed Newton length is
    // about 1.289 and the Cauchy length about 1.078; the radii below fall on either side of these
    // and take each branch in turn.
    const double l[3] = {1, 0, 2}, g2[2] = {1, 4};
    s = step_for(l, g2, 3, v.data());
    EXPECT_DOUBLE_EQ(s[0], -1.0);
    EXPECT_DOUBLE_EQ(s[1], -1.0);
    EXPECT_DOUBLE_EQ(v[6], 2.5);
    // 1.35 lies between the relaxed and full Newton lengths, so the step keeps the Newton
    // direction and v(5) = (1.4142 - 1.35) / (1.4142 - 1.2889), about 0.512.
    s = step_for(l, g2, 1.35, v.data());
    EXPECT_NEAR(s[0], -1.35 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(v[4], 0.51239, 1e-5);
    // 1.2 lies between the Cauchy and relaxed Newton lengths, so the step is a blend of both
    // directions cut to the radius, and v(5) falls between 1 and 2.
    s = step_for(l, g2, 1.2, v.data());
    EXPECT_NEAR(std::hypot(s[0], s[1]), 1.2, 1e-14);
    EXPECT_NEAR(v[4], 1.26979, 1e-5);
    s = step_for(l, g2, 1, v.data());
    EXPECT_NEAR(s[0], -0.24253, 1e-5);
    EXPECT_NEAR(s[1], -0.97014, 1e-5);
    EXPECT_NEAR(v[4], 2.07835, 1e-5);
}

// L Lᵀ s for a packed factor of order 3.
std::vector<double> hessian_times(const double *l, const double *s) {
    const int32_t n = 3;
    std::vector<double> t(3), r(3);
    ltvmul_(&n, t.data(), l, s);
    lvmul_(&n, r.data(), l, t.data());
    return r;
}

TEST(SecondUpdate, SecantConditionPlainAndDamped) {
    const int32_t n = 3;
    const double l0[6] = {2, 0.5, 1.5, -0.3, 0.2, 1.1};
    const double s[3] = {0.3, -0.2, 0.5};
    const auto hs = hessian_times(l0, s);
    const double shs = s[0] * hs[0] + s[1] * hs[1] + s[2] * hs[2];
    for (double scale : {1.0, 0.05, -0.5}) {
        // y = scale (H s) + a perturbation, so that yᵀs sweeps both cases
        double y[3] = {scale * hs[0] + 0.1, scale * hs[1] - 0.05, scale * hs[2] + 0.02};
        const double ys = y[0] * s[0] + y[1] * s[1] + y[2] * s[2];
        double target[3] = {y[0], y[1], y[2]};
        // Here sᵀHs = 0.465 and yᵀs = 0.465 * scale + 0.05, so only scale -0.5 (yᵀs = -0.1825)
        // falls below 0.0465. Then theta is about 0.646, and the blended target has target·s = 0.1
        // sᵀHs, which keeps the updated matrix positive definite.
        if (ys < 0.1 * shs) {
            const double theta = 0.9 * shs / (shs - ys);
            for (int i = 0; i < 3; ++i) target[i] = theta * y[i] + (1 - theta) * hs[i];
        }
        double l[6], w[3], z[3], b1[3], b2[3], b3[3];
        std::copy(l0, l0 + 6, l);
        // wzbfgs_ must run first: it derives w and z from the old factor, and lupdat_ then
        // replaces that factor in place.
        wzbfgs_(l, &n, s, w, y, z);
        lupdat_(b1, b2, l, b3, l, &n, w, z);
        const auto h1s = hessian_times(l, s);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(h1s[i], target[i], 1e-12) << scale;
    }
    // order 1: L(1,1) (1 + z w)
    const int32_t one = 1;
    double l1 = 2, w1 = 0.5, z1 = 0.25, b[1], c[1], lam[1];
    lupdat_(b, c, &l1, lam, &l1, &one, &w1, &z1);
    EXPECT_DOUBLE_EQ(l1, 2 * (1 + 0.125));
}

TEST(SecondDrivers, DifferenceGradientMinimaAgainstBfgs) {
    for (size_t c = 0; c < std::size(second_golden::minima); ++c) {
        const auto &m = second_golden::minima[c];
        const int32_t n = m.n;
        arrays a(n);
        std::vector<double> d(n, 1.0), x(m.start, m.start + n);
        problem p{golden_fns[c]};
        sumsno_(&n, d.data(), x.data(), call_f, a.iv.data(), a.v.data(), &p, nullptr, nullptr);
        // Codes 3 to 6 are all accepted as convergence, since which test fires first depends on
        // the problem.
        EXPECT_GE(a.iv[0], 3) << m.name;
        EXPECT_LE(a.iv[0], 6) << m.name;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], m.x[i], 1e-5) << m.name << " x" << i;
        // the counts: trial points, and the evaluations spent on gradients
        EXPECT_EQ(p.calls, a.iv[5] + a.iv[29]) << m.name;
    }
}

// Derivatives of golden_fns[0]; at the start (-1.2, 1) they are -215.6 and -88.
void rosenbrock_gradient(const int32_t *, double *x, int32_t *, double *g, void *, void *,
                         void *) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
}

TEST(SecondDrivers, AnalyticGradientAndLimits) {
    const int32_t n = 2;
    struct {
        int32_t fcal, iter, code;
    } cases[] = {{200, 150, 0}, {200, 0, 10}, {1, 150, 9}};
    // fcal goes to iv(17), the evaluation limit, and iter to iv(18), the iteration limit. Code 0
    // stands for any convergent finish; 10 and 9 are the stops at the iteration and evaluation
    // limits.
    for (const auto &c : cases) {
        arrays a(n);
        a.iv[16] = c.fcal;
        a.iv[17] = c.iter;
        double d[2] = {1, 1}, x[2] = {-1.2, 1};
        problem p{golden_fns[0]};
        sumsol_(&n, d, x, call_f, rosenbrock_gradient, a.iv.data(), a.v.data(), &p, nullptr,
                nullptr);
        if (c.code == 0) {
            EXPECT_GE(a.iv[0], 3);
            EXPECT_LE(a.iv[0], 6);
            EXPECT_NEAR(x[0], 1.0, 1e-6);
            EXPECT_NEAR(x[1], 1.0, 1e-6);
        } else {
            EXPECT_EQ(a.iv[0], c.code);
            EXPECT_EQ(x[0], -1.2);  // f did not improve: the start is kept
        }
    }
    // a stop at the iteration limit, resumed after raising it
    {
        arrays a(n);
        a.iv[17] = 5;
        double d[2] = {1, 1}, x[2] = {-1.2, 1};
        problem p{golden_fns[0]};
        sumsno_(&n, d, x, call_f, a.iv.data(), a.v.data(), &p, nullptr, nullptr);
        EXPECT_EQ(a.iv[0], 10);
        EXPECT_EQ(a.iv[30], 5);
        const int32_t spent = a.iv[29];
        // iv(1) still holds 10, so the next call resumes from the kept iv, v, d and x instead of
        // starting afresh.
        a.iv[17] = 150;
        sumsno_(&n, d, x, call_f, a.iv.data(), a.v.data(), &p, nullptr, nullptr);
        EXPECT_GE(a.iv[0], 3);
        EXPECT_LE(a.iv[0], 6);
        EXPECT_GT(a.iv[30], 5);
        EXPECT_GT(a.iv[29], spent);  // the difference count goes on from iv(30)
        EXPECT_NEAR(x[0], 1.0, 1e-5);
        // p was not reset, so its count spans both runs, as the counters in iv must.
        EXPECT_EQ(p.calls, a.iv[5] + a.iv[29]);
    }
    // a start where f cannot be computed
    arrays a(n);
    double d[2] = {1, 1}, x[2] = {-1.2, 1};
    // call_f turns the NaN into nf = 0 on the very first evaluation.
    problem p{[](const double *) { return NAN; }};
    sumsno_(&n, d, x, call_f, a.iv.data(), a.v.data(), &p, nullptr, nullptr);
    EXPECT_EQ(a.iv[0], 13);
}

TEST(SecondDrivers, FirstGradientIsForwardDifferences) {
    const int32_t n = 3;
    const double eps = 2.220446049250313e-16;
    std::vector<double> curv = {1, 1, 1}, d = {1, 2, 4}, x = {3, 0.1, -0.05}, g(3, 0.0), w(6);
    double fx = 5, eta = 1e-13;
    int32_t k = 0, evaluations = 0;
    const std::vector<double> x0 = x;
    // k = 0 starts the exchange. Each return with k nonzero asks for f at the altered x, to be
    // left in fx; k = 0 again means that g is complete.
    sgrad2_(curv.data(), d.data(), &eta, &fx, g.data(), &k, &n, w.data(), x.data());
    while (k != 0) {
        ++evaluations;
        const int i = k - 1;
        ASSERT_GT(k, 0);
        // The larger of |x| and 1/d sets the step, giving factors 3, 0.5 and 0.25 here; the last
        // two come from d because x is close to zero.
        const double h = std::sqrt(eps) * std::fmax(std::fabs(x0[i]), 1 / d[i]);
        EXPECT_DOUBLE_EQ(x[i] - x0[i], h);
        // f is linear in each component, so the difference quotient has no truncation error and
        // only rounding is left for the 1e-6 bound.
        fx = 5 + (i + 1) * (x[i] - x0[i]);  // slope i + 1
        sgrad2_(curv.data(), d.data(), &eta, &fx, g.data(), &k, &n, w.data(), x.data());
    }
    EXPECT_EQ(evaluations, 3);
    // The routine must hand back the base value and the original x, not those of the last trial
    // point.
    EXPECT_EQ(fx, 5.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(x[i], x0[i]);
        EXPECT_NEAR(g[i], i + 1, 1e-6);
    }
}

TEST(SecondDrivers, AMinimisationInsideTheFunctionOfAnother) {
    // f(a) = (a - 2)^2 + min over b of (b - a)^2 + 1: the inner run uses the
    // same drivers while the outer one waits for its value.
    const int32_t one = 1;
    // The inner minimum is 1 at b = a, so the outer function is (a - 2)^2 + 1. Each evaluation
    // builds its own arrays and problem, so the two runs share nothing through the arguments that
    // change.
    problem outer{[&](const double *a) {
        arrays in(1);
        double d = 1, b = 0;
        const double target = a[0];
        problem inner{[target](const double *x) { return (x[0] - target) * (x[0] - target) + 1; }};
        sumsno_(&one, &d, &b, call_f, in.iv.data(), in.v.data(), &inner, nullptr, nullptr);
        return (a[0] - 2) * (a[0] - 2) + inner.f(&b);
    }};
    arrays a(1);
    double d = 1, x = -1;
    sumsno_(&one, &d, &x, call_f, a.iv.data(), a.v.data(), &outer, nullptr, nullptr);
    EXPECT_NEAR(x, 2.0, 1e-5);
}

}  // namespace
