// Colour range texts: a table of texts worked by hand (ranges, steps,
// directions, names, gray, black and white), the errors with the range of
// the last good text kept, and the HLS/RGB conversions against Python's
// colorsys on grids of values (golden/make_hls.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/devices/colour_ranges.h"
#include "layer_fixture.h"
#include "golden/hls_golden.h"

namespace {

// The parsed range lives in state that color_spec writes and color_fill reads, so a test may parse
// once and fill later, and a failed parse can be checked by filling again.
class ColourSpec : public kelb_test::LayerTest {
  protected:
    // Parses text and fills 20 entries preset to -1; the answer.
    int32_t parse_fill(const std::string &text) {
        // color_spec takes the address of a writable char pointer, so the constant text is copied
        // into a string that outlives the call.
        std::string copy = text;
        char *p = copy.data();
        // Starts at 0, which is no row's answer, so the equality below shows that color_spec
        // stores the number it returns.
        int32_t last = 0;
        int32_t answer = color_spec(&p, &last, ev);
        EXPECT_EQ(answer, last);
        fill();
        return answer;
    }
    void fill() {
        // color_fill gets no length, so the vectors must reach past the highest colour number used
        // (16 in the table). An entry still at -1 was not written.
        h.assign(20, -1), l.assign(20, -1), s.assign(20, -1);
        color_fill(h.data(), l.data(), s.data());
    }
    std::vector<double> h, l, s;
};

struct spec_case {
    const char *text;
    // The range's second number as written, not its largest: 16 for 2:16, but 1 for 3:1.
    int32_t answer;
    // Counted from 0, so colour 2 is entry 1. The three lists below must be at least as long as
    // this one, whose size drives the loop.
    std::vector<int> entries;  // the entries filled, in any order
    std::vector<double> hue, lightness, saturation;  // per entry listed
};

TEST_F(ColourSpec, TextsWorkedByHand) {
    // 2:16 has 15 colours and so 14 steps round the circle; its second colour, entry 2, has hue
    // 360/14, about 25.7.
    const double w = 360.0 / 14;
    const spec_case cases[] = {
        {"2:16", 16, {1, 2, 15}, {0, w, 360}, {50, 50, 50}, {100, 100, 100}},
        {"1, red", 1, {0}, {120}, {50}, {100}},
        {"1:5,blue,0:100", 5, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {0, 25, 50, 75, 100}, {100, 100, 100, 100, 100}},
        {"1:5,,,0", 5, {0, 4}, {0, 360}, {50, 50}, {0, 0}},
        {"1:5,gray", 5, {0, 1, 4}, {0, 0, 0}, {0, 25, 100}, {0, 0, 0}},
        {"3:1", 1, {2, 1, 0}, {0, 180, 360}, {50, 50, 50}, {100, 100, 100}},
        {"1:10:3", 10, {0, 3, 6, 9}, {0, 120, 240, 360}, {50, 50, 50, 50}, {100, 100, 100, 100}},
        {"4,green:green", 4, {3}, {240}, {50}, {100}},  // h:h goes once round: from 240
        {"1:3,YELLOW,,", 3, {0, 2}, {180, 180}, {50, 50}, {100, 100}},
        {"2,black", 2, {1}, {0}, {0}, {100}},
        {"2,white", 2, {1}, {0}, {100}, {100}},
        {"2,gray", 2, {1}, {0}, {50}, {0}},
        {"1,0:360,50,100,ignored:after", 1, {0}, {0}, {50}, {100}},
    };
    for (const spec_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_fill(c.text), c.answer);
        for (size_t k = 0; k < c.entries.size(); k++) {
            const int e = c.entries[k];
            EXPECT_NEAR(h[e], c.hue[k], 1e-9) << "entry " << e;
            EXPECT_NEAR(l[e], c.lightness[k], 1e-9) << "entry " << e;
            EXPECT_NEAR(s[e], c.saturation[k], 1e-9) << "entry " << e;
        }
    }
    // 1:10:3 leaves the entries between its steps alone.
    parse_fill("1:10:3");
    EXPECT_EQ(h[1], -1);
    // Colour 10 is entry 9, so entry 10 lies just past the range.
    EXPECT_EQ(h[10], -1);
}

TEST_F(ColourSpec, ErrorsKeepTheLastGoodRange) {
    parse_fill("1:5,blue,0:100");
    const struct {
        const char *text, *message;
    } bad[] = {
        {"0:4", "color_spec: color numbers must be positive"},
        {"1.5", "color_spec: bad specification: 1.5"},
        {"1,-20", "color_spec: bad specification: 1,-20"},
        {"1,purple", "color_spec: bad specification: 1,purple"},
        {"1:2:3:4", "color_spec: bad specification: 1:2:3:4"},
        {"1,abcdefghijklmnopqrst", "color_spec: bad specification: 1,abcdefghijklmnopqrst"},
        {"7:9,red:", "color_spec: bad specification: 7:9,red:"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.text);
        std::string copy = b.text;
        char *p = copy.data();
        // A value no text here gives, so a write to last before the error would show.
        int32_t last = -7;
        // Position 0 means the error must begin with the message; text after it is allowed.
        EXPECT_EQ(kelb_test::error_of(ev, [&] { color_spec(&p, &last, ev); }).find(b.message), 0u);
        EXPECT_EQ(last, -7);
        // Fills without parsing again. Had 7:9 been stored before its bad colour was met, entries
        // 6 to 8 would be filled and l[4] would be -1.
        fill();
        EXPECT_EQ(l[4], 100);  // still 1:5,blue,0:100
        EXPECT_EQ(l[1], 25);
        EXPECT_EQ(h[5], -1);
    }
    int32_t last = 3;
    // With no text to parse, the answer is the number already in last.
    EXPECT_EQ(color_spec(nullptr, &last, ev), 3);
}

TEST_F(ColourSpec, HlsToRgbAgainstColorsys) {
    for (const hls_case &c : hls_to_rgb_cases) {
        float r, g, b;
        hlsrgb(c.h, c.l, c.s, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 2e-6) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(g, c.g, 2e-6) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(b, c.b, 2e-6) << c.h << " " << c.l << " " << c.s;
    }
    float r, g, b;
    // 840 is two full turns past 120, which is red on this circle, where blue is 0 and green 240.
    hlsrgb(120 + 720, 50, 100, &r, &g, &b);  // hues taken round the circle
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    // 150 becomes 100 and -5 becomes 0, which gives white.
    hlsrgb(0, 150, -5, &r, &g, &b);  // lightness and saturation clamped
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(ColourSpec, RgbToHlsAgainstColorsys) {
    for (const hls_case &c : rgb_to_hls_cases) {
        float hh, ll, ss;
        rgbhls(c.h, c.l, c.s, &hh, &ll, &ss);  // the case's first three are r, g, b here
        // The tolerance is wider than for RGB because hues run to 360 and percentages to 100,
        // where a float's spacing is coarser.
        EXPECT_NEAR(hh, c.r, 2e-4) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(ll, c.g, 2e-4) << c.h << " " << c.l << " " << c.s;
        EXPECT_NEAR(ss, c.b, 2e-4) << c.h << " " << c.l << " " << c.s;
    }
    float hh, ll, ss;
    // Yellow lies midway between red at 120 and green at 240; its lightness is the mean of the
    // largest and smallest channel, (1 + 0) / 2.
    rgbhls(1, 1, 0, &hh, &ll, &ss);
    EXPECT_EQ(hh, 180.0f);
    EXPECT_EQ(ll, 50.0f);
    EXPECT_EQ(ss, 100.0f);
    // The result has float precision, so comparing it with the double 0.1 would fail.
    EXPECT_EQ(S_fmax(0.1, 0.1), static_cast<float>(0.1));
    EXPECT_EQ(S_fmin(2, 1), 1.0);
}

}  // namespace
