// Perspective plots on the recording device, the segments caught with the
// line style they were drawn in: quarter turns of a matrix, the eye's
// quadrant, the floating horizons line by line, and a paraboloid seen from
// each quadrant with its hidden lines left out or drawn dashed.  Expected
// values are worked by hand or follow from the picture's symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/surfaces.h"

namespace {

using namespace bgrp_word;
using kelb_test::error_of;

struct drawn_segment {
    float x0, y0, x1, y1;
    int lty, lwd, col;
    auto key() const { return std::make_tuple(x0, y0, x1, y1, lty, lwd, col); }
    bool operator<(const drawn_segment &o) const { return key() < o.key(); }
    bool operator==(const drawn_segment &o) const { return key() == o.key(); }
};
std::vector<drawn_segment> caught;

void catch_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                    evaluator_record *) {
    const float *w = bgrp();
    for (int32_t k = 0; k < *n; k++)
        caught.push_back({x0[k], y0[k], x1[k], y1[k], static_cast<int>(w[lty]), static_cast<int>(w[lwd]),
                          static_cast<int>(w[col])});
}

class Perspective : public kelb_test::DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
        current_device()->ops.dev_segments = catch_segments;
        caught.clear();
        // The kind styles persist between plots: every test starts from the defaults.
        default_styles();
        clsegs3_();
    }
    // Fresh horizons (upper 0, lower h) for the masking routines alone.
    static void fresh(int32_t h) {
        perspective_state &p = perspective_st();
        std::fill(p.upper.begin(), p.upper.end(), 0);
        std::fill(p.lower.begin(), p.lower.end(), h);
        p.run_kind = 0;
    }
    static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const int32_t unused = 0;
        nmask_(&x1, &y1, &x2, &y2, &unused);
    }
    static void flush() {
        for (int32_t k = 1; k <= 3; k++) flsegs3_(&k);
    }
    static void hidden_drawn_dashed() {
        int32_t lty[3] = {1, 2, 1}, col[3] = {1, 1, 1}, lwd[3] = {1, 1, 1};
        peropt_(lty, col, lwd);
    }
    static void default_styles() {
        int32_t lty[3] = {1, 1, 1}, col[3] = {1, 1, 1}, lwd[3] = {1, 0, 1};
        peropt_(lty, col, lwd);
    }
};

// ---- quarter turns and the eye's quadrant ----

TEST(QuarterTurns, RotateTheMatrixAsTheEyeTurns) {
    // 2 x 3, stored by columns: a(1,1)=1, a(2,1)=2, a(1,2)=3 ...
    struct row {
        int32_t code, rows, cols;
        std::vector<float> expected;
    } rows[] = {
        {0, 2, 3, {1, 2, 3, 4, 5, 6}},
        {2, 2, 3, {6, 5, 4, 3, 2, 1}},
        // A quarter turn: new(k, i) = old(i, ncol + 1 - k), x' = -y, y' = x.
        {1, 3, 2, {5, 3, 1, 6, 4, 2}},
        {3, 3, 2, {2, 4, 6, 1, 3, 5}},
    };
    for (const row &r : rows) {
        std::vector<float> a = {1, 2, 3, 4, 5, 6};
        const int32_t nrow = 2, ncol = 3;
        int32_t n2 = 0, c2 = 0;
        rotarr_(a.data(), &nrow, &ncol, &r.code, &n2, &c2);
        EXPECT_EQ(a, r.expected) << "code " << r.code;
        EXPECT_EQ(n2, r.rows);
        EXPECT_EQ(c2, r.cols);
    }
}

TEST(EyeQuadrant, FindsTheSideAndTurnsItToTheLeft) {
    struct row {
        float ex, ey;
        int32_t quadrant;
        float ex2, ey2;
    } rows[] = {
        {-4, 0.5f, 1, -4, 0.5f},
        {0.5f, 4, 2, -4, 0.5f},
        {4, -0.5f, 3, -4, 0.5f},
        {-0.5f, -4, 4, -4, 0.5f},
        // Directly above the box: moved out to 1.5 times the half extents,
        // keeping the signs (0 counts as positive), then turned.
        // (0, -0.5) becomes (1.5, -3): in front, turned three quarters.
        {0, -0.5f, 4, -3.0f, -1.5f},
    };
    const float xlen = 1, ylen = 2;
    for (const row &r : rows) {
        std::vector<float> z = {1, 2, 3, 4};
        const int32_t n = 2;
        int32_t n2 = 0, c2 = 0, quad = 1;
        float ex = r.ex, ey = r.ey;
        vantag_(z.data(), &n, &n, &n2, &c2, &ex, &ey, &quad, &xlen, &ylen);
        EXPECT_EQ(quad, r.quadrant) << r.ex << " " << r.ey;
        EXPECT_FLOAT_EQ(ex, r.ex2);
        EXPECT_FLOAT_EQ(ey, r.ey2);
    }
}

// ---- floating horizons ----

TEST_F(Perspective, HorizonsHideWhatLiesBetweenThem) {
    fresh(100);
    line(10, 50, 30, 50);  // first: all above the upper horizon
    const perspective_state &p = perspective_st();
    EXPECT_EQ(p.upper[10], 50);
    EXPECT_EQ(p.upper[30], 50);
    EXPECT_EQ(p.upper[31], 0);
    line(10, 20, 30, 20);  // below the lower horizon: visible, kind 3
    line(10, 35, 30, 35);  // between the two: hidden, not drawn by default
    flush();
    const std::vector<drawn_segment> expected = {{10, 50, 30, 50, 1, 1, 1}, {10, 20, 30, 20, 1, 1, 1}};
    EXPECT_EQ(caught, expected);
}

TEST_F(Perspective, ALineCrossingTheHorizonIsSplitOneRasterApart) {
    fresh(100);
    line(10, 50, 30, 50);
    line(10, 20, 30, 20);
    hidden_drawn_dashed();
    line(10, 40, 30, 60);  // rises through the upper horizon at 50
    flush();
    ASSERT_EQ(caught.size(), 4u);
    // Kinds are flushed 1, 2, 3: the visible part, then the hidden one.
    const drawn_segment &up = caught[1], &hidden = caught[2];
    EXPECT_EQ(hidden.lty, 2);
    EXPECT_EQ(up.lty, 1);
    EXPECT_EQ(hidden.x0, 10);
    EXPECT_EQ(hidden.y0, 40);
    EXPECT_EQ(up.x1, 30);
    EXPECT_EQ(up.y1, 60);
    EXPECT_EQ(up.x0 - hidden.x1, 1);
    EXPECT_GT(up.y0, 50);
    EXPECT_LE(hidden.y1, 50);
}

TEST_F(Perspective, StylesAreExchangedAndMaskMovesOneHorizon) {
    int32_t lty[3] = {3, 4, 5}, col[3] = {6, 7, 8}, lwd[3] = {2, 2, 2};
    peropt_(lty, col, lwd);
    EXPECT_EQ(std::vector<int32_t>(lwd, lwd + 3), (std::vector<int32_t>{1, 0, 1}));
    peropt_(lty, col, lwd);
    EXPECT_EQ(std::vector<int32_t>(lty, lty + 3), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(std::vector<int32_t>(col, col + 3), (std::vector<int32_t>{6, 7, 8}));

    fresh(100);
    const int32_t yes = -1, no = 0;
    const int32_t x1 = 20, y1 = 10, x2 = 10, y2 = 30;  // start is the end with the smaller x
    mask_(&x1, &y1, &x2, &y2, &yes);
    const perspective_state &p = perspective_st();
    EXPECT_EQ(p.upper[10], 30);
    EXPECT_EQ(p.upper[13], 30 + (3 * (10 - 30)) / 10);  // cut towards zero: 24
    EXPECT_EQ(p.upper[20], 10);
    EXPECT_EQ(p.lower[15], 100);
    const int32_t x = 40, lo = 5, hi = 70;
    mask_(&x, &hi, &x, &lo, &no);
    EXPECT_EQ(p.lower[40], 5);
}

// ---- the paraboloid ----

struct surface {
    int32_t n;
    std::vector<float> z;
    explicit surface(int32_t n_, float tilt = 0) : n(n_) {
        for (int32_t j = 0; j < n; j++)
            for (int32_t i = 0; i < n; i++) {
                const float x = -1 + 2.0f * i / (n - 1), y = -1 + 2.0f * j / (n - 1);
                z.push_back(x * x + y * y + tilt * x);
            }
    }
};

// The picture of z seen from (ex, ey, ez) through vantag_ and persp_.
std::vector<drawn_segment> picture(std::vector<float> z, int32_t n, float ex, float ey, float ez, int32_t width = 800,
                                   int32_t height = 600) {
    caught.clear();
    const float len = 1;
    int32_t n2 = 0, c2 = 0, quad = 1;
    vantag_(z.data(), &n, &n, &n2, &c2, &ex, &ey, &quad, &len, &len);
    persp_(z.data(), &len, &len, &ex, &ey, &ez, &n2, &c2, &width, &height);
    std::vector<drawn_segment> out = caught;
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(Perspective, ParaboloidLooksTheSameFromEachQuadrant) {
    // The bowl is symmetric under quarter turns, and the four eyes are
    // quarter turns of each other: vantag_ brings each to the same view.
    const surface s(15);
    const auto left = picture(s.z, s.n, -4, 0.5f, 2.5f);
    ASSERT_GT(left.size(), 50u);
    EXPECT_EQ(picture(s.z, s.n, 0.5f, 4, 2.5f), left);
    EXPECT_EQ(picture(s.z, s.n, 4, -0.5f, 2.5f), left);
    EXPECT_EQ(picture(s.z, s.n, -0.5f, -4, 2.5f), left);
    for (const drawn_segment &d : left) {
        EXPECT_EQ(d.lty, 1);
        EXPECT_EQ(d.lwd, 1);
        for (float x : {d.x0, d.x1}) EXPECT_TRUE(x >= 9 && x <= 791) << x;
        for (float y : {d.y0, d.y1}) EXPECT_TRUE(y >= 9 && y <= 591) << y;
    }
    EXPECT_EQ(w()[usr], 1);  // user units left as picture rasters
    EXPECT_EQ(w()[usr + 1], 801);
    EXPECT_EQ(w()[usr + 3], 600);
}

TEST_F(Perspective, HiddenLinesAppearDashedAfterPeropt) {
    // A low eye: the near rim hides the floor of the bowl.
    const surface s(15, 0.3f);
    for (auto [ex, ey] : {std::pair{-4.0f, 0.5f}, std::pair{-0.5f, -4.0f}}) {
        const auto plain = picture(s.z, s.n, ex, ey, 1.2f);
        hidden_drawn_dashed();
        const auto all = picture(s.z, s.n, ex, ey, 1.2f);
        default_styles();
        std::vector<drawn_segment> visible, hidden;
        for (const drawn_segment &d : all) (d.lty == 2 ? hidden : visible).push_back(d);
        EXPECT_EQ(visible, plain) << "the visible parts do not change";
        EXPECT_GT(hidden.size(), 10u);
        EXPECT_EQ(w()[lty], 1);  // the plot's own line style is back
    }
}

TEST_F(Perspective, GridPointsProjectOntoTheDrawnGrid) {
    // With every kind drawn, each grid point is an end of a drawn piece.
    const surface s(9, 0.3f);
    int32_t lty[3] = {1, 2, 1}, col[3] = {1, 1, 1}, lwd[3] = {1, 1, 1};
    peropt_(lty, col, lwd);
    const float len = 1, ex = -4, ey = 0.3f, ez = 2;
    const int32_t n = s.n, width = 700, height = 500;
    persp_(s.z.data(), &len, &len, &ex, &ey, &ez, &n, &n, &width, &height);
    std::vector<float> x, y;
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) x.push_back(-1 + 2.0f * i / (n - 1)), y.push_back(-1 + 2.0f * j / (n - 1));
    const int32_t m = n * n;
    std::vector<int32_t> iu(m), iv(m);
    perspp_(x.data(), y.data(), s.z.data(), &m, iu.data(), iv.data());
    int32_t umin = 1 << 30, umax = 0, vmin = 1 << 30, vmax = 0;
    for (int32_t k = 0; k < m; k++) {
        const bool found = std::any_of(caught.begin(), caught.end(), [&](const drawn_segment &d) {
            return (d.x0 == iu[k] && d.y0 == iv[k]) || (d.x1 == iu[k] && d.y1 == iv[k]);
        });
        EXPECT_TRUE(found) << "grid point " << k << " at " << iu[k] << "," << iv[k];
        umin = std::min(umin, iu[k]), umax = std::max(umax, iu[k]);
        vmin = std::min(vmin, iv[k]), vmax = std::max(vmax, iv[k]);
    }
    // Centred with 10 rasters free on the tighter axis.
    const bool wide = umax - umin > (vmax - vmin) * (width - 20) / (height - 20);
    EXPECT_NEAR(wide ? umin : vmin, 10, 1);
    EXPECT_NEAR(wide ? umax : vmax, wide ? width - 10 : height - 10, 1);
    EXPECT_NEAR(umin + umax, width, 2);
    EXPECT_NEAR(vmin + vmax, height, 2);
    default_styles();

    const float na = NAN, one = 1;
    const int32_t two = 2;
    const float px[2] = {0, na}, py[2] = {0, 0}, pz[2] = {one, 0};
    int32_t ou[2], ov[2];
    perspp_(px, py, pz, &two, ou, ov);
    EXPECT_EQ(ou[1], static_cast<int32_t>(S_NA_WORD));
    EXPECT_EQ(ov[1], static_cast<int32_t>(S_NA_WORD));
    EXPECT_NE(ou[0], static_cast<int32_t>(S_NA_WORD));
}

TEST_F(Perspective, ProjectionMatchesTheNumpyModel) {
    // golden/make_perspective.py: the same bowl, eye and picture in float64.
    struct row {
        double x, y, z, u, v;
    };
    static const row golden[] = {
#include "golden/perspective_table.inc"
    };
    const surface s(9, 0.3f);
    const float len = 1, ex = -4, ey = 0.3f, ez = 2;
    const int32_t n = s.n, width = 700, height = 500;
    persp_(s.z.data(), &len, &len, &ex, &ey, &ez, &n, &n, &width, &height);
    const int32_t m = static_cast<int32_t>(std::size(golden));
    ASSERT_EQ(m, n * n + 4);
    std::vector<float> x, y, z;
    for (const row &r : golden)
        x.push_back(static_cast<float>(r.x)), y.push_back(static_cast<float>(r.y)), z.push_back(static_cast<float>(r.z));
    std::vector<int32_t> iu(m), iv(m);
    perspp_(x.data(), y.data(), z.data(), &m, iu.data(), iv.data());
    // The raster is the position cut towards zero; single-precision view
    // words may move a position by a thousandth of a raster.
    auto cut = [](int32_t r, double exact) {
        const double d = exact - r;
        return exact >= 0 ? d >= -1e-3 && d <= 1 + 1e-3 : d >= -1 - 1e-3 && d <= 1e-3;
    };
    for (int32_t k = 0; k < m; k++) {
        EXPECT_TRUE(cut(iu[k], golden[k].u)) << k << ": " << iu[k] << " for " << golden[k].u;
        EXPECT_TRUE(cut(iv[k], golden[k].v)) << k << ": " << iv[k] << " for " << golden[k].v;
    }
    // cordm_ projects the grid points themselves to the same rasters.
    for (int32_t j = 1; j <= n; j += 4)
        for (int32_t i = 1; i <= n; i += 4) {
            int32_t cu = 0, cv = 0;
            float u = 0, v = 0;
            const int32_t yes = 1;
            cordm_(&i, &j, &cu, &cv, &u, &v, s.z.data(), &yes, &n, &n);
            EXPECT_EQ(cu, iu[(i - 1) + (j - 1) * n]);
            EXPECT_EQ(cv, iv[(i - 1) + (j - 1) * n]);
        }
}

#include "golden/masking_table.inc"

TEST_F(Perspective, SegmentsMatchTheModelOfTheSweep) {
    // golden/make_masking.py walks the same edges in the same order in
    // Python; the kinds are told apart by drawing kind k with line type k.
    int32_t lty[3] = {1, 2, 3}, col[3] = {1, 1, 1}, lwd[3] = {1, 1, 1};
    peropt_(lty, col, lwd);
    struct view {
        const char *name;
        float ex, ey, ez;
        const int32_t (*expected)[5];
        size_t count;
    } views[] = {
        {"in front: one pass from the front row", -3, -2.5f, 2, masking_front, std::size(masking_front)},
        {"beside: two passes from the slice", -3, 0.35f, 1.4f, masking_beside, std::size(masking_beside)},
    };
    const surface s(6, 0.3f);
    const float len = 1;
    const int32_t n = s.n, width = 600, height = 450;
    for (const view &v : views) {
        caught.clear();
        persp_(s.z.data(), &len, &len, &v.ex, &v.ey, &v.ez, &n, &n, &width, &height);
        std::vector<std::vector<int32_t>> got, want;
        for (const drawn_segment &d : caught)
            got.push_back({static_cast<int32_t>(d.x0), static_cast<int32_t>(d.y0), static_cast<int32_t>(d.x1),
                           static_cast<int32_t>(d.y1), d.lty});
        std::sort(got.begin(), got.end());
        for (size_t k = 0; k < v.count; k++) want.emplace_back(v.expected[k], v.expected[k] + 5);
        EXPECT_EQ(got, want) << v.name;
    }
    default_styles();
}

TEST_F(Perspective, MissingCornersAreFramedAtMidHeight) {
    // A flat grid at height 0 has its picture's ends at its corners; with
    // the corners missing they are framed at the middle of the z range,
    // which is 0 again, so the frame is the same as with them present.
    const int32_t n = 9, width = 700, height = 500, four = 4;
    const float len = 1, ex = -4, ey = 0.3f, ez = 2;
    const float cx[4] = {-1, 1, -1, 1}, cy[4] = {-1, -1, 1, 1}, cz[4] = {0, 0, 0, 0};
    int32_t iu[2][4], iv[2][4];
    for (int missing = 0; missing < 2; missing++) {
        std::vector<float> z(n * n, 0.0f);
        if (missing)
            for (int32_t k : {0, n - 1, n * (n - 1), n * n - 1}) z[k] = NAN;
        persp_(z.data(), &len, &len, &ex, &ey, &ez, &n, &n, &width, &height);
        perspp_(cx, cy, cz, &four, iu[missing], iv[missing]);
    }
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(iu[1][k], iu[0][k]);
        EXPECT_EQ(iv[1][k], iv[0][k]);
    }
    const int32_t umin = *std::min_element(iu[1], iu[1] + 4), umax = *std::max_element(iu[1], iu[1] + 4);
    const int32_t vmin = *std::min_element(iv[1], iv[1] + 4), vmax = *std::max_element(iv[1], iv[1] + 4);
    const bool u_fills = std::abs(umin - 10) <= 1 && std::abs(umax - (width - 10)) <= 1;
    const bool v_fills = std::abs(vmin - 10) <= 1 && std::abs(vmax - (height - 10)) <= 1;
    EXPECT_TRUE(u_fills || v_fills) << umin << " " << umax << " " << vmin << " " << vmax;
}

TEST_F(Perspective, InfiniteHeightsLeaveGapsLikeMissingOnes) {
    surface s(9, 0.3f);
    s.z[40] = NAN;
    const auto with_na = picture(s.z, s.n, -4, 0.5f, 2);
    s.z[40] = INFINITY;
    EXPECT_EQ(picture(s.z, s.n, -4, 0.5f, 2), with_na);
    ASSERT_FALSE(with_na.empty());
}

TEST_F(Perspective, PicturesWiderThan1024ColumnsAreMaskedThroughout) {
    const surface s(15, 0.3f);
    hidden_drawn_dashed();
    const auto all = picture(s.z, s.n, -4, 0.5f, 1.2f, 2400, 1000);
    default_styles();
    const bool hidden_far_right = std::any_of(all.begin(), all.end(), [](const drawn_segment &d) {
        return d.lty == 2 && std::min(d.x0, d.x1) > 1100;
    });
    EXPECT_TRUE(hidden_far_right);
}

TEST_F(Perspective, RefusesWhatItCannotDraw) {
    struct row {
        const char *what;
        int32_t nx, ny;
        float ey;
        bool all_na;
        const char *message;
    } rows[] = {
        {"every value missing", 5, 5, 0.3f, true, "Error: No nonmissing data\n"},
        {"one column", 1, 5, 0.3f, false, "Error: persp needs a matrix of at least 2 rows and 2 columns\n"},
        {"the eye at the far edge", 5, 5, 1.0f, false,
         "Error: persp needs the eye before the far edge of the grid (ey < ylen)\n"},
        {"too many rows", 4001, 1, 0.3f, false, "Error: Too large an input matrix\n"},
    };
    for (const row &r : rows) {
        std::vector<float> z(static_cast<size_t>(r.nx) * r.ny, r.all_na ? NAN : 1.0f);
        const float len = 1, ex = -4, ez = 2;
        const int32_t width = 500, height = 400;
        testing::internal::CaptureStderr();
        std::string message =
            error_of(ev, [&] { persp_(z.data(), &len, &len, &ex, &r.ey, &ez, &r.nx, &r.ny, &width, &height); });
        // Warnings an earlier test left queued may be printed.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ("Error: " + message + "\n", r.message) << r.what;
    }
    EXPECT_TRUE(caught.empty());
}

}  // namespace
