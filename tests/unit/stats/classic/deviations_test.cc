// Column deviations: plain means on a leading dimension, and the
// projection on a unit vector that centres with weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "layer_fixture.h"
#include "stats/classic/classic_state.h"
#include "stats/classic/deviations.h"

namespace {

class Deviations : public kelb_test::LayerTest {};

TEST_F(Deviations, PlainMeans) {
    // Two columns of three rows on a leading dimension of 4, centred in place.
    float x[] = {1, 2, 6, -9, 10, 20, 30, -9}, means[2];
    const int32_t n = 3, ld = 4, p = 2;
    dev_(x, &n, &ld, &p, x, means);
    EXPECT_EQ(means[0], 3);
    EXPECT_EQ(means[1], 20);
    EXPECT_EQ(x[0], -2);
    EXPECT_EQ(x[2], 3);
    EXPECT_EQ(x[3], -9);  // outside the rows
    EXPECT_EQ(x[4], -10);
}

TEST_F(Deviations, ProjectionOnAUnitVector) {
    classic_state &st = classic_st();
    st.orthog_control.coef_weight = 0, st.orthog_control.ratio = 1.4f, st.orthog_control.rel_tol = 1.2e-7f;
    // Equal weights: the unit vector of halves centres on the mean; the
    // coefficient is the projection, the mean times the norm factor 2.
    float x[] = {1, 2, 3, 6}, y[] = {4, 4, 4, 8}, xc, yc;
    const float w[] = {0.5f, 0.5f, 0.5f, 0.5f};
    const int32_t n = 4, one = 1;
    devw_(x, &n, &one, y, &one, &xc, &yc, w);
    EXPECT_FLOAT_EQ(xc, 6);
    EXPECT_FLOAT_EQ(yc, 10);
    EXPECT_NEAR(x[0], -2, 1e-6);
    EXPECT_NEAR(x[3], 3, 1e-6);
    EXPECT_NEAR(y[3], 3, 1e-6);
    // One row: the basis spans the space, the column becomes 0.
    float z[] = {5}, zc;
    const float unit[] = {1};
    const int32_t zero = 0;
    devw_(z, &one, &one, nullptr, &zero, &zc, nullptr, unit);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(zc, 5);
}

}  // namespace
