// Stroked fonts and path order on their own: string lengths in font units
// (device text, two glyphs, a skipped newline, characters turned a quarter
// against the text), the two segments of a glyph string, a long stroke
// split into polylines that join, short font components refused, and
// xysort_ keeping the point in place when no distance beats it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "../plots/device_fixture.h"
#include "command_args.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/stroked_fonts.h"

namespace {

using namespace kelb_test;

class StrokedFonts : public DeviceTest {
  protected:
    // A font object whose every glyph spans -5 to 5 (H and R).
    static int32_t font(size_t extents = 95, int32_t glyphs = 95) {
        const std::string l(extents, 'H'), r(extents, 'R');
        std::vector<int32_t> data(static_cast<size_t>(glyphs), old_s_string(""));
        const int32_t mode = OLD_S_CHARACTER, n = glyphs, copy = 1;
        const int32_t d = alcvesc_(&mode, &n, data.data(), &copy);
        const int32_t dir = directory("", {{"left", text(l.c_str())}, {"right", text(r.c_str())}, {"Data", d}});
        const int32_t reference = OLD_S_REFERENCE, zero = 0;
        return ientry_(&zero, &reference, &zero, &dir);
    }
    // The user coordinates 0 to 100 both ways on a fresh figure.
    static void page() {
        open_recorder();
        beginz_();
        float *u = bgrp() + bgrp_word::usr;
        u[0] = 0, u[1] = 100, u[2] = 0, u[3] = 100;
        zscalz_();
        log().clear();
    }
};

TEST_F(StrokedFonts, LengthsInFontUnits) {
    const int32_t device = 0, f = font();
    struct {
        const char *s;
        float crt, length;
    } cases[] = {
        {"hello", 0, 90},  // device text: 18 a character (below)
        {"AA", 0, 20},     // 5 + (5 + 5) + 5
        {"A\nA", 0, 20},   // the newline neither measured nor moving
        {"AA", 90, 74},    // turned cells: heights 32 + 32 + the last top 10
    };
    EXPECT_FLOAT_EQ(flengz_("hello", &device, 5), 90);
    for (const auto &c : cases) {
        if (std::string(c.s) == "hello") continue;
        bgrp()[bgrp_word::srt] = 0;
        bgrp()[bgrp_word::crt] = c.crt;
        EXPECT_FLOAT_EQ(flengz_(c.s, &f, std::string(c.s).size()), c.length) << c.s << " at " << c.crt;
    }
    bgrp()[bgrp_word::crt] = 0;
    EXPECT_FLOAT_EQ(fspwid_(&f), 10);
    EXPECT_FLOAT_EQ(fspwid_(&device), 1);
}

TEST_F(StrokedFonts, GlyphStringsDrawTheirStrokes) {
    page();
    const float x = 10, y = 20, one = 1, none = 0;
    fdraw_("MMRR\t\tMRRM", &x, &y, &one, &one, &none, 10);
    const std::vector<drawn_line> lines = drawn_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x, (std::vector<float>{10, 15}));
    EXPECT_EQ(lines[0].y, (std::vector<float>{20, 25}));
    EXPECT_EQ(lines[1].x, (std::vector<float>{10, 15}));
    EXPECT_EQ(lines[1].y, (std::vector<float>{25, 20}));

    // 150 points: one polyline of 100 and one of 51 starting where it ended.
    log().clear();
    std::string stroke;
    for (int k = 0; k < 150; k++) stroke += std::string(1, static_cast<char>('M' + k % 20)) + "M";
    fdraw_(stroke.c_str(), &x, &y, &one, &one, &none, stroke.size());
    const std::vector<drawn_line> split = drawn_lines();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].x.size(), 100u);
    EXPECT_EQ(split[1].x.size(), 51u);
    EXPECT_EQ(split[1].x.front(), split[0].x.back());
}

TEST_F(StrokedFonts, ShortComponentsAreRefused) {
    for (const auto &[extents, glyphs] : {std::pair<size_t, int32_t>{94, 95}, {95, 94}}) {
        const int32_t f = font(extents, glyphs);
        rtl_test::captured_output out;
        EXPECT_NE(error_of(ev, [&] { flengz_("A", &f, 1); }).find("Font components must cover the 95 printable characters"),
                  std::string::npos)
            << extents << " " << glyphs;
    }
}

TEST_F(StrokedFonts, InfiniteCoordinatesKeepThePointInPlace) {
    std::vector<float> x{INFINITY, 1, 2, 3}, y{0, 0, 0, 0};
    std::vector<int32_t> o(4);
    int32_t n = 4, ny = 4, no = 4;
    xysort_(x.data(), &n, y.data(), &ny, o.data(), &no);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(o, (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
