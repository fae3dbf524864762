// What the numerical-library suites share: a comparison of a result with a
// golden vector relative to the golden's largest element.  The routines work
// on plain arrays, so the suites need no engine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace linear_algebra_test {

inline void expect_close(const std::vector<double> &got, const std::vector<double> &want,
                         double rtol, const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 1;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], rtol * scale) << what << " [" << i << "]";
}

using LinearAlgebraTest = ::testing::Test;

}  // namespace linear_algebra_test
