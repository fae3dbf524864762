// The B-spline routines against scipy's BSpline (golden/make_bsplines.py):
// basis rows and their derivatives, spline values and derivatives, with the
// interval search, the order continuation and the cursor's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/bsplines.h"

namespace {

using kelb_test::error_of;
using dvec = std::vector<double>;
using ivec = std::vector<int32_t>;

struct bspline_case {
    const char *what;
    int32_t order;
    dvec knots, coeff, x;
    ivec deriv;
    dvec basis;
    ivec offsets;
    std::vector<dvec> values;  // per derivative 0..order
};

#include "golden/bspline_golden.inc"

class BSpline : public kelb_test::LayerTest {};

void expect_close(double got, double want) { EXPECT_NEAR(got, want, 2e-14 * std::max(1.0, std::fabs(want))); }

TEST_F(BSpline, BasisRowsAndDerivativesAgreeWithTheReference) {
    for (const bspline_case &c : bspline_cases) {
        SCOPED_TRACE(c.what);
        const int32_t nk = static_cast<int32_t>(c.knots.size()), nx = static_cast<int32_t>(c.x.size());
        dvec basis(nx * c.order);
        ivec offsets(nx);
        spline_basis(c.knots.data(), &nk, &c.order, c.x.data(), c.deriv.data(), &nx, basis.data(), offsets.data());
        EXPECT_EQ(offsets, c.offsets);
        for (int32_t i = 0; i < nx; i++) {
            double sum = 0;
            for (int32_t j = 0; j < c.order; j++) {
                SCOPED_TRACE(i * 100 + j);
                expect_close(basis[i * c.order + j], c.basis[i * c.order + j]);
                sum += basis[i * c.order + j];
            }
            if (c.deriv[i] == 0) {
                EXPECT_NEAR(sum, 1, 1e-15);
            }
        }
    }
}

TEST_F(BSpline, SplineValuesAgreeWithTheReference) {
    for (const bspline_case &c : bspline_cases) {
        SCOPED_TRACE(c.what);
        const int32_t n = static_cast<int32_t>(c.coeff.size()), nx = static_cast<int32_t>(c.x.size());
        const double right = c.knots[n];
        for (int32_t d = 0; d <= c.order; d++) {
            SCOPED_TRACE(d);
            dvec y(nx);
            spline_value(c.knots.data(), c.coeff.data(), &n, &c.order, c.x.data(), &nx, &d, y.data());
            for (int32_t i = 0; i < nx; i++) {
                expect_close(y[i], c.values[d][i]);
                // bvalue_ takes the piece right of an inner point; at the
                // right end only a clamped sequence is held to the last piece.
                if (c.x[i] < right || c.knots[n] == c.knots[n + c.order - 1]) {
                    expect_close(bvalue_(c.knots.data(), c.coeff.data(), &n, &c.order, &c.x[i], &d), c.values[d][i]);
                }
            }
        }
    }
}

TEST_F(BSpline, DerivativeTableMatchesTheBasis) {
    const bspline_case &c = bspline_cases[0];
    const int32_t k = c.order, nk = static_cast<int32_t>(c.knots.size()), one = 1, L = nk;
    for (double x : {0.3, 1.0625, 2.5, 3.99}) {
        int32_t left, flag;
        interv_(c.knots.data(), &L, &x, &left, &flag);
        ASSERT_EQ(flag, 0);
        dvec a(k * k), table(k * k);
        bsplvd_(c.knots.data(), &k, &x, &left, a.data(), table.data(), &k);
        for (int32_t g = 0; g < k; g++) {
            dvec row(k);
            int32_t off;
            spline_basis(c.knots.data(), &nk, &k, &x, &g, &one, row.data(), &off);
            ASSERT_EQ(off, left - k);
            for (int32_t i = 0; i < k; i++) expect_close(table[i + g * k], row[i]);
        }
    }
}

TEST_F(BSpline, IntervalSearchAndOrderContinuation) {
    const dvec s = {0, 1, 2, 3, 4, 5, 6, 7};
    const int32_t L = 8;
    struct probe {
        double x;
        int32_t left, flag;
    };
    // Searches start where the last ended: far jumps both ways.
    for (const probe &p : {probe{6.5, 7, 0}, probe{-1, 1, -1}, probe{7, 8, 1}, probe{0.5, 1, 0}, probe{9, 8, 1},
                           probe{3, 4, 0}, probe{2.999, 3, 0}, probe{0, 1, 0}}) {
        int32_t left = 0, flag = 9;
        interv_(s.data(), &L, &p.x, &left, &flag);
        EXPECT_EQ(left, p.left) << p.x;
        EXPECT_EQ(flag, p.flag) << p.x;
    }
    // Order 3, then order 4 by continuing: the direct order 4 values.
    const bspline_case &c = bspline_cases[0];
    const double x = 2.2;
    const int32_t left = 7, three = 3, four = 4, fresh = 1, more = 2;
    dvec v(4), w(4);
    bsplvb_(c.knots.data(), &three, &fresh, &x, &left, v.data());
    bsplvb_(c.knots.data(), &four, &more, &x, &left, v.data());
    bsplvb_(c.knots.data(), &four, &fresh, &x, &left, w.data());
    EXPECT_EQ(v, w);
}

TEST_F(BSpline, CursorEdgesAndRefusedSizes) {
    const bspline_case &c = bspline_cases[0];
    const int32_t n = static_cast<int32_t>(c.coeff.size()), k = c.order, zero = 0;
    // Beyond the clamped right end bvalue_ gives 0; k = 1 gives the
    // interval's coefficient; d = k gives 0.
    const double past = 4.5, inner = 2.0;
    EXPECT_EQ(bvalue_(c.knots.data(), c.coeff.data(), &n, &k, &past, &zero), 0);
    const int32_t one = 1;
    const dvec steps = {0, 1, 2, 3}, cs = {10, 20, 30};
    const int32_t three = 3;
    EXPECT_EQ(bvalue_(steps.data(), cs.data(), &three, &one, &inner, &zero), 30);
    EXPECT_EQ(bvalue_(c.knots.data(), c.coeff.data(), &n, &k, &inner, &k), 0);
    // Order 1 through the cursor; points in descending order keep the piece
    // where the cursor stands, and none below the first piece moves it.
    const dvec down = {2.5, 0.5, -1};
    dvec y(3);
    spline_value(steps.data(), cs.data(), &three, &one, down.data(), &three, &zero, y.data());
    EXPECT_EQ(y, (dvec{30, 30, 30}));
    const dvec below = {-1};
    spline_value(steps.data(), cs.data(), &three, &one, below.data(), &one, &zero, y.data());
    EXPECT_EQ(y[0], 10);
    // No points: nothing is written.
    const int32_t none = 0;
    spline_value(c.knots.data(), c.coeff.data(), &n, &k, nullptr, &none, &zero, nullptr);
    // Too few coefficients or knots for the order are refused before any
    // read past them.
    const int32_t big = 5, nk = 9;
    EXPECT_EQ(error_of(ev, [&] { spline_value(steps.data(), cs.data(), &three, &big, down.data(), &one, &zero, y.data()); }),
              "a spline of order 5 needs at least 5 coefficients");
    dvec b(5);
    int32_t off;
    EXPECT_EQ(error_of(ev, [&] { spline_basis(c.knots.data(), &nk, &big, down.data(), &zero, &one, b.data(), &off); }),
              "a basis of order 5 needs at least 10 knots");
}

}  // namespace
