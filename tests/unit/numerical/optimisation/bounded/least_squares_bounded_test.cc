// The bounded least-squares entries driven as S drives them: the first
// requests, difference Jacobians that skip fixed parameters and stay inside
// the box, a box too narrow for a difference, and whole fits with an
// active bound and with a fixed parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/port/port.h"

namespace {

using vec = std::vector<double>;
using residual_fn = std::function<vec(const vec &)>;

// Everything a fit needs between calls. n2b1_ and n2b0_ do not call the model: they return with a
// request in iv[0], the test puts residuals or derivatives into r or jac, and calls again with the
// same object.
struct run {
    // col is set by n2b0_ and names the Jacobian column it wants next, counted from 1.
    int32_t n, p, liv, lv, col = 0;
    vec x, d, b, r, jac, rdiag, v;
    std::vector<int32_t> iv;
    // The initialisers rely on the order of the declarations: p comes before liv and lv, and those
    // before the arrays sized by them. With p = 2, liv is 90 and lv is 153. The n rows add nothing
    // to lv, since r, jac and rdiag are separate arrays.
    run(int32_t n_, vec start, vec lower, vec upper)
        : n(n_), p(static_cast<int32_t>(start.size())), liv(82 + 4 * p),
          lv(105 + p * (2 * p + 20)), x(start), d(p, 1.0), r(n), jac(n * p), rdiag(n),
          v(lv), iv(liv) {
        // The drivers want the bounds in pairs, so lower {-2, 1.5} and upper {0, 3} become b =
        // {-2, 0, 1.5, 3}.
        for (int32_t k = 0; k < p; ++k) {
            b.push_back(lower[k]);
            b.push_back(upper[k]);
        }
        const int32_t regression = 1;
        divset_(&regression, iv.data(), &liv, &lv, v.data());
    }
    void call_with_jacobian() {
        n2b1_(&p, x.data(), d.data(), b.data(), &n, r.data(), jac.data(), rdiag.data(), &liv,
              iv.data(), &lv, v.data());
    }
    // Takes one argument more than the other entry: the column wanted. In this mode jac is filled
    // one column at a time.
    void call_by_differences() {
        n2b0_(&p, x.data(), d.data(), b.data(), &n, r.data(), jac.data(), rdiag.data(), &liv,
              iv.data(), &lv, v.data(), &col);
    }
};

// Residuals of the Rosenbrock function and their Jacobian.
vec rosen(const vec &z) { return {10.0 * (z[1] - z[0] * z[0]), 1.0 - z[0]}; }
// Stored by columns: first both residuals' derivatives in z0, then both in z1.
vec rosen_jac(const vec &z) { return {-20.0 * z[0], -1.0, 10.0, 0.0}; }

// Runs n2b0_ to a stop, answering each request; returns the stop code.
int32_t solve_by_differences(run &s, const residual_fn &f, int32_t *requests = nullptr) {
    // The limit keeps a solver that never stops from hanging the test; -999 is below each accepted
    // stop code, so the caller's check then fails.
    for (int k = 0; k < 10000; ++k) {
        s.call_by_differences();
        const int32_t c = s.iv[0];
        // Codes from 3 up end the run. This is tested before counting, so the final return is not
        // taken for a request.
        if (c >= 3) return c;
        if (requests) ++*requests;
        // Both kinds of request need the residual vector at the current x; only its destination
        // differs. For request 2 it is copied to column col, which starts at (col - 1) n: with n =
        // 2, column 2 starts at index 2.
        vec rr = f(s.x);
        if (c == 2)
            std::copy(rr.begin(), rr.end(), s.jac.begin() + (s.col - 1) * s.n);
        else
            s.r = rr;
    }
    return -999;
}

TEST(BoundedLeastSquares, FirstRequestsAreAtTheProjectedStart) {
    // Both coordinates start below their lower bounds, -3 against -2 and 1 against 1.5, so the
    // first point asked for must be the corner (-2, 1.5).
    run s(2, {-3.0, 1.0}, {-2.0, 1.5}, {0.0, 3.0});
    s.call_with_jacobian();
    EXPECT_EQ(s.iv[0], 1);
    EXPECT_EQ(s.x, (vec{-2.0, 1.5}));
    s.r = rosen(s.x);
    // With the residuals supplied, the next request is for the Jacobian, and it must be at the
    // same point.
    s.call_with_jacobian();
    EXPECT_EQ(s.iv[0], 2);
    EXPECT_EQ(s.x, (vec{-2.0, 1.5}));
    EXPECT_EQ(s.n, 2);
}

TEST(BoundedLeastSquares, DifferenceJacobianSkipsFixedParametersAndStaysInTheBox) {
    // p = 3 with x2 fixed and x1 at its upper bound: two difference points,
    // the first one below x1.
    auto f = [](const vec &z) { return vec{z[0] - 1.0, z[1] * z[2], z[2] * z[2] - 2.0}; };
    run s(3, {0.5, 2.0, 1.0}, {-1.0, 2.0, -5.0}, {0.5, 2.0, 5.0});
    s.call_by_differences();
    // Stops the test here on failure, because the loop below assumes that the residuals at the
    // start have just been asked for.
    ASSERT_EQ(s.iv[0], 1);
    s.r = f(s.x);
    std::vector<int32_t> cols;
    vec x1;
    for (;;) {
        s.call_by_differences();
        if (s.iv[0] != 2) break;
        cols.push_back(s.col);
        // x is recorded at each request. The first has x1 moved for its own column; by the second,
        // for x3, x1 must be back at 0.5.
        x1.push_back(s.x[0]);
        vec rr = f(s.x);
        std::copy(rr.begin(), rr.end(), s.jac.begin() + (s.col - 1) * s.n);
    }
    EXPECT_EQ(cols, (std::vector<int32_t>{1, 3}));
    EXPECT_LT(x1[0], 0.5);
    EXPECT_EQ(x1[1], 0.5);
}

TEST(BoundedLeastSquares, BoxTooNarrowForADifferenceStops) {
    // The first parameter may move by only 1e-12 either way, while the second has plenty of room,
    // so the narrow one alone causes the stop.
    run s(2, {1.0, 1.0}, {1.0 - 1e-12, -5.0}, {1.0 + 1e-12, 5.0});
    int32_t requests = 0;
    EXPECT_EQ(solve_by_differences(s, rosen, &requests), 65);
    EXPECT_EQ(requests, 1);  // the residuals at the start, nothing for the Jacobian
    EXPECT_EQ(s.x[0], 1.0);
}

TEST(BoundedLeastSquares, FitsStopOnTheActiveBound) {
    // Reference: tests/S/numerical/optimisation/bounded/golden/make_nlregb.py.
    const vec expected{-1.2210262422282618, 1.5};
    // The same problem is solved twice: g is given the exact Jacobian and f only residuals. Both
    // must meet the same figures in the loop at the end.
    run g(2, {-1.2, 2.0}, {-2.0, 1.5}, {0.0, 3.0});
    for (int k = 0; k < 1000; ++k) {
        g.call_with_jacobian();
        if (g.iv[0] >= 3) break;
        // A negative code is answered with both the residuals and the Jacobian, while 1 and 2 ask
        // for one of them each.
        if (g.iv[0] == 1 || g.iv[0] < 0) g.r = rosen(g.x);
        if (g.iv[0] == 2 || g.iv[0] < 0) g.jac = rosen_jac(g.x);
    }
    EXPECT_GE(g.iv[0], 3);
    EXPECT_LE(g.iv[0], 6);
    run f(2, {-1.2, 2.0}, {-2.0, 1.5}, {0.0, 3.0});
    const int32_t code = solve_by_differences(f, rosen);
    EXPECT_GE(code, 3);
    EXPECT_LE(code, 6);
    for (const run *s : {&g, &f}) {
        EXPECT_EQ(s->x[1], 1.5);
        EXPECT_NEAR(s->x[0], expected[0], 1e-7);
        // v[9] holds half the sum of squares, hence the factor 2.
        EXPECT_NEAR(2 * s->v[9], 4.941229317989185, 1e-9);
    }
}

TEST(BoundedLeastSquares, LowerEqualUpperFixesAParameter) {
    run s(2, {0.0, 0.7}, {-5.0, 0.7}, {5.0, 0.7});
    // Collects the second coordinate of every point evaluated, difference points included, so a
    // brief move away from 0.7 would be noticed even if the final x were right.
    vec seen;
    auto f = [&](const vec &z) {
        seen.push_back(z[1]);
        return rosen(z);
    };
    const int32_t code = solve_by_differences(s, f);
    EXPECT_GE(code, 3);
    EXPECT_LE(code, 6);
    for (double t : seen) EXPECT_EQ(t, 0.7);
    // x1 minimises 100 (0.7 - x1^2)^2 + (1 - x1)^2.
    const double x1 = s.x[0];
    // The left side is the derivative of that function in x1, which is zero at a minimum inside
    // the box.
    EXPECT_NEAR(-400 * x1 * (0.7 - x1 * x1) - 2 * (1 - x1), 0.0, 1e-5);
}

TEST(BoundedLeastSquares, InconsistentBoundsAndBadSizes) {
    // The first parameter has lower bound 1 above upper bound 0, and the very first call must stop
    // with its own code instead of asking for residuals.
    run s(2, {0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0});
    s.call_with_jacobian();
    EXPECT_EQ(s.iv[0], 82);
    run t(2, {0.0, 0.0}, {-1.0, -1.0}, {1.0, 1.0});
    // n is passed by address, so changing the member after construction is enough to present an
    // empty problem.
    t.n = 0;
    t.call_with_jacobian();
    EXPECT_EQ(t.iv[0], 66);
}

}  // namespace

// ---- The callback drivers -------------------------------------------------

namespace {

// Misra1a with b1 <= 200 (reference: tests/S/numerical/optimisation/bounded/golden/make_nlregb.py).
const double misra_y[] = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                          44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
const double misra_x[] = {77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                          378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
// Shared by all calls, so a test that reads it must set it to zero first. misra_res counts only
// when it is given a non-null fpass.
int fixed_moves = 0;  // evaluations with b2 away from its fixed value

void misra_block_res(const int32_t *, const int32_t *, const int32_t *first, const int32_t *last,
                     const int32_t *, const double *b, int32_t *, double *r, int32_t *, double *,
                     void *) {
    // Rows first to last are counted from 1 and both are included, but r starts at the block's own
    // first row: for rows 6 to 10, r[0] comes from misra_x[5].
    for (int32_t i = *first; i <= *last; ++i)
        r[i - *first] = b[0] * (1 - std::exp(-b[1] * misra_x[i - 1])) - misra_y[i - 1];
}
void misra_block_jac(const int32_t *, const int32_t *nb, const int32_t *first,
                     const int32_t *last, const int32_t *, const double *b, int32_t *,
                     double *jac, int32_t *, double *, void *) {
    for (int32_t i = *first; i <= *last; ++i) {
        const double e = std::exp(-b[1] * misra_x[i - 1]);
        jac[i - *first] = 1 - e;
        // The second column starts nb places on, however many rows this block has.
        jac[*nb + i - *first] = b[0] * misra_x[i - 1] * e;
    }
}
void misra_res(const int32_t *n, const int32_t *p, const double *b, int32_t *nf, double *r,
               int32_t *ipass, double *dpass, void *fpass) {
    // The whole data set is treated as one block running from row 1 to row n.
    const int32_t first = 1;
    if (fpass && b[1] != 5e-4) ++fixed_moves;
    misra_block_res(n, n, &first, n, p, b, nf, r, ipass, dpass, fpass);
}
void misra_jac(const int32_t *n, const int32_t *p, const double *b, int32_t *nf, double *jac,
               int32_t *ipass, double *dpass, void *fpass) {
    const int32_t first = 1;
    misra_block_jac(n, n, &first, n, p, b, nf, jac, ipass, dpass, fpass);
}

struct callback_case {
    const char *name;
    // Also serves as the switch between the three drivers; a positive value is the largest number
    // of rows per block.
    int32_t maxrows;  // 0: dn2gb_, -1: dn2fb_, otherwise dn2pb_
};

}  // namespace

TEST(BoundedLeastSquares, CallbackDriversStopOnTheBound) {
    for (const callback_case &t : {callback_case{"dn2gb_", 0}, callback_case{"dn2fb_", -1},
                                   callback_case{"dn2pb_ one block", 20},
                                   callback_case{"dn2pb_ blocks of 5", 5}}) {
        SCOPED_TRACE(t.name);
        const int32_t n = 14, p = 2, liv = 82 + 4 * p;
        const int32_t lv = 105 + p * (2 * p + 20) + p + (p + 2) * n;
        std::vector<int32_t> iv(liv, 0);
        vec v(lv), x{150.0, 1e-4};
        // The free fit has b1 near 238.9, so the limit of 200 is active at the solution and x[0]
        // can be compared exactly.
        const double b[] = {0.0, 200.0, 0.0, 1.0};
        int32_t ipass = 0;
        double dpass = 0;
        if (t.maxrows == 0)
            dn2gb_(&n, &p, x.data(), b, misra_res, misra_jac, iv.data(), &liv, &lv, v.data(),
                   &ipass, &dpass, nullptr);
        else if (t.maxrows < 0)
            dn2fb_(&n, &p, x.data(), b, misra_res, iv.data(), &liv, &lv, v.data(), &ipass, &dpass,
                   nullptr);
        else
            dn2pb_(&n, &t.maxrows, &p, x.data(), b, misra_block_res, misra_block_jac, iv.data(),
                   &liv, &lv, v.data(), &ipass, &dpass, nullptr);
        EXPECT_GE(iv[0], 3);
        EXPECT_LE(iv[0], 6);
        EXPECT_EQ(x[0], 200.0);
        // Dividing by the reference makes the tolerance relative, which matters for a parameter of
        // size 7e-4.
        EXPECT_NEAR(x[1] / 0.0006790593778031416 - 1, 0.0, 1e-8);
        EXPECT_NEAR(2 * v[9] / 3.3344458821921115 - 1, 0.0, 1e-10);
    }
}

TEST(BoundedLeastSquares, DifferenceDriverNeverMovesAFixedParameter) {
    const int32_t n = 14, p = 2, liv = 82 + 4 * p, lv = 105 + p * (2 * p + 20) + p + (p + 2) * n;
    std::vector<int32_t> iv(liv, 0);
    vec v(lv), x{150.0, 5e-4};
    const double b[] = {0.0, 1000.0, 5e-4, 5e-4};
    // The value of mark is never read; its address only has to be non-null to switch on the
    // counting in misra_res.
    int32_t ipass = 0, mark = 1;
    double dpass = 0;
    fixed_moves = 0;
    dn2fb_(&n, &p, x.data(), b, misra_res, iv.data(), &liv, &lv, v.data(), &ipass, &dpass, &mark);
    EXPECT_GE(iv[0], 3);
    EXPECT_LE(iv[0], 6);
    EXPECT_EQ(fixed_moves, 0);
    EXPECT_EQ(x[1], 5e-4);
}
