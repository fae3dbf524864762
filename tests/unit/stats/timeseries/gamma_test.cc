// The gamma routines against golden/gamma.txt (golden/make_gamma.py,
// scipy.special), and their codes and messages at the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/fracdiff_gamma.h"
#include "stats/timeseries/timeseries_state.h"

namespace {

// Calls the gamma routines through pointer arguments, first over a table of reference values and
// then at arguments picked to raise a code. The routines report trouble in two fields of the
// shared time-series state as well as through the value returned, so a code left by one call could
// be taken for the next one's. The fixture therefore zeroes both fields before a test, and the
// edge test does so again between its cases.
class Gamma : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        clear();
    }
    static void clear() { timeseries_st().fracdiff.err_gamma = timeseries_st().fracdiff.warn_gamma = 0; }
    static int32_t err() { return timeseries_st().fracdiff.err_gamma; }
    static int32_t warn() { return timeseries_st().fracdiff.warn_gamma; }
};

// A wanted 0 leaves no room for a relative error, and infinity minus infinity is NaN, so both need
// exact equality.
void expect_relative(double got, double want, double tol, const std::string &what) {
    if (want == 0 || std::isinf(want)) {
        EXPECT_EQ(got, want) << what;
        return;
    }
    EXPECT_LE(std::fabs(got - want), tol * std::fabs(want)) << what << ": " << got << " vs " << want;
}

TEST_F(Gamma, AgreesWithScipy) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/gamma.txt");
    double x, g, rg, lg, sign;
    int rows = 0;
    // The first token that does not parse ends the loop. A file that cannot be opened gives no
    // rows, which the row count after the loop catches.
    while (in >> x >> g >> rg >> lg >> sign) {
        rows++;
        const std::string at = "x = " + std::to_string(x);
        // Beyond 10 the value is the exponential of a computed logarithm,
        // so its relative error is a few units of the logarithm's size.
        const double tol = std::fabs(x) > 10 ? 1e-15 * std::fmax(10.0, std::fabs(lg)) : 1e-14;
        if (g != 0) expect_relative(dgamma_(&x), g, tol, "gamma " + at);
        expect_relative(dgamr_(&x), rg, tol, "1/gamma " + at);
        EXPECT_LE(std::fabs(dlngam_(&x) - lg), 1e-14 * std::fmax(1.0, std::fabs(lg))) << at;
        // The sign starts at 0, so one left unwritten cannot pass for +1 or -1.
        double l, s = 0;
        dlgams_(&x, &l, &s);
        EXPECT_EQ(s, sign) << at;
        EXPECT_EQ(err(), 0) << at;
    }
    EXPECT_GT(rows, 140);
    // The limits agree with the edge cases below: 172 lies above xmax and gives error 14, -171
    // lies below xmin and gives warning 12 with value 0.
    EXPECT_EQ(timeseries_st().gamma.ngam, 23);
    EXPECT_EQ(timeseries_st().gamma.nalgm, 6);
    EXPECT_NEAR(timeseries_st().gamma.xmin, -170.56749727266123, 1e-9);
    EXPECT_NEAR(timeseries_st().gamma.xmax, 171.61447887182297, 1e-9);
}

TEST_F(Gamma, CodesAtTheEdges) {
    struct row {
        double x;
        int32_t err, warn;
    } rows[] = {
        {0, 11, 0},           {-3, 12, 0},        {1e-310, 13, 0}, {172, 14, 0}, {-180.5, 0, 12},
        {-171, 0, 12},        {-2.0000000001, 0, 11}, {-20.0000000001, 0, 11}, {1e-300, 0, 0},
    };
    for (const row &r : rows) {
        clear();
        const double v = dgamma_(&r.x);
        EXPECT_EQ(err(), r.err) << r.x;
        EXPECT_EQ(warn(), r.warn) << r.x;
        // Near 0 gamma(x) is about 1/x, here 1e300; the margin of 1e286 is a relative 1e-14.
        if (r.x == 1e-300) {
            EXPECT_NEAR(v, 1e300, 1e286);
        }
        if (r.x == -180.5 || r.x == -171) {
            EXPECT_EQ(v, 0);
        }
    }
    clear();
    // The reciprocal is 0 where gamma has a pole or overflows, and unlike dgamma_ it records no
    // code there.
    const double zero = 0, minus4 = -4, three = 3, big = 200;
    EXPECT_EQ(dgamr_(&zero), 0);
    EXPECT_EQ(dgamr_(&minus4), 0);
    EXPECT_DOUBLE_EQ(dgamr_(&three), 0.5);
    EXPECT_EQ(dgamr_(&big), 0);
    EXPECT_EQ(err(), 0);
    EXPECT_EQ(warn(), 0);

    // The first coefficient counts half: 0.5 * 1 + 1 * 1.05 = 1.55. The array has two entries, so
    // a count of 1001 has to be refused before the coefficients are read.
    const double cs[2] = {1, 1}, outside = 1.2, inside = 1.05;
    const int32_t many = 1001, two = 2;
    EXPECT_EQ(dcsevl_(&inside, cs, &many), std::numeric_limits<double>::max());
    EXPECT_EQ(err(), 42);
    clear();
    EXPECT_DOUBLE_EQ(dcsevl_(&inside, cs, &two), 0.5 + 1.05);
    EXPECT_EQ(dcsevl_(&outside, cs, &two), std::numeric_limits<double>::max());
    EXPECT_EQ(err(), 43);
    clear();
    const double nine = 9;
    d9lgmc_(&nine);
    EXPECT_EQ(err(), 51);
}

}  // namespace
