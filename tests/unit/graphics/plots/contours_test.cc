// Contours on the recording device: the saddle test's cases, a cone cut at
// several levels by both tracers (every point within the interpolation
// error of its circle, each circle one closed polyline), flat cells and
// levels on a grid value, the joining tolerance, labels per polyline and
// the save files.  Expected values come from the cone's geometry and the
// crossing rules worked by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/contours.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/plots_state.h"

namespace {

using namespace bgrp_word;
using kelb_test::error_of;

constexpr float NA = NAN;

// The polylines the recorder logged, in user coordinates.
struct polyline {
    std::vector<float> x, y;
};
std::vector<float> numbers(const std::string &l, const std::string &label) {
    std::vector<float> v;
    size_t at = l.find(" " + label + "=");
    if (at == std::string::npos) return v;
    std::stringstream in(l.substr(at + label.size() + 2, l.find(' ', at + 1) - at - label.size() - 2));
    for (std::string item; std::getline(in, item, ',');) v.push_back(std::stof(item));
    return v;
}
std::vector<polyline> polylines() {
    std::vector<polyline> out;
    for (const std::string &l : recorder_log())
        if (l.rfind("lines ", 0) == 0) out.push_back({numbers(l, "x"), numbers(l, "y")});
    return out;
}

class Contours : public kelb_test::DeviceTest {
  protected:
    // A plot whose user units span [-1, 1] on both axes.
    void open() {
        open_recorder();
        float *p = w();
        p[usr] = -1, p[usr + 1] = 1, p[usr + 2] = -1, p[usr + 3] = 1;
        zscalz_();
        log().clear();
    }
};

// ---- the saddle test ----

// A 4 x 4 grid whose cell (2, 2) has c00 = c11 = 0, c01 = c10 = 2; the
// outer neighbours of group A and B take the values given.
std::vector<float> saddle_grid(float a, float b) {
    std::vector<float> z(16, NA);
    auto at = [&](int i, int j) -> float & { return z[static_cast<size_t>((i - 1) + (j - 1) * 4)]; };
    at(2, 2) = 0, at(3, 3) = 0, at(2, 3) = 2, at(3, 2) = 2;
    at(1, 2) = a, at(3, 4) = a, at(4, 3) = a, at(2, 1) = a;
    at(1, 3) = b, at(2, 4) = b, at(4, 2) = b, at(3, 1) = b;
    return z;
}

TEST(SaddleTest, DecidesFromTheClearerDiagonal) {
    struct row {
        const char *what;
        float a, b;
        int32_t expected;
    } rows[] = {
        {"A all above the level", 3, 0.5f, -1},
        {"B all below the level", 0.5f, 0, 0},
        {"every neighbour missing: the two margins are equal", NA, NA, 0},
        // Neither clear: min(2,2) - max(0,0,1.5) = 0.5 < min(2,2,0.8) - max(0,0) = 0.8.
        {"A straddling, B straddling", 0.8f, 1.5f, -1},
    };
    const float level = 1;
    const int32_t i = 2, j = 2, n = 4;
    for (const row &r : rows) {
        std::vector<float> z = saddle_grid(r.a, r.b);
        int32_t result = 7;
        zzspzz_(&level, z.data(), &i, &j, &n, &n, &n, &result);
        EXPECT_EQ(result, r.expected) << r.what;
    }
}

TEST(SaddleTest, NeighboursAcrossTheCellStandInAtTheBorder) {
    // Cell (1, 1) of a 3 x 3 grid, corners above the level on the c00-c11
    // diagonal.  Outside the grid, A1 = z(0, 1) and A4 = z(1, 0) take A3 =
    // z(3, 2) and A2 = z(2, 3); B1 and B4 take B3 = z(3, 1) and B2 = z(1, 3).
    std::vector<float> z = {2, 0, 5, 0, 2, 0.5f, 0.5f, 5, 9};
    const float level = 1;
    const int32_t one = 1, three = 3;
    int32_t result = 7;
    // A: {0.5, 5, 0.5, 5}: max 5, not below; B: {5, 0.5, 5, 0.5}: min 0.5, not above.
    // min(2, 2, 0.5) - max(0, 0) = 0.5 < min(2, 2) - max(0, 0, 5) = -3 is false.
    zzspzz_(&level, z.data(), &one, &one, &three, &three, &three, &result);
    EXPECT_EQ(result, 0);
    z[2] = 0.2f, z[7] = 0.3f, z[6] = 0.1f, z[5] = 0.4f;  // now every A below the level
    zzspzz_(&level, z.data(), &one, &one, &three, &three, &three, &result);
    EXPECT_EQ(result, -1);
}

TEST(SaddleTest, GridsTwoPointsWideReadNothingOutside) {
    // The 2 x 2 grid sits inside values that would decide the test (all
    // A neighbours far above the level) if they were read.
    std::vector<float> buffer(64, 3.0f);
    float *z = buffer.data() + 30;
    z[0] = 0, z[1] = 2, z[2] = 2, z[3] = 0;
    const float level = 1;
    const int32_t one = 1, two = 2;
    int32_t result = 7;
    zzspzz_(&level, z, &one, &one, &two, &two, &two, &result);
    EXPECT_EQ(result, 0);  // every neighbour missing
}

// ---- the cone ----

// z = sqrt(x^2 + y^2) on an 11 x 11 grid over [-1, 1]^2 (spacing 0.2).
struct cone {
    std::vector<float> x, y, z;
    cone() {
        for (int k = 0; k < 11; k++) x.push_back(-1 + 0.2f * static_cast<float>(k));
        y = x;
        for (int j = 0; j < 11; j++)
            for (int i = 0; i < 11; i++) z.push_back(std::hypot(x[i], y[j]));
    }
};

// Along a grid edge of length h crossing level L the cone's value is at
// least L - h and its second derivative at most 1 / r, so the chord lies
// above the cone by at most h^2 / (8 (L - h)); the crossing found on the
// chord is that close to the circle, and never outside it.
// The triangle method's centre takes the mean of the corners, above the
// cone by at most h^2 / (4 r); with its half-diagonal chord the bound is
// 5 h^2 / (16 (L - h)).
void expect_circles(const std::vector<polyline> &lines, const std::vector<float> &levels, float factor = 0.125f) {
    ASSERT_EQ(lines.size(), levels.size());
    for (size_t k = 0; k < lines.size(); k++) {
        const polyline &p = lines[k];
        const float L = levels[k], tol = factor * 0.04f / (L - 0.2f);
        ASSERT_GT(p.x.size(), 8u);
        EXPECT_NEAR(p.x.front(), p.x.back(), 1e-5) << "level " << L << " closed";
        EXPECT_NEAR(p.y.front(), p.y.back(), 1e-5);
        for (size_t i = 0; i < p.x.size(); i++) {
            const float r = std::hypot(p.x[i], p.y[i]);
            EXPECT_LE(r, L + 1e-4f);
            EXPECT_GE(r, L - tol) << "level " << L << " point " << i;
        }
    }
}

TEST_F(Contours, ConeCutIntoClosedCirclesByBothTracers) {
    open();
    cone c;
    const std::vector<float> levels = {0.45f, 0.65f, 0.85f};
    const int32_t n = 11, nlev = 3, method0 = 0, triangles = 1, yes = 1, no = 0;
    const float nolabels = 0;
    cont2z_(c.x.data(), &n, c.y.data(), &n, c.z.data(), &n, levels.data(), &nlev, &nolabels);
    expect_circles(polylines(), levels);
    EXPECT_EQ(w()[xpd], 0.0f);  // widened for the contours and set back

    for (int32_t method : {method0, triangles}) {
        log().clear();
        S_contour(c.x.data(), c.y.data(), c.z.data(), &n, &n, levels.data(), &nlev, &yes, &no, &method);
        SCOPED_TRACE(method);
        expect_circles(polylines(), levels, method == 0 ? 0.125f : 0.3125f);
    }
}

TEST_F(Contours, LongContoursAreJoinedInPiecesAtTheLibrarysBufferLimit) {
    open();
    // A circle of radius 0.7 on a 301 x 301 grid crosses about 1200 grid
    // edges: more than the library's 1000 points, fewer than S_contour's
    // 1992.  Both tracers find the same crossings (no grid value lies on
    // the level); the library draws them in several pieces.
    const int32_t n = 301, one = 1, yes = 1, no = 0, method0 = 0;
    std::vector<float> g, z;
    for (int k = 0; k < n; k++) g.push_back(-1 + 2.0f * static_cast<float>(k) / (n - 1));
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) z.push_back(std::hypot(g[i], g[j]));
    const float level = 0.7013f, nolabels = 0;
    auto measure = [](size_t &segments, double &length) {
        segments = 0, length = 0;
        for (const polyline &p : polylines())
            for (size_t i = 1; i < p.x.size(); i++) segments++, length += std::hypot(p.x[i] - p.x[i - 1], p.y[i] - p.y[i - 1]);
    };
    cont2z_(g.data(), &n, g.data(), &n, z.data(), &n, &level, &one, &nolabels);
    const size_t pieces = polylines().size();
    size_t lib_segments, cell_segments;
    double lib_length, cell_length;
    measure(lib_segments, lib_length);
    log().clear();
    S_contour(g.data(), g.data(), z.data(), &n, &n, &level, &one, &yes, &no, &method0);
    // One closed circle; a segment shorter than the joining tolerance
    // (the level clipping a cell's corner) may be passed by and stand alone.
    const float tx = 0.1f * w()[rsz] / w()[uin], ty = 0.1f * w()[rsz + 1] / w()[uin + 1];
    size_t closed = 0;
    for (const polyline &p : polylines()) {
        if (p.x.size() > 2) {
            closed++;
            EXPECT_EQ(p.x.front(), p.x.back());
            EXPECT_EQ(p.y.front(), p.y.back());
        } else {
            EXPECT_LE(std::fabs(p.x[1] - p.x[0]), tx);
            EXPECT_LE(std::fabs(p.y[1] - p.y[0]), ty);
        }
    }
    EXPECT_EQ(closed, 1u);
    measure(cell_segments, cell_length);
    EXPECT_GT(pieces, 1u);
    EXPECT_GT(lib_segments, 500u);
    EXPECT_EQ(lib_segments, cell_segments);
    EXPECT_NEAR(lib_length, 2 * M_PI * level, 1e-3);
    EXPECT_NEAR(cell_length, lib_length, 1e-4);
}

TEST_F(Contours, LibraryLabelsAtTheirOwnSizeAndContourPlotsFrameThem) {
    open();
    cone c;
    const std::vector<float> levels = {0.45f, 0.85f};
    const int32_t n = 11, nlev = 2;
    const float labcex = 0.5f, before = w()[cex_abs] / w()[base_cex];
    cont2z_(c.x.data(), &n, c.y.data(), &n, c.z.data(), &n, levels.data(), &nlev, &labcex);
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(texts.size(), 2u);  // one label per circle
    EXPECT_EQ(texts[0].s, ".45");
    EXPECT_EQ(texts[1].s, ".85");
    EXPECT_FLOAT_EQ(w()[cex_abs] / w()[base_cex], before);  // the expansion is set back

    // contrz_: the axes over the grid's range, the circles labelled at the
    // current size, the box around the plot last.
    log().clear();
    contrz_(c.x.data(), &n, c.y.data(), &n, c.z.data(), &n, levels.data(), &nlev);
    // The regular axis style widens the range [-1, 1] by 4% of its width.
    EXPECT_FLOAT_EQ(w()[usr], -1.08f);
    EXPECT_FLOAT_EQ(w()[usr + 1], 1.08f);
    EXPECT_FLOAT_EQ(w()[usr + 3], 1.08f);
    const auto lines = polylines();
    ASSERT_GE(lines.size(), 3u);
    const polyline &box = lines.back();
    EXPECT_EQ(box.x.size(), 5u);
    size_t circles = 0;
    for (const polyline &p : lines)
        if (p.x.size() > 8 && std::fabs(std::hypot(p.x[0], p.y[0]) - 0.65f) < 0.25f) circles++;
    EXPECT_EQ(circles, 2u);
    EXPECT_GE(kelb_test::drawn_texts().size(), 2u);  // the labels and the axes' numbers
}

// ---- flat cells, levels on grid values, small grids ----

struct segment_case {
    const char *what;
    float z[4];  // z(1,1), z(2,1), z(1,2), z(2,2) of the unit square
    float level;
    std::vector<std::vector<float>> library, cell;  // polylines as x0, y0, x1, y1, ...
};

std::vector<std::vector<float>> drawn() {
    std::vector<std::vector<float>> out;
    for (const polyline &p : polylines()) {
        std::vector<float> v;
        for (size_t i = 0; i < p.x.size(); i++) v.push_back(p.x[i]), v.push_back(p.y[i]);
        out.push_back(v);
    }
    return out;
}

TEST_F(Contours, FlatCellsAndLevelsOnGridValues) {
    const segment_case cases[] = {
        // Every edge counts for the library (code 15, the saddle rule with
        // no neighbours: left-bottom and right-top, i.e. the bottom and top
        // sides); the cell routine finds no crossing (z1 < L <= z2 fails).
        {"a flat cell at its level", {1, 1, 1, 1}, 1, {{0, 0, 1, 0}, {1, 1, 0, 1}}, {}},
        // The level at the single top corner z(1,1): the library finds the
        // corner from both of its edges, the cell routine on both edges
        // where the corner is the upper end.
        {"the level at a corner above the others", {1, 0, 0, 0}, 1, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}},
        // The level at z(2,1) = 1 between 0 and 2: the library crosses at
        // the corner from both its edges (t = 1 and t = 0, code 7: bottom to
        // top), the cell routine only on the edge where 1 is the upper end.
        {"the level at a middle corner", {0, 1, 0, 2}, 1, {{1, 0, 0.5f, 1}}, {{1, 0, 0.5f, 1}}},
        // An infinite corner is above every level: both tracers cross its
        // edges at their finite ends, never at inf / inf.
        {"an infinite corner", {0, INFINITY, 0, 0}, 1, {{0, 0, 1, 1}}, {{0, 0, 1, 1}}},
    };
    const float x[2] = {0, 1}, y[2] = {0, 1};
    const int32_t two = 2, one = 1, method0 = 0, yes = 1, no = 0;
    const float nolabels = 0;
    for (const segment_case &k : cases) {
        SCOPED_TRACE(k.what);
        open();
        cont2z_(x, &two, y, &two, k.z, &two, &k.level, &one, &nolabels);
        EXPECT_EQ(drawn(), k.library);
        log().clear();
        S_contour(x, y, k.z, &two, &two, &k.level, &one, &yes, &no, &method0);
        EXPECT_EQ(drawn(), k.cell);
    }
}

TEST_F(Contours, MissingCornersRemoveTheirEdges) {
    open();
    // One missing corner of four: method 0 loses the two edges at it, and
    // the triangle method keeps the three present corners' centre.
    const float x[2] = {0, 1}, y[2] = {0, 1}, z[4] = {0, 2, 2, NA}, level = 1;
    const int32_t two = 2, one = 1, yes = 1, no = 0, method0 = 0, triangles = 1;
    S_contour(x, y, z, &two, &two, &level, &one, &yes, &no, &method0);
    EXPECT_EQ(drawn(), (std::vector<std::vector<float>>{{0.5f, 0, 0, 0.5f}}));
    log().clear();
    // The centre (0.5, 0.5) takes the mean 4/3; the triangles on edges 0-1
    // and 3-0 cross it at (0.375, 0.375), and their segments join.
    S_contour(x, y, z, &two, &two, &level, &one, &yes, &no, &triangles);
    EXPECT_EQ(drawn(), (std::vector<std::vector<float>>{{0.5f, 0, 0.375f, 0.375f, 0, 0.5f}}));
    // With two corners missing the triangle method finds nothing.
    const float z2[4] = {0, 2, NA, NA};
    log().clear();
    S_contour(x, y, z2, &two, &two, &level, &one, &yes, &no, &triangles);
    EXPECT_TRUE(drawn().empty());
}

// ---- joining ----

TEST_F(Contours, JoinsEndsWithinATenthOfARaster) {
    open();
    const float tenth_x = 0.1f * w()[rsz] / w()[uin];
    // Segment 2 starts 0.9 tenth away from segment 1's end; segment 3 1.1 tenths away.
    const float x[6] = {0, 0.5f, 0.5f + 0.9f * tenth_x, 0.7f, 0.7f + 1.1f * tenth_x, 0.9f};
    const float y[6] = {0, 0, 0, 0.2f, 0.2f, 0.4f};
    int32_t n = 6;
    const float level = 1, nolabels = 0;
    zcnctz_(&level, x, y, &n, &nolabels);
    EXPECT_EQ(n, 1);
    const auto lines = polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x.size(), 3u);
    EXPECT_EQ(lines[1].x.size(), 2u);
}

TEST_F(Contours, EachPolylineLabelledAtItsFirstSegment) {
    open();
    // z = x y on [-1, 1]^2: level 0.4 is two arcs, in the first and third quadrants.
    std::vector<float> g, z;
    for (int k = 0; k < 9; k++) g.push_back(-1 + 0.25f * static_cast<float>(k));
    for (int j = 0; j < 9; j++)
        for (int i = 0; i < 9; i++) z.push_back(g[i] * g[j]);
    const int32_t n = 9, one = 1, yes = 1, method0 = 0;
    const float level = 0.4f;
    S_contour(g.data(), g.data(), z.data(), &n, &n, &level, &one, &yes, &yes, &method0);
    const auto lines = polylines();
    const auto texts = kelb_test::drawn_texts();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    for (size_t k = 0; k < 2; k++) {
        EXPECT_EQ(texts[k].s, ".4");  // realz_ writes no leading zero
        EXPECT_NEAR(texts[k].x, 0.5f * (lines[k].x[0] + lines[k].x[1]), 1e-5);
        EXPECT_NEAR(texts[k].y, 0.5f * (lines[k].y[0] + lines[k].y[1]), 1e-5);
    }
}

// ---- save files ----

std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of this process's own: the shuffled copies of this program run
// at the same time and would otherwise share the save files.
std::string private_temp_dir() {
    const std::string dir = testing::TempDir() + "/kelb_contours_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

TEST_F(Contours, SaveFilesHoldEachPolylineEndedByNA) {
    open();
    const std::string dir = private_temp_dir();
    std::string a = dir + "/kelb_cont_a.txt", b = dir + "/kelb_cont_b.txt";
    char *files[2] = {a.data(), b.data()};
    const float levels[2] = {0.45f, 0.85f};
    const int32_t two = 2, n = 11, no = 0, method0 = 0;
    S_savecont_init(levels, files, &two);
    cone c;
    S_contour(c.x.data(), c.y.data(), c.z.data(), &n, &n, levels, &two, &no, &no, &method0);
    EXPECT_TRUE(polylines().empty());  // saved, not drawn
    // A level without a file is refused while saving is set up.
    const float other = 0.5f, px[1] = {0}, py[1] = {0};
    const int32_t onep = 1;
    EXPECT_EQ(error_of(ev, [&] { savecont_(&other, px, py, &onep); }), "savecont got bad contour level");
    S_savecont_done();
    savecont_(&other, px, py, &onep);  // nothing set up: skipped

    for (int k = 0; k < 2; k++) {
        std::istringstream in(read_file(k == 0 ? a : b));
        std::string line;
        std::vector<std::pair<double, double>> pts;
        int ends = 0;
        while (std::getline(in, line)) {
            if (line == "NA NA") {
                ends++;
                continue;
            }
            double px2, py2;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &px2, &py2), 2) << line;
            pts.emplace_back(px2, py2);
        }
        EXPECT_EQ(ends, 1);  // the circle is one polyline
        ASSERT_GT(pts.size(), 8u);
        EXPECT_EQ(pts.front(), pts.back());
        const double L = levels[k], tol = 0.04 / (8 * (L - 0.2)) + 1e-5;
        for (auto [px2, py2] : pts) EXPECT_NEAR(std::hypot(px2, py2), L - tol / 2, tol / 2 + 1e-5);
    }
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST_F(Contours, SecondInitClosesTheFirstTable) {
    const std::string dir = private_temp_dir();
    std::string a = dir + "/kelb_cont_first.txt", b = dir + "/kelb_cont_second.txt";
    char *first[1] = {a.data()}, *second[1] = {b.data()};
    const float l1 = 1, l2 = 2, x[2] = {0, 1}, y[2] = {0, 1};
    const int32_t one = 1, two = 2;
    S_savecont_init(&l1, first, &one);
    savecont_(&l1, x, y, &two);
    S_savecont_init(&l2, second, &one);
    EXPECT_EQ(plots_st().contour_save_count, 1);
    EXPECT_EQ(error_of(ev, [&] { savecont_(&l1, x, y, &two); }), "savecont got bad contour level");
    savecont_(&l2, x, y, &two);
    S_savecont_done();
    EXPECT_EQ(read_file(a), "0.000000 0.000000\n1.000000 1.000000\nNA NA\n");
    EXPECT_EQ(read_file(b), "0.000000 0.000000\n1.000000 1.000000\nNA NA\n");
    EXPECT_EQ(plots_st().contour_save_table, nullptr);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST_F(Contours, AFileThatCannotBeOpenedKeepsTheOnesBefore) {
    const std::string dir = private_temp_dir();
    std::string a = dir + "/kelb_cont_ok.txt", bad = dir + "/no-such-folder/x.txt";
    char *files[2] = {a.data(), bad.data()};
    const float levels[2] = {1, 2};
    const int32_t two = 2;
    EXPECT_EQ(error_of(ev, [&] { S_savecont_init(levels, files, &two); }), "Cannot open files for contour data");
    EXPECT_EQ(plots_st().contour_save_count, 1);
    S_savecont_done();
    EXPECT_EQ(plots_st().contour_save_count, 0);
    std::remove(a.c_str());
}

}  // namespace
