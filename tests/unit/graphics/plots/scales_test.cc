// Axis scales against the float32 model of golden/make_scales.py (the
// table it writes), and the refusals of limits that cannot be scaled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "device_fixture.h"
#include "graphics/plots/scales.h"

namespace {

// Each table row holds the inputs of one scaling call and the results expected from it, and its
// field order has to match the initialisers in the included table. The tests copy the limits into
// local variables, because the routines return their results through the same arguments, and then
// compare floats exactly, without a tolerance. Outputs are preset to values that a result would
// replace, so an untouched one shows up. The last test turns this round and requires the presets
// to survive arguments that are refused.
struct uint_case {
    float xmin, xmax;
    int32_t n;
    float lo, hi;
    int32_t nint;
    float dist;
};
struct uint8_case {
    double xmin, xmax;
    // The count asked for; the routine overwrites it with the number of intervals, compared with
    // nint.
    int32_t n;
    double lo, hi;
    int32_t nint;
    double dist;
};
struct lint_case {
    float xmin, xmax;
    int32_t n;
    float lo, hi;
    int32_t ndec, code;
};
struct tint_case {
    float xmin, xmax;
    int32_t n;
    float freq, lo, hi;
    int32_t nint;
};
struct mintv_case {
    int32_t m;
    // Room for three ranges, of which only the first m are used.
    float a[3], b[3];
    int32_t k;
    float lo[3], hi[3], dist;
    int32_t nint;
};
struct styl_case {
    char stored, requested, result;
    int32_t code;
};

#include "golden/scales_table.inc"

class Scales : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Set after the fixture's own preparation, so that it is the value in force when a test
        // body runs.
        w()[bgrp_word::err] = -1;
    }
};

TEST_F(Scales, TickLimitsInBothOrders) {
    for (const auto &c : uint_table) {
        float lo = c.xmin, hi = c.xmax, d = -1;
        int32_t n = c.n;
        zuintz_(&lo, &hi, &n, &d);
        SCOPED_TRACE(::testing::Message() << c.xmin << " .. " << c.xmax << " n=" << c.n);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(n, c.nint);
        EXPECT_EQ(d, c.dist);
        float d2 = -1;
        // Takes the original limits, not the widened ones now in lo and hi, and must arrive at the
        // same distance.
        zdistz_(&c.xmin, &c.xmax, &c.n, &d2);
        EXPECT_EQ(d2, c.dist);
    }
}

TEST_F(Scales, DoublePrecisionTickLimits) {
    for (const auto &c : uint8_table) {
        double lo = c.xmin, hi = c.xmax, d = -1;
        int32_t n = c.n;
        zuintz8_(&lo, &hi, &n, &d);
        SCOPED_TRACE(::testing::Message() << c.xmin << " .. " << c.xmax);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(n, c.nint);
        EXPECT_EQ(d, c.dist);
    }
}

TEST_F(Scales, LogarithmicLimits) {
    for (const auto &c : lint_table) {
        float lo = c.xmin, hi = c.xmax;
        int32_t ndec = -1, code = -1;
        // The count is only read here, so the table's own value is passed; the limits are
        // overwritten.
        zlintz_(&lo, &hi, &c.n, &ndec, &code);
        SCOPED_TRACE(::testing::Message() << c.xmin << " .. " << c.xmax << " n=" << c.n);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(ndec, c.ndec);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(Scales, TimeSeriesLimits) {
    for (const auto &c : tint_table) {
        float lo = c.xmin, hi = c.xmax;
        int32_t n = c.n;
        ztintz_(&lo, &hi, &n, &c.freq);
        SCOPED_TRACE(::testing::Message() << c.xmin << " .. " << c.xmax << " freq=" << c.freq);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(n, c.nint);
    }
}

TEST_F(Scales, CommonIntervalOfSeveralRanges) {
    for (const auto &c : mintv_table) {
        // As long as the arrays in the table, so a row with m = 3 fits.
        float lo[3] = {}, hi[3] = {}, d = -1;
        int32_t nint = -1;
        mintvz_(c.a, c.b, &c.m, &c.k, lo, hi, &d, &nint);
        SCOPED_TRACE(::testing::Message() << "first range " << c.a[0] << " .. " << c.b[0] << " k=" << c.k);
        // The distance and the interval count are single values shared by all the ranges, while
        // each range has limits of its own.
        EXPECT_EQ(d, c.dist);
        EXPECT_EQ(nint, c.nint);
        for (int32_t i = 0; i < c.m; i++) {
            EXPECT_EQ(lo[i], c.lo[i]);
            EXPECT_EQ(hi[i], c.hi[i]);
        }
    }
}

TEST_F(Scales, StyleLetters) {
    for (const auto &c : styl_table) {
        char result = '?';
        int32_t code = -1;
        // The trailing ones are the hidden lengths of the three character arguments.
        zstylz_(&c.stored, &c.requested, &result, &code, 1, 1, 1);
        EXPECT_EQ(result, c.result) << "stored '" << c.stored << "' requested '" << c.requested << "'";
        EXPECT_EQ(code, c.code) << "stored '" << c.stored << "' requested '" << c.requested << "'";
    }
}

// Non-finite limits, a frequency of 0 and k below 1 leave every output as
// it was rather than truncating a NaN or dividing by zero.
TEST_F(Scales, RefusedArgumentsLeaveTheOutputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Either limit alone can spoil the range, and the last pair is infinite at both ends.
    const float bad[][2] = {{nan, 1}, {0, nan}, {-inf, 1}, {0, inf}, {inf, inf}};
    for (const auto &b : bad) {
        // Each output has a number of its own, so a failure shows which one was written.
        float lo = b[0], hi = b[1], d = 7, l2 = 8, h2 = 9;
        int32_t n = 5, nint = 11, ndec = 12, code = 13;
        zuintz_(&lo, &hi, &n, &d);
        EXPECT_EQ(n, 5);
        EXPECT_EQ(d, 7);
        zulimz_(&b[0], &b[1], &d, &l2, &h2, &nint);
        EXPECT_EQ(nint, 11);
        EXPECT_EQ(l2, 8);
        // lo and hi still hold the bad pair, as the earlier refusal must not have altered them.
        zlintz_(&lo, &hi, &n, &ndec, &code);
        EXPECT_EQ(code, 13);
        float freq = 12;
        ztintz_(&lo, &hi, &n, &freq);
        EXPECT_EQ(n, 5);
        const int32_t one = 1, four = 4;
        mintvz_(&b[0], &b[1], &one, &four, &l2, &h2, &d, &nint);
        EXPECT_EQ(nint, 11);
        EXPECT_EQ(d, 7);
    }
    // A step of 0 or one that makes the multiples too many to count.
    float lo = 8, hi = 9;
    int32_t nint = 11;
    // A step of 1e-30 over 0 to 1 would give about 1e30 multiples, far beyond a 32-bit count.
    const float x0 = 0, x1 = 1, zero = 0, tiny = 1e-30f;
    zulimz_(&x0, &x1, &zero, &lo, &hi, &nint);
    zulimz_(&x0, &x1, &tiny, &lo, &hi, &nint);
    // Checked once after both calls, since neither may write anything.
    EXPECT_EQ(nint, 11);
    EXPECT_EQ(lo, 8);
    float a = 1990, b = 1992;
    int32_t n = 5;
    // A negative frequency is refused in the same way as zero.
    for (float freq : {0.0f, -4.0f}) {
        ztintz_(&a, &b, &n, &freq);
        EXPECT_EQ(a, 1990);
        EXPECT_EQ(n, 5);
    }
    // A negative limit has no logarithm, even though the upper one is valid.
    float neg = -3, pos = 10;
    int32_t ndec = 12, code = 13;
    zlintz_(&neg, &pos, &n, &ndec, &code);
    EXPECT_EQ(code, 13);
    const float ra = 3, rb = 7;
    // The range 3 to 7 is valid, so k = 0 is the only reason for refusal.
    const int32_t one = 1, none = 0;
    float d = 7;
    mintvz_(&ra, &rb, &one, &none, &lo, &hi, &d, &nint);
    EXPECT_EQ(d, 7);
}

}  // namespace
