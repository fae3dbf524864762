// Knot placement of the smoothing spline: the knot counts the curve gives
// at and around its joins, the chosen values, and the degenerate sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "smooth/smoothing_spline.h"

namespace {

using dvec = std::vector<double>;

class SmoothingSpline : public kelb_test::EngineTest {};

int32_t knot_count(int32_t n, dvec *knots = nullptr) {
    dvec x(n), t(n + 6);
    for (int32_t i = 0; i < n; i++) x[i] = i * 0.5;
    int32_t count = -1;
    sknotl_(x.data(), &n, t.data(), &count);
    if (knots) *knots = dvec(t.begin(), t.begin() + count);
    return count;
}

TEST_F(SmoothingSpline, KnotCountsFollowTheCurve) {
    // Inner knots by the number of distinct values: all of them below 50,
    // then the log-linear pieces (truncated) and the fifth root.
    const struct { int32_t n, inner; } table[] = {{1, 1}, {10, 10}, {49, 49}, {50, 49}, {100, 62}, {200, 100},
                                                  {500, 118}, {800, 140}, {3200, 200}, {3233, 202}, {10000, 205}};
    for (const auto &c : table) EXPECT_EQ(knot_count(c.n), c.inner + 6) << c.n;
}

TEST_F(SmoothingSpline, KnotsAreEvenlySpreadValues) {
    dvec t;
    ASSERT_EQ(knot_count(10, &t), 16);
    EXPECT_EQ(t, (dvec{0, 0, 0, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 4.5, 4.5, 4.5}));
    // 100 values, 62 inner knots: x(1 + floor((j-1) 99 / 61)).
    ASSERT_EQ(knot_count(100, &t), 68);
    for (int j = 1; j <= 62; j++) EXPECT_EQ(t[2 + j], ((j - 1) * 99 / 61) * 0.5) << j;
    EXPECT_EQ(t[64], 49.5);
    // One value is its own knot seven times; no values give no knots.
    ASSERT_EQ(knot_count(1, &t), 7);
    EXPECT_EQ(t, dvec(7, 0));
    EXPECT_EQ(knot_count(0), 0);
}

}  // namespace
