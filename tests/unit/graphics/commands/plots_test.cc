// The matrix-drawing commands on the recording device: the cyclic styles
// and the counters a skipped series leaves alone, the star rays, the face
// outline, the levels contour chooses and a large grid of many levels, the
// limits image hands the device and the cells it clips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "../plots/device_fixture.h"
#include "command_args.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/commands.h"
#include "stats/classic/classic.h"

namespace {

using namespace kelb_test;
using namespace bgrp_word;

// Adds nothing to DeviceTest, so each test opens the recorder itself before it draws.
class Plots : public DeviceTest {};

// The values fill the matrix column by column, and v must hold nrow * ncol of them.
int32_t matrix(int32_t nrow, int32_t ncol, const std::vector<float> &v) {
    const int32_t mode = OLD_S_REAL, copy = 1;
    return alcmasr_(&mode, &nrow, &ncol, v.data(), &copy);
}

int32_t logical(bool v) {
    const int32_t mode = OLD_S_LOGICAL, one = 1, value = v ? 1 : 0;
    return alcvesl_(&mode, &one, &value, &one);
}

// Runs a command and, when it chains, the commands after it.
int32_t run(int32_t (*command)(const int32_t *), int32_t d) {
    int32_t r = command(&d);
    // Results up to 3 are status codes, 0 for success and 3 for an error, so the size test has to
    // come before r is used as an item.
    while (r > 3 && item_address(r)[DIR_CODE] == OLD_S_CHAIN) {
        const std::string next = char_address(item_address(r)[DIR_NAME]);
        int32_t again = r;
        // A chain to a command not listed here gives 3, which ends the loop and reads as a failed
        // command.
        r = next == "axes" ? zaxes_(&again) : next == "tslines" ? ztslin_(&again) : 3;
    }
    return r;
}

std::vector<drawn_line> of_kind(const char *kind) {
    std::vector<drawn_line> out;
    for (const drawn_line &l : drawn_lines())
        if (l.kind == kind) out.push_back(l);
    return out;
}

void new_plot() {
    // Type "n" sets up coordinates without drawing the data. A failed ASSERT here leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(run(zplot_, directory("plot", {{"x", reals({0, 10})}, {"y", reals({0, 10})}, {"type", text("n")}})), 0);
    // Drops what the plot and its axes logged, so a test counts only its own drawing.
    recorder_log().clear();
}

TEST_F(Plots, MatrixCurvesTakeTheirStylesInTurnAndLeaveThemAsTheyWere) {
    open_recorder();
    new_plot();
    // Known values to compare with afterwards; the call below gives its own col, lty and plotting
    // types.
    w()[col] = 1, w()[lty] = 1, w()[pch] = 1;
    const std::vector<float> y(15, 5.0f);
    // one x column for five y columns; col (1, 2) and type "pl" cycle
    int32_t d = directory("matpoints", {{"", reals({1, 2, 3})}, {"", matrix(3, 5, y)}, {"col", reals({1, 2})},
                                        {"type", text("pl")}, {"lty", reals({3})}});
    EXPECT_EQ(zmatpl_(&d), 0);
    std::vector<std::string> kinds;
    for (const drawn_line &l : drawn_lines()) kinds.push_back(l.kind);
    // Two types over five columns run p, l, p, l, p, and the two colours wrap the same way, so the
    // fifth column looks like the first.
    EXPECT_EQ(kinds, (std::vector<std::string>{"points", "lines", "points", "lines", "points"}));
    EXPECT_EQ(drawn_colours(), (std::vector<std::string>{"1", "2", "1", "2", "1"}));
    EXPECT_EQ(w()[col], 1);
    EXPECT_EQ(w()[lty], 1);
    EXPECT_EQ(w()[pch], 1);
    // matlines draws lines by default and starts no figure
    recorder_log().clear();
    // The same entry point serves both commands, and the name of the directory decides the default
    // type. Plain vectors count as one column, hence a single line.
    int32_t m = directory("matlines", {{"x", reals({1, 2, 3})}, {"y", reals({4, 5, 6})}});
    EXPECT_EQ(zmatpl_(&m), 0);
    ASSERT_EQ(drawn_lines().size(), 1u);
    EXPECT_EQ(drawn_lines()[0].kind, "lines");
}

TEST_F(Plots, ASkippedSeriesAdvancesOnlyTheTypeList) {
    open_recorder();
    new_plot();
    // Series 1 takes "l", series 2 takes "n" and is skipped, and series 3 wraps round to "l". The
    // skipped series uses up no colour, so the third is drawn in 2 and not 3.
    int32_t d = directory("tslines", {{"", reals({1, 2, 3})}, {"", reals({2, 3, 4})}, {"", reals({3, 4, 5})},
                                      {"type", text("ln")}});
    EXPECT_EQ(ztslin_(&d), 0);
    const std::vector<drawn_line> l = of_kind("lines");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].y, (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(drawn_colours(), (std::vector<std::string>{"1", "2"}));
    // Without time values the series run over 1, 2, 3.
    EXPECT_EQ(l[0].x, (std::vector<float>{1, 2, 3}));
}

TEST_F(Plots, HalfStarsPointTheirRaysOverTheUpperHalfAndAMissingValueBreaksTheOutline) {
    open_recorder();
    int32_t d = directory("stars", {{"x", matrix(1, 5, {1, 1, 1, 1, 1})}, {"full", logical(false)},
                                    {"scale", logical(false)}});
    EXPECT_EQ(zstars_(&d), 0);
    const std::vector<drawn_line> l = of_kind("lines");
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(l[0].x.size(), 5u);  // open outline
    for (int k = 0; k < 5; k++) {
        // Unscaled rays of 1 have the full length 0.5 about the centre (0.5, 0.5). Five rays over
        // the half circle are pi / 4 apart, from angle 0 to pi.
        EXPECT_NEAR(l[0].x[k], 0.5 + 0.5 * std::cos(k * M_PI / 4), 1e-5) << k;
        EXPECT_NEAR(l[0].y[k], 0.5 + 0.5 * std::sin(k * M_PI / 4), 1e-5) << k;
    }
    recorder_log().clear();
    const float na = NAN;
    d = directory("stars", {{"x", matrix(1, 5, {1, 1, na, 1, 1})}, {"scale", logical(false)}});
    EXPECT_EQ(zstars_(&d), 0);
    // full: 6 outline points with the NA ray left out, in two runs
    const std::vector<drawn_line> runs = of_kind("lines");
    // Rays 1 and 2 make the first run; rays 4 and 5 and the return to ray 1 make the second.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x.size(), 2u);
    EXPECT_EQ(runs[1].x.size(), 3u);
    // a constant column scales to 0.5: its ray is half the full length
    recorder_log().clear();
    d = directory("stars", {{"x", matrix(2, 3, {1, 2, 7, 7, 3, 4})}});
    EXPECT_EQ(zstars_(&d), 0);
    const std::vector<drawn_line> stars = of_kind("lines");
    ASSERT_EQ(stars.size(), 2u);
    for (const drawn_line &star : stars) {
        // Point 1 is the second ray, which belongs to the constant column 7, 7. Both stars are
        // measured from the same centre because each is logged in coordinates of its own.
        const double r = std::hypot(star.x[1] - 0.5, star.y[1] - 0.5);
        EXPECT_NEAR(r, 0.25, 1e-5);
    }
}

TEST_F(Plots, AFaceOfShapeZeroIsACircleOfTheRootOfItsArea) {
    open_recorder();
    // row 2: F1 = 0.6 + 0.25 * 0.8 = 0.8, F2 = 0 (the middle of its column)
    int32_t d = directory("faces", {{"x", matrix(3, 2, {0, 0.25f, 1, 0, 0.5f, 1})}});
    EXPECT_EQ(zfaces_(&d), 0);
    std::vector<drawn_line> outlines;
    for (const drawn_line &l : of_kind("lines"))
        if (l.x.size() == 20) outlines.push_back(l);
    // each face: the outline, then two eyes of 20 points
    ASSERT_EQ(outlines.size(), 9u);
    // Three lines of 20 points per face put the head outlines at 0, 3 and 6, so this is the face
    // of row 2. The index depends on the outline being drawn before the eyes.
    const drawn_line &o = outlines[3];
    for (size_t k = 0; k < o.x.size(); k++) EXPECT_NEAR(std::hypot(o.x[k], o.y[k]), std::sqrt(0.8), 1e-4) << k;
    // row 3: F2 = 1, twice as wide as high
    const drawn_line &wide = outlines[6];
    float xmax = 0, ymax = 0;
    for (size_t k = 0; k < wide.x.size(); k++) xmax = std::max(xmax, wide.x[k]), ymax = std::max(ymax, wide.y[k]);
    // Here F1 = 0.6 + 1 * 0.8 = 1.4. The half width is sqrt(2 * 1.4), about 1.67, and the half
    // height is half of that, so their product is still F1.
    EXPECT_NEAR(xmax, std::sqrt(2 * 1.4), 1e-4);
    // The tolerance is looser because an outline of 20 points need not have one at the very top.
    EXPECT_NEAR(xmax / ymax, 2, 0.02);
}

TEST_F(Plots, ContourChoosesRoundLevelsInsideTheDataAndLabelsThem) {
    open_recorder();
    rtl_test::captured_output out;
    // The data run from 0.3 to 9.7, so the round levels 2, 4, 6 and 8 lie inside while 0 and 10
    // fall outside.
    int32_t d = directory("contour", {{"", reals({1, 2})}, {"", reals({1, 2})}, {"", matrix(2, 2, {0.3f, 4, 6, 9.7f})}});
    EXPECT_GT(run(zconto_, d), -1);
    std::vector<std::string> labels;
    for (const drawn_text &t : drawn_texts())
        if (t.s.size() == 1) labels.push_back(t.s);
    for (const char *level : {"2", "4", "6", "8"}) EXPECT_NE(std::find(labels.begin(), labels.end(), level), labels.end()) << level;
    // -0.6 + 3 * 0.2 is a hair from 0 in single precision: written as 0
    recorder_log().clear();
    // With add the call draws on the existing figure, and the texts checked below are taken to be
    // level labels.
    d = directory("contour", {{"", reals({1, 2})}, {"", reals({1, 2})}, {"", matrix(2, 2, {-0.7f, 0, 0, 0.7f})},
                              {"add", logical(true)}});
    EXPECT_EQ(zconto_(&d), 0);
    labels.clear();
    for (const drawn_text &t : drawn_texts()) labels.push_back(t.s);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0"), labels.end());
    // A leftover rounding error would show up as a label with an exponent, which the search for
    // "e" catches.
    for (const std::string &l : labels) EXPECT_EQ(l.find('e'), std::string::npos) << l;
    recorder_log().clear();
    d = directory("contour", {{"", reals({1, 2})}, {"", reals({1, 2})}, {"", matrix(2, 2, {0.3f, 4, 6, 9.7f})},
                              {"labex", reals({0})}, {"add", logical(true)}});
    EXPECT_EQ(zconto_(&d), 0);
    // A labex of 0 turns off the labels but not the contour lines.
    EXPECT_TRUE(drawn_texts().empty());
    EXPECT_FALSE(of_kind("lines").empty());
}

TEST_F(Plots, ALargeGridOfManyLevelsIsDrawnWhole) {
    open_recorder();
    const int32_t n = 300;
    std::vector<float> g(n), z(static_cast<size_t>(n) * n);
    for (int32_t i = 0; i < n; i++) g[i] = static_cast<float>(i);
    // The first index runs fastest and goes along x. The surface stays between -2 and 2 and
    // repeats about every 126 cells, so a level has several separate curves.
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) z[static_cast<size_t>(j) * n + i] = std::sin(i * 0.05f) + std::cos(j * 0.05f);
    std::vector<float> levels;
    // Makes 39 levels from -1.9 to 1.9, all strictly inside the range of the surface.
    for (int k = 1; k < 40; k++) levels.push_back(-2 + k * 0.1f);
    int32_t d = directory("contour", {{"", reals(g)}, {"", reals(g)}, {"", matrix(n, n, z)}, {"v", reals(levels)},
                                      {"labex", reals({0})}, {"add", logical(true)}});
    // Must come before the contour call, because it clears the log. Its coordinates reach only
    // about 10 while the grid goes to 299, so the point count below relies on lines being logged
    // without clipping to the figure.
    new_plot();
    EXPECT_EQ(zconto_(&d), 0);
    size_t points = 0;
    for (const drawn_line &l : of_kind("lines")) {
        points += l.x.size();
        for (size_t k = 0; k < l.x.size(); k++) {
            // Points are interpolated between neighbouring grid values, so none may lie outside 0
            // to 299.
            ASSERT_TRUE(l.x[k] >= 0 && l.x[k] <= n - 1 && l.y[k] >= 0 && l.y[k] <= n - 1);
        }
    }
    // Far more than the 2000-word work space holds at once.
    EXPECT_GT(points, 20000u);
}

TEST_F(Plots, ImageHandsTheDeviceItsLimitsAndOnlyTheCellsInTheRegion) {
    open_recorder();
    int32_t d = directory("image", {{"", reals({1, 2, 3})}, {"", reals({1})}, {"", matrix(3, 1, {3, 3, 3})},
                                    {"zlim", reals({3, 3})}});
    EXPECT_GT(run(zimage_, d), -1);
    // Gives the first image line in the log, or an empty string when there is none, so the log has
    // to be cleared between two images.
    auto image_line = [] {
        for (const std::string &l : recorder_log())
            if (l.rfind("image ", 0) == 0) return l;
        return std::string();
    };
    // Three centres in x give four cell edges and one in y gives two, hence nx=4 and ny=2 for nz=3
    // cells. Equal limits of 3 are widened by 0.5 each way, and blank lies 10 below zmin: 2.5 - 10
    // = -7.5.
    EXPECT_EQ(image_line(), "image nx=4 ny=2 nz=3 zmin=2.5 zmax=3.5 blank=-7.5");
    // added over usr 0..1.8: of the cells 1..2, 2..3, 3..4 only the first
    // reaches in; over 0..2 the second touches the edge and is drawn too
    new_plot();
    w()[usr] = 0, w()[usr + 1] = 1.8f;
    d = directory("image", {{"", reals({1.5f, 2.5f, 3.5f})}, {"", reals({5})}, {"", matrix(3, 1, {1, 2, 3})},
                            {"add", logical(true)}});
    EXPECT_EQ(zimage_(&d), 0);
    // Only the cell of value 1 is handed over, yet zmin and zmax still come from the whole matrix,
    // so clipping does not change the colour scale.
    EXPECT_EQ(image_line(), "image nx=2 ny=2 nz=1 zmin=1 zmax=3 blank=-9");
    recorder_log().clear();
    w()[usr + 1] = 2;
    d = directory("image", {{"", reals({1.5f, 2.5f, 3.5f})}, {"", reals({5})}, {"", matrix(3, 1, {1, 2, 3})},
                            {"add", logical(true)}});
    EXPECT_EQ(zimage_(&d), 0);
    // Edges 1, 2 and 3 remain, with the two cells between them.
    EXPECT_EQ(image_line(), "image nx=3 ny=2 nz=2 zmin=1 zmax=3 blank=-9");
    rtl_test::captured_output out;
    // The cells end at 4, so none reaches a region that starts at 10, and the command reports an
    // error instead of drawing an empty image.
    w()[usr] = 10, w()[usr + 1] = 20;
    d = directory("image", {{"", reals({1.5f, 2.5f, 3.5f})}, {"", reals({5})}, {"", matrix(3, 1, {1, 2, 3})},
                            {"add", logical(true)}});
    EXPECT_EQ(zimage_(&d), 3);
    EXPECT_EQ(out.take_err(), "Error in image: image is not within current plot region\n");
}

}  // namespace
