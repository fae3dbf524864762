// Points with counts, transformed lines, the integer segment buffer and
// the logo, read back from the recording device's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/plot_types.h"
#include "graphics/plots/recording_device.h"
#include "graphics/plots/transformed_lines.h"

namespace {

using namespace bgrp_word;
using strings = std::vector<std::string>;

// Runs the plotting entry points against a recording device and compares what it logged with what
// should have been drawn. SetUp brings up the engine and then opens the recorder, so a test starts
// with an empty log; later calls append to it, and a test that draws again clears it first. The
// inputs a routine takes from graphics state are written through w(), an array of floats indexed
// by the bgrp_word names. Where the number of points is enough, calls() boils the log down; where
// coordinates matter, the raw line is searched or parsed.
class Transformed : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
    }
    // The leading words of each logged call: "lines n=10", "text", ...
    static strings calls() {
        // Point records are cut at their second blank, so "lines n=10 x=0,..." becomes "lines
        // n=10"; without a second blank the whole line is kept. Text records keep everything from
        // string= on. Other records, such as polygon or eject, are dropped, so tests of those read
        // log() itself.
        strings out;
        for (const std::string &l : log()) {
            if (l.rfind("lines", 0) == 0 || l.rfind("segments", 0) == 0 || l.rfind("points", 0) == 0)
                out.push_back(l.substr(0, l.find(' ', l.find(' ') + 1)));
            else if (l.rfind("text", 0) == 0)
                out.push_back("text " + l.substr(l.find("string=")));
        }
        return out;
    }
};

TEST_F(Transformed, PointsSharingACellAreCounted) {
    // Cells are 0.1 on a side. The first three points fall into one cell and are replaced by the
    // text "3"; the fourth is alone and stays a point. The count is logged before the single
    // point.
    w()[cxy] = 0.1f, w()[cxy + 1] = 0.1f;
    const float x[] = {0.5f, 0.52f, 0.51f, 0.9f}, y[] = {0.5f, 0.51f, 0.52f, 0.9f};
    const int32_t n = 4;
    npntsz_(x, y, &n);
    EXPECT_EQ(calls(), (strings{"text string=\"3\" n=1 adj=0.5", "points n=1"}));
    // A grid of 10^10 cells across: 32-bit keys would wrap and mix cells.
    // (The points stay within reach of the page, which the device draws.)
    log().clear();
    // 100 / 1e-8 is 10^10 cells, beyond the 2^32 (about 4.3e9) values of a 32-bit key. The last
    // two points coincide at (0, 100), so exactly one count, "2", is due and the other corners
    // remain points.
    w()[cxy] = 1e-8f, w()[cxy + 1] = 1e-8f;
    const float fx[] = {0, 100, 0, 0}, fy[] = {0, 0, 100, 100};
    npntsz_(fx, fy, &n);
    EXPECT_EQ(calls(), (strings{"points n=1", "points n=1", "text string=\"2\" n=1 adj=0.5"}));
}

// The transform takes its value by pointer, as the plotting routines pass arguments. It is handed
// over for both axes below, so the log shows which axis the mode really transforms.
float doubled(const float *v) { return 2 * *v; }

TEST_F(Transformed, TransformedLinesJoinTheirChunks) {
    std::vector<float> x(25), y(25);
    for (int i = 0; i < 25; i++) x[static_cast<size_t>(i)] = static_cast<float>(i), y[static_cast<size_t>(i)] = 1;
    const int32_t n = 25, mode = 1;
    // Chunks hold 10 points and neighbours share one, or the line would have gaps: points 0-9,
    // 9-18 and 18-24 make 10 + 10 + 7 = 27, two more than the 25 given. Point 9 doubled is the 18
    // that opens the second chunk.
    lintfz_(x.data(), y.data(), &n, &mode, doubled, doubled);
    EXPECT_EQ(calls(), (strings{"lines n=10", "lines n=10", "lines n=7"}));
    // The second chunk starts at the first one's last point, x doubled, y not.
    EXPECT_NE(log()[1].find(" x=18,20,"), std::string::npos) << log()[1];
    EXPECT_NE(log()[1].find(" y=1,1,"), std::string::npos) << log()[1];
    log().clear();
    // Points need no joining, so nothing is repeated between chunks: 10 + 10 + 5 = 25.
    pnttfz_(x.data(), y.data(), &n, &mode, doubled, doubled);
    const strings p = calls();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2], "points n=5");
}

TEST_F(Transformed, IntegerSegmentsAreDrawnTwentyAtATime) {
    for (int32_t i = 0; i < 45; i++) {
        const int32_t a = i, b = i + 1;
        isegs_(&a, &a, &b, &b);
    }
    // Of the 45 segments, 40 have gone out in two full batches; the last 5 stay in the buffer
    // until isegf_ is called.
    EXPECT_EQ(calls(), (strings{"segments n=20", "segments n=20"}));
    isegf_();
    // The second flush finds an empty buffer and must log nothing, not even a record with n=0.
    isegf_();
    EXPECT_EQ(calls(), (strings{"segments n=20", "segments n=20", "segments n=5"}));
}

TEST_F(Transformed, TheLogoIsSymmetricInItsFrame) {
    const float x = 0.5f, y = 0.5f, size = 2;
    slogo_(&x, &y, &size);
    EXPECT_EQ(calls(), (strings{"lines n=44", "lines n=5"}));
    float x0, y0, x1, y1;
    const std::string &curve = log()[0];
    // The ends of the curve are cut out of the log line: a first value follows its label, and a
    // last value follows the last comma before the next label (y= closes the x list, rasters=
    // closes the y list).
    ASSERT_EQ(std::sscanf(curve.c_str() + curve.find(" x=") + 3, "%f", &x0), 1);
    ASSERT_EQ(std::sscanf(curve.c_str() + curve.rfind(",", curve.find(" y=")) + 1, "%f", &x1), 1);
    ASSERT_EQ(std::sscanf(curve.c_str() + curve.find(" y=") + 3, "%f", &y0), 1);
    ASSERT_EQ(std::sscanf(curve.c_str() + curve.rfind(",", curve.find(" rasters=")) + 1, "%f", &y1), 1);
    // End points mirrored about the centre add up to twice the centre, here 1 on both axes.
    EXPECT_NEAR(x0 + x1, 2 * x, 1e-5);
    EXPECT_NEAR(y0 + y1, 2 * y, 1e-5);
    EXPECT_LT(std::fabs(x1 - x), 0.46f * size * w()[em] + 1e-6f);
}

TEST_F(Transformed, GridsDrawTheirLinesAndOnlyPositiveTickCounts) {
    w()[usr] = 0, w()[usr + 1] = 1, w()[usr + 2] = 0, w()[usr + 3] = 1;
    zscalz_();
    const int32_t nx = 2, ny = 3, fine = 1, none = 0, two = 2, one = 1;
    // Three rows are bounded by 4 lines and two columns by 3. With both tick counts zero, just the
    // two single corner ticks follow.
    gridz_(&nx, &ny, &fine, &none, &none);
    EXPECT_EQ(calls(), (strings{"segments n=4", "segments n=3", "segments n=1", "segments n=1"}));
    log().clear();
    gridz_(&nx, &ny, &fine, &two, &one);
    // Corner tick, 2 x 3 cells of one tick, corner tick, 3 x 2 cells of two.
    const strings g = calls();
    // Indices 0 and 1 are the grid lines, 2 a corner tick, 3-8 the cells of one tick, 9 the other
    // corner tick and 10-15 the cells of two. So g[3] and g[10] are the first cell of each group.
    ASSERT_EQ(g.size(), 2u + 1 + 6 + 1 + 6);
    EXPECT_EQ(g[3], "segments n=1");
    EXPECT_EQ(g[10], "segments n=2");
    EXPECT_FLOAT_EQ(w()[xpd], 0);
}

TEST_F(Transformed, ArrowHeadsMeetTheShaftAtFortyFiveDegrees) {
    w()[uin] = 1, w()[uin + 1] = 1;
    const float x0 = 0, y0 = 0, x1 = 1, y1 = 0, size = 0.2f;
    const int32_t yes = 1, no = 0;
    // On a unit shaft, size 0.2 puts the barb ends 0.1 behind the tip and 0.1 to either side,
    // which is 45 degrees. With the first flag set the head stays open: one line runs along the
    // shaft and back one barb, a second draws the other barb.
    zarowz_(&x0, &y0, &x1, &y1, &size, &yes, &no);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_NE(log()[0].find("x=0,1,0.9 y=0,0,-0.1 "), std::string::npos) << log()[0];
    EXPECT_NE(log()[1].find("x=0.9,1 y=0.1,0 "), std::string::npos) << log()[1];
    log().clear();
    // With the flag off, a single line goes to the tip, round both barb ends and back to the tip,
    // closing the head.
    zarowz_(&x0, &y0, &x1, &y1, &size, &no, &no);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("x=0,1,0.9,0.9,1 y=0,0,-0.1,0.1,0 "), std::string::npos) << log()[0];
    log().clear();
    // A shaft of no length has no direction for a head, so nothing is drawn.
    zarowz_(&x0, &y0, &x0, &y0, &size, &no, &no);
    EXPECT_TRUE(log().empty());
}

TEST_F(Transformed, StackedBarPiecesAreFilledCutOrShaded) {
    w()[usr] = 0, w()[usr + 1] = 4, w()[usr + 2] = 0, w()[usr + 3] = 4;
    zscalz_();
    w()[col] = 1;
    // One bar at 1 of width 1: tops 2 and 5 (solid, the second cut at the
    // user limit 4), then a piece down to -1 shaded, and one not drawn.
    const float z[] = {2, 5, -1, -2}, centre = 1, width = 1;
    const float colour[] = {3, 4, 5, 6}, angle[] = {0, 0, 0, 0}, density[] = {0, 0, 2, -1};
    const int32_t nrow = 4, ncol = 1, vertical = 0;
    // Density picks the treatment: 0 fills a polygon, 2 shades with lines, -1 draws nothing. The
    // second piece starts at the first one's top, 2, and would reach 5 but for the limit.
    bhtchz_(z, &nrow, &ncol, &centre, &width, &vertical, nullptr, colour, angle, density);
    ASSERT_GT(log().size(), 3u);
    EXPECT_EQ(log()[0].rfind("polygon n=4 col=3 x=0.5,1.5,1.5,0.5 y=0,0,2,2 ", 0), 0u) << log()[0];
    EXPECT_EQ(log()[1].rfind("polygon n=4 col=4 x=0.5,1.5,1.5,0.5 y=2,2,4,4 ", 0), 0u) << log()[1];
    // The remaining records must all carry colour 5, which also shows that the undrawn piece,
    // colour 6, left no trace.
    for (size_t i = 2; i < log().size(); i++) EXPECT_EQ(log()[i].rfind("lines n=2 col=5 ", 0), 0u) << log()[i];
    EXPECT_EQ(w()[col], 1);
}

// The values after label= in a recorder line, up to the next blank.
std::vector<float> listed(const std::string &line, const char *label) {
    std::vector<float> out;
    // The leading blank keeps a short label such as x from matching the end of a longer one. "
    // x=0,1,0.9 " gives {0, 1, 0.9}; a missing label gives an empty list, which the callers' size
    // checks catch.
    size_t at = line.find(std::string(" ") + label + "=");
    if (at == std::string::npos) return out;
    const char *p = line.c_str() + at + std::strlen(label) + 2;
    for (;;) {
        char *end = nullptr;
        out.push_back(std::strtof(p, &end));
        if (*end != ',') break;
        p = end + 1;
    }
    return out;
}

// Arrows are drawn in plot inches, so the head is a tenth of the arrow
// and its barbs meet the shaft at 45 degrees whatever the aspect.
TEST_F(Transformed, ArrowsAreDrawnInPlotInches) {
    w()[usr] = 0, w()[usr + 1] = 10, w()[usr + 2] = 0, w()[usr + 3] = 5;
    zscalz_();
    const std::vector<float> before(w() + usr, w() + usr + 4);
    const float px = w()[pin], py = w()[pin + 1];
    const float x1[] = {0, 5}, y1[] = {0, 0}, x2[] = {10, 5}, y2[] = {0, 5};
    const int32_t n = 2;
    log().clear();
    arowsz_(x1, y1, x2, y2, &n);
    ASSERT_EQ(log().size(), 2u);
    struct arrow_case {
        std::vector<float> x, y;
    } want[] = {
        {{0, px, 0.9f * px, 0.9f * px, px}, {0, 0, -0.1f * px, 0.1f * px, 0}},
        {{px / 2, px / 2, px / 2 + 0.1f * py, px / 2 - 0.1f * py, px / 2}, {0, py, 0.9f * py, 0.9f * py, py}},
    };
    for (size_t i = 0; i < 2; i++) {
        const std::vector<float> x = listed(log()[i], "x"), y = listed(log()[i], "y");
        ASSERT_EQ(x.size(), 5u) << log()[i];
        ASSERT_EQ(y.size(), 5u) << log()[i];
        for (size_t k = 0; k < 5; k++) {
            EXPECT_NEAR(x[k], want[i].x[k], 1e-4) << "arrow " << i << " point " << k;
            EXPECT_NEAR(y[k], want[i].y[k], 1e-4) << "arrow " << i << " point " << k;
        }
    }
    // The user limits must read the same after the call, though the drawing is in inches.
    EXPECT_EQ(std::vector<float>(w() + usr, w() + usr + 4), before);
    log().clear();
    const int32_t none = 0;
    arowsz_(x1, y1, x2, y2, &none);
    EXPECT_TRUE(log().empty());
}

TEST_F(Transformed, FrameStartsAPageAndTheFirstFigure) {
    struct frame_case {
        float rows, columns;
        char type;
        bool reset;  // the figure position goes back to row 1, column 1
    } cases[] = {{2, 3, 'r', true}, {2.7f, 1, 'c', true}, {1, 1, 'r', false}, {2, 2, 'x', false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns << " '" << c.type << "'");
        // Row 2, column 1 is current at the start, so a reset shows in the row alone. The 2.7 rows
        // of the second case must come out as 2, while cases without a reset keep their numbers
        // untouched.
        w()[mfg] = 2, w()[mfg + 1] = 1, w()[mfg + 2] = c.rows, w()[mfg + 3] = c.columns;
        w()[fty] = c.type, w()[used] = 1;
        const float frames = w()[frm];
        log().clear();
        framez_();
        EXPECT_EQ(std::count(log().begin(), log().end(), "eject"), 1);
        EXPECT_EQ(w()[used], 0);
        EXPECT_EQ(w()[frm], frames + 1);
        EXPECT_EQ(w()[mfg], c.reset ? 1 : 2);
        EXPECT_EQ(w()[mfg + 1], 1);
        EXPECT_EQ(w()[mfg + 2], c.reset ? std::trunc(c.rows) : c.rows);
    }
}

}  // namespace
