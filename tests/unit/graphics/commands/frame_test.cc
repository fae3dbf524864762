// The command frame as only the engine sees it, on the recording device:
// parameters given to a call in force while it draws and back however it
// ends, the clean-up call naming the last command, the chain plot hands
// axes, a single component returned unnamed.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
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

class Frame : public DeviceTest {};

// A plot whose coordinates lines and text draw in.
void new_plot() {
    int32_t d = directory("plot", {{"x", reals({1, 2, 3})}, {"y", reals({1, 2, 3})}});
    const int32_t r = zplot_(&d);
    ASSERT_GT(r, 3);
    int32_t next = r;
    zaxes_(&next);
    recorder_log().clear();
}

TEST_F(Frame, GivenParametersHoldWhileDrawingAndComeBackHoweverTheCallEnds) {
    open_recorder();
    new_plot();
    w()[col] = 1;
    rtl_test::captured_output out;
    int32_t ok = directory("lines", {{"x", reals({1, 2, 3})}, {"col", reals({2})}});
    EXPECT_EQ(zlines_(&ok), 0);
    EXPECT_EQ(drawn_colours(), std::vector<std::string>{"2"});
    EXPECT_EQ(w()[col], 1);
    // An S error inside a service (here the plot type) unwinds the command:
    // the colour is back before the clean-up call runs.
    int32_t bad = directory("lines", {{"x", reals({1, 2, 3})}, {"col", reals({3})}, {"type", text("z")}});
    EXPECT_EQ(error_of(ev, [&] { zlines_(&bad); }), "Invalid type");
    EXPECT_EQ(w()[col], 1);
    const int32_t cleanup = 1;
    EXPECT_EQ(zlines_(&cleanup), 3);
    EXPECT_EQ(out.take_err(), "Error in lines\n");
    // The command's own error puts them back too, and draws nothing.
    recorder_log().clear();
    int32_t own = directory("points", {{"x", reals({1, 2})}, {"y", reals({1})}, {"col", reals({4})}});
    EXPECT_EQ(zlines_(&own), 3);
    EXPECT_EQ(out.take_err(), "Error in points: x and y have different lengths\n");
    EXPECT_EQ(w()[col], 1);
    EXPECT_TRUE(drawn_colours().empty());
    // mark holds for the call only.
    const float pch_before = w()[pch];
    int32_t marked = directory("points", {{"x", reals({1, 2})}, {"mark", reals({3})}});
    EXPECT_EQ(zlines_(&marked), 0);
    EXPECT_EQ(w()[pch], pch_before);
}

TEST_F(Frame, PlotChainsToAxesWithTheLabelsTheParametersAndWhatItDidNotUse) {
    open_recorder();
    w()[lty] = 1;
    int32_t d = directory("plot", {{"x", reals({1, 2, 3})}, {"lty", reals({2})}, {"main", text("m")}});
    const int32_t r = zplot_(&d);
    ASSERT_GT(r, 3);
    const int32_t *h = item_address(r);
    EXPECT_EQ(h[DIR_CODE], OLD_S_CHAIN);
    EXPECT_STREQ(char_address(h[DIR_NAME]), "axes");
    std::vector<std::string> names;
    for (int32_t i = 1; i <= h[DIR_COUNT]; i++) names.push_back(name_of(gtenty_(&r, &i)));
    EXPECT_EQ(names, (std::vector<std::string>{"xlab", "ylab", "PAR", "main"}));
    EXPECT_EQ(w()[lty], 2);  // in force for axes, which puts it back
    int32_t next = r;
    EXPECT_EQ(zaxes_(&next), 0);
    EXPECT_EQ(w()[lty], 1);
    EXPECT_GE(w()[used], 0.5f);
}

TEST_F(Frame, AxesReturnsWhatItDoesNotTakeOneComponentUnnamed) {
    open_recorder();
    new_plot();
    int32_t one = directory("axes", {{"main", text("a")}, {"foo", reals({3})}});
    const int32_t r1 = zaxes_(&one);
    ASSERT_GT(r1, 3);
    const int32_t first = 1;
    EXPECT_EQ(item_address(r1)[DIR_COUNT], 1);
    EXPECT_EQ(item_address(gtenty_(&r1, &first))[0], 0);
    int32_t two = directory("axes", {{"foo", reals({3})}, {"bar", reals({4})}});
    const int32_t r2 = zaxes_(&two);
    ASSERT_GT(r2, 3);
    EXPECT_EQ(name_of(gtenty_(&r2, &first)), "foo");
    int32_t none = directory("axes", {{"main", text("a")}});
    EXPECT_EQ(zaxes_(&none), 0);
}

TEST_F(Frame, LookupMessages) {
    open_recorder();
    new_plot();
    rtl_test::captured_output out;
    // A name longer than the message line is cut, not written past it.
    const std::string long_name(400, 'q');
    int32_t d = directory("lines", {{"x", reals({1, 2})}, {long_name.c_str(), reals({1})}});
    EXPECT_EQ(zlines_(&d), 3);
    const std::string line = out.take_err();
    EXPECT_EQ(line.rfind("Error in lines: Invalid argument name: qqq", 0), 0u);
    EXPECT_LE(line.size(), 257u);
    int32_t amb = directory("segments", {{"x", reals({1})}, {"", reals({1})}, {"", reals({1})}, {"", reals({1})}});
    EXPECT_NE(error_of(ev, [&] { zsegme_(&amb); }), "(no error)");
    EXPECT_EQ(out.take_err(), "");
    EXPECT_TRUE(drawn_colours().empty());
}

TEST_F(Frame, SegmentsMarkTheFigureDrawnIn) {
    open_recorder();
    new_plot();
    w()[used] = 0;
    int32_t d = directory("segments", {{"", reals({1, 2})}, {"", reals({1, 2})}, {"", reals({2, 3})}, {"", reals({2, 3})}});
    EXPECT_EQ(zsegme_(&d), 0);
    EXPECT_EQ(w()[used], 1);
}

// Normal quantiles of 0.1, 0.5 and 0.9 (scipy.stats.norm.ppf); the axis's
// quantile formula is good to 4.5e-4.  The recorder logs user coordinates.
TEST_F(Frame, NormalProbabilityAxisPlacesTheProbabilitiesAtTheirQuantiles) {
    open_recorder();
    int32_t d = directory("plot", {{"x", reals({-3, 3})}, {"y", reals({0, 1})}});
    int32_t next = zplot_(&d);
    zaxes_(&next);
    log().clear();
    int32_t a = directory("axis", {{"", reals({1})}, {"at", reals({0.9f, 0.1f, 0.5f})}, {"distn", text("norm")}});
    EXPECT_EQ(zaxis_(&a), 0);
    const struct {
        const char *label;
        double quantile;
    } expected[] = {{"0.1", -1.2815515655446004}, {"0.5", 0.0}, {"0.9", 1.2815515655446004}};
    const std::vector<drawn_text> drawn = drawn_texts();
    ASSERT_EQ(drawn.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(drawn[i].s, expected[i].label);
        EXPECT_NEAR(drawn[i].x, expected[i].quantile, 4.5e-4) << drawn[i].s;
    }
}

}  // namespace
