// Zero finding, one-dimensional minimisation and adaptive quadrature by
// reverse communication, driven here as the S library drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "golden/oned_golden.h"
#include "numerical/optimisation/oned/oned.h"
#include "numerical/optimisation/quad/quad.h"

namespace {

using fn = std::function<double(double)>;
constexpr double eps = 2.220446049250313e-16;

const std::map<std::string, fn> zero_fns = {
    {"square", [](double x) { return x * x - 2; }},
    {"cubic", [](double x) { return x * x * x - 2 * x - 5; }},
    {"exp", [](double x) { return std::exp(x) - 2; }},
    {"log", [](double x) { return std::log(x) - 1; }},
    {"cosine", [](double x) { return std::cos(x) - x; }},
};
const std::map<std::string, fn> min_fns = {
    {"third", [](double x) { return (x - 1.0 / 3) * (x - 1.0 / 3); }},
    {"quartic", [](double x) { return x * x * x * x - 3 * x; }},
    {"exp", [](double x) { return std::exp(x) - 2 * x; }},
    {"xlogx", [](double x) { return x * std::log(x); }},
    {"sine", [](double x) { return std::sin(x); }},
};
const std::map<std::string, fn> integrands = {
    {"cubic", [](double x) { return x * x * x - x; }},
    {"exp", [](double x) { return std::exp(x); }},
    {"log_end", [](double x) { return std::log(x); }},
    {"sqrt_end", [](double x) { return 1 / std::sqrt(x); }},
    {"gauss", [](double x) { return std::exp(-x * x); }},
    {"cauchy_tail", [](double x) { return 1 / (1 + x * x); }},
    {"exp_left", [](double x) { return std::exp(x); }},
    {"exp_sqrt", [](double x) { return std::exp(-x) / std::sqrt(x); }},
};

struct root_run {
    double root, froot;
    int evaluations;
};

root_run find_root(const fn &f, double a, double b, double tol) {
    double w[6] = {a, f(a), b, f(b), tol, eps};
    int32_t flag = 0;
    int n = 0;
    root1d_(w, &flag);
    while (flag == 1 && n < 1000) {
        w[1] = f(w[0]);
        ++n;
        root1d_(w, &flag);
    }
    return {w[0], w[1], n};
}

TEST(Root1d, ZerosAgreeWithGoldenToTolerance) {
    for (const auto &c : optimisation_golden::zeros) {
        double tol = 1e-12;
        root_run r = find_root(zero_fns.at(c.name), c.a, c.b, tol);
        EXPECT_NEAR(r.root, c.zero, 2 * eps * std::fabs(c.zero) + tol) << c.name;
        EXPECT_LT(r.evaluations, 60) << c.name;
    }
}

TEST(Root1d, ZeroAtAnEndReturnsAtOnce) {
    // f(b) = 0 and f(a) = 0: flag 0 on the first call with w(1) the end.
    double wb[6] = {0.0, -1.0, 1.0, 0.0, 1e-10, eps};
    int32_t flag = 0;
    root1d_(wb, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(wb[0], 1.0);
    double wa[6] = {0.5, 0.0, 2.0, 3.0, 1e-10, eps};
    flag = 0;
    root1d_(wa, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(wa[0], 0.5);
}

TEST(Root1d, SavedStateResumesAnInterruptedSearch) {
    // An inner search run between two steps of an outer one does not
    // disturb it once the outer state is restored.
    const fn &outer = zero_fns.at("cubic");
    double w[6] = {2.0, outer(2.0), 3.0, outer(3.0), 1e-13, eps};
    int32_t flag = 0, n = 10, save = 0, restore = 1;
    double state[10];
    root1d_(w, &flag);
    while (flag == 1) {
        root1d_state_(state, &n, &save);
        ASSERT_EQ(n, 10);
        root_run inner = find_root(zero_fns.at("exp"), 0.0, 1.0, 1e-13);
        EXPECT_NEAR(inner.root, std::log(2.0), 1e-12);
        root1d_state_(state, &n, &restore);
        w[1] = outer(w[0]);
        root1d_(w, &flag);
    }
    EXPECT_NEAR(w[0], 2.094551481542327, 1e-12);
    int32_t short_n = 9;
    root1d_state_(state, &short_n, &save);
    EXPECT_EQ(short_n, -10);
}

double minimise(const fn &f, double a, double b, double tol, std::vector<double> *asked = nullptr) {
    double x = a + 0.3819660112501051 * (b - a);
    double w[6] = {a, b, x, f(x), tol, std::sqrt(eps)};
    int32_t flag = 0;
    fmin1d_(w, &flag);
    for (int n = 0; flag == 1 && n < 1000; ++n) {
        if (asked) asked->push_back(w[0]);
        w[1] = f(w[0]);
        fmin1d_(w, &flag);
    }
    EXPECT_EQ(flag, 0);
    return w[0];
}

TEST(Fmin1d, MinimaAgreeWithGolden) {
    for (const auto &c : optimisation_golden::minima) {
        double x = minimise(min_fns.at(c.name), c.a, c.b, 1e-10);
        // A smooth minimum is found to about the square root of the precision.
        EXPECT_NEAR(x, c.x, 1e-7) << c.name;
    }
}

TEST(Fmin1d, NarrowIntervalAndFirstSteps) {
    // b - a within 2 tol1 of x: done at once with the given x and f(x).
    double w[6] = {1.0, 1.0 + 1e-9, 1.0 + 5e-10, 7.0, 1e-6, std::sqrt(eps)};
    int32_t flag = 0;
    fmin1d_(w, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(w[0], 1.0 + 5e-10);
    EXPECT_EQ(w[1], 7.0);
    // The first request is a golden-section step toward the farther end, and
    // no request comes closer than tol1 to the best point.
    double v[6] = {0.0, 1.0, 0.2, 0.0, 1e-3, std::sqrt(eps)};
    v[3] = min_fns.at("third")(0.2);
    flag = 0;
    fmin1d_(v, &flag);
    ASSERT_EQ(flag, 1);
    EXPECT_NEAR(v[0], 0.2 + 0.3819660112501051 * 0.8, 1e-15);
    std::vector<double> asked;
    minimise(min_fns.at("quartic"), 0.0, 2.0, 1e-3, &asked);
    EXPECT_GT(asked.size(), 3u);
}

// The rule's nodes for the interval (a, b), centre first, then the pairs.
std::vector<double> rule_points(double a, double b) {
    double xi[7];
    qgk15n_(xi);
    double c = 0.5 * (a + b), h = 0.5 * (b - a);
    std::vector<double> t{c};
    for (double x : xi) {
        t.push_back(c - h * x);
        t.push_back(c + h * x);
    }
    return t;
}

// The 15-point rule of g on (a, b): estimate, error, |g| and |g - mean|.
void rule(const fn &g, double a, double b, double *res) {
    std::vector<double> t = rule_points(a, b), fv;
    for (double x : t) fv.push_back(g(x));
    res[2] = 0.5 * (b - a);
    qgk15_(fv.data(), res);
}

TEST(Qgk15, ExactForPolynomialsOfDegree22) {
    double res[4];
    rule([](double x) { return std::pow(x, 22); }, -1.0, 1.0, res);
    EXPECT_NEAR(res[0], 2.0 / 23, 1e-15);
    rule([](double x) { return std::pow(x, 21) + 3 * x * x; }, 0.0, 2.0, res);
    EXPECT_NEAR(res[0], std::pow(2.0, 22) / 22 + 8, 1e-9);
    rule([](double x) { return std::pow(x, 24); }, -1.0, 1.0, res);
    EXPECT_GT(std::fabs(res[0] - 2.0 / 25), 1e-10);  // beyond the rule's degree
}

// Both halves of a bisection in one call give what two calls of the rule
// give, bit for bit, in the layout of a pair of halves.
TEST(Qgk15, HalvesInOneCallMatchTwoCalls) {
    const std::vector<fn> fs = {[](double x) { return std::exp(-x * x); },
                                [](double x) { return 1 / (x * x + 1e-3); },
                                [](double x) { return std::fabs(x - 0.3); }};
    for (const fn &f : fs) {
        double left[4], right[4], both[8];
        rule(f, -1.0, 0.25, left);
        rule(f, 0.25, 1.5, right);
        std::vector<double> fv;
        for (double x : rule_points(-1.0, 0.25)) fv.push_back(f(x));
        for (double x : rule_points(0.25, 1.5)) fv.push_back(f(x));
        both[2] = 0.625;
        both[6] = 0.625;
        qgk15h_(fv.data(), both);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(both[k], left[k]);
            EXPECT_EQ(both[4 + k], right[k]);
        }
    }
}

struct quad_run {
    double value, error;
    int32_t code, count;
};

// The finite-interval protocol with a limit of subintervals.
quad_run quad_finite(const fn &f, double a, double b, double limit, double abs_tol,
                     double rel_tol) {
    int32_t n = static_cast<int32_t>(limit) + 1;
    std::vector<double> lo(n), hi(n), est(n), err(n);
    std::vector<int32_t> order(n);
    int32_t rc[2], code = 0, count = 0;
    double r[4];
    rule(f, a, b, r);
    double work[8] = {limit, a, b, abs_tol, rel_tol, r[2], r[3], 0};
    double value = r[0], error = r[1];
    quad1f_(work, &code, &count, &value, &error, lo.data(), hi.data(), est.data(), err.data(),
            order.data(), rc);
    while (code == -1) {
        double a1 = work[0], b2 = work[1], m = 0.5 * (a1 + b2);
        rule(f, a1, m, work);
        rule(f, m, b2, work + 4);
        quad1f_(work, &code, &count, &value, &error, lo.data(), hi.data(), est.data(), err.data(),
                order.data(), rc);
    }
    return {value, error, code, count};
}

// The infinite-range protocol on t in (0, 1] with x = (1 - t)/t.
quad_run quad_infinite(const fn &f, double a, double b, double abs_tol, double rel_tol) {
    fn g;
    if (a == -HUGE_VAL && b == HUGE_VAL)
        g = [&](double t) {
            double s = (1 - t) / t;
            return (f(s) + f(-s)) / (t * t);
        };
    else if (b == HUGE_VAL)
        g = [&](double t) { return f(a + (1 - t) / t) / (t * t); };
    else
        g = [&](double t) { return f(b - (1 - t) / t) / (t * t); };
    const int32_t limit = 200;
    std::vector<double> lo(limit), hi(limit), est(limit), err(limit), table(52), last3(3);
    std::vector<int32_t> order(limit);
    int32_t rc[3], flags[2], code = 0, count = 0, sign = 0, calls = 0, kappa = 0, nu = 0;
    double r[4];
    rule(g, 0.0, 1.0, r);
    double work[8] = {double(limit), 0, abs_tol, rel_tol, 0, r[3], 0, 0};
    double alpha = r[1], chi = 0, absint = r[2], lambda = 0, tau = 0, sigma = 0, rho = r[0];
    auto call = [&] {
        quad1i_(work, &code, &count, &sign, &calls, &kappa, &nu, &alpha, &chi, &absint, &lambda,
                &tau, &sigma, &rho, last3.data(), table.data(), lo.data(), hi.data(), est.data(),
                err.data(), order.data(), rc, flags);
    };
    call();
    while (code == -1) {
        double a1 = work[0], b2 = work[1], m = 0.5 * (a1 + b2);
        rule(g, a1, m, work);
        rule(g, m, b2, work + 4);
        call();
    }
    return {rho, alpha, code, count};
}

TEST(Quadrature, IntegralsAgreeWithGoldenAndErrorBoundsHold) {
    for (const auto &c : optimisation_golden::integrals) {
        const fn &f = integrands.at(c.name);
        bool infinite = std::isinf(c.a) || std::isinf(c.b);
        quad_run r = infinite ? quad_infinite(f, c.a, c.b, 1e-12, 1e-12)
                              : quad_finite(f, c.a, c.b, 200, 1e-12, 1e-12);
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_LE(std::fabs(r.value - c.value), r.error + 1e-15) << c.name;
        EXPECT_LE(std::fabs(r.value - c.value), 1e-10) << c.name;
    }
}

TEST(Quadrature, FiniteEdgeCases) {
    // A polynomial within the rule's degree: error 0 at the start, code 0, one interval.
    quad_run p = quad_finite([](double x) { return 3 * x * x; }, 0.0, 1.0, 10, 0, 1e-10);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.count, 1);
    EXPECT_NEAR(p.value, 1.0, 1e-15);
    // A limit of 2.9 is 2; a limit of 1 stops at once with code 1.
    fn spike = [](double x) { return 1 / std::sqrt(std::fabs(x - 0.3)); };
    quad_run two = quad_finite(spike, 0.0, 1.0, 2.9, 0, 1e-12);
    EXPECT_EQ(two.code, 1);
    EXPECT_EQ(two.count, 2);
    quad_run one = quad_finite(spike, 0.0, 1.0, 1, 0, 1e-12);
    EXPECT_EQ(one.code, 1);
    EXPECT_EQ(one.count, 1);
    // An unknown entry code gives 4 and changes nothing else.
    double work[8] = {};
    int32_t code = 7, count = 3, rc[2] = {0, 0}, order[1] = {0};
    double value = 1.5, error = 0.5, d[1];
    quad1f_(work, &code, &count, &value, &error, d, d, d, d, order, rc);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(value, 1.5);
}

TEST(Quadrature, RestartAfterTheLimitFinishesTheIntegral) {
    // Stopped at a limit of 3, the run goes on from its arrays once the limit
    // is raised, and ends where an unbroken run ends.
    fn f = [](double x) { return std::log(x); };
    const int32_t room = 100;
    std::vector<double> lo(room), hi(room), est(room), err(room);
    std::vector<int32_t> order(room);
    int32_t rc[2], code = 0, count = 0;
    double r[4];
    rule(f, 0.0, 1.0, r);
    double work[8] = {3, 0.0, 1.0, 0, 1e-12, r[2], r[3], 0};
    double value = r[0], error = r[1];
    auto run = [&] {
        quad1f_(work, &code, &count, &value, &error, lo.data(), hi.data(), est.data(),
                err.data(), order.data(), rc);
        while (code == -1) {
            double a1 = work[0], b2 = work[1], m = 0.5 * (a1 + b2);
            rule(f, a1, m, work);
            rule(f, m, b2, work + 4);
            quad1f_(work, &code, &count, &value, &error, lo.data(), hi.data(), est.data(),
                    err.data(), order.data(), rc);
        }
    };
    run();
    ASSERT_EQ(code, 1);
    EXPECT_EQ(count, 3);
    double w2[8] = {double(room), 0.0, 1.0, 0, 1e-12, 0, 0, 0};
    std::copy(w2, w2 + 8, work);
    code = -2;
    run();
    quad_run whole = quad_finite(f, 0.0, 1.0, room, 0, 1e-12);
    EXPECT_EQ(code, whole.code);
    EXPECT_EQ(count, whole.count);
    EXPECT_DOUBLE_EQ(value, whole.value);
    EXPECT_NEAR(value, -1.0, 1e-11);
}

TEST(Quadrature, DivergentAndSlowTailsAreReported) {
    // 1/x on (1, Inf) diverges: a nonzero code, never a silent value.
    quad_run r = quad_infinite([](double x) { return 1 / x; }, 1.0, HUGE_VAL, 1e-10, 1e-10);
    EXPECT_EQ(r.code, 1);
    quad_run d =
        quad_infinite([](double x) { return 1 / std::sqrt(x); }, 1.0, HUGE_VAL, 1e-10, 1e-10);
    EXPECT_EQ(d.code, 5);
}

TEST(Dqelg, AcceleratesAGeometricSeries) {
    // Partial sums of two geometric series: from eight terms the epsilon
    // algorithm is far closer to the limit than the last partial sum.
    std::vector<double> table(52);
    double last3[3] = {}, result = 0, error = 0, sum = 0;
    int32_t n = 0, calls = 0;
    for (int k = 0; k < 8; ++k) {
        sum += std::pow(0.5, k) * (k % 2 ? -1.0 : 1.0) + 1e-3 * std::pow(0.3, k);
        table[n] = sum;
        ++n;
        dqelg_(&n, table.data(), &result, &error, last3, &calls);
        if (calls < 4) {
            EXPECT_GT(error, 1e300);
        }
    }
    double limit = 2.0 / 3 + 1e-3 / 0.7;
    EXPECT_NEAR(result, limit, 1e-7);
    EXPECT_GT(std::fabs(sum - limit), 1e-3);
    EXPECT_GE(error, std::fabs(result - limit));
}

}  // namespace
