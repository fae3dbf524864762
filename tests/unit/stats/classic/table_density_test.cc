// The two-way polish's stopping and missing lines, and the density
// routine's refusal of an unknown window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "stats/classic/kernel_density.h"
#include "stats/classic/two_way_fit.h"

namespace {

using kelb_test::error_of;

class TableDensity : public kelb_test::LayerTest {};

TEST_F(TableDensity, PolishStopsAndSkipsEmptyLines) {
    // z(i, j) = i + 10 j: one sweep fits, the second finds nothing to move.
    double z[] = {11, 12, 13, 21, 22, 23}, row[3], col[2], grand, delta, work[5];
    const int32_t nr = 3, nc = 2, six = 6, zero = 0;
    int32_t iter;
    const double half = 0.5, eps = 0;
    twoway8_(z, &nr, &nc, row, col, &grand, &half, &eps, &six, &iter, &delta, work);
    EXPECT_EQ(iter, 2);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(grand, 17);
    // No sweeps at all: the effects stay zero.
    double z2[] = {1, 2, 3, 4, 5, 6};
    twoway8_(z2, &nr, &nc, row, col, &grand, &half, &eps, &zero, &iter, &delta, work);
    EXPECT_EQ(iter, 1);
    EXPECT_EQ(grand, 0);
    EXPECT_EQ(z2[5], 6);
    // A row of missing cells gets an NA effect and stays out of the grand.
    const double na = std::nan("");
    double z3[] = {1, na, 3, 5, na, 7};
    twoway8_(z3, &nr, &nc, row, col, &grand, &half, &eps, &six, &iter, &delta, work);
    EXPECT_TRUE(std::isnan(row[1]));
    EXPECT_EQ(grand, 4);
    EXPECT_EQ(row[0] + row[2], 0);
}

TEST_F(TableDensity, UnknownWindowRefused) {
    const double x[] = {0}, width = 2, from = -1, to = 1;
    double y[3] = {7, 7, 7};
    const int32_t n = 1, m = 3, bad = 5;
    rtl_test::captured_output cap;
    EXPECT_EQ(error_of(ev, [&] { fitden8_(x, &n, &bad, &width, &from, &to, &m, y); }), "fitden: window code must be 1 to 4");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(y[0], 7);
}

}  // namespace
