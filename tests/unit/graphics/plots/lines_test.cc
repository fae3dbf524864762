// Lines, clipping and marks, and the generic device operations on the
// low-level recording device (seek, line-to, put-char and query of its
// own).  Expected rasters and crossings are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "layer_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/device_start.h"
#include "graphics/plots/generic_ops.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/plots_state.h"
#include "graphics/plots/recording_device.h"

namespace {

using namespace bgrp_word;
using strings = std::vector<std::string>;

class Lines : public kelb_test::DeviceTest {
  protected:
    // A page whose user units are rasters, clipped to [100, 200] x [100, 200].
    void open_low() {
        float width = 11, height = 8.5f;
        const int32_t keep = 0;
        S_recorder_low(&width, &height, &keep);
        w()[x_offset] = 0, w()[x_scale] = 1, w()[y_offset] = 0, w()[y_scale] = 1;
        w()[bgrp_word::clip] = 100, w()[clip + 1] = 200, w()[clip + 2] = 100, w()[clip + 3] = 200;
        w()[err] = -1;
        log().clear();
    }
    static strings &log() { return recorder_log(); }
};

struct clip_case {
    float xs[2], ys[2];
    int32_t c;
    float xo[2], yo[2];
};

// The rectangle [0, 10] x [0, 10], given with its x limits reversed.
TEST(Clip, SegmentsAgainstTheRectangle) {
    const float nan = std::nanf("");
    const clip_case cases[] = {
        {{1, 9}, {1, 9}, 0, {1, 9}, {1, 9}},          // inside
        {{0, 5}, {5, 5}, 0, {0, 5}, {5, 5}},          // an end on the left edge
        {{-5, 15}, {5, 5}, 2, {0, 10}, {5, 5}},       // across, left to right
        {{15, -5}, {5, 5}, 2, {10, 0}, {5, 5}},       // across, right to left
        {{5, 15}, {5, 5}, 1, {5, 10}, {5, 5}},        // leaves by the right
        {{5, 5}, {-5, 5}, 1, {5, 5}, {0, 5}},         // enters from below
        {{-5, -1}, {-5, 20}, -1, {-5, -1}, {-5, 20}},  // beside
        // Nearly horizontal, crossing the bottom edge: not cut by it.
        {{2, 8}, {-0.0001f, 0.0004f}, 0, {2, 8}, {-0.0001f, 0.0004f}},
        // Through two corners: every edge accepts its crossing.
        {{-5, 15}, {-5, 15}, 4, {0, 10}, {0, 10}},
    };
    const float xl[2] = {10, 0}, yl[2] = {0, 10};
    for (const clip_case &k : cases) {
        float xo[2], yo[2];
        int32_t c = 99;
        lclipz_(k.xs, k.ys, xl, yl, xo, yo, &c);
        EXPECT_EQ(c, k.c) << k.xs[0] << "," << k.ys[0];
        if (k.c < 0) continue;
        for (int i = 0; i < 2; i++) {
            EXPECT_FLOAT_EQ(xo[i], k.xo[i]) << k.xs[0] << "," << k.ys[0];
            EXPECT_FLOAT_EQ(yo[i], k.yo[i]) << k.xs[0] << "," << k.ys[0];
        }
    }
    float xs[2] = {nan, 5}, ys[2] = {5, 5}, xo[2], yo[2];
    int32_t c = 99;
    lclipz_(xs, ys, xl, yl, xo, yo, &c);
    EXPECT_EQ(c, -1);
}

TEST_F(Lines, PolylineInOutInSeeksToTheReentry) {
    open_low();
    const float x[] = {150, 250, 150, 160}, y[] = {150, 150, 160, 170};
    const int32_t n = 4;
    blinsz_(x, y, &n);
    EXPECT_EQ(log(), (strings{"flush", "seek 150 150", "line_to 200 150", "flush", "seek 200 155",
                              "line_to 150 160", "line_to 160 170", "flush"}));
    EXPECT_EQ(device_call_flag(), 0);
    EXPECT_EQ(w()[lpp], 160);
    EXPECT_EQ(w()[lpp + 1], 170);
}

TEST_F(Lines, FarAndNonFinitePointsAreSkipped) {
    open_low();
    const float nan = std::nanf("");
    const float x[] = {150, 1e30f, nan, 160, 170}, y[] = {150, 1e30f, 150, 150, 150};
    const int32_t n = 5;
    blinsz_(x, y, &n);
    // 150 -> 1e30 clipped to the corner; the NaN segments are outside.
    EXPECT_EQ(log(), (strings{"flush", "seek 150 150", "line_to 200 200", "flush", "flush", "seek 160 150",
                              "line_to 170 150", "flush"}));
}

TEST_F(Lines, SegmentsEachSeekAndTooFewPointsWarn) {
    open_low();
    const float x0[] = {110, 50}, y0[] = {110, 50}, x1[] = {120, 60}, y1[] = {130, 60};
    const int32_t two = 2;
    bsegsz_(x0, y0, x1, y1, &two);
    EXPECT_EQ(log(), (strings{"seek 110 110", "line_to 120 130", "flush", "flush"}));
    w()[err] = 0;
    const int32_t one = 1, zero = 0;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { blinsz_(x0, y0, &one); }),
              "Graphics error: Needs at least 2 points (in zlinsz)");
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { bsegsz_(x0, y0, x1, y1, &zero); }),
              "Graphics error: Number of points not positive (in zsegsz)");
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { bpntsz_(x0, y0, &zero); }),
              "Graphics error: Number of points not positive (in zpntsz)");
}

// The device is checked once per call: with no device active a polyline
// or a set of segments is refused before any move.
TEST_F(Lines, GenericLinesNeedAnActiveDevice) {
    const float x[] = {150, 160}, y[] = {150, 160};
    const int32_t n = 2;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { blinsz_(x, y, &n); }),
              "Inactive device or unimplemented device primitive");
    EXPECT_EQ(kelb_test::error_of(ev, [&] { bsegsz_(x, y, x, y, &n); }),
              "Inactive device or unimplemented device primitive");
    EXPECT_EQ(device_call_flag(), 0);
}

TEST_F(Lines, CharactersAreCentredAndDotsAreZeroLines) {
    open_low();
    w()[cell_w] = 40, w()[cell_h] = 70, w()[cex_abs] = 1, w()[char_xoff] = 0, w()[char_yoff] = 0;
    w()[crt] = 0, w()[lty] = 3;
    const float x[] = {150, 205}, y[] = {150, 150};
    const int32_t n = 2;
    w()[pch] = 'A';
    bpntsz_(x, y, &n);
    // Half a cell back: 150 - 20, 150 - 35; the second passes x2 - 20.
    EXPECT_EQ(log(), (strings{"seek 130 115", "put_char A rotation=0", "flush", "flush"}));
    log().clear();
    w()[pch] = '.';
    bpntsz_(x, y, &n);
    EXPECT_EQ(log(), (strings{"seek 150 150", "line_to 150 150", "flush", "flush"}));
    EXPECT_EQ(w()[lty], 3);
}

// The strokes of each mark: L<n> a polyline of n points, P<n> a filled polygon.
TEST_F(Lines, MarksStrokeByStroke) {
    float width = 11, height = 8.5f;
    const int32_t keep = 0;
    S_recorder(&width, &height, &keep);
    w()[mkh] = 1, w()[uin] = 1, w()[uin + 1] = 1;
    const strings want[19] = {
        {"L5"}, {"L9"}, {"L4"}, {"L2", "L2"}, {"L2", "L2"}, {"L5"}, {"L4"},
        {"L5", "L2", "L2"}, {"L2", "L2", "L2", "L2"}, {"L2", "L2", "L5"}, {"L9", "L2", "L2"},
        {"L4", "L4"}, {"L5", "L2", "L2"}, {"L9", "L2", "L2"}, {"L7"}, {"P4"}, {"P8"}, {"P3"}, {"P4"},
    };
    const float x = 1, y = 1;
    const int32_t one = 1;
    for (int32_t p = -1; p <= 19; p++) {
        log().clear();
        dmarkz_(&x, &y, &one, &p);
        strings got;
        for (const std::string &line : log()) {
            if (line.rfind("lines n=", 0) == 0) got.push_back("L" + line.substr(8, line.find(' ', 8) - 8));
            if (line.rfind("polygon n=", 0) == 0) got.push_back("P" + line.substr(10, line.find(' ', 10) - 10));
        }
        EXPECT_EQ(got, (p >= 0 && p <= 18 ? want[p] : strings{})) << "pch " << p;
    }
    // pch 4, the cross, at half size 0.5; pch 17, the filled triangle.
    int32_t p = 4;
    log().clear();
    dmarkz_(&x, &y, &one, &p);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_NE(log()[0].find("x=0.5,1.5 y=1.5,0.5"), std::string::npos) << log()[0];
    EXPECT_NE(log()[1].find("x=0.5,1.5 y=0.5,1.5"), std::string::npos) << log()[1];
    p = 17;
    log().clear();
    dmarkz_(&x, &y, &one, &p);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("x=1,1.5,0.5 y=1.5,0.5,0.5"), std::string::npos) << log()[0];
    EXPECT_EQ(w()[used], 1);
    // mkh 0: marks 0.4 character heights high.
    w()[mkh] = 0, w()[cin + 1] = 2.5f;
    p = 0;
    log().clear();
    dmarkz_(&x, &y, &one, &p);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("x=0.5,1.5,1.5,0.5,0.5 y=1.5,1.5,0.5,0.5,1.5"), std::string::npos) << log()[0];
}

}  // namespace

namespace {

class Dashes : public Lines {
  protected:
    void SetUp() override {
        Lines::SetUp();
        float width = 11, height = 8.5f;
        const int32_t keep = 0;
        S_recorder(&width, &height, &keep);
        w()[usr] = 0, w()[usr + 1] = 1, w()[usr + 2] = 0, w()[usr + 3] = 1;
        zscalz_();
        plots_st().dash_pattern = 0;
        log().clear();
    }
    // The x extents of the lines drawn, in units of u plot inches.
    static std::vector<std::pair<float, float>> dashes(float u) {
        std::vector<std::pair<float, float>> out;
        for (const std::string &line : log()) {
            size_t at = line.find(" x=");
            if (line.rfind("lines n=2", 0) != 0 || at == std::string::npos) continue;
            float a = 0, b = 0;
            std::sscanf(line.c_str() + at + 3, "%f,%f", &a, &b);
            out.push_back({a / u, b / u});
        }
        return out;
    }
};

TEST_F(Dashes, ThreeOnOneOffAtTheUnitOfLty) {
    for (float lty_value : {1.0f, 12.0f}) {
        for (bool reversed : {false, true}) {
            plots_st().dash_pattern = 0;
            log().clear();
            w()[lty] = lty_value;
            const float pin_x = w()[pin];
            const float u = (lty_value > 10 ? 2 : 1) * pin_x * 0.0042f;
            float x0 = 0, y0 = 0.5f, x1 = 1, y1 = 0.5f;
            if (reversed) std::swap(x0, x1);
            dashlz_(&x0, &y0, &x1, &y1);
            std::vector<std::pair<float, float>> d = dashes(u);
            ASSERT_GT(d.size(), 10u);
            // The dashes after the first: 3 units on, 1 off, in the line's direction.
            const float dir = reversed ? -1.0f : 1.0f;
            for (size_t i = 2; i + 2 < d.size(); i++) {
                EXPECT_NEAR(dir * (d[i].second - d[i].first), 3, 1e-3) << i;
                EXPECT_NEAR(dir * (d[i].first - d[i - 1].second), 1, 1e-3) << i;
            }
            // The last unit is drawn up to the end point.
            EXPECT_NEAR(d.back().second * u, reversed ? 0 : pin_x, 1e-4);
            EXPECT_NEAR(dir * (d.back().second - d.back().first), 1, 1e-3);
            EXPECT_EQ(w()[usr + 1], 1);
        }
    }
}

TEST_F(Dashes, FarLineIsCutToTheFigureAndShortLineIsSolid) {
    w()[lty] = 2;
    float x0 = 0, y0 = 0.5f, x1 = 1e30f, y1 = 0.5f;
    dashlz_(&x0, &y0, &x1, &y1);
    const float u = w()[pin] * 0.0042f;
    std::vector<std::pair<float, float>> d = dashes(u);
    ASSERT_FALSE(d.empty());
    EXPECT_NEAR(d.back().second * u, w()[pin] + w()[mai + 3], 1e-3);
    log().clear();
    x1 = 0.001f;
    dashlz_(&x0, &y0, &x1, &y1);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("x=0,0.001 "), std::string::npos) << log()[0];
}

// The pattern counter, unit by unit, against the run lengths of each
// pattern (on, off, on, off); the phase carries over from call to call and
// a change of pattern starts it afresh.
TEST_F(Dashes, PatternCounterFollowsTheRunLengthsOfEachPattern) {
    const int runs[9][4] = {{3, 1, 3, 1}, {2, 1, 2, 1}, {2, 2, 2, 2}, {1, 2, 1, 2}, {1, 3, 1, 3},
                            {4, 1, 2, 1}, {3, 1, 2, 1}, {3, 2, 1, 2}, {1, 2, 1, 3}};
    for (int32_t pattern = 2; pattern <= 10; pattern++) {
        std::string want, got;
        for (int cycle = 0; cycle < 2; cycle++)
            for (int phase = 0; phase < 4; phase++) want.append(runs[pattern - 2][phase], phase % 2 ? '-' : '#');
        for (size_t k = 0; k < want.size(); k++) got += dotmod_(&pattern) ? '#' : '-';
        EXPECT_EQ(got, want) << "pattern " << pattern;
    }
    // Pattern 2 begun, then pattern 5 and back: each change starts at the
    // first unit of the first run.
    int32_t two = 2, five = 5;
    std::string got;
    for (int k = 0; k < 2; k++) got += dotmod_(&two) ? '#' : '-';
    for (int k = 0; k < 3; k++) got += dotmod_(&five) ? '#' : '-';
    for (int k = 0; k < 4; k++) got += dotmod_(&two) ? '#' : '-';
    EXPECT_EQ(got, "##" "#--" "###-");
}

TEST_F(Lines, GappedAndHistogramLinesAndBlankRemoval) {
    float width = 11, height = 8.5f;
    const int32_t keep = 0, three = 3;
    S_recorder(&width, &height, &keep);
    w()[uin] = 1, w()[uin + 1] = 1, w()[cin + 1] = 1;
    log().clear();
    const float x[] = {0, 3, 3}, y[] = {0, 4, 4.5f};
    dlinez_(x, y, &three);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("x=0.3,2.7 y=0.4,3.6 "), std::string::npos) << log()[0];
    for (float y1 : {-1.0f, 2.0f}) {
        log().clear();
        w()[usr + 2] = y1, w()[usr + 3] = 5;
        const float hx[] = {1, 2}, hy[] = {3, 4};
        const int32_t two = 2;
        hdlinz_(hx, hy, &two);
        const std::string base = y1 < 0 ? "0" : "2";
        EXPECT_EQ(log(), (strings{"segments n=1 x0=1 y0=" + base + " x1=1 y1=3",
                                  "segments n=1 x0=2 y0=4 x1=2 y1=" + base}));
    }
    char label[] = " 1 2.5 \0xy";
    eatblz_(label, sizeof label - 1);
    // Copying stops after the NUL; what follows it is left alone.
    EXPECT_EQ(std::string(label, 10), std::string("12.5\0" "5 \0xy", 10));
    char fixed[] = "a b c";
    eatblz_(fixed, 5);
    EXPECT_EQ(std::string(fixed), "abc  ");
}

}  // namespace

namespace {

// Cells 10 rasters wide from (100, 100); rectangles half a raster in.
TEST_F(Lines, ImagesMergeRunsAndLeaveEmptyCellsUnpainted) {
    open_low();
    w()[col] = 7;
    const float x[] = {100, 110, 120, 130}, y[] = {100, 110, 120};
    const float nan = std::nanf("");
    // Row 1: two cells of colour 1, then an empty one; row 2: NaN, then the top.
    const float z[] = {1, 1, -1, nan, 2, 2};
    const int32_t nx = 4, ny = 3, nz = 6;
    const float lo = 2, hi = 1, empty = -1;
    bimagz_(x, y, z, &nx, &ny, &nz, &lo, &hi, &empty);
    EXPECT_EQ(log(), (strings{"polygon n=4 col=1 x=99.5,99.5,119.5,119.5 y=99.5,109.5,109.5,99.5 "
                              "rasters=100,100 100,110 120,110 120,100",
                              "polygon n=4 col=6 x=109.5,109.5,129.5,129.5 y=109.5,119.5,119.5,109.5 "
                              "rasters=110,110 110,120 130,120 130,110",
                              "seek 100 100"}));
    EXPECT_EQ(w()[col], 7);
    // Equal limits spread the colours over 3 +- 0.5: the middle colour of 6.
    log().clear();
    const float three = 3, one_cell[] = {3};
    const int32_t two = 2;
    bimagz_(x, y, one_cell, &two, &two, &nz, &three, &three, &empty);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].rfind("polygon n=4 col=3 ", 0), 0u) << log()[0];
}

}  // namespace

namespace {

TEST(Fallbacks, BrushSpinAndRefreshTellTheDriversDeveloper) {
    int32_t status = 5;
    testing::internal::CaptureStderr();
    bbrshz_(nullptr, &status);
    bspinz_();
    brfshz_();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "You cannot brush with this device driver\nThis device driver does not support spinning\n"
              "brfshz from $L/grz\n");
    EXPECT_EQ(status, 0);
    float width = 0;
    EXPECT_EQ(blengz_("abc\0de", &width, 6), 3);
}

}  // namespace
