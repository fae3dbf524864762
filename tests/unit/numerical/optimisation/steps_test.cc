// The step assessment's decisions, the double-dogleg step in each of its
// regions, the BFGS factor update, and the trust-region step with a
// Hessian on definite, indefinite and hard cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerical/optimisation/port/port.h"

namespace {

using vec = std::vector<double>;

// General-family defaults in fresh arrays (1-based helpers).
struct state {
    // Sized to match the liv and lv passed to the kernels below, which trust those lengths.
    std::vector<int32_t> iv_ = std::vector<int32_t>(60, 0);
    vec v_ = vec(200, 0.0);
    state() {
        int32_t code = 2, liv = 60, lv = 200;
        divset_(&code, iv_.data(), &liv, &lv, v_.data());
    }
    // Takes PORT's own numbering, so iv(29) is element 28; k must be at least 1.
    int32_t &iv(int k) { return iv_[k - 1]; }
    double &v(int k) { return v_[k - 1]; }
    // Runs one assessment on the current contents and returns iv(29), which serves both as the
    // input state and as the verdict.
    int32_t assess() {
        int32_t liv = 60, lv = 200;
        da7sst_(iv_.data(), &liv, &lv, v_.data());
        return iv(29);
    }
};

// A first trial with no decrease, not a Newton step.
state no_decrease() {
    state s;
    s.iv(29) = 4;
    s.iv(5) = s.iv(32) = s.iv(11) = 1;
    s.iv(6) = 2;
    // Equal new and old function values make the actual decrease 0, while v(7) = 1 says that a
    // decrease of 1 was predicted.
    s.v(10) = s.v(13) = 10;
    s.v(7) = 1;
    s.v(4) = -1;
    s.v(2) = 1;
    s.v(3) = 2;
    // A nonzero step parameter marks the step as shorter than the Newton step; the Newton test
    // below sets it to 0.
    s.v(5) = 0.5;
    s.v(6) = 2;
    s.v(17) = 1;
    return s;
}

TEST(PortAssess, NoDecreaseShrinksTheRadius) {
    state s = no_decrease();
    // 5 asks for a new step with the radius scaled by v(16), here halved, and iv(9) = 1 asks the
    // caller to restore x.
    EXPECT_EQ(s.assess(), 5);
    EXPECT_EQ(s.iv(8), -1);
    EXPECT_EQ(s.iv(9), 1);
    EXPECT_EQ(s.v(10), 10);
    EXPECT_EQ(s.v(16), 0.5);
    // No relative change in x: false convergence.
    state f = no_decrease();
    f.v(17) = 0;
    EXPECT_EQ(f.assess(), 12);
    // The value was not available.
    state u = no_decrease();
    // The flag for a value that could not be computed. The radius is halved just as for a bad
    // step, but iv(10) = -1 records the different cause.
    u.iv(2) = 1;
    EXPECT_EQ(u.assess(), 5);
    EXPECT_EQ(u.v(16), 0.5);
    EXPECT_EQ(u.iv(10), -1);
}

TEST(PortAssess, GoodNewtonStepGrowsTheRadius) {
    state s = no_decrease();
    s.v(5) = 0;
    // A decrease of 0.8 against a slope of -1 along the step. The growth factor is 0.5 * (-1) /
    // (-1 + 0.8) = 2.5, which exceeds the default increase of 2.
    s.v(10) = 9.2;
    s.v(6) = 1;
    EXPECT_EQ(s.assess(), 4);
    EXPECT_NEAR(s.v(16), 2.5, 1e-13);
    EXPECT_NEAR(s.v(11), 0.8, 1e-14);
}

TEST(PortAssess, ConvergenceAndRestartCodes) {
    // Absolute function convergence.
    state a = no_decrease();
    a.v(13) = 2e-21;
    a.v(10) = 1e-21;
    a.v(7) = 1e-22;
    a.v(4) = -1e-21;
    a.v(3) = -1;
    // Verdicts 7 to 12 are the driver's return codes plus 4, so 10 here becomes 6 there and 12
    // becomes 8.
    EXPECT_EQ(a.assess(), 10);
    // Restart after x-convergence with false convergence pending.
    state r = no_decrease();
    r.iv(29) = 7;
    r.v(18) = -3;
    r.v(11) = 0;
    r.v(3) = -1;
    EXPECT_EQ(r.assess(), 12);
    for (int32_t bad : {0, 13, 15}) {
        state b;
        b.iv(29) = bad;
        EXPECT_EQ(b.assess(), 13) << bad;
    }
}

// H = diag(1, 10) (factor diag(1, sqrt 10)), g = (1, 1), d = 1.
struct dogleg_case {
    state s;
    vec sg = {1, 1}, hg = {1, 0.1}, step = vec(2);
    dogleg_case(double radius) {
        // The kernel expects these quantities ready in v: the gradient norm, the Newton length
        // |(1, 0.1)|, half of g^T H^-1 g = 1.1 / 2, and |L^T g| = sqrt(1 + 10). Changing H or g
        // means changing all four.
        s.v(1) = std::sqrt(2.0);
        s.v(3) = std::sqrt(1.01);
        s.v(6) = 0.55;
        s.v(44) = std::sqrt(11.0);
        s.v(8) = radius;
        int32_t lv = 200, n = 2;
        dd7dog_(sg.data(), &lv, &n, hg.data(), step.data(), s.v_.data());
    }
};

TEST(PortDogleg, EachRegionGivesAStepOfTheRightLengthAndReduction) {
    const double newton = std::sqrt(1.01);
    struct row {
        // v(5) tells the region: 0 is the full Newton step, up to 1 a shortened Newton step, 1 to
        // 2 the dogleg between that and the Cauchy step, and above 2 a cut-back Cauchy step. The
        // Cauchy length here is 2 sqrt(2) / 11, about 0.257, so a radius of 0.1 falls in the last
        // region.
        double radius, type_lo, type_hi;
    } rows[] = {{2.0, 0, 0}, {newton, 0, 0}, {0.7, 0.01, 1}, {0.35, 1.01, 2}, {0.1, 2.01, 1e9}};
    for (auto &r : rows) {
        dogleg_case c(r.radius);
        const double *s = c.step.data();
        double len = std::hypot(s[0], s[1]);
        EXPECT_NEAR(len, std::min(r.radius, newton), 1e-14) << r.radius;
        EXPECT_NEAR(c.s.v(2), len, 1e-14);
        EXPECT_GE(c.s.v(5), r.type_lo) << r.radius;
        EXPECT_LE(c.s.v(5), r.type_hi) << r.radius;
        double gs = s[0] + s[1], shs = s[0] * s[0] + 10 * s[1] * s[1];
        EXPECT_NEAR(c.s.v(4), gs, 1e-14) << r.radius;
        // Decrease of the quadratic model. For the Newton step (-1, -0.1), gs = -1.1 and shs =
        // 1.1, which gives 0.55, the value stored in v(6).
        EXPECT_NEAR(c.s.v(7), -(gs + 0.5 * shs), 1e-14) << r.radius;
        // The coefficients of g/d^2 and the Newton vector.
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(s[i], c.s.v(45) * c.sg[i] + c.s.v(46) * c.hg[i], 1e-15) << r.radius;
    }
    // The constructor has already taken a normal step; the Newton length and vector are then
    // zeroed and the kernel is run again on the same state.
    dogleg_case zero(1.0);
    zero.s.v(3) = 0;
    zero.hg = {0, 0};
    int32_t lv = 200, n = 2;
    dd7dog_(zero.sg.data(), &lv, &n, zero.hg.data(), zero.step.data(), zero.s.v_.data());
    EXPECT_EQ(zero.s.v(5), 0);
    EXPECT_EQ(zero.s.v(7), zero.s.v(6));
    EXPECT_EQ(zero.step, (vec{0, 0}));
}

// L L^T s for a packed 3-by-3 factor.
vec times_h(const vec &l, const vec &s) {
    int32_t n = 3;
    vec t(3);
    // The transpose product must come first, since H = L L^T. The second call reads and writes t,
    // which the product kernel permits.
    dl7tvm_(&n, t.data(), l.data(), s.data());
    dl7vml_(&n, t.data(), l.data(), t.data());
    return t;
}

TEST(PortSecantUpdate, NewFactorSatisfiesTheSecantCondition) {
    const vec l = {2, 1, 3, -1, 0.5, 1.5};
    const vec s = {0.5, -1, 2};
    const vec hs = times_h(l, s);
    double shs = 0;
    for (int i = 0; i < 3; ++i) shs += s[i] * hs[i];
    struct row {
        const char *what;
        vec y;
    } rows[] = {{"undamped", {1, -2, 6}}, {"damped", {0.1, 0.1, 0.1}}};
    for (auto &r : rows) {
        double ys = 0;
        for (int i = 0; i < 3; ++i) ys += r.y[i] * s[i];
        vec target = r.y;
        // The update's damping rule, recomputed independently. Here shs = 17, so the threshold is
        // 1.7: the first row has ys = 14.5 and keeps y, the second has 0.15 and is blended with
        // theta = 15.3 / 16.85, which raises the product with s to exactly 1.7 and keeps the new
        // matrix positive definite.
        if (ys < 0.1 * shs) {
            double theta = 0.9 * shs / (shs - ys);
            for (int i = 0; i < 3; ++i) target[i] = theta * r.y[i] + (1 - theta) * hs[i];
        }
        int32_t n = 3;
        vec w(3), z(3), b(3), g(3), lam(3), lnew(6);
        dw7zbf_(l.data(), &n, s.data(), w.data(), r.y.data(), z.data());
        // Copied before the update, which uses w and z as scratch, so that the in-place call
        // starts from the same input.
        vec w2 = w, z2 = z;
        dl7upd_(b.data(), g.data(), l.data(), lam.data(), lnew.data(), &n, w.data(), z.data());
        vec hnew = times_h(lnew, s);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hnew[i], target[i], 1e-13) << r.what << i;
        // In place gives the same factor.
        vec same = l;
        dl7upd_(b.data(), g.data(), same.data(), lam.data(), same.data(), &n, w2.data(), z2.data());
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(same[i], lnew[i], 1e-15) << r.what;
    }
    int32_t one = 1;
    double l1 = 2, w1 = 0.5, z1 = 3, b1, g1, lam1, out;
    dl7upd_(&b1, &g1, &l1, &lam1, &out, &one, &w1, &z1);
    // For one variable the new factor is l (1 + z w) = 5.
    EXPECT_DOUBLE_EQ(out, 2 * (1 + 3 * 0.5));
}

// The trust-region step with a Hessian for D = I.
struct qts {
    state s;
    vec d, g, h, l, step, w;
    // A negative k marks a new problem. Afterwards it holds the iteration count, and a value of 0
    // or more lets the next call reuse what is kept in l, w and v.
    int32_t k = -1, p;
    qts(vec g_, vec h_) : g(g_), h(h_) {
        p = static_cast<int32_t>(g.size());
        d.assign(p, 1.0);
        l.assign(h.size(), 0.0);
        step.assign(p, 0.0);
        w.assign(4 * p + 7, 0.0);
    }
    // Changes just the radius, so a second run on the same object continues from the first.
    void run(double radius) {
        s.v(8) = radius;
        dg7qts_(d.data(), g.data(), h.data(), &k, l.data(), &p, step.data(), s.v_.data(), w.data());
    }
};

TEST(PortHessianStep, NewtonStepWhenItFits) {
    qts q({1, 2}, {2, 0.5, 4});  // H = [[2, .5], [.5, 4]]
    const vec h0 = q.h;
    q.run(10);
    // Newton step -H^-1 g = -(4 - 1, 2*2 - .5)/7.75.
    EXPECT_NEAR(q.step[0], -3.0 / 7.75, 1e-15);
    EXPECT_NEAR(q.step[1], -3.5 / 7.75, 1e-15);
    EXPECT_EQ(q.s.v(5), 0);
    EXPECT_EQ(q.k, 0);
    EXPECT_EQ(q.s.v(3), q.s.v(2));
    EXPECT_NEAR(q.s.v(6), 0.5 * (3.0 + 7.0) / 7.75, 1e-15);
    EXPECT_EQ(q.s.v(7), q.s.v(6));
    EXPECT_EQ(q.h, h0);
    // A larger radius again: the same step, k raised by one.
    vec first = q.step;
    q.run(20);
    EXPECT_EQ(q.step, first);
    EXPECT_EQ(q.k, 1);
    // A radius inside the Newton step: a shifted step of about that length.
    qts r({1, 2}, {2, 0.5, 4});
    r.run(0.2);
    double len = std::hypot(r.step[0], r.step[1]);
    // The kernel accepts a length within a band around the radius, set by v(20) below and v(21)
    // above, instead of iterating to an exact match. The Newton length is about 0.595, so 0.2 does
    // force a shift.
    EXPECT_GE(len, 0.2 * (1 + r.s.v(20)) - 1e-15);
    EXPECT_LE(len, 0.2 * (1 + r.s.v(21)) + 1e-15);
    EXPECT_GT(r.s.v(5), 0);
    EXPECT_EQ(r.h, h0);
    // Zero gradient.
    qts z({0, 0}, {2, 0.5, 4});
    z.run(1);
    EXPECT_EQ(z.step, (vec{0, 0}));
    EXPECT_EQ(z.k, 0);
    EXPECT_EQ(z.s.v(5), 0);
}

TEST(PortHessianStep, IndefiniteAndHardCases) {
    auto setup = [](qts &q) {
        q.s.v(5) = 0;
        q.s.v(9) = 1;
        q.s.v(19) = 0.1;
        q.s.v(20) = -0.25;
        q.s.v(21) = 0.5;
    };
    // H = diag(-1, 2) needs a shift above 1 to become positive definite. A shift of 2 gives (-1 +
    // 2) s = -1, so the step is (-1, 0), whose length is exactly the radius.
    qts q({1, 0}, {-1, 0, 2});
    setup(q);
    q.run(1);
    EXPECT_EQ(q.k, 2);
    EXPECT_NEAR(q.step[0], -1, 1e-15);
    EXPECT_EQ(q.step[1], 0);
    EXPECT_NEAR(q.s.v(5), 2, 1e-15);
    EXPECT_NEAR(q.s.v(2), 1, 1e-15);
    EXPECT_EQ(q.h, (vec{-1, 0, 2}));
    // With a zero gradient no shift can determine the step, yet the model falls along the first
    // axis, the direction of negative curvature. The step goes to the boundary along it with
    // either sign, hence the fabs, and a negative v(5) marks this case.
    qts hard({0, 0}, {-1, 0, 2});
    setup(hard);
    hard.run(1);
    EXPECT_EQ(hard.s.v(1), 0);
    EXPECT_LT(hard.s.v(5), 0);
    EXPECT_NEAR(std::hypot(hard.step[0], hard.step[1]), 1, 1e-6);
    EXPECT_NEAR(std::fabs(hard.step[0]), 1, 1e-6);
    EXPECT_EQ(hard.s.v(4), 0);
    // The diagonal is shifted in place during the iterations, so it has to be restored exactly.
    EXPECT_EQ(hard.h, (vec{-1, 0, 2}));
}

}  // namespace
