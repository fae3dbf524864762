// Linear axes, ticks and labels on the recording device: the axis block and
// usr after each style, the ticks kept inside the user range, label
// orientation and thinning, and the exponent rewriting of labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/log_time_axes.h"
#include "graphics/plots/recording_device.h"

namespace {

using namespace bgrp_word;
using strings = std::vector<std::string>;

// The tests work on shared state: the parameter block w(), which the axis routines read and write
// in place, and the recorder's log. A test puts in the styles, types and limits it depends on, and
// clears the log between calls whose output it must tell apart.
class Axes : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
        set_usr(0, 1, 0, 1);
        log().clear();
    }
    static void set_usr(float x1, float x2, float y1, float y2) {
        w()[usr] = x1, w()[usr + 1] = x2, w()[usr + 2] = y1, w()[usr + 3] = y2;
        // The mapping from user units to rasters depends on usr, so it has to be brought up to
        // date after a direct write.
        zscalz_();
    }
    // The label strings drawn, with the adj each was given.
    static std::vector<std::pair<std::string, float>> labels() {
        std::vector<std::pair<std::string, float>> out;
        for (const std::string &l : log()) {
            // Searching backwards for the closing mark lets a label hold quotes of its own. The 8
            // below is the length of the opening mark, and adj stays -1 when no number can be
            // read.
            size_t a = l.find("string=\""), b = l.rfind("\" n=");
            if (l.rfind("text ", 0) != 0 || a == std::string::npos || b == std::string::npos) continue;
            float adj = -1;
            std::sscanf(l.c_str() + l.find(" adj=") + 5, "%f", &adj);
            out.push_back({l.substr(a + 8, b - a - 8), adj});
        }
        return out;
    }
    // Sets the x axis, side 1. The stored letter goes into the block first; a blank request leaves
    // it in force. The trailing 1 in the call is the length of the style string.
    static void stdax(char stored, char requested, float lo, float hi, int32_t n, int32_t what = 2) {
        w()[xaxs] = static_cast<float>(stored);
        const int32_t side = 1;
        stdaxz_(&side, &requested, &lo, &hi, &n, &what, 1);
    }
};

// For data 0.3 to 9.7 and 5 intervals, style s widens usr to the ticks 0 and 10. Style i keeps the
// data limits, so the ticks inside run from 2 to 8 in 3 steps. Style r adds 4 percent of the range
// at both ends, 0.04 * 9.4 = 0.376. Style d takes the data limits as outer ticks too.
TEST_F(Axes, StandardAxisByStyleLetter) {
    struct style_case {
        char stored, requested;
        float lo, hi;
        int32_t n;
        // Expected usr limits, outer ticks and number of intervals: data of 5 and 5 give ticks 4
        // to 6 in 4 steps of 0.5.
        float u1, u2, t1, t2, k;
        char style_after;
    } cases[] = {
        {'s', ' ', 0.3f, 9.7f, 5, 0, 10, 0, 10, 5, 's'},
        {'i', ' ', 0.3f, 9.7f, 5, 0.3f, 9.7f, 2, 8, 3, 'i'},
        {'r', ' ', 0.3f, 9.7f, 5, 0.3f - 0.376f, 9.7f + 0.376f, 0, 10, 5, 'r'},
        {'r', ' ', 5, 5, 5, 3.75f, 6.25f, 4, 6, 4, 'r'},
        {'s', 'd', 0.3f, 9.7f, 5, 0.3f, 9.7f, 0.3f, 9.7f, 5, 'd'},
        {'s', 'i', 0.3f, 9.7f, 5, 0.3f, 9.7f, 2, 8, 3, 'i'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored '" << c.stored << "' requested '" << c.requested << "'");
        stdax(c.stored, c.requested, c.lo, c.hi, c.n);
        EXPECT_NEAR(w()[usr], c.u1, 1e-5);
        EXPECT_NEAR(w()[usr + 1], c.u2, 1e-5);
        EXPECT_FLOAT_EQ(w()[xaxp], c.t1);
        EXPECT_FLOAT_EQ(w()[xaxp + 1], c.t2);
        EXPECT_FLOAT_EQ(w()[xaxp + 2], c.k);
        EXPECT_EQ(static_cast<char>(w()[xaxs]), c.style_after);
        EXPECT_EQ(static_cast<char>(w()[xaxt]), 's');
    }
    // Extended: half a character beyond the data where they come within
    // half a character of the outer ticks.
    stdax('e', ' ', 0.05f, 9.7f, 5);
    // Half a character width in user units: units per inch times cin / 2. The low end, 0.05 from
    // tick 0, is extended by it from the data; the high end, 0.3 short of tick 10, goes to the
    // tick itself.
    const float ext = (9.7f - 0.05f) / 2 * w()[cin] / w()[pin];
    EXPECT_FLOAT_EQ(w()[usr], 0.05f - ext);
    EXPECT_FLOAT_EQ(w()[usr + 1], 10);
    EXPECT_FLOAT_EQ(w()[xaxp], 0);
    EXPECT_FLOAT_EQ(w()[xaxp + 1], 10);
}

TEST_F(Axes, HeldAndInvalidStylesAndRefusedLimitsChangeNothing) {
    stdax('s', ' ', 0.3f, 9.7f, 5);
    const std::vector<float> before(w() + usr, w() + usr + 4), block(w() + xaxp, w() + xaxp + 3);
    const float nan = std::nanf(""), inf = INFINITY;
    struct held_case {
        char stored, requested;
        float lo, hi;
        char style_after;
    } cases[] = {
        {'d', ' ', 2, 3, 'd'},  // held until the style is set again
        {'d', 'r', 2, 3, 'd'},
        {'x', ' ', 2, 3, ' '},  // an invalid letter is replaced, nothing else
        {'s', ' ', nan, 3, 's'},
        {'s', ' ', 2, inf, 's'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored '" << c.stored << "' lo " << c.lo << " hi " << c.hi);
        stdax(c.stored, c.requested, c.lo, c.hi, 5, 3);
        EXPECT_EQ(std::vector<float>(w() + usr, w() + usr + 4), before);
        EXPECT_EQ(std::vector<float>(w() + xaxp, w() + xaxp + 3), block);
        EXPECT_EQ(static_cast<char>(w()[xaxs]), c.style_after);
    }
    // No axis type: the scale is set and nothing drawn.
    w()[xaxt] = 'n';
    log().clear();
    stdax('s', ' ', 1, 2, 5, 3);
    EXPECT_FLOAT_EQ(w()[usr + 1], 2);
    EXPECT_TRUE(labels().empty());
    for (const std::string &l : log()) EXPECT_NE(l.rfind("segments", 0), 0u) << l;
}

TEST_F(Axes, TicksAndLabelsStayInsideTheUserRange) {
    set_usr(1, 9, 0, 1);
    const float at[] = {0, 2, 4, 6, 8, 10}, labline = 1, axline = 0;
    const int32_t side = 1, n = 6, lablen = 7, code = 1, none = 0;
    // The same array gives positions and values. With usr 1 to 9 the ticks at 0 and 10 fall
    // outside, which leaves 2, 4, 6 and 8 in one call of four segments; the axis line is another
    // call, of one segment from 1 to 9.
    vaxisz_(&side, &labline, &axline, at, at, &none, &n, &lablen, &code);
    int segment_lines = 0;
    for (const std::string &l : log()) {
        if (l.rfind("segments n=4", 0) == 0) {
            EXPECT_NE(l.find(" x0=2,4,6,8 "), std::string::npos) << l;
            segment_lines++;
        }
        if (l.rfind("segments n=1", 0) == 0) {
            EXPECT_NE(l.find(" x0=1 "), std::string::npos) << l;
            EXPECT_NE(l.find(" x1=9 "), std::string::npos) << l;
            segment_lines++;
        }
    }
    EXPECT_EQ(segment_lines, 2);
    std::vector<std::string> texts;
    for (auto &[t, a] : labels()) texts.push_back(t);
    EXPECT_EQ(texts, (strings{"2", "4", "6", "8"}));
    // A negative code: the labels alone.
    log().clear();
    const int32_t labels_only = -1;
    vaxisz_(&side, &labline, &axline, at, at, &none, &n, &lablen, &labels_only);
    EXPECT_EQ(labels().size(), 4u);
    for (const std::string &l : log()) EXPECT_NE(l.rfind("segments", 0), 0u) << l;
}

TEST_F(Axes, StoredTicksNearZeroAreLabelledZero) {
    set_usr(-0.3f, 0.3f, 0, 1);
    // Six steps of 0.1. In float arithmetic the fourth tick can miss zero by a tiny amount, which
    // would print with an exponent and spoil the common format of the labels.
    w()[xaxt] = 's', w()[xaxp] = -0.3f, w()[xaxp + 1] = 0.3f, w()[xaxp + 2] = 6;
    const int32_t side = 1, yes = 1;
    saxisz_(&side, &yes, &yes);
    std::vector<std::string> texts;
    for (auto &[t, a] : labels()) texts.push_back(t);
    // One common format for all seven, the middle one exactly zero.
    EXPECT_EQ(texts, (strings{"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}));
}

TEST_F(Axes, LabelStyleTurnsLabelsAndIsRestoredAfter) {
    // las 0 centres the labels. Turned to run away from the axis, they end at it on sides 1 and 2
    // (adj 1) and start at it on 3 and 4 (adj 0). las 3 keeps the adj already in the block, 0.25.
    struct las_case {
        int32_t side;
        float las, adj;
    } cases[] = {{2, 0, 0.5f}, {2, 1, 1.0f}, {2, 2, 1.0f}, {4, 1, 0.0f}, {1, 2, 1.0f}, {3, 2, 0.0f}, {2, 3, 0.25f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " las " << c.las);
        w()[las] = c.las, w()[srt] = 10, w()[crt] = 20, w()[adj] = 0.25f;
        w()[c.side % 2 ? xaxt : yaxt] = 's';
        float *block = w() + (c.side % 2 ? xaxp : yaxp);
        block[0] = 0, block[1] = 1, block[2] = 2;
        log().clear();
        const int32_t yes = 1;
        saxisz_(&c.side, &yes, &yes);
        auto got = labels();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_FLOAT_EQ(got[0].second, c.adj);
        EXPECT_FLOAT_EQ(w()[srt], 10);
        EXPECT_FLOAT_EQ(w()[crt], 20);
        EXPECT_FLOAT_EQ(w()[adj], 0.25f);
    }
}

TEST_F(Axes, OverlappingLabelsAreThinned) {
    // One user unit an inch along x; labels 10 .. 100.
    set_usr(0, w()[pin], 0, 1);
    w()[las] = 0;
    // Labels closer than W overlap. With W between 0.3 and 0.6 inch a spacing of 1 keeps the ten
    // labels, while 0.3 is too close and twice that is enough, so 10, 30, 50, 70 and 90 remain.
    // The bounds are asserted because the counts rest on them.
    const float W = 3 * w()[cin];  // two digits and one character of gap
    ASSERT_GT(W, 0.3f);
    ASSERT_LT(W, 0.6f);
    for (auto [spacing, drawn] : {std::pair{1.0f, 10u}, std::pair{0.3f, 5u}}) {
        std::vector<float> at, values;
        // The positions 0 to 9 must lie inside usr, so the plot has to be at least 9 inches wide
        // for the first spacing to draw ten labels.
        for (int i = 0; i < 10; i++) at.push_back(spacing * static_cast<float>(i)), values.push_back(10.0f * (i + 1));
        log().clear();
        const float labline = 1, axline = 0;
        const int32_t side = 1, n = 10, lablen = 7, code = 2, none = 0;
        vaxisz_(&side, &labline, &axline, at.data(), values.data(), &none, &n, &lablen, &code);
        auto got = labels();
        EXPECT_EQ(got.size(), drawn) << "spacing " << spacing;
        if (drawn == 5u) {
            EXPECT_EQ(got[1].first, "30");
        }
    }
}

TEST_F(Axes, ExponentsAreRewrittenWithinTheBuffer) {
    // exp 2 writes a power of ten and drops what adds nothing: trailing zeros of the mantissa,
    // then a mantissa of 1, whose sign is kept. A number without an exponent is left alone. exp 1
    // changes nothing, and exp 0 puts a newline before the exponent.
    struct fmt_case {
        float exp;
        const char *in, *out;
    } cases[] = {
        {2, "3.2e-04", "3.2*10^-04"}, {2, "0e+00", "0"},        {2, "2.00e+05", "2*10^+05"},
        {2, "1.0e+05", "10^+05"},     {2, "-1e+05", "-10^+05"}, {2, "12.5", "12.5"},
        {1, "3.2e-04", "3.2e-04"},    {0, "1.5e+05", "1.5\ne+05"},
    };
    for (const auto &c : cases) {
        w()[bgrp_word::exp] = c.exp;
        char buf[32] = {};
        std::strcpy(buf, c.in);
        zffmtz_(buf, sizeof buf);
        EXPECT_STREQ(buf, c.out) << c.in << " exp " << c.exp;
    }
    // A buffer just long enough for the number: the rewrite is cut at its end.
    w()[bgrp_word::exp] = 2;
    char buf[12];
    std::memset(buf, '#', sizeof buf);
    // Seven characters and the terminator. The full rewrite, 1.5*10^+05, needs ten, so at a length
    // of 8 it stops after the plus sign with no terminator, and the string below has to be built
    // by length. The # at index 8 shows that nothing was written beyond.
    std::memcpy(buf, "1.5e+05", 8);
    zffmtz_(buf, 8);
    EXPECT_EQ(std::string(buf, 8), "1.5*10^+");
    EXPECT_EQ(buf[8], '#');
}

// Labels of large numbers: the rewritten exponent is longer than the
// number as formatted and must come out whole.
TEST_F(Axes, LabelsOfLargeNumbersKeepTheirWholeExponent) {
    set_usr(0, w()[pin], 0, 1);
    w()[las] = 0, w()[bgrp_word::exp] = 2;
    // 1.4e+10 has 7 characters, as many as lablen, but 1.4*10^10 takes 9. The positions are 1.5
    // inches apart to keep the labels from being thinned.
    const float at[] = {0.5f, 2, 3.5f}, values[] = {1e10f, 1.4e10f, 1.8e10f};
    for (int32_t code : {2, 12}) {
        log().clear();
        const float labline = 1, axline = 0;
        const int32_t side = 1, n = 3, lablen = 7, none = 0;
        vaxisz_(&side, &labline, &axline, at, values, &none, &n, &lablen, &code);
        strings texts;
        for (auto &[t, a] : labels()) texts.push_back(t);
        EXPECT_EQ(texts, (strings{"10^10", "1.4*10^10", "1.8*10^10"})) << "label code " << code;
    }
}

TEST_F(Axes, UserToMarginLines) {
    set_usr(0, 1, 0, 10);
    struct margin_case {
        float u;
        int32_t side, side_after;
        float fraction;  // of the plot height from the side
    } cases[] = {{2, 1, 1, 0.2f}, {8, 1, 3, 0.2f}, {8, -1, 1, 0.8f}, {2, -3, 3, 0.8f}};
    // The height of the plot counted in margin lines, a line being cin[1] * mex inches divided by
    // the ratio of cex_abs to base_cex.
    const float unit = w()[pin + 1] * (w()[cex_abs] / w()[base_cex]) / (w()[cin + 1] * w()[mex]);
    for (const auto &c : cases) {
        int32_t side = c.side;
        float line = 0;
        // side goes in and comes out. A positive side lets the nearer parallel side be chosen: 8
        // of 10 asked from side 1 comes back as side 3, 0.2 of the height away. A negative side
        // holds to the one named, so -1 measures 0.8 from the bottom. Lines count outward, hence
        // the negative results inside the plot.
        zutomz_(&c.u, &side, &line);
        EXPECT_EQ(side, c.side_after) << c.u << " side " << c.side;
        EXPECT_NEAR(line, -c.fraction * unit, 1e-4) << c.u << " side " << c.side;
    }
}

TEST_F(Axes, RobustAxisTicksTheOutlierBeyondTheRange) {
    std::vector<float> x;
    for (int i = 1; i <= 20; i++) x.push_back(static_cast<float>(i));
    x.push_back(100);
    float rlim[2], range[2], lims[2] = {0.1f, 0.1f};
    const int32_t side = 1, n = 21, nint = 5, what = 3;
    const char style = ' ';
    w()[xaxs] = 's';
    // lims goes in as fractions and comes out as axis limits. The robust range is 1 to 35; a value
    // lies beyond its upper end, so 0.1 * 34 = 3.4 is added there, giving 38.4. Nothing lies below
    // 1, and that end stays.
    robaxz_(&side, &style, x.data(), &n, &nint, rlim, range, lims, &what, 1);
    EXPECT_FLOAT_EQ(rlim[0], 1);
    EXPECT_FLOAT_EQ(rlim[1], 35);
    EXPECT_FLOAT_EQ(lims[0], 1);
    EXPECT_FLOAT_EQ(lims[1], 38.4f);
    EXPECT_FLOAT_EQ(range[1], 100);
    EXPECT_FLOAT_EQ(w()[usr + 1], 38.4f);
    auto got = labels();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().first, "100");
    // Fewer than four values are refused.
    const int32_t three = 3;
    float r2[2] = {7, 7};
    robaxz_(&side, &style, x.data(), &three, &nint, r2, range, lims, &what, 1);
    EXPECT_FLOAT_EQ(r2[0], 7);
}

TEST_F(Axes, EqualScales) {
    set_usr(0, 2, 0, 1);
    w()[pin] = 4, w()[pin + 1] = 4;
    int32_t code = -1;
    float b[4], off[4];
    // Over 4 inches x covers 2 units and y covers 1, so y has to cover 2 as well for a unit to
    // have the same length on both axes.
    escalz_(&code, &b[0], &b[1], &b[2], &b[3], &off[0], &off[1], &off[2], &off[3]);
    EXPECT_EQ(code, 2);
    EXPECT_FLOAT_EQ(off[3], 2);
    EXPECT_FLOAT_EQ(b[3], 2);
}

using kelb_test::drawn_text;
using kelb_test::drawn_texts;

bool has_line_of(const std::string &prefix) {
    for (const std::string &l : recorder_log())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST_F(Axes, DirectAxisIsStoredAsGivenAndNotDrawn) {
    struct direct_case {
        int32_t side;
        char style;
        float lo, hi, n, ulo, uhi;
        int t, u;  // the axis block and the usr pair of the side
    } cases[] = {{1, 'r', 0.5f, 2.5f, 4.5f, 0, 3, xaxt, usr}, {4, 'i', -2, 2, 8, -3, 3, yaxt, usr + 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side);
        log().clear();
        diraxz_(&c.side, &c.style, &c.lo, &c.hi, &c.n, &c.ulo, &c.uhi, 1);
        EXPECT_EQ(static_cast<char>(w()[c.t]), 'd');
        EXPECT_EQ(static_cast<char>(w()[c.t + 1]), c.style);
        // Type, style, low, high and interval count lie in five consecutive words from xaxt or
        // yaxt. The comparison is exact: even a count of 4.5 is stored unrounded.
        EXPECT_EQ(std::vector<float>(w() + c.t + 2, w() + c.t + 5), (std::vector<float>{c.lo, c.hi, c.n}));
        EXPECT_EQ(w()[c.u], c.ulo);
        EXPECT_EQ(w()[c.u + 1], c.uhi);
        const int32_t yes = 1;
        saxisz_(&c.side, &yes, &yes);  // type "d" is not drawn from the block
        EXPECT_TRUE(drawn_texts().empty());
        EXPECT_FALSE(has_line_of("segments"));
    }
    // The scale follows the new usr: x = 3 is the plot's right edge.
    EXPECT_NEAR(w()[x_scale] * 3 + w()[x_offset], w()[bgrp_word::clip + 1], 1e-2);
}

// An axis at a user position keeps its labels mgp(2) - mgp(3) lines from
// its line: they move with it from the plot's edge to the position.
TEST_F(Axes, AxisAtAUserPositionMovesLineAndLabelsThere) {
    set_usr(0, 10, 0, 5);
    // k times em is one margin line in user units, measured across the axis.
    const float c = w()[cex_abs] / w()[base_cex], k = w()[mex] / c;
    struct at_case {
        int32_t side;
        float at, edge, em_across;
    } cases[] = {{1, 2, 0, w()[em + 1]}, {2, 4, 0, w()[em]}, {3, 4, 5, w()[em + 1]}};
    const int32_t yes = 1;
    for (const auto &ac : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << ac.side);
        const char style = ' ';
        // Chosen so that style s widens the data to the usr set above, 0 to 10 and 0 to 5. The em
        // values in the table were read under those limits and would not fit others.
        const float lo = ac.side % 2 ? 0.3f : 0.2f, hi = ac.side % 2 ? 9.7f : 4.8f;
        const int32_t n = 5, what = 0;
        w()[ac.side % 2 ? xaxs : yaxs] = 's';
        stdaxz_(&ac.side, &style, &lo, &hi, &n, &what, 1);
        w()[mgp] = 3, w()[mgp + 1] = 1, w()[mgp + 2] = 0.5f;
        log().clear();
        saxisz_(&ac.side, &yes, &yes);
        const std::vector<drawn_text> edge = drawn_texts();
        log().clear();
        uaxisz_(&ac.side, &ac.at, &yes, &yes);
        const std::vector<drawn_text> moved = drawn_texts();
        ASSERT_FALSE(edge.empty());
        ASSERT_EQ(moved.size(), edge.size());
        // Outward is down or left on sides 1 and 2, up or right on 3 and 4.
        const float out = ac.side <= 2 ? -1.0f : 1.0f;
        // At the edge a label stands 1 line outside; at the position it stands 1 - 0.5 = 0.5 line
        // from the axis line. On side 1, moved from 0 to 2, the shift in y is therefore 2 plus
        // half a line.
        const float shift = ac.at - ac.edge - out * 0.5f * k * ac.em_across;
        for (size_t i = 0; i < edge.size(); i++) {
            EXPECT_EQ(moved[i].s, edge[i].s);
            const float along_e = ac.side % 2 ? edge[i].x : edge[i].y, along_m = ac.side % 2 ? moved[i].x : moved[i].y;
            const float across_e = ac.side % 2 ? edge[i].y : edge[i].x, across_m = ac.side % 2 ? moved[i].y : moved[i].x;
            EXPECT_NEAR(along_m, along_e, 1e-4) << moved[i].s;
            EXPECT_NEAR(across_m, across_e + shift, 1e-4) << moved[i].s;
        }
        EXPECT_EQ(w()[mgp + 1], 1);
        EXPECT_EQ(w()[mgp + 2], 0.5f);
    }
}

TEST_F(Axes, ScatterFramesSetTheirScalesFromTheData) {
    w()[lab] = 5, w()[lab + 1] = 5;
    w()[xaxs] = 's', w()[yaxs] = 's';
    const float x[] = {5, 0.3f, 9.7f}, y[] = {2.5f, 3, 2};
    const int32_t n = 3;
    srngez_(x, y, &n);
    EXPECT_EQ(std::vector<float>(w() + usr, w() + usr + 4), (std::vector<float>{0, 10, 2, 3}));
    EXPECT_FLOAT_EQ(w()[xaxp + 2], 5);
    EXPECT_FLOAT_EQ(w()[yaxp + 2], 5);
    EXPECT_FALSE(drawn_texts().empty());
    EXPECT_TRUE(has_line_of("lines n=5"));  // the box

    // By logcode: odd logarithmic x, logcode div 2 odd logarithmic y; with
    // style "i" a log side spans the decades 0 .. 2, a linear one 1 .. 100.
    const float v[] = {1, 10, 100};
    w()[xaxs] = 'i', w()[yaxs] = 'i';
    for (int32_t logcode = 0; logcode < 4; logcode++) {
        SCOPED_TRACE(::testing::Message() << "logcode " << logcode);
        const bool lx = logcode % 2, ly = logcode / 2 % 2;
        // lspltz_ leaves "l" in the types of log axes and new limits in usr. Both are put back
        // before each of the two calls, so that neither can pass on what an earlier call left.
        w()[xaxt] = 's', w()[yaxt] = 's';
        set_usr(0, 1, 0, 1);
        log().clear();
        lrngez_(v, v, &n, &logcode);  // the axes alone
        EXPECT_FLOAT_EQ(w()[usr + 1], lx ? 2 : 100);
        EXPECT_FLOAT_EQ(w()[usr + 3], ly ? 2 : 100);
        EXPECT_FALSE(drawn_texts().empty());
        EXPECT_FALSE(has_line_of("points"));
        set_usr(0, 1, 0, 1);
        w()[xaxt] = 's', w()[yaxt] = 's';
        log().clear();
        lspltz_(v, v, &n, &logcode);
        EXPECT_EQ(static_cast<char>(w()[xaxt]), lx ? 'l' : 's');
        EXPECT_EQ(static_cast<char>(w()[yaxt]), ly ? 'l' : 's');
        EXPECT_FLOAT_EQ(w()[usr], lx ? 0 : 1);
        EXPECT_FLOAT_EQ(w()[usr + 1], lx ? 2 : 100);
        EXPECT_FLOAT_EQ(w()[usr + 2], ly ? 0 : 1);
        EXPECT_FLOAT_EQ(w()[usr + 3], ly ? 2 : 100);
        EXPECT_FALSE(drawn_texts().empty());
        // The points with the logarithms applied where the axis is one.
        std::vector<float> px, py;
        for (const std::string &l : log())
            if (l.rfind("points", 0) == 0) {
                float a, b, d, e, f, g;
                // The colour is skipped and not counted, hence 6. px and py stay empty when no
                // points line is found, and the comparisons below then fail.
                ASSERT_EQ(std::sscanf(l.c_str(), "points n=3 col=%*f x=%f,%f,%f y=%f,%f,%f", &a, &b, &d, &e, &f, &g), 6)
                    << l;
                px = {a, b, d}, py = {e, f, g};
            }
        EXPECT_EQ(px, lx ? (std::vector<float>{0, 1, 2}) : (std::vector<float>{1, 10, 100}));
        EXPECT_EQ(py, ly ? (std::vector<float>{0, 1, 2}) : (std::vector<float>{1, 10, 100}));
        EXPECT_TRUE(has_line_of("lines n=5"));
    }
}

// A quarterly series of 8 observations from 1990: the y axis takes the
// range of those 8 only, the time axis spans the series.
TEST_F(Axes, TimeSeriesFrameFromStartEndAndFrequency) {
    w()[lab + 1] = 5;
    w()[yaxs] = 'i', w()[xaxs] = 'i';
    const float y[] = {3, 1, 4, 1.5f, 5, 8, 2, 6, 100, -100};
    const float start = 1990, end = 1991.75f, freq = 4;
    // (1991.75 - 1990) * 4 + 1 = 8 observations, whose least and greatest are 1 and 8. The array
    // goes on with 100 and -100, which would show up in usr if the range took in more than the
    // eight.
    trngez_(y, &start, &end, &freq);
    EXPECT_EQ(static_cast<char>(w()[xaxt]), 't');
    EXPECT_EQ(static_cast<char>(w()[yaxt]), 's');
    EXPECT_FLOAT_EQ(w()[usr + 2], 1);
    EXPECT_FLOAT_EQ(w()[usr + 3], 8);
    EXPECT_LE(w()[usr], 1990);
    EXPECT_GE(w()[usr + 1], 1991.75f);
    bool year = false;
    for (const drawn_text &p : drawn_texts()) year = year || p.s.find("1991") != std::string::npos;
    EXPECT_TRUE(year);
    EXPECT_TRUE(has_line_of("lines n=5"));
}

}  // namespace
