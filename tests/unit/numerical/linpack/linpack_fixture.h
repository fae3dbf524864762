// What the LINPACK suites share: the BLAS switch set per case and put back
// to the reference path after each test, and a comparison of a result with
// a golden vector relative to the golden's largest element.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/linpack/linpack.h"

namespace linpack_test {

inline void set_switch(int v) { setmkl_(&v); }

inline void expect_close(const std::vector<double> &got, const std::vector<double> &want, double rtol,
                         const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 1;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], rtol * scale) << what << " [" << i << "]";
}

// The routines work on plain arrays: no engine.
class SwitchTest : public ::testing::Test {
  protected:
    void TearDown() override { set_switch(0); }
};

}  // namespace linpack_test
