// The double-precision trimmed statistics at their edges; the correlations
// themselves are checked against a numpy transcription in
// tests/S/stats/robust/trimmed.S.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "core/core.h"
#include "layer_fixture.h"
#include "stats/robust/trimmed.h"

namespace {

using kelb_test::error_of;

// The fixture supplies ev, which error_of needs to run a call that ends in an S error and hand
// back its message.
class Trimmed : public kelb_test::LayerTest {};

TEST_F(Trimmed, MeansAndVariances) {
    const double x[] = {4, 1, 3, 2, 10};
    const int32_t five = 5, four = 4;
    const double zero = 0, quarter = 0.25;
    EXPECT_DOUBLE_EQ(dtrmean_(x, &five, &zero), 4);       // the plain mean, unsorted
    // The deviations from 4 are 0, -3, -1, -2 and 6; their squares sum to 50, and 50 / 4 = 12.5.
    EXPECT_DOUBLE_EQ(dtrvar_(x, &five, &zero), 12.5);     // divisor n - 1
    const double s[] = {1, 2, 3, 10};
    // A quarter of 4 values drops one from each end, so the 10 has no effect.
    EXPECT_DOUBLE_EQ(dtrmean_(s, &four, &quarter), 2.5);  // (x(2) + x(3)) / 2
    std::vector<double> v = {5, 9, 1, 7, 3, 8, 2};
    const int32_t n = 7, at[] = {2, 6}, two = 2;
    // Positions count from 1: sorted, v is 1 2 3 5 7 8 9, so places 2 and 6 must hold 2 and 8. The
    // other values need only lie on the correct side of these.
    dpsort_(v.data(), &n, at, &two);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[5], 8);
    EXPECT_LE(v[0], 2);
    EXPECT_GE(v[6], 8);
}

TEST_F(Trimmed, CorrelationEdgesAndMessages) {
    const double x[] = {1, 2, 3, 4, 5}, y[] = {-1, -2, -3, -4, -5}, flat[] = {2, 2, 2, 2, 2};
    double work[10];
    const int32_t n = 5, two = 2;
    const double a = 0.2, big = 0.4;
    EXPECT_DOUBLE_EQ(dcorssd_(x, x, &n, &a, work), 1);
    EXPECT_DOUBLE_EQ(dcorssd_(x, y, &n, &a, work), -1);
    // A constant series has no spread to divide by. The temporary vector lives until the full
    // expression ends, so its data() stays valid during the call.
    EXPECT_EQ(kernel_na_code_double(std::vector<double>{dcorssd_(x, flat, &n, &a, work)}.data()), NA_CODE_NA);
    // Two points give NA as a value, while a single point, below, raises an error.
    EXPECT_EQ(kernel_na_code_double(std::vector<double>{dcorssd_(x, y, &two, &big, work)}.data()), NA_CODE_NA);
    // The messages name the routine that was called, not a placeholder;
    // each ends the call with an S error.
    const int32_t one = 1, p = 2, outside[] = {3}, at[] = {1};
    // dtrmean accepts .5 itself, so its refusal needs a larger value.
    const double half = 0.5, over = 0.6;
    double r[4];
    // fine starts out of order so that a sort done before the refusal would show.
    std::vector<double> bad = {1, dNaN}, fine = {2, 1};
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { dcorssd_(x, y, &one, &a, work); }, "dcorssd: too few points"},
        {[&] { dcormts1_(x, &n, &p, &half, r, work); }, "dcormts1: trimming parameter invalid"},
        {[&] { dcormts2_(x, &n, &one, y, &one, &half, r, work); }, "dcormts2: trimming parameter invalid"},
        {[&] { dpsort_(bad.data(), &two, at, &one); }, "No NAs/NaNs allowed in dpsort"},
        {[&] { dpsort_(fine.data(), &two, outside, &one); }, "dpsort: positions must be ascending and within 1..n"},
        {[&] { dtrvar_(x, &n, &half); }, "dtrvar: alpha must be positive and less than .5"},
        {[&] { dtrmean_(x, &n, &over); }, "dtrmean: Trimming parameter must be between 0 and .5 inclusive"},
    };
    rtl_test::captured_output cap;
    for (const auto &[call, message] : cases) {
        EXPECT_EQ(error_of(ev, call), message);
        // The message must reach the caller only through the error, with nothing printed as well.
        EXPECT_EQ(cap.take_err(), "");
    }
    // The refused position 3 left the data unmoved.
    EXPECT_EQ(fine, (std::vector<double>{2, 1}));
}

}  // namespace
