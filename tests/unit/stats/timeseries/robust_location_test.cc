// Robust location and scale, and the single-precision normal distribution
// routines, on the cases worked by hand and the tabulated normal tail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/robust_location.h"

namespace {

class RobustLocation : public kelb_test::LayerTest {};

TEST_F(RobustLocation, MadAndLocation) {
    std::vector<float> x = {1, 2, 3, 4, 100}, work(5);
    int32_t n = 5;
    float centre = 3, mad = 0;
    mad_(x.data(), &n, &centre, work.data(), &mad);
    EXPECT_FLOAT_EQ(mad, 1 / 0.6745f);

    // One value: its own location, scale 0, no iterations.
    float one = 7.5f, loc = -1, scale = -2, chr = 1.5f, bh = 0.71f, cbr = 4.685f, bb = 0.604f;
    int32_t n1 = 1, ih = 4, ib = 2, zero = 0;
    robloc_(&one, work.data(), &n1, &chr, &bh, &cbr, &bb, &ih, &ib, &loc, &scale);
    EXPECT_EQ(loc, 7.5f);
    EXPECT_EQ(scale, 0.0f);
    // No iterations: the median and the scaled MAD.
    robloc_(x.data(), work.data(), &n, &chr, &bh, &cbr, &bb, &zero, &zero, &loc, &scale);
    EXPECT_EQ(loc, 3.0f);
    EXPECT_FLOAT_EQ(scale, 1 / 0.6745f);
    // A constant series keeps its value with scale 0 through the iterations.
    std::vector<float> flat(6, 2.25f), work6(6);
    int32_t n6 = 6;
    robloc_(flat.data(), work6.data(), &n6, &chr, &bh, &cbr, &bb, &ih, &ib, &loc, &scale);
    EXPECT_EQ(loc, 2.25f);
    EXPECT_EQ(scale, 0.0f);
    // A gross outlier hardly moves the estimate; the mean moves by 19.
    robloc_(x.data(), work.data(), &n, &chr, &bh, &cbr, &bb, &ih, &ib, &loc, &scale);
    EXPECT_NEAR(loc, 2.5f, 0.6f);
    // No data: location 0 and the failure scale.
    int32_t none = 0;
    robloc_(x.data(), work.data(), &none, &chr, &bh, &cbr, &bb, &ih, &ib, &loc, &scale);
    EXPECT_EQ(loc, 0.0f);
    EXPECT_EQ(scale, -1.0f);

    float mean = 0, sd = 0;
    std::vector<float> v = {1, 2, 3, 4};
    int32_t n4 = 4;
    argmloc_(v.data(), &n4, &mean, &sd);
    EXPECT_FLOAT_EQ(mean, 2.5f);
    EXPECT_FLOAT_EQ(sd, std::sqrt(5.0f / 3));
}

TEST_F(RobustLocation, NormalDistributionInSinglePrecision) {
    struct row {
        float x, p;
    } rows[] = {{0, 0.5f}, {7, 1}, {1, 0.841344746f}, {-1, 0.158655254f}, {2.5f, 0.993790335f},
                {-2.5f, 0.00620966532f}, {4, 0.999968329f}};
    for (const row &r : rows) EXPECT_NEAR(pnorms_(&r.x), r.p, 2e-7) << r.x;
    float three = 3, ten = 10, m7 = -7, m3 = -3;
    EXPECT_NEAR(pnormt_(&three), 0.00134989803f, 1e-11);
    EXPECT_NEAR(pnormt_(&ten) / 7.61985302e-24f, 1.0f, 1e-5);
    EXPECT_EQ(pnormt_(&m7), 1.0f);
    EXPECT_EQ(pnorms_(&m3), pnormt_(&three));
}

}  // namespace
