// The charts on the recording device: box extents on the horizontal range
// 0 to 100 for equal, given, square-root and shrunk widths, notched
// outlines, outliers as lines or marks, the axis left out, the lengths bxp
// refuses before the figure starts; the bar plot legend listing the top
// component first; the legend's boxes as its arguments ask, and two x
// values with one y drawn as the one-point form.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "../plots/device_fixture.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/commands.h"
#include "stats/classic/classic.h"

namespace {

using namespace kelb_test;

class ChartDrawing : public DeviceTest {};

using args = std::vector<std::pair<const char *, int32_t>>;

// A directory of (name, entry) components (an empty name: unnamed) named
// like the function ("" for a list); with `reference` the entry that
// designates it.
int32_t directory(const char *function, const args &list, bool reference = false) {
    const int32_t n = static_cast<int32_t>(list.size()), name = old_s_string(function), zero = 0;
    int32_t d = alcdir_(&n, &name, &zero);
    for (int32_t i = 0; i < n; i++) {
        const char *arg = list[static_cast<size_t>(i)].first;
        item_address(list[static_cast<size_t>(i)].second)[0] = *arg ? old_s_string(arg) : 0;
        const int32_t k = i + 1;
        putel_(&d, &k, &list[static_cast<size_t>(i)].second);
    }
    if (!reference) return d;
    const int32_t mode = OLD_S_REFERENCE;
    return ientry_(&zero, &mode, &zero, &d);
}

int32_t list_of(const args &list) { return directory("", list, true); }

int32_t reals(std::initializer_list<float> v) {
    const int32_t mode = OLD_S_REAL, n = static_cast<int32_t>(v.size()), copy = 1;
    return alcvesr_(&mode, &n, v.begin(), &copy);
}

int32_t text(std::initializer_list<const char *> v) {
    std::vector<int32_t> s;
    for (const char *t : v) s.push_back(old_s_string(t));
    const int32_t mode = OLD_S_CHARACTER, n = static_cast<int32_t>(s.size()), copy = 1;
    return alcvesc_(&mode, &n, s.data(), &copy);
}

int32_t flag(bool on) {
    const int32_t mode = OLD_S_LOGICAL, one = 1, v = on ? 1 : 0;
    return alcvesl_(&mode, &one, &v, &one);
}

// The x extents {left, right} of the rectangles the recorder drew as
// closed five-point polylines (box outlines, and the frame with axes).
std::vector<std::pair<float, float>> outlines() {
    std::vector<std::pair<float, float>> out;
    for (const std::string &l : recorder_log()) {
        float x[5];
        if (std::sscanf(l.c_str(), "lines n=5 col=%*s x=%f,%f,%f,%f,%f", &x[0], &x[1], &x[2], &x[3], &x[4]) == 5)
            if (x[0] == x[1] && x[2] == x[3] && x[4] == x[0] && x[0] != x[2]) out.emplace_back(x[0], x[2]);
    }
    return out;
}

int count(const char *head) {
    int n = 0;
    for (const std::string &l : recorder_log()) n += l.rfind(head, 0) == 0;
    return n;
}

// bxp of the statistics list z, with medpch and outpch and the further
// style components, and the further arguments of the call.
int32_t run_bxp(int32_t z, const args &style, const args &extra) {
    args s{{"medpch", reals({8})}, {"outpch", reals({8})}};
    s.insert(s.end(), style.begin(), style.end());
    args a{{"z", z}, {"style", list_of(s)}};
    a.insert(a.end(), extra.begin(), extra.end());
    int32_t d = directory("bxp", a);
    recorder_log().clear();
    return zbxp_(&d);
}

int32_t stats_of(int32_t boxes) {
    std::vector<float> v;
    for (int32_t k = 0; k < boxes; k++)
        for (float s : {5.0f, 4.0f, 3.0f, 2.0f, 1.0f}) v.push_back(s + static_cast<float>(k));
    const int32_t mode = OLD_S_REAL, rows = 5, copy = 1;
    return alcmasr_(&mode, &rows, &boxes, v.data(), &copy);
}

TEST_F(ChartDrawing, BoxesFillTheRangeByTheirWidths) {
    open_recorder();
    const struct {
        const char *what;
        int32_t boxes;
        float boxwex;
        std::vector<float> width;   // empty: not given
        std::vector<int32_t> n;     // with varwidth
        std::vector<std::pair<float, float>> expected;
    } cases[] = {
        {"one box", 1, 1, {}, {}, {{16.6667f, 83.3333f}}},
        {"two equal", 2, 1, {}, {}, {{11.1111f, 44.4444f}, {55.5556f, 88.8889f}}},
        {"given widths 1 and 3", 2, 1, {1, 3}, {}, {{11.1111f, 27.7778f}, {38.8889f, 88.8889f}}},
        {"varwidth n 4 and 16", 2, 1, {}, {4, 16}, {{11.1111f, 33.3333f}, {44.4444f, 88.8889f}}},
        {"boxwex halves", 1, 0.5f, {}, {}, {{33.3333f, 66.6667f}}},
    };
    for (const auto &c : cases) {
        args z{{"stats", stats_of(c.boxes)}}, extra{{"axes", flag(false)}};
        if (!c.n.empty()) {
            const int32_t mode = OLD_S_INTEGER, len = static_cast<int32_t>(c.n.size()), copy = 1;
            z.push_back({"n", alcvesi_(&mode, &len, c.n.data(), &copy)});
            extra.push_back({"varwidth", flag(true)});
        }
        if (!c.width.empty()) {
            const int32_t mode = OLD_S_REAL, len = static_cast<int32_t>(c.width.size()), copy = 1;
            extra.push_back({"width", alcvesr_(&mode, &len, c.width.data(), &copy)});
        }
        const int32_t r = run_bxp(list_of(z), {{"boxwex", reals({c.boxwex})}}, extra);
        ASSERT_GT(r, 3) << c.what;
        const auto got = outlines();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-3) << c.what;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-3) << c.what;
        }
    }
}

TEST_F(ChartDrawing, NotchesOutliersAndAxes) {
    open_recorder();
    // notched: each side a five-point polyline through the notch limits,
    // no rectangle outline
    int32_t z = list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"conf", reals({3.5f, 2.5f})}});
    ASSERT_GT(run_bxp(z, {{"confint", flag(true)}, {"confnotch", flag(true)}}, {{"axes", flag(false)}}), 3);
    EXPECT_TRUE(outlines().empty());
    int sides = 0;
    for (const std::string &l : recorder_log())
        sides += l.rfind("lines n=5", 0) == 0 && l.find("y=4,3.5,3,2.5,2 ") != std::string::npos;
    EXPECT_EQ(sides, 2);
    // outliers as lines as wide as the box (outwex 1), or as marks
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"out", reals({9, 0})}, {"group", reals({1, 1})}});
    ASSERT_GT(run_bxp(z, {{"outline", flag(true)}}, {{"axes", flag(false)}}), 3);
    float x0 = 0, y0 = 0, x1 = 0;
    for (const std::string &l : recorder_log())
        if (l.rfind("segments", 0) == 0) std::sscanf(l.c_str(), "segments n=2 x0=%f,%*f y0=%f,%*f x1=%f", &x0, &y0, &x1);
    EXPECT_NEAR(x0, 16.6667f, 1e-3);
    EXPECT_NEAR(x1, 83.3333f, 1e-3);
    EXPECT_EQ(y0, 9);
    EXPECT_EQ(count("points"), 0);
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"out", reals({9, 0})}, {"group", reals({1, 1})}});
    ASSERT_GT(run_bxp(z, {{"outchar", flag(true)}}, {{"axes", flag(false)}}), 3);
    EXPECT_EQ(count("segments"), 0);
    EXPECT_GE(count("points"), 1);
    // the value axis and frame, or neither
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}});
    ASSERT_GT(run_bxp(z, {}, {}), 3);
    EXPECT_GT(count("text"), 0);
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}});
    ASSERT_GT(run_bxp(z, {}, {{"axes", flag(false)}}), 3);
    EXPECT_EQ(count("text"), 0);
}

TEST_F(ChartDrawing, WrongLengthsAreRefusedBeforeTheFigureStarts) {
    open_recorder();
    rtl_test::captured_output out;
    bgrp()[bgrp_word::lty] = 1;
    const struct {
        int32_t z;
        const char *message;
    } cases[] = {
        {list_of({{"stats", reals({5, 4, 3, 2})}}), "stats must hold 5 values for each box"},
        {list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"conf", reals({1})}}), "conf must hold 2 values for each box"},
        {list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"out", reals({9})}}), "out and group must have the same length"},
        {list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"out", reals({9})}, {"group", reals({0})}}),
         "group values must lie between 1 and the number of boxes"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run_bxp(c.z, {}, {{"lty", reals({3})}}), 3) << c.message;
        EXPECT_EQ(out.take_err(), std::string("Error in bxp: ") + c.message + "\n");
        EXPECT_EQ(count("eject"), 0) << c.message;
        EXPECT_EQ(recorder_log().size(), 0u) << c.message;
        EXPECT_EQ(bgrp()[bgrp_word::lty], 1) << c.message;
    }
}

// Two components of one bar, filled in colours 2 and 3: the legend's
// entries run from the top, so upright bars list the upper component
// first; horizontal bars keep the order.
TEST_F(ChartDrawing, BarLegendListsTheTopComponentFirst) {
    open_recorder();
    for (bool horiz : {false, true}) {
        const int32_t mode = OLD_S_REAL, rows = 2, cols = 1, copy = 1;
        const float h[2] = {1, 2};
        int32_t d = directory("barplot", {{"height", alcmasr_(&mode, &rows, &cols, h, &copy)},
                                          {"optargs", list_of({{"legend", text({"lower", "upper"})}})},
                                          {"style", list_of({{"col", reals({2, 3})}, {"density", reals({0})},
                                                             {"horiz", flag(horiz)}, {"axes", flag(false)}})}});
        log().clear();
        ASSERT_GT(zbarpl_(&d), 3);
        std::vector<std::string> order;
        float previous_y = 1e30f;
        for (const drawn_text &t : drawn_texts()) {
            order.push_back(t.s);
            EXPECT_LT(t.y, previous_y);
            previous_y = t.y;
        }
        EXPECT_EQ(order, horiz ? (std::vector<std::string>{"lower", "upper"})
                               : (std::vector<std::string>{"upper", "lower"}));
    }
}

// The lines of a legend call on a fresh plot (no background).
std::vector<std::string> legend_lines(const args &extra, int32_t x) {
    args a{{"", x}, {"", reals({3})}, {"legend", text({"a", "b"})}, {"background", reals({-999999})}};
    a.insert(a.end(), extra.begin(), extra.end());
    int32_t d = directory("legend", a);
    recorder_log().clear();
    EXPECT_EQ(zlegen_(&d), 0);
    return recorder_log();
}

int count_in(const std::vector<std::string> &lines, const char *head) {
    int n = 0;
    for (const std::string &l : lines) n += l.rfind(head, 0) == 0;
    return n;
}

TEST_F(ChartDrawing, LegendBoxesAsAsked) {
    open_recorder();
    int32_t p = directory("plot", {{"x", reals({1, 2, 3})}});
    int32_t next = zplot_(&p);
    ASSERT_GT(next, 3);
    const struct {
        const char *what;
        args extra;
        int polygons, frames;  // solid boxes, and rectangles of segments (4 each)
        bool shaded;
    } cases[] = {
        {"text only", {}, 0, 1, false},
        {"fill only: solid", {{"fill", reals({2})}}, 2, 3, false},
        {"angle only: shaded", {{"angle", reals({30})}}, 0, 3, true},
        {"density -1: empty boxes", {{"density", reals({-1})}}, 0, 3, false},
        {"two x, one y", {}, 0, 1, false},
    };
    const std::vector<std::string> one_point = legend_lines({}, reals({1}));
    for (const auto &c : cases) {
        const bool two_x = std::string(c.what) == "two x, one y";
        const std::vector<std::string> lines = legend_lines(c.extra, two_x ? reals({1, 2}) : reals({1}));
        EXPECT_EQ(count_in(lines, "polygon"), c.polygons) << c.what;
        EXPECT_EQ(count_in(lines, "segments"), 4 * c.frames) << c.what;
        EXPECT_EQ(count_in(lines, "lines") > 0, c.shaded) << c.what;
        EXPECT_EQ(count_in(lines, "text"), 2) << c.what;
        if (c.extra.empty()) {
            EXPECT_EQ(lines, one_point) << c.what;
        }
    }
}

}  // namespace
