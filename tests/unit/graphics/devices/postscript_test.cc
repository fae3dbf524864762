// The PostScript driver seen from compiled code: the fit into the page
// region, the file's header and trailer, pages begun only by drawing, state
// operators sent on change, the exact operator lines of the drawing
// operations (long lines, escapes, marks, images), and the failures that
// must leave no device behind.  Expected texts are worked by hand from the
// file format; raster positions are read back from the file where only the
// operator matters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/devices/devices_state.h"
#include "graphics/devices/postscript_device.h"
#include "layer_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

// Everything is passed by address, and the real numbers are float where S_pdf takes double. The
// region and sizes are written back with the fitted values.
extern "C" void postscript(char **file, int32_t *command, int32_t *landscape, float *width, float *height,
                           float *region, int32_t *rasters, float *pointsize, int32_t *font, char **fonts,
                           int32_t *nfonts, int32_t *grey, float *colors, int32_t *ncolors, char **preamble,
                           int32_t *npreamble);
extern "C" void PS_raw(char **lines, int32_t *n);

namespace {

using kelb_test::error_of;
using namespace bgrp_word;

// Reads bytes unchanged; a file that cannot be opened gives an empty string.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of text between the prolog's end and the trailer.
std::string body(const std::string &file) {
    // The end mark and its two newlines are 13 characters. A document without drawing has an empty
    // body; one with a page starts with a newline and the page comment.
    size_t from = file.find("%%EndProlog\n\n");
    size_t to = file.find("\n%%Trailer");
    // A text that no check expects, so a broken file fails the comparison instead of passing for
    // an empty body.
    if (from == std::string::npos || to == std::string::npos) return "(no body)";
    return file.substr(from + 13, to - from - 13);
}

size_t count(const std::string &text, const std::string &what) {
    // Moving on by one character lets neighbouring matches share a newline, which patterns such as
    // the eject line between two newlines rely on.
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The region is in points, not inches as for the PDF device, and 72 rasters to the inch make
// device units equal to points. Colours are grey levels by default, one number each.
struct open_args {
    std::string file;
    int32_t command = 0, landscape = 0, rasters = 72, font = 1, grey = 1;
    float width = 0, height = 0, region[4] = {18, 18, 594, 774}, pointsize = 12;
    std::vector<std::string> fonts = {"Helvetica"};
    std::vector<float> colors = {0, 0.5f};
};

// Opens the driver through its compiled entry point, draws through the zlinsz_ family in user
// coordinates, shuts the device down and checks the file. The path holds the test's name, so tests
// do not share a file.
class PostScript : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        device_init(ev);
        path_ = testing::TempDir() + "kelb_ps_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ps";
    }
    void TearDown() override {
        gr_wrap(ev);
        // Set back by hand so that a value left by one test does not carry over into the next.
        device_call_flag() = 0;
        std::remove(path_.c_str());
        LayerTest::TearDown();
    }
    // Opens a device on the test's file (or a.file); its number.
    int open(open_args a = {}) {
        if (a.file.empty()) a.file = path_;
        // S_pdf's sister routine wants arrays of C strings; the pointers lead into a's own
        // strings, which live until the call is over.
        char *file = a.file.data();
        std::vector<char *> fonts;
        for (std::string &f : a.fonts) fonts.push_back(f.data());
        int32_t nfonts = static_cast<int32_t>(fonts.size());
        // The count is in colours, so with grey off three numbers make one.
        int32_t ncolors = static_cast<int32_t>(a.grey ? a.colors.size() : a.colors.size() / 3);
        std::string line = "% prolog line";
        char *pre = line.data();
        int32_t npre = 1;
        postscript(&file, &a.command, &a.landscape, &a.width, &a.height, a.region, &a.rasters, &a.pointsize,
                   &a.font, fonts.data(), &nfonts, &a.grey, a.colors.data(), &ncolors, &pre, &npre);
        // Copied after the call, so last_ holds the fitted region, size and pointsize. A refused
        // open does not get this far.
        last_ = a;
        return current_device()->dev_number;
    }
    static void close_current() {
        int32_t n = current_device()->dev_number;
        S_shutdown_device(&n);
    }
    std::string closed_file() {
        // The device must be shut down before reading, because the trailer and the final first
        // line are settled at closing.
        close_current();
        return slurp(path_);
    }
    static void line(std::vector<float> x, std::vector<float> y) {
        int32_t n = static_cast<int32_t>(x.size());
        zlinsz_(x.data(), y.data(), &n);
    }
    std::string path_;
    open_args last_;
};

TEST_F(PostScript, TheFitIntoTheRegion) {
    // A fit to the whole region keeps 99 percent of it: 576 by 756 points is 8 by 10.5 inches,
    // giving 7.92 by 10.395 with margins of 2.88 and 3.78 points. A 5 by 4 plot is centred on 306,
    // 396, so it spans 126 to 486 across, or 162 to 450 when turned. The bounding box rounds
    // outward to whole points.
    struct row {
        float width, height;
        int32_t landscape;
        float box[4], inches[2];
        const char *bbox;
    } rows[] = {
        {0, 0, 0, {20.88f, 21.78f, 591.12f, 770.22f}, {7.92f, 10.395f}, "%%BoundingBox: 20 21 592 771\n"},
        {5, 4, 0, {126, 252, 486, 540}, {5, 4}, "%%BoundingBox: 126 252 486 540\n"},
        {5, 4, 1, {162, 216, 450, 576}, {5, 4}, "%%BoundingBox: 162 216 450 576\n"},
        {100, -1, 0, {20.88f, 21.78f, 591.12f, 770.22f}, {7.92f, 10.395f}, "%%BoundingBox: 20 21 592 771\n"},
    };
    for (const row &r : rows) {
        open_args a;
        a.width = r.width, a.height = r.height, a.landscape = r.landscape;
        open(a);
        const float *w = bgrp();
        EXPECT_FLOAT_EQ(w[dev_x2], 72 * r.inches[0]);  // rasters across the plot, turned or not
        EXPECT_FLOAT_EQ(w[dev_y2], 72 * r.inches[1]);
        EXPECT_EQ(w[dev], -998);
        std::string file = closed_file();
        EXPECT_NE(file.find(r.bbox), std::string::npos) << r.width << " " << r.landscape;
        EXPECT_NE(file.find(r.landscape ? "/Landscape true def" : "/Landscape false def"), std::string::npos);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(last_.region[k], r.box[k], 1e-3) << k;
        EXPECT_NEAR(last_.width, r.inches[0], 1e-5);
        EXPECT_NEAR(last_.height, r.inches[1], 1e-5);
    }
}

// The rule is 5.75 + 0.75 times the height in inches: 10 gives 13.25 and 0.5 gives 6.125. At 300
// rasters an inch the first makes a character cell of about 35.9 by 66.25.
TEST_F(PostScript, PointsizeZeroFollowsTheHeight) {
    struct row {
        float height, pointsize;
    } rows[] = {{10, 13.25f}, {0.5f, 6.125f}};
    for (const row &r : rows) {
        open_args a;
        a.height = r.height, a.pointsize = 0, a.rasters = 300;
        open(a);
        EXPECT_FLOAT_EQ(last_.pointsize, r.pointsize);
        EXPECT_NEAR(bgrp()[cell_w], r.pointsize / 72 * 300 * 0.65f, 1e-3);
        EXPECT_NEAR(bgrp()[cell_h], r.pointsize / 72 * 300 * 1.2f, 1e-3);
        close_current();
    }
}

TEST_F(PostScript, OpenAndCloseWithoutDrawing) {
    open();
    std::string file = closed_file();
    // Searching backwards from position 0 tests for a prefix. The nine blanks take the place of
    // the nine characters of the EPSF claim, so the first line can change without moving what
    // follows.
    EXPECT_EQ(file.rfind("%!PS-Adobe-2.0         \n%%Title: S graphics\n%%Creator: ", 0), 0u)
        << "no page: no EPSF claim, the first line the same length";
    EXPECT_EQ(count(file, "%%Page:"), 0u);
    EXPECT_NE(file.find("% prolog line\n/concatprocs\n"), std::string::npos);
    EXPECT_NE(file.find("/Colors [\n\t0\n\t0.5\n] def\n"), std::string::npos);
    EXPECT_NE(file.find("/Fonts [\n\t/Helvetica\n] def\n"), std::string::npos);
    EXPECT_NE(file.find("\nI\n\n%%EndProlog\n"), std::string::npos);
    const std::string tail = "\n%%Trailer\nW\n%%Pages: 0\n";
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    // After closing, the driver must not hold a stream: either there is no entry or the last one
    // has none.
    EXPECT_TRUE(devices_st().ps_outputs.empty() || !devices_st().ps_outputs.back().stream);
}

// The claim is kept for a single page and blanked for three, since an EPS file describes one page.
TEST_F(PostScript, OnePageKeepsTheEpsClaimAndTheTrailerCountsPages) {
    for (int pages : {1, 3}) {
        open();
        for (int p = 0; p < pages; p++) {
            line({0.1f, 0.2f}, {0.1f, 0.2f});
            zejecz_();
            zejecz_();  // a second eject without drawing writes nothing
        }
        std::string file = closed_file();
        EXPECT_EQ(file.rfind(pages == 1 ? "%!PS-Adobe-2.0 EPSF-2.0\n" : "%!PS-Adobe-2.0         \n", 0), 0u);
        EXPECT_EQ(count(file, "\nZ\n"), static_cast<size_t>(pages));
        EXPECT_EQ(count(file, "\n%%Page: "), static_cast<size_t>(pages));
        EXPECT_NE(file.find("%%Page: " + std::to_string(pages) + " " + std::to_string(pages) + "\nA\n"),
                  std::string::npos);
        EXPECT_NE(file.find("%%Pages: " + std::to_string(pages) + "\n"), std::string::npos);
    }
}

// Two pages each begin with a full set of rows. The colour change adds a third Sc and the change
// of plt + 2 a third So; the repeated line with the same colour adds nothing.
TEST_F(PostScript, StateOperatorsOnlyWhenTheyChange) {
    open();
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    bgrp()[col] = 2;
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    bgrp()[plt + 2] = 0.25f;
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    zejecz_();
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    std::string file = closed_file();
    const char *ops[] = {" St\n", " Sw\n", " Sr\n", " Sp\n", " Sx\n", " Sg\n", " Sh\n", " Sd\n", " Sf\n"};
    for (const char *op : ops) EXPECT_EQ(count(file, op), 2u) << op;  // once per page
    EXPECT_EQ(count(file, " Sc\n"), 3u);
    EXPECT_EQ(count(file, " So\n"), 3u);
    // State rows fall between the end of one path and the beginning of the next, not inside a
    // path.
    EXPECT_NE(file.find("E\n2 Sc\nB\n"), std::string::npos);
    // The order of a new page's rows.
    std::string b = body(file);
    // Walks the eleven rows after the page's opening A and takes the word behind the last blank of
    // each, which is the operator. Setting at to end - 1 makes at + 2 the first character of the
    // next row.
    size_t at = b.find("A\n");
    std::string rows;
    for (size_t k = 0; k < 11; k++) {
        size_t end = b.find('\n', at + 2);
        size_t sp = b.rfind(' ', end);
        rows += b.substr(sp + 1, end - sp - 1) + " ";
        at = end - 1;
    }
    EXPECT_EQ(rows, "St Sw Sc Sr Sp Sx So Sg Sh Sd Sf ");
}

TEST_F(PostScript, LinesPolygonsAndTheBreakEvery501) {
    // A line of n points has n - 1 segments and a C after each 501 of them: 502 points give one,
    // and 1003 points have 1002 segments and give two. One point gives a move without segments.
    struct row {
        int n;
        size_t l_lines, c_lines;
    } rows[] = {{1, 0, 0}, {2, 1, 0}, {501, 500, 0}, {502, 501, 1}, {1003, 1002, 2}};
    for (const row &r : rows) {
        open();
        std::vector<float> x(static_cast<size_t>(r.n)), y(x.size());
        for (int i = 0; i < r.n; i++) x[static_cast<size_t>(i)] = 0.001f * static_cast<float>(i);
        line(x, y);
        std::string b = body(closed_file());
        EXPECT_EQ(count(b, " L\n"), r.l_lines) << r.n;
        EXPECT_EQ(count(b, "\nC\n"), r.c_lines) << r.n;
        // The path goes on after a C without a second move, so M appears once however long the
        // line is.
        EXPECT_EQ(count(b, " M\n"), 1u);
        EXPECT_NE(b.find("B\n"), std::string::npos);
        EXPECT_EQ(b.substr(b.size() - 4), "E\nZ\n");
        if (r.n == 1003) {
            // C follows the 501st and the 1002nd L.
            size_t first_c = b.find("\nC\n");
            EXPECT_EQ(count(b.substr(0, first_c), " L\n"), 500u);  // the 501st L ends at first_c
        }
    }
    open();
    float px[] = {0.1f, 0.5f, 0.3f}, py[] = {0.1f, 0.1f, 0.6f};
    int32_t three = 3, none = 0;
    // Three corners need a move and two segments; the F closes and ends the polygon, so no third
    // segment is written.
    zpolyz_(px, py, &three);
    zlinsz_(px, py, &none);  // no point: nothing at all
    std::string b = body(closed_file());
    EXPECT_EQ(count(b, " L\n"), 2u);
    EXPECT_EQ(b.substr(b.size() - 4), "F\nZ\n");
    EXPECT_EQ(count(b, "B\n"), 1u);
}

TEST_F(PostScript, TextEscapesAndTheNextCharacterPosition) {
    open();
    // Not terminated by a zero; the count of 7 sets the length. The tab is written as octal 011
    // and 200 as 310.
    const char s[] = {'a', '(', 'b', ')', '\\', '\t', static_cast<char>(200)};
    int32_t n = 7;
    float x = 0.5f, y = 0.5f, adj = 0;
    // The last argument is the string length that Fortran callers pass behind the others.
    ztextz_(&x, &y, s, &n, &adj, sizeof s);
    const float *w = bgrp();
    // Copied at once, because the next string overwrites the word.
    float ncp_left = w[ncp];
    adj = 1;
    ztextz_(&x, &y, s, &n, &adj, sizeof s);
    float ncp_right = w[ncp];
    float dx, dy, step, ux, uy;
    int32_t rotated;
    // Gives the advance of one character; seven of them lead from the start of the left-justified
    // string to its end.
    zcposz_(&dx, &dy, &step, &ux, &uy, &rotated);
    EXPECT_GT(dx, 0);
    EXPECT_NEAR(ncp_left, x + 7 * dx, 1e-5);  // the end of a left-justified string
    EXPECT_NEAR(ncp_right, x, 1e-5);          // the start of a right-justified one
    // With a zero expansion nothing is visible, and after the eject the string must not start a
    // second page, hence the single page counted below.
    bgrp()[cex_abs] = 0;
    zejecz_();
    ztextz_(&x, &y, s, &n, &adj, sizeof s);  // no expansion: no page either
    std::string file = closed_file();
    EXPECT_NE(file.find("(a\\(b\\)\\\\\\011\\310) "), std::string::npos);
    EXPECT_NE(file.find(" 0 T\n"), std::string::npos);
    EXPECT_NE(file.find(" 1 T\n"), std::string::npos);
    EXPECT_EQ(count(file, "%%Page:"), 1u);
}

TEST_F(PostScript, MarksAsCharactersOrDrawn) {
    // A character symbol gives one P for each of the three points; the others are drawn as paths
    // and give none. The symbol number is sent as state in both cases.
    struct row {
        float pch;
        size_t p_lines;
        bool paths;
    } rows[] = {{65, 3, false}, {1, 0, true}, {16, 0, true}};
    for (const row &r : rows) {
        open();
        bgrp()[pch] = r.pch;
        float x[] = {0.2f, 0.4f, 0.6f}, y[] = {0.5f, 0.5f, 0.5f};
        int32_t n = 3;
        zpntsz_(x, y, &n);
        std::string b = body(closed_file());
        EXPECT_EQ(count(b, " P\n"), r.p_lines) << r.pch;
        EXPECT_EQ(b.find("B\n") != std::string::npos, r.paths) << r.pch;
        EXPECT_NE(b.find(std::to_string(static_cast<int>(r.pch)) + " Sp\n"), std::string::npos);
    }
}

TEST_F(PostScript, ImagesAsHexadecimalLevels) {
    // Digit 0 is for blank cells and 1 to 15 spread over the range: with 0 to 14, value 7 gives 8
    // and 14 gives f. Rows come in the order of z and are padded to whole bytes. The count covers
    // the line "image", 6 characters, and the digit lines: 6 + 5 = 11, 6 + 10 = 16 and 6 + 3 = 9.
    struct row {
        std::vector<float> x, y, z;
        float zmin, zmax, blank;
        const char *samples;  // the lines of digits
        long binary;
    } rows[] = {
        // zmin = zmax = 3: the range 2.5 .. 3.5, so 3 is the digit 8
        {{0, 1, 2, 3}, {0, 1}, {3, 3, 3}, 3, 3, -1, "8880\n", 11},
        // odd NX: a fill digit; blank cells 0; the ends 1 and f; outside the range its end; NaN blank
        {{0, 1, 2, 3}, {0, 1, 2}, {0, 7, 14, -1, 99, NAN}, 0, 14, -1, "18f0\n0f00\n", 16},
        // even NX, zmin above zmax exchanged
        {{0, 1, 2}, {0, 1}, {0, 14}, 14, 0, -5, "1f\n", 9},
    };
    for (const row &r : rows) {
        open();
        int32_t nx = static_cast<int32_t>(r.x.size()), ny = static_cast<int32_t>(r.y.size());
        int32_t nz = static_cast<int32_t>(r.z.size());
        // The breaks are divided by 4 to bring them within 0 to 1 in user coordinates; equal steps
        // stay equal.
        std::vector<float> ux(r.x), uy(r.y);
        for (float &v : ux) v = v / 4;
        for (float &v : uy) v = v / 4;
        zimagz_(ux.data(), uy.data(), r.z.data(), &nx, &ny, &nz, &r.zmin, &r.zmax, &r.blank);
        std::string b = body(closed_file());
        std::string expect = std::string("%%BeginBinary: ") + std::to_string(r.binary) + "\nimage\n" +
                             r.samples + "%%EndBinary\ngrestore % end image stuff\n";
        EXPECT_NE(b.find(expect), std::string::npos) << b;
        // The row buffer is in bytes, two digits each: 4 breaks make 3 cells and a fill digit, 2
        // bytes; 3 breaks make 2 cells, 1 byte.
        EXPECT_NE(b.find("/picstr " + std::to_string(nx / 2) + " string def % begin image stuff\n"),
                  std::string::npos);
        EXPECT_NE(b.find(" 4 [ "), std::string::npos);
    }
    // Fewer than two breaks on an axis, or fewer values than cells: nothing.
    open();
    float x[] = {0, 0.5f}, y[] = {0}, z[] = {1, 2}, lo = 0, hi = 1, blank = -1;
    int32_t two = 2, one = 1;
    zimagz_(x, y, z, &two, &one, &two, &lo, &hi, &blank);
    int32_t none = 0;
    zimagz_(x, x, z, &two, &two, &none, &lo, &hi, &blank);
    // An empty body shows that neither refused image began a page.
    EXPECT_EQ(body(closed_file()), "");
}

TEST_F(PostScript, AnInterruptEndsThePageAndTheNextDrawingBeginsAnother) {
    open();
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    current_device()->ops.dev_signalled(ev);
    line({0.1f, 0.2f}, {0.1f, 0.2f});
    std::string file = closed_file();
    EXPECT_NE(file.find("E\n X\n\n%%Page: 2 2\nA\n"), std::string::npos);
    EXPECT_NE(file.find("%%Pages: 2\n"), std::string::npos);
    // The interrupted page is closed by an X in place of the Z, yet it still counts as page 1, so
    // the next is page 2.
    EXPECT_EQ(count(file, "\nZ\n"), 1u);  // only the second page is ejected
}

TEST_F(PostScript, TheEndOfFileByteWhenAsked) {
    setenv("S_PS2_FORMAT", "", 1);
    open();
    std::string file = closed_file();
    // Removed before the checks, so a failed assertion that leaves the test cannot carry the
    // setting into later tests.
    unsetenv("S_PS2_FORMAT");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '\004');
    open();
    EXPECT_NE(closed_file().back(), '\004');
}

TEST_F(PostScript, FailedOpensLeaveNoDevice) {
    // Stays open throughout, so each refusal can be seen to leave device 2 current and number 3
    // unused.
    open();  // device 2 current
    struct row {
        const char *file;
        float pointsize;
        int32_t rasters;
        float region[4];
        const char *message;
    } rows[] = {
        {"/nonexistent-dir/x.ps", 12, 72, {18, 18, 594, 774},
         "Cannot open /nonexistent-dir/x.ps for postscript output"},
        {nullptr, -1, 72, {18, 18, 594, 774}, "Illegal pointsize -1"},
        {nullptr, 12, 0, {18, 18, 594, 774}, "Illegal raster resolution 0"},
        {nullptr, 12, 72, {594, 18, 18, 774}, "Illegal imageable region: 594 18 18 774"},
    };
    auto refused = [&](const open_args &a, const char *message) {
        std::string msg = error_of(ev, [&] { open(a); });
        EXPECT_NE(msg.find(message), std::string::npos) << msg;
        EXPECT_EQ(current_device()->dev_number, 2);
        EXPECT_FALSE(device_exists(3));
    };
    for (const row &r : rows) {
        open_args a;
        // A second name, because path_ belongs to the device that is still open.
        a.file = r.file ? r.file : path_ + ".other";
        a.pointsize = r.pointsize, a.rasters = r.rasters;
        for (int k = 0; k < 4; k++) a.region[k] = r.region[k];
        refused(a, r.message);
    }
    const std::string refused_file = path_ + ".refused";
    open_args colour;
    colour.file = refused_file;
    colour.colors = {0, 0.5f, 1.5f};
    refused(colour, "Illegal colour level 1.5 in entry 3 of the colours");
    colour.grey = 0;
    // Entries are counted over all numbers, not by colour: the fifth is the green part of the
    // second colour. The value is not a number, so a test for below 0 or above 1 alone would let
    // it through.
    colour.colors = {0, 0.5f, 0, 0, NAN, 1};  // two colours, red green blue
    refused(colour, "Illegal colour level nan in entry 5 of the colours");
    open_args font;
    font.file = refused_file;
    // Names are written into the prolog after a slash, where a blank ends the name and the rest
    // would be read as further program text.
    font.fonts = {"Helvetica", "Times def /x"};
    refused(font, "Illegal font name \"Times def /x\"");
    EXPECT_FALSE(std::ifstream(refused_file).good()) << "checked before the file is made";
    // The one open file is that of device 2; the refused opens have left the count as it was.
    EXPECT_EQ(devices_st().open_files, 1);
}

TEST_F(PostScript, RawTextOnlyOnAPostScriptDevice) {
    std::string text = "0 0 moveto";
    char *lines = text.data();
    int32_t n = 1;
    // No PostScript device has been opened yet, so the call must end in an error before any text
    // is written.
    EXPECT_NE(error_of(ev, [&] { PS_raw(&lines, &n); }).find("not a PostScript device"), std::string::npos);
    open();
    PS_raw(&lines, &n);
    std::string b = body(closed_file());
    // Raw text counts as drawing: it begins the page, and all state rows, of which Sf is the last,
    // come before it.
    EXPECT_NE(b.find("1 Sf\n0 0 moveto\n"), std::string::npos) << b;
    EXPECT_EQ(b.rfind("\n%%Page: 1 1\nA\n", 0), 0u) << b;
}

}  // namespace
