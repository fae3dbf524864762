// Text placement and the generic text operation on the low-level recording
// device, and hatching and shading read back from the recording device's
// lines.  Expected positions are worked by hand from the placement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/generic_ops.h"
#include "graphics/plots/hatching.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/recording_device.h"
#include "graphics/plots/text.h"

namespace {

using namespace bgrp_word;
using strings = std::vector<std::string>;

struct seg {
    float x0, y0, x1, y1;
};

class Text : public kelb_test::DeviceTest {
  protected:
    // User units are rasters (300 an inch) on an 11 x 8.5 inch page;
    // characters 40 x 70 rasters with their reference at the cell's corner.
    void open(bool low) {
        open_recorder(low);
        float *p = w();
        p[x_offset] = 0, p[x_scale] = 1, p[y_offset] = 0, p[y_scale] = 1;
        p[clip] = 100, p[clip + 1] = 1000, p[clip + 2] = 100, p[clip + 3] = 1000;
        p[cell_w] = 40, p[cell_h] = 70, p[cex_abs] = 1, p[char_xoff] = 0, p[char_yoff] = 0;
        p[cin] = W, p[cin + 1] = H, p[uin] = 1 / 300.0f, p[uin + 1] = 1 / 300.0f;
        p[srt] = 0, p[crt] = 0, p[err] = -1;
        log().clear();
    }
    static constexpr float W = 40 / 300.0f, H = 70 / 300.0f;
    // The two-point lines the recorder logged, in user coordinates.
    static std::vector<seg> segments() {
        std::vector<seg> out;
        for (const std::string &l : log()) {
            seg s;
            if (std::sscanf(l.c_str(), "lines n=2 col=%*f x=%f,%f y=%f,%f", &s.x0, &s.x1, &s.y0, &s.y1) == 4)
                out.push_back(s);
        }
        return out;
    }
};

TEST_F(Text, CharacterAdvanceAlongRotatedStrings) {
    open(false);
    struct advance_case {
        float srt, crt;
        int32_t rotated;
        float w, ux, uy;
    } cases[] = {
        {0, 0, 0, W, 300, 0},
        {30, 30, 0, W, 300 * std::cos(30 * 0.0174533f), 300 * std::sin(30 * 0.0174533f)},
        {0, 90, -1, H, 300, 0},  // the cell's height along the string
        {90, 0, -1, H, 300 * std::cos(90 * 0.0174533f), 300},
        {0, 10, -1, W / std::cos(10 * 0.0174533f), 300, 0},
    };
    for (const auto &c : cases) {
        w()[srt] = c.srt, w()[crt] = c.crt;
        float dx, dy, adv, ux, uy;
        int32_t rotated = 7;
        zcposz_(&dx, &dy, &adv, &ux, &uy, &rotated);
        SCOPED_TRACE(::testing::Message() << "srt " << c.srt << " crt " << c.crt);
        EXPECT_EQ(rotated, c.rotated);
        EXPECT_FLOAT_EQ(adv, c.w);
        EXPECT_NEAR(ux, c.ux, 1e-3);
        EXPECT_NEAR(uy, c.uy, 1e-3);
        EXPECT_NEAR(dx, c.w * c.ux, 1e-3);
        EXPECT_NEAR(dy, c.w * c.uy, 1e-3);
    }
}

TEST_F(Text, GenericTextPlacesEachCharacterAndStopsAtTheWindow) {
    open(true);
    // adj 0: the first cell's centre half a cell right of x; centring takes
    // half a cell back, so cell corners at 200, 240, 280, 35 rasters down.
    const float x = 200, y = 300, left = 0;
    const int32_t three = 3;
    btextz_(&x, &y, "abc", &three, &left, 3);
    EXPECT_EQ(log(), (strings{"seek 200 265", "put_char a rotation=0", "seek 240 265", "put_char b rotation=0",
                              "seek 280 265", "put_char c rotation=0", "flush"}));
    EXPECT_NEAR(w()[ncp], 220 + 3 * 40 - 20, 1e-3);
    // Right-justified at 1040: the cells of "wxyz" at 880 to 1000; the
    // window ends at 980 (the clip less half a cell), so z is not drawn.
    log().clear();
    const float xr = 1040, right = 1;
    const int32_t four = 4;
    btextz_(&xr, &y, "wxyz", &four, &right, 4);
    EXPECT_EQ(log(), (strings{"seek 880 265", "put_char w rotation=0", "seek 920 265", "put_char x rotation=0",
                              "seek 960 265", "put_char y rotation=0", "flush", "flush"}));
}

TEST_F(Text, VerticalStringsStackUprightWhereTheDeviceCannotTurnThem) {
    open(true);
    w()[text_rotation] = 0;
    w()[srt] = 90, w()[crt] = 0;
    const float x = 500, y = 300, left = 0;
    const int32_t three = 3;
    btextz_(&x, &y, "abc", &three, &left, 3);
    // The column goes down from its top, sy = y + (3 - 1/2) cell heights,
    // less half a cell for the reference: 440, 370, 300, upright (crt 0).
    strings got = log();
    ASSERT_EQ(got.size(), 7u);
    int ix[3], iy[3];
    for (int i = 0; i < 3; i++) ASSERT_EQ(std::sscanf(got[2 * i].c_str(), "seek %d %d", &ix[i], &iy[i]), 2);
    EXPECT_EQ(iy[0], 440);
    EXPECT_EQ(iy[0] - iy[1], 70);
    EXPECT_EQ(iy[1] - iy[2], 70);
    EXPECT_EQ(ix[0], ix[2]);
    EXPECT_EQ(got[1], "put_char a rotation=0");
    EXPECT_EQ(w()[text_rotation], 0);
}

TEST_F(Text, TooFewCharactersWarn) {
    open(true);
    w()[err] = 0;
    const float x = 200, y = 300, adj = 0;
    const int32_t zero = 0;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { btextz_(&x, &y, "a", &zero, &adj, 1); }),
              "Graphics error: Number of characters not positive (in ztextz)");
}

TEST_F(Text, LinesOfAStringMovePerpendicularToIt) {
    open(false);
    struct feed_case {
        float srt, dx, dy;
    } cases[] = {{0, 0, -70}, {90, 70, 0}};
    for (const auto &c : cases) {
        w()[srt] = c.srt;
        log().clear();
        const float x = 300, y = 300;
        textlz_(&x, &y, "a\nbc\n\nd", 7);
        float xs[3], ys[3];
        int got = 0;
        for (const std::string &l : log())
            if (got < 3 && std::sscanf(l.c_str(), "text x=%f y=%f", &xs[got], &ys[got]) == 2) got++;
        ASSERT_EQ(got, 3) << "the empty line draws nothing";
        EXPECT_NEAR(xs[1] - xs[0], c.dx, 1e-4);
        EXPECT_NEAR(ys[1] - ys[0], c.dy, 1e-4);
        EXPECT_NEAR(xs[2] - xs[0], 3 * c.dx, 1e-4);
        EXPECT_NEAR(ys[2] - ys[0], 3 * c.dy, 1e-4);
    }
    float width = 0;
    int32_t nmax = -1;
    lenstz_("ab\ncdef", &width, &nmax, 7);
    EXPECT_EQ(nmax, 4);
    EXPECT_FLOAT_EQ(width, 4 * W);
    lenstz_("", &width, &nmax, 0);
    EXPECT_EQ(nmax, 0);
}

TEST_F(Text, MarginTextAlongTheSidesAndTheRunningHead) {
    open(false);
    float *p = w();
    p[usr] = 0, p[usr + 1] = 10, p[usr + 2] = 0, p[usr + 3] = 5;
    zscalz_();
    struct margin_case {
        int32_t side;
        float adj, x, y;  // the position along the side (-1: across, not checked)
    } cases[] = {{1, 1, 10, -1}, {6, 0.5f, -1, 2.5f}, {3, 0, 0, -1}};
    for (const auto &c : cases) {
        log().clear();
        w()[adj] = c.adj, w()[srt] = 0, w()[crt] = 0;
        const float line = 1;
        mtextz_(&c.side, &line, "ab", 2);
        ASSERT_EQ(log().size(), 1u) << "side " << c.side;
        float x = 0, y = 0, a = -1;
        ASSERT_EQ(std::sscanf(log()[0].c_str(), "text x=%f y=%f", &x, &y), 2);
        std::sscanf(log()[0].c_str() + log()[0].find(" adj=") + 5, "%f", &a);
        if (c.x >= 0) {
            EXPECT_FLOAT_EQ(x, c.x) << "side " << c.side;
        }
        if (c.y >= 0) {
            EXPECT_FLOAT_EQ(y, c.y) << "side " << c.side;
        }
        EXPECT_FLOAT_EQ(a, c.adj);
        EXPECT_EQ(w()[srt], 0);
        EXPECT_EQ(w()[crt], 0);
        EXPECT_LE(w()[xpd], 0.5f);
    }
    struct head_case {
        const char *title;
        int32_t page;
        const char *drawn;
    } heads[] = {{"Stars", 3, "Stars - Page 3"}, {"Stars", 0, "Stars"}, {"", 3, nullptr}};
    for (const auto &h : heads) {
        log().clear();
        runhd_(h.title, &h.page, std::strlen(h.title));
        strings texts;
        for (const std::string &l : log())
            if (l.rfind("text ", 0) == 0) texts.push_back(l.substr(l.find("string=\"") + 8, l.rfind("\" n=") - l.find("string=\"") - 8));
        EXPECT_EQ(texts, h.drawn ? strings{h.drawn} : strings{}) << h.title << " " << h.page;
        EXPECT_LE(w()[omo], 0.5f);
    }
}

using drawn = kelb_test::drawn_text;
using kelb_test::drawn_texts;

// Margin lines are 1em x mex / cex user units out from the plot's edge;
// a string running along its side moves half an em further out.
TEST_F(Text, MarginTextShiftsHalfACharacterOutWhenAlongTheSide) {
    open(false);
    float *p = w();
    p[usr] = 0, p[usr + 1] = 10, p[usr + 2] = 0, p[usr + 3] = 5;
    zscalz_();
    const float ex = p[em], ey = p[em + 1], k = p[mex] / (p[cex_abs] / p[base_cex]);
    ASSERT_GT(ex, 0);
    ASSERT_GT(ey, 0);
    struct shift_case {
        int32_t side;
        float rotation;
        float shift;  // in ems, outward
    } cases[] = {
        {1, 0, 0.5f},    {1, 90, 0},       {1, 0.9f, 0.5f}, {1, -0.5f, 0.5f},
        {1, 1.5f, 0},    {1, -1.5f, 0},    {3, 0, 0.5f},    {3, 180, 0.5f},
        {2, 90, 0.5f},   {2, 0, 0},        {4, -90, 0.5f},  {4, 270, 0.5f},
    };
    const float line = 2, at = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " srt " << c.rotation);
        log().clear();
        p[srt] = c.rotation, p[adj] = 0.25f, p[xpd] = 0;
        gtextz_(&c.side, &line, &at, "ab", 2);
        const std::vector<drawn> d = drawn_texts();
        ASSERT_EQ(d.size(), 1u);
        const float out = (line * k + c.shift) * (c.side % 2 ? ey : ex);
        const float across = c.side == 1 ? 0 - out : c.side == 2 ? 0 - out : c.side == 3 ? 5 + out : 10 + out;
        EXPECT_NEAR(c.side % 2 ? d[0].x : d[0].y, at, 1e-5);
        EXPECT_NEAR(c.side % 2 ? d[0].y : d[0].x, across, 1e-5);
        EXPECT_FLOAT_EQ(d[0].adj, 0.25f);
        EXPECT_EQ(p[xpd], 0);
    }
    // xpd already on is left on.
    const int32_t one = 1;
    p[srt] = 0, p[xpd] = 1;
    gtextz_(&one, &line, &at, "ab", 2);
    EXPECT_EQ(p[xpd], 1);
}

TEST_F(Text, TitlesGoToTheirSidesAndLinesCentred) {
    open(false);
    float *p = w();
    p[usr] = 0, p[usr + 1] = 10, p[usr + 2] = 0, p[usr + 3] = 5;
    zscalz_();
    p[mgp] = 3, p[adj] = 0.2f, p[srt] = 0, p[crt] = 0;
    const float c = p[cex_abs] / p[base_cex], k = p[mex] / c, ex = p[em], ey = p[em + 1];
    // Bottom: line L or L + 1 below the plot, half an em further (along the
    // side); left: line L, turned to 90 degrees, half an em further.
    auto bottom = [&](float l) { return -(l * k + 0.5f) * ey; };
    const float left = -(3 * k + 0.5f) * ex;
    titlez_("main", "sub", "ylab", 4, 3, 4);
    std::vector<drawn> d = drawn_texts();
    ASSERT_EQ(d.size(), 3u);
    const drawn want[] = {{"sub", 5, bottom(3), 0.5f}, {"main", 5, bottom(4), 0.5f}, {"ylab", left, 2.5f, 0.5f}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(d[i].s, want[i].s);
        EXPECT_NEAR(d[i].x, want[i].x, 1e-5) << want[i].s;
        EXPECT_NEAR(d[i].y, want[i].y, 1e-5) << want[i].s;
        EXPECT_FLOAT_EQ(d[i].adj, 0.5f) << want[i].s;
    }
    EXPECT_FLOAT_EQ(p[adj], 0.2f);
    EXPECT_EQ(p[srt], 0);

    // ptitle_: the main title on side 3 at line 1.5 and 1.5 times the
    // characters, whose em it is placed by.
    const float big = 1.5f * c;
    spcexz_(&big);
    const float ey_big = p[em + 1], k_big = p[mex] / (p[cex_abs] / p[base_cex]);
    spcexz_(&c);
    log().clear();
    ptitle_("Main", "xlab", "sub", "ylab", 4, 4, 3, 4);
    d = drawn_texts();
    ASSERT_EQ(d.size(), 4u);
    const drawn pwant[] = {{"sub", 5, bottom(3), 0.5f},
                           {"xlab", 5, bottom(4), 0.5f},
                           {"ylab", left, 2.5f, 0.5f},
                           {"Main", 5, 5 + (1.5f * k_big + 0.5f) * ey_big, 0.5f}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(d[i].s, pwant[i].s);
        EXPECT_NEAR(d[i].x, pwant[i].x, 1e-5) << pwant[i].s;
        EXPECT_NEAR(d[i].y, pwant[i].y, 1e-5) << pwant[i].s;
        EXPECT_FLOAT_EQ(d[i].adj, 0.5f) << pwant[i].s;
    }
    EXPECT_FLOAT_EQ(p[cex_abs] / p[base_cex], c);
    EXPECT_FLOAT_EQ(p[adj], 0.2f);
}

TEST_F(Text, LegendStringsAndNumbersSetTheFigureUsed) {
    open(false);
    struct legend_case {
        int32_t n;
        const char *drawn;
    } cases[] = {{3, "abc"}, {9, "abcdef"}};  // n beyond the string is cut to it
    for (const auto &c : cases) {
        log().clear();
        w()[used] = 0;
        const float x = 500, y = 400, a = 0.5f;
        legnhz_(&x, &y, "abcdef", &c.n, &a, 6);
        const std::vector<drawn> d = drawn_texts();
        ASSERT_EQ(d.size(), 1u) << c.n;
        EXPECT_EQ(d[0].s, c.drawn);
        EXPECT_EQ(d[0].x, 500);
        EXPECT_EQ(d[0].adj, 0.5f);
        EXPECT_EQ(w()[used], 1);
    }
    // A positive fraction in a field of its digits and the point has no
    // leading zero.
    struct number_case {
        float v;
        const char *drawn;
    } numbers[] = {{2.5f, "2.5"}, {-3, "-3"}, {1234.5f, "1234.5"}, {0.125f, ".125"}};
    for (const auto &c : numbers) {
        log().clear();
        w()[adj] = 1;
        const float x = 500, y = 400;
        realz_(&x, &y, &c.v);
        const std::vector<drawn> d = drawn_texts();
        ASSERT_EQ(d.size(), 1u) << c.v;
        EXPECT_EQ(d[0].s, c.drawn);
        EXPECT_EQ(d[0].y, 400);
        EXPECT_EQ(d[0].adj, 1);
    }
}

class Hatching : public Text {
  protected:
    void hatch(const std::vector<std::pair<float, float>> &poly, float spacing, float angle) {
        std::vector<float> x, y;
        for (auto p : poly) x.push_back(p.first), y.push_back(p.second);
        x.push_back(x[0]), y.push_back(y[0]);
        std::vector<float> wx(x.size()), wy(x.size());
        const int32_t np = static_cast<int32_t>(x.size());
        log().clear();
        hatch2_(x.data(), y.data(), &np, &spacing, &angle, wx.data(), wy.data());
    }
};

void expect_segments(const std::vector<seg> &got, const std::vector<seg> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].x0, want[i].x0, 1e-4) << "segment " << i;
        EXPECT_NEAR(got[i].y0, want[i].y0, 1e-4) << "segment " << i;
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-4) << "segment " << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, 1e-4) << "segment " << i;
    }
}

TEST_F(Hatching, ConcavePolygonLinesAlternateEnds) {
    open(false);
    // A U: lines at 0.5, 1.5 and 2.5; the first from the left, the second
    // from the right end, the third from the left again.
    hatch({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 1, 0);
    expect_segments(segments(), {{0, 0.5f, 3, 0.5f}, {3, 1.5f, 2, 1.5f}, {1, 1.5f, 0, 1.5f},
                                 {0, 2.5f, 1, 2.5f}, {2, 2.5f, 3, 2.5f}});
    // A negative spacing hatches as its absolute value; 180 more degrees
    // and a negative angle give the same lines.
    std::vector<seg> first = segments();
    for (auto [spacing, angle] : {std::pair{-1.0f, 0.0f}, std::pair{1.0f, 180.0f}, std::pair{1.0f, -180.0f}}) {
        hatch({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, spacing, angle);
        expect_segments(segments(), first);
    }
    hatch({{0, 0}, {3, 0}, {3, 3}}, 0, 45);
    EXPECT_TRUE(segments().empty());
}

TEST_F(Hatching, LinesThroughVertices) {
    open(false);
    // Lines at -1, 0 and 1; the one at 1 meets only the apex, where the
    // boundary turns back: nothing.  Starting the walk at the apex (the
    // vertex met at both ends of it) gives the same lines.
    const std::vector<seg> want = {{-0.8f, -1, 0.8f, -1}, {0.4f, 0, -0.4f, 0}};
    hatch({{-1, -1.5f}, {1, -1.5f}, {0, 1}}, 1, 0);
    expect_segments(segments(), want);
    hatch({{0, 1}, {-1, -1.5f}, {1, -1.5f}}, 1, 0);
    expect_segments(segments(), want);
    // A diamond whose side vertices lie on the line y = 0: the boundary
    // passes through them, one crossing each.
    hatch({{1.5f, 0}, {0, 1.5f}, {-1.5f, 0}, {0, -1.5f}}, 1, 0);
    expect_segments(segments(), {{-0.5f, -1, 0.5f, -1}, {1.5f, 0, -1.5f, 0}, {-0.5f, 1, 0.5f, 1}});
}

TEST_F(Hatching, VerticalAndSlantedLinesCoverTheSquare) {
    open(false);
    hatch({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.5f, 90);
    std::vector<seg> v = segments();
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < v.size(); i++) {
        EXPECT_NEAR(v[i].x0, 0.25f + 0.5f * static_cast<float>(i), 1e-4);
        EXPECT_FLOAT_EQ(v[i].x0, v[i].x1);
        EXPECT_NEAR(std::fabs(v[i].y1 - v[i].y0), 2, 1e-4);
    }
    // At 45 degrees lines 0.5 apart: their intercepts step by 0.5 sqrt 2.
    hatch({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.5f, 45);
    v = segments();
    ASSERT_GE(v.size(), 5u);
    for (const seg &s : v) EXPECT_NEAR(s.y1 - s.y0, s.x1 - s.x0, 1e-4);
    for (size_t i = 1; i < v.size(); i++) {
        float c0 = v[i - 1].y0 - v[i - 1].x0, c1 = v[i].y0 - v[i].x0;
        EXPECT_NEAR(c1 - c0, 0.5f * std::sqrt(2.0f), 1e-3);
    }
}

// Vertical lines step right from the left side or left from the right
// side by the sign of the cosine; the edges a line may cross are kept as
// the lines advance in either direction, so every line of a U still meets
// both arms or the whole base: 0.3 apart from a half step in, ten lines.
TEST_F(Hatching, VerticalLinesSteppingEitherWayCrossEveryEdge) {
    open(false);
    const std::vector<std::pair<float, float>> u = {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    for (const float angle : {89.9f, 90.1f, -89.9f}) {
        SCOPED_TRACE(angle);
        hatch(u, 0.3f, angle);
        const std::vector<seg> v = segments();
        ASSERT_EQ(v.size(), 10u);
        for (const seg &s : v) {
            EXPECT_FLOAT_EQ(s.x0, s.x1);
            const float chord = s.x0 > 1 && s.x0 < 2 ? 1 : 2;
            EXPECT_NEAR(std::fabs(s.y1 - s.y0), chord, 1e-4) << "at x " << s.x0;
            const float from_side = std::fmod(std::fmin(s.x0, 3 - s.x0), 0.3f);
            EXPECT_NEAR(from_side, 0.15f, 1e-3) << "at x " << s.x0;
        }
    }
}

TEST_F(Hatching, TooFineASpacingIsRefused) {
    open(false);
    w()[err] = 0;
    const float x[] = {0, 1e6f, 1e6f, 0}, y[] = {0, 0, 1e6f, 0};
    std::vector<float> wx(4), wy(4);
    const int32_t np = 4;
    const float spacing = 1e-3f, angle = 0;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { hatch2_(x, y, &np, &spacing, &angle, wx.data(), wy.data()); }),
              "Graphics error: Hatch spacing too small for the polygon (in hatch)");
    EXPECT_TRUE(segments().empty());
}

TEST_F(Hatching, NeighbouringBarsContinueTheirLines) {
    open(false);
    const float angle = 30, density = 2, x0 = 0, x1 = 300, x2 = 600, y0 = 0, y1 = 900, ref = 0;
    shadez_(&angle, &density, &x0, &x1, &y0, &y1, &ref, &ref);
    std::vector<seg> left = segments();
    log().clear();
    shadez_(&angle, &density, &x2, &x1, &y1, &y0, &ref, &ref);
    std::vector<seg> right = segments();
    ASSERT_GT(left.size(), 5u);
    // Where the lines meet the common side inside the bars.
    auto meets = [](const std::vector<seg> &v) {
        std::set<long> at;
        for (const seg &s : v)
            for (auto [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}})
                if (std::fabs(x - 300) < 1e-2f && y > 1 && y < 899) at.insert(std::lround(y * 10));
        return at;
    };
    EXPECT_EQ(meets(left), meets(right));
    EXPECT_FALSE(meets(left).empty());
    // The lines are 1/density inches (150 user units) apart.
    const float c = std::cos(30 * 0.0174533f);
    for (size_t i = 1; i < left.size(); i++) {
        float m = std::tan(30 * 0.0174533f);
        float b0 = left[i - 1].y0 - m * left[i - 1].x0, b1 = left[i].y0 - m * left[i].x0;
        EXPECT_NEAR(std::fabs(b1 - b0) * c, 150, 0.05);
    }
    log().clear();
    const float none = 0;
    shadez_(&angle, &none, &x0, &x1, &y0, &y1, &ref, &ref);
    shadez_(&angle, &density, &x0, &x0, &y0, &y1, &ref, &ref);
    EXPECT_TRUE(segments().empty());
}

}  // namespace
