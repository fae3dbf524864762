// L1 regression: what the S function does not show (the rank and the exit
// code of the simplex) and the dimension checks of its entries.
#include <gtest/gtest.h>

#include <cstdint>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "stats/classic/l1_regression.h"

namespace {

using kelb_test::error_of;

class L1Regression : public kelb_test::LayerTest {};

TEST_F(L1Regression, RankAndExitCode) {
    // Two equal columns and an intercept on a line with one outlier.
    const float x[] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}, y[] = {3, 5, 7, 40, 11, 13};
    const int32_t n = 6, p = 2, yes = -1, no = 0;
    float coef[3], resid[6], sumabs;
    int32_t rank, code;
    l1fit_(x, &n, &n, &p, y, coef, resid, &yes, &sumabs, &rank, &code);
    EXPECT_EQ(rank, 2);
    EXPECT_FLOAT_EQ(sumabs, 31);
    EXPECT_FLOAT_EQ(coef[0], 1);
    EXPECT_FLOAT_EQ(coef[1] + coef[2], 2);
    EXPECT_FLOAT_EQ(resid[3], 31);
    // As many observations as coefficients: exact, and unique.
    const float x2[] = {1, 2}, y2[] = {4, 7};
    const int32_t two = 2, one = 1;
    l1fit_(x2, &two, &two, &one, y2, coef, resid, &yes, &sumabs, &rank, &code);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(code, 1);
    EXPECT_FLOAT_EQ(coef[0], 1);
    EXPECT_FLOAT_EQ(coef[1], 3);
    EXPECT_EQ(sumabs, 0);
    // Through the origin on a leading dimension larger than n.
    const float x3[] = {1, 2, 3, -99}, y3[] = {2, 4.5f, 6};
    const int32_t three = 3, four = 4;
    l1fit_(x3, &three, &four, &one, y3, coef, resid, &no, &sumabs, &rank, &code);
    EXPECT_FLOAT_EQ(coef[0], 2);
    EXPECT_FLOAT_EQ(sumabs, 0.5f);
}

TEST_F(L1Regression, DimensionsChecked) {
    float a[16] = {}, b[2] = {}, xs[2], e[2], coef[2], resid[2], sumabs;
    int32_t s[2], rank, code;
    const int32_t two = 2, one = 1, zero = 0, small = 3, four = 4;
    const float toler = 1e-5f, x[] = {1, 2};
    rtl_test::captured_output cap;
    EXPECT_EQ(error_of(ev, [&] { l1_(&two, &two, &small, &four, a, b, &toler, xs, e, s); }), "l1: Bad dimensions of the tableau");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { l1fit_(x, &two, &one, &one, x, coef, resid, &zero, &sumabs, &rank, &code); }), "l1fit: leading dimension below the number of observations");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { l1fit_(x, &two, &two, &zero, x, coef, resid, &zero, &sumabs, &rank, &code); }),
              "l1fit: no coefficients to fit");
    EXPECT_EQ(cap.take_err(), "");
}

}  // namespace
