// Bar plots, box plots and pies on the recording device: the outlines and
// fills read back from the logged lines, with the positions worked by hand
// from the layout rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/charts.h"
#include "graphics/plots/layout.h"

namespace {

using namespace bgrp_word;

struct seg {
    float x0, y0, x1, y1;
};

// A drawn primitive: its kind (lines, polygon, segments), colour and points.
struct shape {
    std::string kind;
    float col;
    std::vector<float> x, y;
};

std::vector<float> numbers(const std::string &l, const char *key) {
    std::vector<float> v;
    size_t a = l.find(key);
    if (a == std::string::npos) return v;
    a += std::strlen(key);
    const size_t e = l.find(' ', a);
    std::string s = l.substr(a, e == std::string::npos ? std::string::npos : e - a);
    for (size_t p = 0; p < s.size();) {
        size_t q = s.find(',', p);
        if (q == std::string::npos) q = s.size();
        v.push_back(std::stof(s.substr(p, q - p)));
        p = q + 1;
    }
    return v;
}

class Charts : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
        beginz_();
        log().clear();
    }
    void TearDown() override {
        if (label_records > 0) jstkrl_(&label_records);
        DeviceTest::TearDown();
    }
    // Each one-segment line (axis ticks and bar sides come as these).
    static std::vector<seg> segments() {
        std::vector<seg> out;
        for (const std::string &l : log()) {
            seg s;
            if (std::sscanf(l.c_str(), "segments n=1 x0=%f y0=%f x1=%f y1=%f", &s.x0, &s.y0, &s.x1, &s.y1) == 4)
                out.push_back(s);
        }
        return out;
    }
    static std::vector<shape> shapes() {
        std::vector<shape> out;
        for (const std::string &l : log()) {
            const std::string kind = l.substr(0, l.find(' '));
            if (kind != "lines" && kind != "polygon") continue;
            out.push_back({kind, numbers(l, " col=")[0], numbers(l, " x="), numbers(l, " y=")});
        }
        return out;
    }
    static bool has_segment(float x0, float y0, float x1, float y1) {
        for (const seg &s : segments())
            if (std::fabs(s.x0 - x0) < 1e-4 && std::fabs(s.y0 - y0) < 1e-4 && std::fabs(s.x1 - x1) < 1e-4 &&
                std::fabs(s.y1 - y1) < 1e-4)
                return true;
        return false;
    }
    // A NUL-terminated label in the index memory.
    int32_t label(const char *s) {
        const int32_t items = static_cast<int32_t>(std::strlen(s) / 4 + 1), integer_mode = 2;
        char *p = reinterpret_cast<char *>(item_address(jstkgt_(&items, &integer_mode)));
        label_records++;
        std::strcpy(p, s);
        return char_index_of(p);
    }
    int32_t label_records = 0;
};

// ---- bar plots ----

TEST_F(Charts, SimpleBarChartEdges) {
    const float z[3] = {2, 3, 1};
    const int32_t n = 3;
    brpltz_(z, &n);
    const float edges[3][2] = {{0.1f, 0.9f}, {1.1f, 1.9f}, {2.1f, 2.9f}};
    for (int j = 0; j < 3; j++) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(has_segment(edges[j][0], z[j], edges[j][1], z[j]));  // the top
        EXPECT_TRUE(has_segment(edges[j][0], 0, edges[j][0], z[j]));     // left side up
        EXPECT_TRUE(has_segment(edges[j][1], z[j], edges[j][1], 0));     // right side down
    }
    EXPECT_TRUE(has_segment(0, 0, 3, 0));  // the base line
    EXPECT_LE(w()[usr + 2], 0.0f);        // the value axis includes 0
}

TEST_F(Charts, JoinedBarsShareSides) {
    struct join_case {
        float z[2];
        int32_t joinfull;
        seg shared;
    } cases[] = {
        {{3, 5}, -1, {1, 0, 1, 5}},   // joined full: from 0 to the taller
        {{3, 5}, 0, {1, 3, 1, 5}},    // stepped outline from the previous top
        {{2, -1}, -1, {1, 2, 1, -1}}, // opposite signs: from one extreme to the other
    };
    for (const join_case &c : cases) {
        log().clear();
        const int32_t one = 1, two = 2;
        const float width = 0, space = 0, start = 0;
        barz_(c.z, &one, &one, &two, &width, &c.joinfull, &space, &one, &start);
        SCOPED_TRACE(c.z[1]);
        EXPECT_TRUE(has_segment(c.shared.x0, c.shared.y0, c.shared.x1, c.shared.y1));
        EXPECT_FALSE(has_segment(1, c.z[0], 1, 0));  // no right side between touching bars
        EXPECT_TRUE(has_segment(2, c.z[1], 2, 0));   // the last bar's right side
    }
    EXPECT_LE(w()[usr + 2], -1.0f);
    EXPECT_GE(w()[usr + 3], 2.0f);
}

TEST_F(Charts, BarNamesLeaveExpandedModeAsFound) {
    const int32_t labels[2] = {label("first"), label("second")}, n = 2, no = 0, yes = -1;
    const float at[2] = {0.5f, 1.5f}, base = 0;
    for (float xpd_before : {0.0f, 1.0f}) {
        w()[xpd] = xpd_before;
        zscalz_();
        log().clear();
        bnamez_(nullptr, nullptr, &n, &no, at, &base, labels);
        EXPECT_EQ(w()[xpd], xpd_before);
        const auto texts = kelb_test::drawn_texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].s, "second");
        EXPECT_FLOAT_EQ(texts[1].x, 1.5f);
        EXPECT_FLOAT_EQ(texts[1].adj, 0.5f);
        EXPECT_NEAR(texts[1].y, -2 * w()[em + 1], 1e-5);
    }
    log().clear();
    bnamez_(nullptr, nullptr, &n, &yes, at, &base, labels);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0].adj, 1.0f);  // right-justified beside horizontal bars
    EXPECT_FLOAT_EQ(texts[0].y, 0.5f);
}

TEST_F(Charts, BoxLegendSlotsAndMarginRule) {
    const int32_t labels[2] = {label("a"), label("b")}, n = 2;
    const float angle[2] = {45, 0}, density[2] = {-1, -1}, x1 = 0, x2 = 1, y1 = 0, y2 = 1;
    bxylgz_(&n, angle, density, labels, &x1, &x2, &y1, &y2);
    EXPECT_TRUE(has_segment(0, 0, 0, 0.375f));
    EXPECT_TRUE(has_segment(0, 0.5f, 0, 0.875f));
    EXPECT_TRUE(has_segment(0, 0.875f, 1, 0.875f));
    // A bottom margin of 3 lines or less leaves no room for the legend.
    w()[mai] = 3 * margin_line_inches();
    log().clear();
    bmglgz_(&n, angle, density, labels);
    EXPECT_TRUE(log().empty());
    w()[mai] = 5 * margin_line_inches();
    bmglgz_(&n, angle, density, labels);
    EXPECT_EQ(kelb_test::drawn_texts().size(), 2u);
}

// ---- box plots ----

TEST_F(Charts, BoxCentresAndWidths) {
    struct fixed_case {
        int32_t nbox, i;
        float x, w;
    } fixed[] = {{1, 1, 50, 25}, {3, 1, 20, 10}, {3, 2, 50, 10}, {3, 3, 80, 10}};
    for (auto c : fixed) {
        float x = 0, half = 0;
        bxxfz_(&c.nbox, &c.i, &x, &half);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(half, c.w);
    }
    const float widths[2] = {1, 1}, uneven[3] = {1, 2, 3};
    const int32_t two = 2, three = 3, no = 0, yes = -1;
    float x = 0, half = 0;
    for (int32_t i : {1, 2}) {
        bxxvz_(&two, &i, widths, i == 1 ? &no : &yes, &x, &half);
        EXPECT_NEAR(half, 100.0 / 6, 1e-4);
        EXPECT_NEAR(x, i == 1 ? 250.0 / 9 : 650.0 / 9, 1e-4);
    }
    // Proportional boxes fill 0..100 with nbox + 1 equal gaps.
    float right = 0, gap = 0;
    for (int32_t i = 1; i <= 3; i++) {
        bxxvz_(&three, &i, uneven, i == 1 ? &no : &yes, &x, &half);
        if (i == 1) gap = x - half;
        EXPECT_NEAR(x - half - right, gap, 1e-4);
        right = x + half;
    }
    EXPECT_NEAR(100 - right, gap, 1e-4);
}

TEST_F(Charts, BoxCoordinatesKeepDirectYLimits) {
    const float stats[7] = {10, 8, 7, 6, 5, 4, 2};
    const int32_t one = 1, m = 7;
    w()[yaxs] = 'd';
    w()[usr + 2] = -3, w()[usr + 3] = 33;
    bxintz_(stats, &one, &m);
    EXPECT_FLOAT_EQ(w()[usr + 2], -3);
    EXPECT_FLOAT_EQ(w()[usr + 3], 33);
    EXPECT_LE(w()[usr], 0);  // 0..100 in the stored x style
    EXPECT_GE(w()[usr + 1], 100);
    EXPECT_NEAR(w()[usr] + w()[usr + 1], 100, 1e-4);
    w()[yaxs] = ' ';
    bxintz_(stats, &one, &m);
    EXPECT_LE(w()[usr + 2], 2);
    EXPECT_GE(w()[usr + 3], 10);
    EXPECT_EQ(w()[yaxs], ' ');
}

struct box_args {
    float boxcol[2] = {-1, -1};
    int32_t medline = -1, medmark = 0;
    float medlwd = 2, medcol = 4, medpch = 1;
    int32_t conf = 0;
    float confcol = -1, confangle = 45, confdensity = -1;
    int32_t notched = 0;
    float notch = 2, whisklty = 2, staplelty = 1, staplewid = 5, hook = 0;
};

void draw_box(const box_args &a) {
    static const float stats[7] = {20, 16, 14, 12, 10, 8, 4};
    const float x = 50, half = 10;
    nbxnz_(stats, &x, &half, a.boxcol, &a.medline, &a.medmark, &a.medlwd, &a.medcol, &a.medpch, &a.conf,
           &a.confcol, &a.confangle, &a.confdensity, &a.notched, &a.notch, &a.whisklty, &a.staplelty,
           &a.staplewid, &a.hook);
}

TEST_F(Charts, OneBoxFillsOutlinesAndRestores) {
    w()[col] = 1, w()[lty] = 1, w()[lwd] = 1, w()[pch] = 3;
    box_args plain;
    draw_box(plain);
    std::vector<shape> s = shapes();
    // No fill: the median, whiskers, staples and the rectangle outline only.
    for (const shape &p : s) EXPECT_EQ(p.kind, "lines");
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().x, (std::vector<float>{40, 40, 60, 60, 40}));
    EXPECT_EQ(s.back().y, (std::vector<float>{16, 8, 8, 16, 16}));
    EXPECT_EQ(s[0].col, 4);  // the median in its colour
    EXPECT_EQ(s[0].y, (std::vector<float>{12, 12}));

    // Two box colours without a notch: the halves below and above the median.
    log().clear();
    box_args halves;
    halves.boxcol[0] = 2, halves.boxcol[1] = 3;
    draw_box(halves);
    s = shapes();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].kind, "polygon");
    EXPECT_EQ(s[0].col, 2);
    EXPECT_EQ(*std::min_element(s[0].y.begin(), s[0].y.end()), 8);
    EXPECT_EQ(*std::max_element(s[0].y.begin(), s[0].y.end()), 12);
    EXPECT_EQ(s[1].col, 3);
    EXPECT_EQ(*std::max_element(s[1].y.begin(), s[1].y.end()), 16);

    // Notched with the band: a filled notched box of 11 points, the median
    // between the notches and two five-point sides.
    log().clear();
    box_args notched;
    notched.boxcol[0] = 5, notched.conf = -1, notched.notched = -1;
    draw_box(notched);
    s = shapes();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].kind, "polygon");
    EXPECT_EQ(s[0].x.size(), 11u);
    EXPECT_EQ(s[0].x[2], 42);
    EXPECT_EQ(s[0].y[2], 12);
    bool median_between_notches = false;
    for (const shape &p : s)
        if (p.y == std::vector<float>{12, 12} && p.x == std::vector<float>{42, 58}) median_between_notches = true;
    EXPECT_TRUE(median_between_notches);
    EXPECT_EQ(s.back().x, (std::vector<float>{60, 60, 58, 60, 60}));

    // The notch without the band: the plain rectangle.
    log().clear();
    box_args notch_only;
    notch_only.notched = -1;
    draw_box(notch_only);
    EXPECT_EQ(shapes().back().x, (std::vector<float>{40, 40, 60, 60, 40}));
    EXPECT_EQ(w()[col], 1);
    EXPECT_EQ(w()[lty], 1);
    EXPECT_EQ(w()[lwd], 1);
    EXPECT_EQ(w()[pch], 3);
}

TEST_F(Charts, StaplesAndHooks) {
    struct staple_case {
        float width, hook;
        std::vector<std::vector<float>> xs;  // x of the two-point lines at y 20 or from 18
    } cases[] = {
        {5, 0, {{45, 55}}},
        {0, 2, {{50, 50}, {50, 50}}},
        {5, 2, {{45, 55}, {45, 45}, {55, 55}}},
    };
    for (const staple_case &c : cases) {
        log().clear();
        box_args a;
        a.staplewid = c.width, a.hook = c.hook;
        draw_box(a);
        std::vector<std::vector<float>> upper;
        for (const shape &p : shapes())
            if (p.x.size() == 2 && (p.y == std::vector<float>{20, 20} || p.y == std::vector<float>{18, 20}))
                upper.push_back(p.x);
        EXPECT_EQ(upper, c.xs) << "width " << c.width << " hook " << c.hook;
    }
}

// ---- arcs, circles and pies ----

TEST_F(Charts, ArcsRunBetweenTheirAngles) {
    const float xc = 0, yc = 0, r = 1, a0 = 0, a360 = 360, a90 = 90;
    plarcz_(&xc, &yc, &r, &a0, &a360);
    std::vector<shape> s = shapes();
    ASSERT_GE(s.size(), 2u);  // more than 19 steps: several polylines
    for (size_t i = 0; i < s.size(); i++) {
        EXPECT_LE(s[i].x.size(), 20u);
        if (i) {
            EXPECT_EQ(s[i].x[0], s[i - 1].x.back());
        }
    }
    EXPECT_NEAR(s.back().x.back(), s[0].x[0], 1e-5);
    EXPECT_NEAR(s.back().y.back(), s[0].y[0], 1e-5);
    // Swapped angles draw the same arc.
    log().clear();
    plarcz_(&xc, &yc, &r, &a0, &a90);
    const auto forward = shapes();
    log().clear();
    plarcz_(&xc, &yc, &r, &a90, &a0);
    EXPECT_EQ(shapes()[0].x, forward[0].x);
    // gnarcz_ in descending angle ends exactly at the second angle.
    float x[400], y[400];
    int32_t n = 400;
    gnarcz_(&xc, &yc, &r, &a90, &a0, x, y, &n);
    EXPECT_GE(n, 3);
    EXPECT_NEAR(x[0], 0, 1e-5);
    EXPECT_FLOAT_EQ(x[n - 1], 1);
    EXPECT_FLOAT_EQ(y[n - 1], 0);
    n = 400;
    gnarcz_(&xc, &yc, &r, &a90, &a90, x, y, &n);
    EXPECT_EQ(n, 1);
}

TEST_F(Charts, ArcCapacityIsAnError) {
    const float xc = 0, yc = 0, r = 1, a0 = 0, a360 = 360;
    float x[2], y[2];
    int32_t n = 2;
    x[0] = 7;
    EXPECT_NE(kelb_test::error_of(ev, [&] { gnarcz_(&xc, &yc, &r, &a0, &a360, x, y, &n); }), "(no error)");
    EXPECT_EQ(x[0], 7);  // nothing written
}

TEST_F(Charts, CirclesKeepTheUserCoordinates) {
    const float before[4] = {w()[usr], w()[usr + 1], w()[usr + 2], w()[usr + 3]};
    const float x = 0.5f, y = 0.5f, r = 0.1f;
    const int32_t one = 1;
    crclsz_(&x, &y, &r, &one);
    for (int k = 0; k < 4; k++) EXPECT_EQ(w()[usr + k], before[k]);
    // On the page the circle is round: its raster extents match (the
    // recorder's rasters are square).
    int xmin = 1 << 30, xmax = -xmin, ymin = xmin, ymax = -xmin;
    for (const std::string &l : log()) {
        if (l.rfind("lines", 0) != 0) continue;
        const char *p = std::strstr(l.c_str(), "rasters=") + 8;
        int rx, ry, used;
        while (std::sscanf(p, "%d,%d%n", &rx, &ry, &used) == 2) {
            xmin = std::min(xmin, rx), xmax = std::max(xmax, rx), ymin = std::min(ymin, ry), ymax = std::max(ymax, ry);
            p += used;
        }
    }
    EXPECT_GT(xmax - xmin, 100);
    EXPECT_NEAR(xmax - xmin, ymax - ymin, 2);
}

TEST_F(Charts, PieSlicesExplodedAndFilled) {
    const float x[3] = {1, 1, 2}, size = 0.8f, inner = 0.3f, outer = 1.5f;
    const float angle[3] = {0, 45, 0}, density[3] = {0, -1, -1}, colour[3] = {2, 3, 4};
    const int32_t n = 3, no_labels[1] = {0}, explode[3] = {0, -1, 0}, no = 0;
    piez_(x, &n, no_labels, &size, &inner, &outer, explode, angle, density, colour, &no);
    const std::vector<shape> s = shapes();
    ASSERT_EQ(s.size(), 3u);
    // Density 0: filled without an outline; the exploded slice and the one
    // before it are closed back to their own centres.
    EXPECT_EQ(s[0].kind, "polygon");
    EXPECT_EQ(s[0].col, 2);
    EXPECT_EQ(s[0].x.front(), s[0].x.back());
    EXPECT_EQ(s[1].kind, "lines");
    EXPECT_EQ(s[1].x.front(), s[1].x.back());
    EXPECT_EQ(s[1].y.front(), s[1].y.back());
    const float R = 0.5f * std::min(w()[pin], w()[pin + 1]) * size;
    EXPECT_NEAR(std::hypot(s[1].x[0], s[1].y[0]), 0.1f * R, 1e-5);  // centre pushed out
    EXPECT_NEAR(std::atan2(s[1].y[0], s[1].x[0]) / 0.0174533f, 135, 0.01);
    EXPECT_NE(s[2].x.front(), s[2].x.back());  // left to the next slice's edge
    EXPECT_EQ(w()[col], 1);
    // The user coordinates are the centred inch system of the pie.
    EXPECT_FLOAT_EQ(w()[usr], -w()[pin] / 2);
    EXPECT_FLOAT_EQ(w()[usr + 3], w()[pin + 1] / 2);
}

TEST_F(Charts, PieOfOneSliceAtTheFinestStep) {
    // A radius so large the step is one degree: 361 arc points, drawn.
    const float x[1] = {5}, size = 1.0e5f, inner = 0.3f, outer = 1.5f, angle = 0, density = -1, colour = 1;
    const int32_t n = 1, no_labels[1] = {0}, explode = 0, no = 0;
    piez_(x, &n, no_labels, &size, &inner, &outer, &explode, &angle, &density, &colour, &no);
    const std::vector<shape> s = shapes();
    ASSERT_EQ(s.size(), 1u);
    // Such a pie reaches far beyond the page: the device gets the circle cut
    // where it leaves the drawing box, so its arc points are counted before.
    EXPECT_EQ(s[0].kind, "lines");
    log().clear();
    // A pie on the page at a smoothness that asks for the finest step.
    const float smoothness = w()[smo], page_size = 1;
    w()[smo] = 1e-9f;
    piez_(x, &n, no_labels, &page_size, &inner, &outer, &explode, &angle, &density, &colour, &no);
    w()[smo] = smoothness;
    const std::vector<shape> fine = shapes();
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine[0].x.size(), 362u);  // the centre and the whole circle
}

TEST_F(Charts, PieLabelsJustifiedBySide) {
    const int32_t labels[2] = {label("right"), label("left")}, n = 2, no = 0, yes = -1, explode[2] = {0, 0};
    const float x[2] = {1, 3}, size = 0.8f, inner = 0.3f, outer = 1.5f, angle[2] = {0, 0};
    const float density[2] = {-1, -1}, colour[2] = {1, 1};
    w()[srt] = 0;
    piez_(x, &n, labels, &size, &inner, &outer, explode, angle, density, colour, &yes);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].s, "right");
    EXPECT_EQ(texts[0].adj, 0);
    EXPECT_GT(texts[0].x, 0);
    EXPECT_EQ(texts[1].s, "left");  // middle at 225 degrees
    EXPECT_EQ(texts[1].adj, 1);
    EXPECT_LT(texts[1].x, 0);
    EXPECT_LT(texts[1].y, 0);
    EXPECT_EQ(w()[srt], 0);
    EXPECT_EQ(w()[xpd], 0);
    (void)no;
}

TEST_F(Charts, PieOfZeroSumDrawsNothingAndWarns) {
    const float x[2] = {0, 0}, size = 0.8f, inner = 0.3f, outer = 1.5f, angle[2] = {}, density[2] = {}, colour[2] = {};
    const int32_t n = 2, no_labels[1] = {0}, explode[2] = {}, no = 0;
    w()[err] = 0;
    EXPECT_EQ(kelb_test::warning_of(
                  ev, [&] { piez_(x, &n, no_labels, &size, &inner, &outer, explode, angle, density, colour, &no); }),
              "Graphics error: Values sum to zero: nothing to draw (in piez)");
    EXPECT_TRUE(shapes().empty());
}

// ---- legends ----

struct legend_entries {
    std::vector<float> angle, density, colour, fill, lty, lwd, mark;
    std::string marks;
    std::vector<int32_t> labels;
    // n entries without any symbol.
    legend_entries(size_t n, std::vector<int32_t> l)
        : angle(n, 0), density(n, -99), colour(n, 1), fill(n, 0), lty(n, 99999), lwd(n, 99999), mark(n, -1),
          marks(" "), labels(std::move(l)) {}
};

void draw_legend(const legend_entries &e, std::vector<float> x, std::vector<float> y, int32_t ncol,
                 int32_t background = -999999) {
    const int32_t n = static_cast<int32_t>(e.labels.size()), nxy = static_cast<int32_t>(x.size());
    legndz_(&n, e.angle.data(), e.density.data(), e.colour.data(), e.fill.data(), e.lty.data(), e.lwd.data(),
            e.mark.data(), e.marks.c_str(), e.marks.size(), e.labels.data(), x.data(), y.data(), &nxy, &ncol,
            &background);
}

TEST_F(Charts, LegendColumnsAndFrame) {
    const float cw = w()[cxy], ch = w()[cxy + 1];
    legend_entries one_column(3, {label("a"), label("bbbb"), label("cc")});
    w()[bty] = 'o';
    draw_legend(one_column, {0.2f}, {0.9f}, 1);
    auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(texts[i].x, 0.2f + 2.5f * cw, 1e-5);  // no symbols: sw is 0.5 cw
        EXPECT_NEAR(texts[i].y, 0.9f - ch - static_cast<float>(i) * 1.1f * ch, 1e-5);
        EXPECT_EQ(texts[i].adj, 0);
    }
    const float right = 0.2f + 2.5f * cw + 4 * cw + 2 * cw, bottom = 0.9f - ch - 2.2f * ch - 1.2f * ch;
    EXPECT_TRUE(has_segment(0.2f, bottom, 0.2f, 0.9f));
    EXPECT_TRUE(has_segment(right, bottom, right, 0.9f));
    EXPECT_TRUE(has_segment(0.2f, bottom, right, bottom));

    // Five entries in two columns: three, then two.
    log().clear();
    legend_entries five(5, {label("p"), label("q"), label("r"), label("s"), label("t")});
    draw_legend(five, {0.2f}, {0.9f}, 2);
    texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 5u);
    const float second = 0.2f + 2.5f * cw + cw + 2 * cw + 2.5f * cw;
    for (int i = 0; i < 5; i++) EXPECT_NEAR(texts[i].x, i < 3 ? 0.2f + 2.5f * cw : second, 1e-5) << i;
    EXPECT_NEAR(texts[3].y, texts[0].y, 1e-6);

    // Two positions: the frame is the given rectangle; bty "n" draws no
    // frame lines but still the background.
    log().clear();
    draw_legend(one_column, {0.1f, 0.7f}, {0.2f, 0.8f}, 1);
    EXPECT_TRUE(has_segment(0.1f, 0.2f, 0.1f, 0.8f));
    EXPECT_TRUE(has_segment(0.1f, 0.8f, 0.7f, 0.8f));
    log().clear();
    w()[bty] = 'n';
    draw_legend(one_column, {0.1f, 0.7f}, {0.2f, 0.8f}, 1, 6);
    EXPECT_TRUE(segments().empty());
    const auto s = shapes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, "polygon");
    EXPECT_EQ(s[0].col, 6);
    EXPECT_EQ(*std::min_element(s[0].y.begin(), s[0].y.end()), 0.2f);
}

TEST_F(Charts, LegendSymbolsAndRestoredParameters) {
    const float cw = w()[cxy];
    legend_entries e(2, {label("filled"), label("line")});
    e.density = {0, -99}, e.fill = {7, 0}, e.colour = {3, 5};
    e.lwd = {99999, 2};
    e.mark = {4, -1};
    w()[pch] = 1.7f, w()[lty] = 2.5f, w()[col] = 1, w()[bty] = 'o';
    draw_legend(e, {0.2f}, {0.9f}, 1);
    const auto s = shapes();
    // The box filled in its fill colour, the mark in the entry colour, the
    // line sample 4 cw long after the skipped symbols of entry 2.
    bool filled = false, sample = false;
    for (const shape &p : s) {
        if (p.kind == "polygon" && p.col == 7) filled = true;
        if (p.kind == "lines" && p.col == 5 && p.x.size() == 2) {
            sample = true;
            EXPECT_NEAR(p.x[0], 0.2f + 2 * cw, 1e-5);
            EXPECT_NEAR(p.x[1] - p.x[0], 4 * cw, 1e-5);
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(sample);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 2u);
    // The widest entry has two symbols: labels 2 cw + (11 - 1.5 + 2) cw in.
    EXPECT_NEAR(texts[0].x, 0.2f + 13.5f * cw, 1e-5);
    EXPECT_EQ(w()[pch], 1);
    EXPECT_EQ(w()[lty], 2);
    EXPECT_EQ(w()[col], 1);
}

// ---- star plots ----

TEST_F(Charts, FullStarVerticesAndHalfStarRays) {
    std::vector<float> x = {1, 1, 1, 1};
    const int32_t n = 1, p = 4, yes = -1, no = 0, radius = 1, nlab = 1, head = 0, max = 1, byrow = -1;
    const int32_t labels[1] = {label("only")};
    int32_t nrow = 0, ncol = 0;
    stars_(x.data(), &n, &p, &yes, &no, &radius, "l", labels, &nlab, &head, &max, &byrow, &nrow, &ncol, 1);
    std::vector<shape> outline;
    for (const shape &s : shapes())
        if (s.x.size() == 5) outline.push_back(s);
    ASSERT_EQ(outline.size(), 1u);
    const float vx[5] = {1, 0.5f, 0, 0.5f, 1}, vy[5] = {0.5f, 1, 0.5f, 0, 0.5f};
    for (int k = 0; k < 5; k++) {
        EXPECT_NEAR(outline[0].x[k], vx[k], 1e-4);
        EXPECT_NEAR(outline[0].y[k], vy[k], 1e-4);
    }
    EXPECT_EQ(kelb_test::drawn_texts().back().s, "only");
    // A half star of three rays: at 0, 90 and 180 degrees, outline open.
    log().clear();
    std::vector<float> h = {1, 1, 1};
    const int32_t three = 3;
    nrow = ncol = 0;
    stars_(h.data(), &n, &three, &no, &no, &radius, "l", labels, &nlab, &head, &max, &byrow, &nrow, &ncol, 1);
    int rays = 0;
    for (const std::string &l : log())
        if (l.rfind("segments n=1 x0=0.5 y0=0.5", 0) == 0) rays++;
    EXPECT_EQ(rays, 3);
    bool open_outline = false;
    for (const shape &s : shapes())
        if (s.x.size() == 3) open_outline = std::fabs(s.x[0] - 1) < 1e-4 && std::fabs(s.x[2]) < 1e-4;
    EXPECT_TRUE(open_outline);
}

TEST_F(Charts, StarsOverTwoPagesWithRunningHeads) {
    std::vector<float> x(30 * 3);
    for (size_t i = 0; i < x.size(); i++) x[i] = static_cast<float>(i % 7);
    const int32_t n = 30, p = 3, yes = -1, radius = 0, nlab = 4, max = 5, byrow = -1;
    const int32_t labels[4] = {label("A"), label("B"), label("C"), label("D")}, head = label("Cars");
    int32_t nrow = 5, ncol = 5;
    stars_(x.data(), &n, &p, &yes, &yes, &radius, "l", labels, &nlab, &head, &max, &byrow, &nrow, &ncol, 1);
    std::vector<std::string> heads, names;
    for (const auto &t : kelb_test::drawn_texts()) (t.s.rfind("Cars", 0) == 0 ? heads : names).push_back(t.s);
    EXPECT_EQ(heads, (std::vector<std::string>{"Cars - Page 1", "Cars - Page 2"}));
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[4], "A");  // cyclic labels
    EXPECT_EQ(names[29], "B");
    // The layout starts a page of its own, and one more for the rest.
    EXPECT_EQ(std::count(log().begin(), log().end(), "eject"), 2);
    for (float v : x) {  // scaled into [0, 1]
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
}

TEST_F(Charts, KeyStarLabelsAlongTheRays) {
    std::vector<float> x = {1, 1, 1, 1};
    const int32_t n = 1, p = 4, yes = -1, no = 0, obs = 1;
    const int32_t labels[4] = {label("east"), label("north"), label("west"), label("south")};
    w()[srt] = 0;
    starsy_(x.data(), &n, &p, &yes, &no, "l", &yes, labels, &obs, 1);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].adj, 0);
    EXPECT_EQ(texts[2].s, "west");
    EXPECT_EQ(texts[2].adj, 1);  // on the left: right-justified, turned by 180 less
    EXPECT_EQ(w()[srt], 0);
    // Labels wider than the figure: the error, nothing drawn.
    log().clear();
    const int32_t wide[4] = {label(std::string(300, 'x').c_str()), labels[1], labels[2], labels[3]};
    EXPECT_NE(kelb_test::error_of(ev, [&] { starsy_(x.data(), &n, &p, &yes, &no, "l", &yes, wide, &obs, 1); }),
              "(no error)");
    EXPECT_TRUE(shapes().empty());
}

// ---- special scatter plots ----

TEST_F(Charts, RobustPointsSqueezedAndNumbered) {
    const float x[3] = {5, 20, 5}, y[3] = {5, 5, 10.005f};
    const float rlim[4] = {0, 10, 0, 10}, range[4] = {0, 30, 0, 10}, lims[4] = {0, 12, 0, 10};
    const int32_t n = 3;
    rpntsz_(x, y, &n, rlim, range, lims);
    std::vector<float> px;
    for (const std::string &l : log())
        if (l.rfind("points", 0) == 0) px.push_back(numbers(l, " x=")[0]);
    ASSERT_EQ(px.size(), 3u);
    EXPECT_FLOAT_EQ(px[1], 10 + 0.1f * 10);  // 20 squeezed into the band 10..12
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 1u);  // the point within 0.001 of a limit is not
    EXPECT_EQ(texts[0].s, "2");
    EXPECT_EQ(w()[adj], 0.5f);
}

TEST_F(Charts, QuantilePlotInterpolatesTheLongerSample) {
    const float x[3] = {3, 1, 2}, y[6] = {60, 10, 50, 20, 40, 30};
    const int32_t nx = 3, ny = 6;
    eepltz_(x, &nx, y, &ny);
    std::vector<float> px, py;
    for (const std::string &l : log())
        if (l.rfind("points", 0) == 0) px = numbers(l, " x="), py = numbers(l, " y=");
    EXPECT_EQ(px, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(py, (std::vector<float>{15, 35, 55}));  // at t = 1.5, 3.5, 5.5
}

TEST_F(Charts, TrianglePlotCircleAtItsCorner) {
    const float a[1] = {1}, b[1] = {0}, c[1] = {0};
    const int32_t n = 1;
    bplotz_(a, b, c, &n, "A", "B", "C", "D", 1, 1, 1, 1);
    const auto s = shapes();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].x, (std::vector<float>{0, 1, 0.5f, 0}));
    float xmax = -1;
    for (size_t i = 1; i < s.size(); i++) xmax = std::max(xmax, *std::max_element(s[i].x.begin(), s[i].x.end()));
    EXPECT_NEAR(xmax, 0.25f, 0.01f);  // the circle about (0, 0) in x units
    EXPECT_EQ(kelb_test::drawn_texts().size(), 4u);
}

// ---- the map ----

TEST_F(Charts, MapPolylinesWalkedFromZero) {
    std::vector<float> x(44), y(44);
    int32_t n = -1, k = 0;
    std::vector<std::vector<float>> xs, ys;
    for (int32_t step = 0; step < 75; step++) {
        usabdy_(x.data(), y.data(), &n, &k);
        EXPECT_EQ(k, step + 1);
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 44);
        xs.emplace_back(x.begin(), x.begin() + n);
        ys.emplace_back(y.begin(), y.begin() + n);
    }
    usabdy_(x.data(), y.data(), &n, &k);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(k, 0);

    // The start table: the record sizes of its first and last entries.
    std::vector<int32_t> starts{1};
    for (const auto &r : xs) starts.push_back(starts.back() + static_cast<int32_t>(r.size()));
    EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.begin() + 9),
              (std::vector<int32_t>{1, 45, 89, 133, 177, 200, 236, 278, 322}));
    EXPECT_EQ(std::vector<int32_t>(starts.end() - 6, starts.end()),
              (std::vector<int32_t>{1541, 1543, 1550, 1553, 1558, 1563}));
    EXPECT_EQ(starts[24], 962);
    for (int32_t r = 0; r < 22; r++)
        EXPECT_EQ(xs[r].size(), r == 4 ? 23u : r == 5 ? 36u : r == 6 ? 42u : r == 21 ? 31u : 44u) << r + 1;
    EXPECT_EQ(xs[22].size(), 14u);
    EXPECT_EQ(xs[23].size(), 23u);

    // The outline's path: from the Detroit River to Lake Superior, each
    // piece starting where the one before ends.
    EXPECT_FLOAT_EQ(xs[0][0], -82.968f);
    EXPECT_FLOAT_EQ(ys[0][0], 42.315f);
    EXPECT_FLOAT_EQ(xs[21].back(), -89.797f);
    EXPECT_FLOAT_EQ(ys[21].back(), 47.881f);
    for (int32_t r = 1; r < 22; r++) {
        EXPECT_EQ(xs[r][0], xs[r - 1].back()) << r + 1;
        EXPECT_EQ(ys[r][0], ys[r - 1].back()) << r + 1;
    }
    // Closed loops of the outline, and the two squares of 1.5 degrees.
    for (int32_t r : {22, 23, 73, 74}) {
        EXPECT_EQ(xs[r].front(), xs[r].back()) << r + 1;
        EXPECT_EQ(ys[r].front(), ys[r].back()) << r + 1;
    }
    const std::vector<float> west{-128, -126.5f, -126.5f, -128, -128}, south{48.5f, 48.5f, 50, 50, 48.5f};
    EXPECT_EQ(xs[73], west);
    EXPECT_EQ(ys[73], south);
    const std::vector<float> west2{-127, -125.5f, -125.5f, -127, -127}, south2{31, 31, 32.5f, 32.5f, 31};
    EXPECT_EQ(xs[74], west2);
    EXPECT_EQ(ys[74], south2);
    // Everything else within the contiguous states.
    for (int32_t r = 0; r < 73; r++)
        for (size_t i = 0; i < xs[r].size(); i++) {
            EXPECT_GT(xs[r][i], -125.0f) << r + 1;
            EXPECT_LT(xs[r][i], -66.0f) << r + 1;
            EXPECT_GT(ys[r][i], 24.0f) << r + 1;
            EXPECT_LT(ys[r][i], 50.0f) << r + 1;
        }

    // Drawn: the outline alone, or all 75.
    w()[usr] = -125, w()[usr + 1] = -66, w()[usr + 2] = 24, w()[usr + 3] = 50;
    zscalz_();
    log().clear();
    k = -2;
    usabdy_(x.data(), y.data(), &n, &k);
    EXPECT_EQ(shapes().size(), 24u);
    log().clear();
    pltusa_();
    const auto s = shapes();
    ASSERT_EQ(s.size(), 75u);
    EXPECT_EQ(s[0].x.size(), 44u);
}

TEST_F(Charts, BoxNumbersUnderTheBoxes) {
    const int32_t three = 3, yes = -1, labels[3] = {0, 0, 0};
    const float widths[3] = {0, 0, 0};
    w()[xpd] = 0;
    zscalz_();
    bxlabz_(labels, &three, &yes, widths);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 3u);
    const float centres[3] = {20, 50, 80};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(texts[i].s, std::to_string(i + 1));
        EXPECT_NEAR(texts[i].x, centres[i], 1e-4);
    }
    EXPECT_LT(texts[0].y, w()[usr + 2]);  // in the margin
    EXPECT_EQ(w()[xpd], 0);
}

TEST_F(Charts, RobustPlotNumbersItsOutlier) {
    std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 100}, y = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
    const int32_t n = 10;
    rplotz_(x.data(), y.data(), &n);
    std::vector<std::string> numbers_written;
    for (const auto &t : kelb_test::drawn_texts())
        if (t.adj == 0) numbers_written.push_back(t.s);  // axis labels are centred
    EXPECT_EQ(numbers_written, std::vector<std::string>{"10"});
    EXPECT_EQ(w()[xpd], 1);  // the robust plot leaves expanded mode on
    // The outlier drawn inside the x range the axis set up.
    for (const std::string &l : log())
        if (l.rfind("points", 0) == 0) {
            EXPECT_LE(numbers(l, " x=")[0], w()[usr + 1]);
        }
}

}  // namespace
