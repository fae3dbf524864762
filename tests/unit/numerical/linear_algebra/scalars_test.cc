// pythag_ against the C library's hypot (within one unit in the last place)
// without overflow or underflow, and epslon_ as |x| 2^-52.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerical/linear_algebra/scalars.h"

namespace {

TEST(Pythag, LengthWithoutOverflowOrUnderflow) {
    // Squaring 1e300 would overflow and squaring 1e-300 would give 0; 5e-324 is the smallest
    // positive double.
    const double cases[][2] = {{0, 0},     {0, -7},       {3, 4},          {-4, 3},
                               {1, 1},     {1e300, 1e300}, {1e-300, 1e-300}, {5e-324, 0},
                               {1, 1e-20}, {2.5, -1e10}};
    for (auto &c : cases) {
        double expect = std::hypot(c[0], c[1]);
        double got = pythag_(&c[0], &c[1]);
        double swapped = pythag_(&c[1], &c[0]);
        // The tolerance is just above 2^-52 relative. It becomes 0 for the zero pair and for
        // 5e-324, where the result must therefore be exact.
        EXPECT_NEAR(got, expect, expect * 2.3e-16) << c[0] << ", " << c[1];
        EXPECT_EQ(got, swapped);
    }
}

TEST(Pythag, NonFiniteArgumentsEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double one = 1;
    // A NaN equals nothing, itself included, hence isnan.
    EXPECT_TRUE(std::isnan(pythag_(&nan, &one)));
    EXPECT_EQ(pythag_(&inf, &inf), inf);
    EXPECT_EQ(pythag_(&one, &inf), inf);
}

TEST(Epslon, ScaledSpacing) {
    // For -8 the result is 8 * 2^-52 = 2^-49, without the sign.
    const double cases[][2] = {{1, 0x1p-52}, {-8, 0x1p-49}, {0, 0}};
    for (auto &c : cases) EXPECT_EQ(epslon_(&c[0]), c[1]) << c[0];
}

}  // namespace
