// The box-plot drawing on the recording device: box extents on the
// horizontal range 0 to 100 for equal, given, square-root and shrunk
// widths, notched outlines, outliers as lines or marks, the axis left out,
// and the lengths bxp refuses before the figure starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../ffi/rtl_support.h"
#include "../grz/device_fixture.h"
#include "ffi/index_memory.h"
#include "ffi/old_s.h"
#include "graphics/bgrp.h"
#include "oldcmd/commands.h"
#include "statlib/command_args.h"

namespace {

using namespace kelb_test;

// Drives the box-plot command through its argument directory and reads the drawing back as text.
// The small builders turn numbers, flags and named lists into engine entries; run_bxp joins them
// into one call, empties the recorder log and runs zbxp_, and outlines and count then search that
// log. The recorder must be open before a run, and each log check speaks only for the latest one.
// The tests take a result above 3 as a drawn plot and exactly 3 as a refusal.
class BoxPlotDrawing : public DeviceTest {};

using args = std::initializer_list<std::pair<const char *, int32_t>>;

// The argument name is written into slot 0 of the entry itself, with 0 for an unnamed argument, so
// one entry cannot carry two names at a time. Elements are numbered from 1, hence i is raised
// before putel_ takes its address.
int32_t directory(const char *function, args list) {
    const int32_t n = static_cast<int32_t>(list.size()), name = old_s_string(function), zero = 0;
    int32_t d = alcdir_(&n, &name, &zero);
    int32_t i = 0;
    for (auto &[arg, entry] : list) {
        item_address(entry)[0] = *arg ? old_s_string(arg) : 0;
        ++i;
        putel_(&d, &i, &entry);
    }
    return d;
}

int32_t list_of(args list) {
    // A directory's elements are entries, so the finished directory is wrapped in a reference
    // entry; that lets a whole list, such as z, stand as one argument of the call.
    const int32_t d = directory("", list), reference = OLD_S_REFERENCE, zero = 0;
    return ientry_(&zero, &reference, &zero, &d);
}

int32_t reals(std::initializer_list<float> v) {
    // The entry outlives the array behind the initializer list, so copy is passed as 1.
    const int32_t mode = OLD_S_REAL, n = static_cast<int32_t>(v.size()), copy = 1;
    return alcvesr_(&mode, &n, v.begin(), &copy);
}

int32_t flag(bool on) {
    // v ends with this call too; the last argument is the same copy flag that reals passes, here
    // sharing the variable that holds the length.
    const int32_t mode = OLD_S_LOGICAL, one = 1, v = on ? 1 : 0;
    return alcvesl_(&mode, &one, &v, &one);
}

// The x extents {left, right} of the rectangles the recorder drew as
// closed five-point polylines (box outlines, and the frame with axes).
std::vector<std::pair<float, float>> outlines() {
    std::vector<std::pair<float, float>> out;
    for (const std::string &l : graphics_st().recorder_log) {
        float x[5];
        // The skipped colour word does not count as a conversion, so 5 means all x values were
        // read. A closed box runs left, left, right, right, left, which makes x[0] and x[2] its
        // sides. A notched side also has five points but does not close this way, and x[0] != x[2]
        // drops shapes without width.
        if (std::sscanf(l.c_str(), "lines n=5 col=%*s x=%f,%f,%f,%f,%f", &x[0], &x[1], &x[2], &x[3], &x[4]) == 5)
            if (x[0] == x[1] && x[2] == x[3] && x[4] == x[0] && x[0] != x[2]) out.emplace_back(x[0], x[2]);
    }
    return out;
}

int count(const char *head) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the record, so a head
    // that appears later in a line is not counted.
    for (const std::string &l : graphics_st().recorder_log) n += l.rfind(head, 0) == 0;
    return n;
}

int32_t run_bxp(int32_t z, args style, args extra) {
    // Both plotting characters are set in every run; the caller's own style entries follow them in
    // the same list.
    std::vector<std::pair<const char *, int32_t>> s{{"medpch", reals({8})}, {"outpch", reals({8})}};
    s.insert(s.end(), style.begin(), style.end());
    const int32_t sn = static_cast<int32_t>(s.size()), name = old_s_string(""), zero = 0;
    int32_t sd = alcdir_(&sn, &name, &zero);
    for (int32_t i = 0; i < sn; i++) {
        item_address(s[i].second)[0] = old_s_string(s[i].first);
        const int32_t k = i + 1;
        putel_(&sd, &k, &s[i].second);
    }
    const int32_t reference = OLD_S_REFERENCE;
    const int32_t style_entry = ientry_(&zero, &reference, &zero, &sd);
    std::vector<std::pair<const char *, int32_t>> a{{"z", z}, {"style", style_entry}};
    a.insert(a.end(), extra.begin(), extra.end());
    const int32_t an = static_cast<int32_t>(a.size()), bxp = old_s_string("bxp");
    int32_t d = alcdir_(&an, &bxp, &zero);
    for (int32_t i = 0; i < an; i++) {
        item_address(a[i].second)[0] = old_s_string(a[i].first);
        const int32_t k = i + 1;
        putel_(&d, &k, &a[i].second);
    }
    // Emptied as the last step before the call, so whatever the log holds afterwards was drawn by
    // this call, and an empty log means nothing was drawn.
    graphics_st().recorder_log.clear();
    return zbxp_(&d);
}

int32_t stats_of(int32_t boxes) {
    // The values are laid out box by box, five at a time and from high to low: box 0 gets 5, 4, 3,
    // 2, 1 and box 1 gets 6, 5, 4, 3, 2.
    std::vector<float> v;
    for (int32_t k = 0; k < boxes; k++)
        for (float s : {5.0f, 4.0f, 3.0f, 2.0f, 1.0f}) v.push_back(s + static_cast<float>(k));
    const int32_t mode = OLD_S_REAL, rows = 5, copy = 1;
    return alcmasr_(&mode, &rows, &boxes, v.data(), &copy);
}

// In the cases with boxwex 1 the boxes share two thirds of the range in proportion to their
// widths, and the remaining third is split evenly into one gap more than there are boxes. Widths 1
// and 3 give gaps of 33.33 / 3 = 11.11 and boxes of 16.67 and 50, so the second runs from 38.89 to
// 88.89. With boxwex 0.5 the single box shrinks from 66.67 to 33.33 about its centre at 50.
TEST_F(BoxPlotDrawing, BoxesFillTheRangeByTheirWidths) {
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
        std::vector<std::pair<const char *, int32_t>> z{{"stats", stats_of(c.boxes)}};
        // The counts belong to z, while the varwidth switch is an argument of the call, so a case
        // with n adds to both. Counts 4 and 16 weigh as their roots 2 and 4, which splits 66.67
        // into 22.22 and 44.44.
        if (!c.n.empty()) {
            const int32_t mode = OLD_S_INTEGER, len = static_cast<int32_t>(c.n.size()), copy = 1;
            z.push_back({"n", alcvesi_(&mode, &len, c.n.data(), &copy)});
        }
        const int32_t zn = static_cast<int32_t>(z.size()), name = old_s_string(""), zero = 0;
        int32_t zd = alcdir_(&zn, &name, &zero);
        for (int32_t i = 0; i < zn; i++) {
            item_address(z[i].second)[0] = old_s_string(z[i].first);
            const int32_t k = i + 1;
            putel_(&zd, &k, &z[i].second);
        }
        const int32_t reference = OLD_S_REFERENCE;
        const int32_t ze = ientry_(&zero, &reference, &zero, &zd);
        std::vector<std::pair<const char *, int32_t>> extra;
        if (!c.width.empty()) {
            const int32_t mode = OLD_S_REAL, len = static_cast<int32_t>(c.width.size()), copy = 1;
            extra.push_back({"width", alcvesr_(&mode, &len, c.width.data(), &copy)});
        }
        if (!c.n.empty()) extra.push_back({"varwidth", flag(true)});
        // With axes on, the frame is also a closed five-point polyline and outlines would count it
        // as a box.
        extra.push_back({"axes", flag(false)});
        std::vector<std::pair<const char *, int32_t>> style{{"boxwex", reals({c.boxwex})}};
        // initializer lists cannot be built from vectors: pass through the
        // directory builder by hand
        int32_t r = 0;
        // extra holds at least the axes entry, so size 0 cannot occur; three entries arise when a
        // case gives both width and n.
        if (extra.size() == 1)
            r = run_bxp(ze, {style[0]}, {extra[0]});
        else if (extra.size() == 2)
            r = run_bxp(ze, {style[0]}, {extra[0], extra[1]});
        else
            r = run_bxp(ze, {style[0]}, {extra[0], extra[1], extra[2]});
        ASSERT_GT(r, 3) << c.what;
        const auto got = outlines();
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            // The expected figures are rounded to four decimals, 16.6667 for 100 / 6, so exact
            // equality would fail.
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-3) << c.what;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-3) << c.what;
        }
    }
}

TEST_F(BoxPlotDrawing, NotchesOutliersAndAxes) {
    open_recorder();
    // notched: each side a five-point polyline through the notch limits,
    // no rectangle outline
    int32_t z = list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"conf", reals({3.5f, 2.5f})}});
    ASSERT_GT(run_bxp(z, {{"confint", flag(true)}, {"confnotch", flag(true)}}, {{"axes", flag(false)}}), 3);
    EXPECT_TRUE(outlines().empty());
    int sides = 0;
    // The blank after the final 2 in the searched text closes the list, so a longer number or a
    // sixth value does not match.
    for (const std::string &l : graphics_st().recorder_log)
        sides += l.rfind("lines n=5", 0) == 0 && l.find("y=4,3.5,3,2.5,2 ") != std::string::npos;
    EXPECT_EQ(sides, 2);
    // outliers as lines as wide as the box (outwex 1), or as marks
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}, {"out", reals({9, 0})}, {"group", reals({1, 1})}});
    ASSERT_GT(run_bxp(z, {{"outline", flag(true)}}, {{"axes", flag(false)}}), 3);
    // The zero starting values cannot pass the checks below, so a run that draws no segments
    // fails. Both outliers share one record with n=2, of which only the first, at y = 9, is read.
    float x0 = 0, y0 = 0, x1 = 0;
    for (const std::string &l : graphics_st().recorder_log)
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
    // Text records stand for the axis labelling: some must appear with the default axes, and none
    // once axes is off.
    EXPECT_GT(count("text"), 0);
    z = list_of({{"stats", reals({5, 4, 3, 2, 1})}});
    ASSERT_GT(run_bxp(z, {}, {{"axes", flag(false)}}), 3);
    EXPECT_EQ(count("text"), 0);
}

TEST_F(BoxPlotDrawing, WrongLengthsAreRefusedBeforeTheFigureStarts) {
    open_recorder();
    rtl_test::captured_output out;
    // A known line type is set first, and each call then asks for 3. Finding 1 afterwards shows
    // that a refused call leaves no graphics parameter changed.
    bgrp()[bgrp_word::lty] = 1;
    // Each list breaks one rule for a single box: four stats instead of five, one conf value
    // instead of two, an outlier without a group, and group 0 where only 1 is in range.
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
        // The comparison covers the whole captured text, so it also fails if a case prints a
        // second message or if an earlier one is still in the buffer.
        EXPECT_EQ(out.take_err(), std::string("Error in bxp: ") + c.message + "\n");
        EXPECT_EQ(count("eject"), 0) << c.message;
        EXPECT_EQ(graphics_st().recorder_log.size(), 0u) << c.message;
        EXPECT_EQ(bgrp()[bgrp_word::lty], 1) << c.message;
    }
}

}  // namespace
