// The PDF device seen from compiled code: the open routine's fitting,
// defaults and refusals; the document's objects and cross-reference offsets;
// the state written only on change; lines, text, marks, clip groups and
// images as content operators; the ASCII85 encoder.  Each test writes a
// file and reads it back; user coordinates are set equal to device points.
#include <gtest/gtest.h>

#include <regex.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/devices/devices_state.h"
#include "graphics/devices/pdf_device.h"
#include "layer_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

namespace {

// The groups of the first match of an extended regular expression (the
// C library's), or nothing when it does not match.
std::optional<std::vector<std::string>> search(const std::string &text, const char *pattern) {
    // Leaves with nothing both when the pattern does not compile and when the text does not match,
    // so a mistyped pattern shows up as a failed ASSERT_TRUE in the caller.
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED) != 0) return std::nullopt;
    // Room for the whole match and three groups; a fourth group in a pattern would not be
    // returned.
    regmatch_t m[4];
    const bool found = regexec(&re, text.c_str(), 4, m, 0) == 0;
    // The compiled pattern can be freed before the result is read, because m holds plain offsets
    // into text.
    regfree(&re);
    if (!found) return std::nullopt;
    std::vector<std::string> groups;
    // Puts four strings in the result whatever the pattern has: element 0 is the whole match,
    // (*m)[1] the first group. A group that took no part has start offset -1 and becomes an empty
    // string, so the later ones keep their places.
    for (const regmatch_t &g : m)
        groups.push_back(g.rm_so < 0 ? std::string() : text.substr(static_cast<size_t>(g.rm_so),
                                                                    static_cast<size_t>(g.rm_eo - g.rm_so)));
    return groups;
}

using kelb_test::error_of;
using namespace bgrp_word;

// The arguments of S_pdf, with the defaults of a letter page.
struct pdf_args {
    // When left empty, open() fills in the fixture's path.
    std::string file;
    int32_t how = 0;
    double width = 0, height = 0;
    // Inches, as left, bottom, right, top; S_pdf writes the fitted region back here, and the size
    // and pointsize below are updated the same way.
    double region[4] = {0.5, 0.5, 8, 10.5};
    double paper[2] = {8.5, 11};
    double pointsize = 0;
    int32_t font = 1, grey = 0;
    // Laid out flat: three numbers a colour, or one when grey is set. Colours are numbered from 1,
    // and the four maps below hold such numbers.
    std::vector<double> colours;
    int32_t ncolours = 0;
    std::vector<int32_t> text, fill, line, image;
    int32_t background = 1;
    bool own_table = true;  // false: the driver's default table
};

// Each test opens a device on one scratch file, draws through the device's operation table, closes
// it and examines the text of the file. The state words behind bgrp() are set directly by the
// tests, so what a drawing should write is known beforehand.
class PdfDevice : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        device_init(ev);
        devices_st().pdf.reset();  // the used-font marks start afresh
        // The process number keeps test processes running side by side off each other's file;
        // tests in one process reuse the name.
        path = testing::TempDir() + "kelb_pdf_" + std::to_string(getpid()) + ".pdf";
    }
    void TearDown() override {
        // Runs before the base class's teardown because it still needs ev. Removing a file that a
        // refused open never made simply fails, and the result is ignored.
        gr_wrap(ev);
        devices_st().pdf.reset();
        std::remove(path.c_str());
        LayerTest::TearDown();
    }

    // Opens a device on a; the colour table white, black, red, green, blue,
    // yellow, magenta, cyan unless a says otherwise.
    void open(pdf_args &a) {
        // The arguments come by reference so that a test can read back what S_pdf fitted or
        // defaulted; a structure used for a second open therefore starts from the values of the
        // first.
        if (a.file.empty()) a.file = path;
        char *file = a.file.data();
        // data() of an empty vector may be null, so an empty map is passed as the address of dummy
        // together with a count of zero.
        auto ptr = [](std::vector<int32_t> &v) { return v.empty() ? &dummy : v.data(); };
        // The test table comes in when the caller gave no colours and did not ask for grey. Line,
        // text and fill maps the caller set are kept; the image map is left as it was, so image
        // tests set their own.
        if (a.own_table && a.colours.empty() && a.ncolours == 0 && !a.grey) {
            // Eight red-green-blue triples. Colour 1 is white and also the default background,
            // which is why the maps start at 2: entry 1 of a map is black and entry 2 is red.
            a.colours = {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1};
            a.ncolours = 8;
            if (a.line.empty()) a.line = {2, 3, 4, 5, 6, 7, 8};
            if (a.text.empty()) a.text = {2, 3, 4, 5, 6, 7, 8};
            if (a.fill.empty()) a.fill = {2, 3, 4, 5, 6, 7, 8};
        }
        // The counts must be taken after the defaults are filled in; taken earlier they would be
        // zero for the maps just set.
        int32_t nt = static_cast<int32_t>(a.text.size()), nf = static_cast<int32_t>(a.fill.size()),
                nl = static_cast<int32_t>(a.line.size()), ni = static_cast<int32_t>(a.image.size());
        double no_colour = 0;
        S_pdf(&file, &a.how, &a.width, &a.height, a.region, a.paper, &a.pointsize, &a.font, &a.grey,
              a.colours.empty() ? &no_colour : a.colours.data(), &a.ncolours, ptr(a.text), &nt, ptr(a.fill), &nf,
              ptr(a.line), &nl, ptr(a.image), &ni, &a.background);
    }
    // A device whose user coordinates are device points, nothing clipped.
    void open_plain(pdf_args a = {}) {
        // The arguments are a copy here, so fitted values are lost to the caller; tests that need
        // them use open(). The words are set after opening because they belong to the device that
        // is now current.
        open(a);
        float *w = bgrp();
        w[x_offset] = 0, w[x_scale] = 1, w[y_offset] = 0, w[y_scale] = 1;
        // The clip words run left, right, bottom, top in points: the default region of 0.5 to 8 by
        // 0.5 to 10.5 inches, times 72.
        w[clip] = 36, w[clip + 1] = 576, w[clip + 2] = 36, w[clip + 3] = 756;
        // Sets every state word the tests vary to a known value, so a later change of one word is
        // the one difference the output can show.
        w[col] = 1, w[lty] = 1, w[lwd] = 1, w[font] = 1, w[cex_abs] = 1, w[base_cex] = 1, w[srt] = 0;
    }
    const device_ops &ops() { return current_device()->ops; }
    void line(std::vector<float> x, std::vector<float> y) {
        auto n = static_cast<int32_t>(x.size());
        ops().dev_lines(x.data(), y.data(), &n, ev);
    }
    // The length goes along separately, so the string may hold control bytes and bytes above 127.
    void text(float x, float y, const std::string &s, float adj = 0) {
        auto n = static_cast<int32_t>(s.size());
        ops().dev_text(&x, &y, s.data(), &n, &adj, ev);
    }
    // Leaves the symbol number in the state words; PlottingSymbols checks afterwards that the
    // driver did not change it.
    void marks(int pch_value, std::vector<float> x, std::vector<float> y) {
        bgrp()[pch] = static_cast<float>(pch_value);
        auto n = static_cast<int32_t>(x.size());
        ops().dev_points(x.data(), y.data(), &n, ev);
    }
    // x and y are the cell borders, one more than the cells on each axis, and z holds the cells
    // row by row from the bottom. The default for missing is a value the tests' data never
    // contain.
    void image(std::vector<float> x, std::vector<float> y, std::vector<float> z, float lo, float hi,
               float missing = -1e30f) {
        auto nx = static_cast<int32_t>(x.size()), ny = static_cast<int32_t>(y.size()),
             nz = static_cast<int32_t>(z.size());
        ops().dev_image(x.data(), y.data(), z.data(), &nx, &ny, &nz, &lo, &hi, &missing, ev);
    }
    // Closes the current device and returns the document's bytes.
    std::string close() {
        // The file is read after closing, since the cross-reference table and trailer complete it.
        // Binary mode keeps the byte offsets in the document equal to positions in the string.
        ops().dev_close(ev);
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The content of page k (from 1).
    static std::string page(const std::string &doc, int k = 1) {
        // The marker "stream" with its line end is 8 characters, so at lands on the first byte of
        // the content. The document must have at least k streams.
        size_t at = 0;
        for (int i = 0; i < k; i++) at = doc.find("stream\r\n", at) + 8;
        return doc.substr(at, doc.find("endstream", at) - at);
    }
    static int count(const std::string &s, const std::string &what) {
        // The search moves on by one character after each hit, so occurrences that overlap are
        // counted as well.
        int n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
        return n;
    }

    std::string path;
    // Static so that the lambda in open() can use it without capturing the object.
    static inline int32_t dummy = 0;
};

TEST_F(PdfDevice, EmptyDocumentHasFiveObjectsAndExactOffsets) {
    pdf_args a;
    open(a);
    std::string doc = close();
    // The header is 9 bytes for the version line, then a percent sign, four bytes above 127 and a
    // two-byte line end: 16 in all. That is why object 1 is expected at offset 16 in the table
    // below.
    EXPECT_EQ(doc.substr(0, 16), std::string("%PDF-1.2\n%\xE2\xE3\xCF\xD3\r\n"));
    // No page was begun, so the list of pages is empty; 8.5 by 11 inches times 72 gives 612 by
    // 792.
    EXPECT_NE(doc.find("/Kids [\n      ]\n/Count 0\n/MediaBox [0 0 612.000000 792.000000]"), std::string::npos);
    EXPECT_NE(doc.find("/Font <<\n>>"), std::string::npos);
    EXPECT_NE(doc.find("   24 /breve /caron /circumflex /dotaccent /hungarumlaut /ogonek /ring\n"), std::string::npos);
    // Six entries for five objects, because entry 0 is the head of the free list.
    EXPECT_NE(doc.find("xref\n0 6\n0000000000 65535 f \n0000000016 00000 n \n"), std::string::npos);
    EXPECT_NE(doc.find("/Size 6\n"), std::string::npos);
    // Every entry of the table is the offset of its object; startxref of the table.
    size_t x = doc.find("xref\n");
    // The line "xref" and the line "0 6" take 9 bytes and each entry takes 20, so the entry of
    // object 1 starts at x + 29. Its first ten digits are the offset.
    for (int k = 1; k <= 5; k++) {
        long off = std::stol(doc.substr(x + 9 + 20 * k, 10));
        EXPECT_EQ(doc.compare(static_cast<size_t>(off), std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0)
            << "object " << k;
    }
    auto m = search(doc, "startxref\n([0-9]+)\n%%EOF\n$");
    ASSERT_TRUE(m);
    // The word startxref also ends in "xref", but it comes after the table, so the first hit that
    // gave x is the table itself.
    EXPECT_EQ(std::stoul((*m)[1]), x);
    EXPECT_TRUE(search(doc, "/CreationDate \\(D:[0-9]{14}[+-][0-9][0-9]'[0-9][0-9]'\\)"));
}

// The document has five fixed objects, then three for each page: the page, its content and the
// content's length. Two pages take 6 to 8 and 9 to 11, which leaves 12 for the font.
TEST_F(PdfDevice, PagesObjectsAndLengthsOfADrawnDocument) {
    open_plain();
    line({100, 200}, {100, 200});
    ops().dev_eject(ev);
    ops().dev_eject(ev);  // a second eject ends nothing more
    line({100, 200}, {200, 100});
    std::string doc = close();
    EXPECT_NE(doc.find("/Kids [\n       6 0 R\n       9 0 R\n      ]\n/Count 2\n"), std::string::npos);
    EXPECT_NE(doc.find("7 0 obj\n<<\n/Length 8 0 R\n>>\nstream\r\n"), std::string::npos);
    // The newline in the searched text keeps the /Pages node from being counted.
    EXPECT_EQ(count(doc, "/Type /Page\n"), 2);
    // The length object holds the content's exact length.
    auto m = search(doc, "8 0 obj\n([0-9]+)\nendobj");
    ASSERT_TRUE(m);
    // The length leaves out the line end after "stream" and the word "endstream", exactly the span
    // that page() cuts out.
    EXPECT_EQ(std::stoul((*m)[1]), page(doc, 1).size());
    // Fonts follow the pages' objects: object 12 for the one used font.
    EXPECT_NE(doc.find("/F1 12 0 R\n"), std::string::npos);
    EXPECT_NE(doc.find("12 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F1\n/BaseFont /Helvetica\n/Encoding 5 0 R\n"),
              std::string::npos);
    EXPECT_EQ(count(page(doc, 2), " re f\n"), 1);  // the background of the new page
}

TEST_F(PdfDevice, FittingPointsizeAndDefaultTables) {
    struct fit_case {
        double region[4], width, height, pointsize;
        int32_t grey;
        double want_region[4], want_width, want_height, want_pointsize;
        int32_t want_ncolours;
    };
    // The second case also cuts a region reaching past the paper to the paper itself. Where the
    // pointsize is 0 the expected one is 5.75 + 0.75 times the height: 10 gives 13.25, 11 gives 14
    // and 0.5 gives 6.125. The driver's own tables have 7 colours, or 10 greys.
    const fit_case cases[] = {
        {{0.5, 0.5, 8, 10.5}, 0, 0, 0, 0, {0.5, 0.5, 8, 10.5}, 7.5, 10, 13.25, 7},
        {{-1, -2, 9, 12}, 0, 0, 0, 1, {0, 0, 8.5, 11}, 8.5, 11, 14, 10},
        {{0.5, 0.5, 8, 10.5}, 4, 0.5, 0, 0, {2.25, 5.25, 6.25, 5.75}, 4, 0.5, 6.125, 7},
        {{0.5, 0.5, 8, 10.5}, 20, -1, 9, 0, {0.5, 0.5, 8, 10.5}, 7.5, 10, 9, 7},
    };
    for (const fit_case &c : cases) {
        // Fresh arguments for each case, because S_pdf overwrites them with the fitted values.
        pdf_args a;
        std::copy(c.region, c.region + 4, a.region);
        a.width = c.width, a.height = c.height, a.pointsize = c.pointsize, a.grey = c.grey;
        a.own_table = false;
        open(a);
        for (int k = 0; k < 4; k++) EXPECT_DOUBLE_EQ(a.region[k], c.want_region[k]) << k;
        EXPECT_DOUBLE_EQ(a.width, c.want_width);
        EXPECT_DOUBLE_EQ(a.height, c.want_height);
        EXPECT_DOUBLE_EQ(a.pointsize, c.want_pointsize);
        EXPECT_EQ(a.ncolours, c.want_ncolours);
        const float *w = bgrp();
        // Device limits are in points: in the third case the left edge is 2.25 * 72 = 162 and the
        // top 5.75 * 72 = 414.
        EXPECT_FLOAT_EQ(w[dev_x1], static_cast<float>(c.want_region[0] * 72));
        EXPECT_FLOAT_EQ(w[dev_y2], static_cast<float>(c.want_region[3] * 72));
        EXPECT_FLOAT_EQ(w[cell_w], static_cast<float>(c.want_pointsize * 0.65));
        EXPECT_FLOAT_EQ(w[cell_h], static_cast<float>(c.want_pointsize * 1.1));
        EXPECT_FLOAT_EQ(w[dev], -984);
        close();
    }
}

// A refusal must come before a device is entered: after the error, device 1 is still current and
// number 2 is still free for the next case.
TEST_F(PdfDevice, RefusedOpensLeaveNoDevice) {
    struct bad_case {
        const char *what;
        // Alters one argument of an otherwise good set; the lambdas capture nothing, so they
        // convert to plain function pointers.
        void (*change)(pdf_args &);
        const char *message;
    };
    const bad_case cases[] = {
        {"pointsize", [](pdf_args &a) { a.pointsize = -1; }, "Illegal pointsize -1"},
        {"region", [](pdf_args &a) { a.region[2] = 0.5; }, "Illegal imageable region: 0.5 0.5 0.5 10.5"},
        {"how", [](pdf_args &a) { a.how = 3; }, "Bad value (3) for how argument to S_pdf"},
        {"line map", [](pdf_args &a) { a.colours = {0, 1}, a.ncolours = 2, a.grey = 1, a.line = {1, 3}; },
         "Bad line colour 3 (entry 2): colour numbers run from 1 to 2"},
        {"background", [](pdf_args &a) { a.background = 9; }, "Bad background colour 9: colour numbers run from 1 to 8"},
        {"colour value", [](pdf_args &a) { a.colours = {0.5, 1.5}, a.ncolours = 2, a.grey = 1; },
         "Bad colour value 1.5 (colour 2): colour components run from 0 to 1"},
        {"file", [](pdf_args &a) { a.file = "/nonexistent-dir/x.pdf"; },
         "Cannot open /nonexistent-dir/x.pdf for PDF output"},
    };
    for (const bad_case &c : cases) {
        pdf_args a;
        c.change(a);
        // The whole message is compared, including the offending value and its entry number, both
        // counted from 1.
        EXPECT_EQ(error_of(ev, [&] { open(a); }), c.message) << c.what;
        EXPECT_EQ(current_device()->dev_number, 1) << c.what;
        EXPECT_FALSE(device_exists(2)) << c.what;
    }
}

TEST_F(PdfDevice, LongPolylineBreaksEvery501Segments) {
    open_plain();
    std::vector<float> x(1003), y(1003);
    // Point i lies at 40 + i/2, so each break can be recognised by its x: index 501 is at 290.5
    // and index 1002 at 541.
    for (int i = 0; i < 1003; i++) x[static_cast<size_t>(i)] = 40 + i * 0.5f, y[static_cast<size_t>(i)] = 100;
    line(x, y);
    std::string p = page(close());
    // The 1002 segments are exactly twice 501, so the second break falls on the last point and the
    // final stroke closes a path that holds a move alone.
    EXPECT_EQ(count(p, " l\n"), 1002);
    EXPECT_EQ(count(p, "S\n 290.5000 100.0000 m\n"), 1);  // at point 502
    EXPECT_EQ(count(p, "S\n 541.0000 100.0000 m\nS\n"), 1);  // at point 1003, then the final stroke
}

TEST_F(PdfDevice, FewerThanOnePointDrawsNothing) {
    open_plain();
    int32_t zero = 0;
    float v = 100;
    ops().dev_lines(&v, &v, &zero, ev);
    ops().dev_polygon(&v, &v, &zero, ev);
    ops().dev_points(&v, &v, &zero, ev);
    // A count of zero must not even begin a page, as the background would then be painted on an
    // otherwise blank sheet.
    EXPECT_NE(close().find("/Count 0"), std::string::npos);
}

TEST_F(PdfDevice, StateIsWrittenOnlyWhenItChanges) {
    open_plain();
    line({100, 200}, {100, 100});
    size_t before = 0;
    {
        // Everything after the first drawing's state is drawing only.
        line({100, 200}, {120, 120});
        bgrp()[col] = 2;
        line({100, 200}, {140, 140});
    }
    std::string p = page(close());
    before = p.find("100.0000 100.0000 m");
    // Starts at the first line's move, past the state written for a new page, and stops where the
    // graphics state is restored.
    std::string after = p.substr(before, p.find("Q\n") - before);
    // Three lines and one colour change: the new colour is sent once for filling and once for
    // stroking, while width and dash pattern are not sent again.
    EXPECT_EQ(count(after, " rg\n"), 1);
    EXPECT_EQ(count(after, " RG\n"), 1);
    EXPECT_NE(after.find("1.000000 0.000000 0.000000 RG\n"), std::string::npos);  // col 2: line entry 2, red
    EXPECT_EQ(count(after, " w\n"), 0);
    EXPECT_EQ(count(after, " d\n"), 0) << p;
}

// Whole numbers beyond the map wrap round its 7 entries: 9 becomes 9 - 7 = 2 and -1 becomes -1 + 7
// = 6. Between 0 and 1 the colour is mixed from background and first entry: 0.25 of the way from
// white to black is 1 - 0.25 = 0.75.
TEST_F(PdfDevice, ColourRule) {
    struct colour_case {
        float col;
        const char *rgb;
    };
    const colour_case cases[] = {
        {0, "1.000000 1.000000 1.000000 RG\n"},     // the background
        {0.25f, "0.750000 0.750000 0.750000 RG\n"},  // a quarter of the way to the first line colour
        {9, "1.000000 0.000000 0.000000 RG\n"},     // entry 2 of 7: red
        {-1, "1.000000 0.000000 1.000000 RG\n"},    // entry 6: magenta
    };
    for (const colour_case &c : cases) {
        open_plain();
        line({50, 60}, {50, 60});  // black first, so the colour under test is a change
        bgrp()[col] = c.col;
        line({100, 200}, {100, 200});
        std::string p = page(close());
        // An RGB row with its newline is 30 characters long, and the colour is written before the
        // path begins, so the cut starts that far ahead of the move.
        std::string tail = p.substr(p.find("100.0000 100.0000 m") - 30);
        EXPECT_NE(tail.find(c.rgb), std::string::npos) << c.col << ":\n" << tail;
    }
}

TEST_F(PdfDevice, TextObjectsEscapesAndFonts) {
    open_plain();
    line({100, 200}, {100, 200});
    // Covers the characters that need a backslash and two that are written as octal: E9
    // hexadecimal is 351 and 01 is 001.
    text(100, 300, "(a)\\b\xE9\x01");
    line({100, 200}, {200, 100});
    // Font numbers wrap round the 35 fonts, so 36 is font 1 and 0 is font 35.
    bgrp()[font] = 36;
    text(100, 400, "x");
    bgrp()[font] = 0;
    text(100, 420, "y");
    // Each parenthesis doubles when escaped, so 300 characters become 600 in the file and none may
    // be cut off.
    std::string long_text(300, '(');
    text(100, 440, long_text);
    std::string p = page(close());
    size_t bt = p.find("BT\n"), tm = p.find(" Tm\n"), et = p.find("ET\n");
    ASSERT_NE(bt, std::string::npos);
    EXPECT_LT(bt, tm);
    EXPECT_LT(tm, et);
    // The text object has to be ended before the next line's path starts, because path operators
    // are not allowed inside one.
    EXPECT_LT(et, p.find("200.0000 100.0000 l"));
    EXPECT_NE(p.find("Tm\n(\\(a\\)\\\\b\\351\\001) Tj\n"), std::string::npos);
    EXPECT_NE(p.find("/F1 1 Tf\n"), std::string::npos);  // font 36 wraps to 1
    EXPECT_NE(p.find("/F35 1 Tf\n"), std::string::npos);  // font 0 is 35
    std::string escaped;
    for (int i = 0; i < 300; i++) escaped += "\\(";
    EXPECT_NE(p.find("(" + escaped + ") Tj\n"), std::string::npos);
}

TEST_F(PdfDevice, TextOriginFollowsAdjustmentAndRotation) {
    open_plain();
    // "H" in Helvetica is 722/1000 em; size 13.25 * 1.1 / 1.2 with pointsize 13.25.
    double size = 13.25 * 1.1 / 1.2, w = size * 0.722, h = size * 0.718 / 2;
    // Half adjustment moves the start back by half the width and down by half the capital height.
    // The size is about 12.146, the width 8.769 and h 4.360, so the text starts near 295.615,
    // 395.640.
    text(300, 400, "H", 0.5);
    bgrp()[srt] = 90;
    text(300, 400, "H", 1);
    std::string p = page(close());
    char want[128];
    // The negative zero is needed: the matrix entry is minus the sine of the angle, and at angle 0
    // it prints as -0.0000.
    std::snprintf(want, sizeof want, "%.4f %.4f %.4f %.4f %.4f %.4f Tm\n(H)", size, 0.0, -0.0, size, 300 - w / 2,
                  400 - h);
    EXPECT_NE(p.find(want), std::string::npos) << want << "\n" << p;
    // Turned a quarter: the string ends at the point, half its height to the right.
    std::snprintf(want, sizeof want, " %.4f %.4f Tm\n(H)", 300 + h, 400 - w);
    EXPECT_NE(p.find(want), std::string::npos) << want << "\n" << p;
}

TEST_F(PdfDevice, PlottingSymbols) {
    struct mark_case {
        int pch;
        const char *font, *render, *glyph;
    };
    // Render mode 1 strokes the outline of a glyph and 0 fills it, so symbols 1 and 16 share a
    // glyph and differ in the mode. A number that is a character code, such as 65, prints that
    // character in the current font.
    const mark_case cases[] = {
        {1, "/F35 1 Tf\n", "1 Tr\n", "(l) Tj"},
        {16, "/F35 1 Tf\n", "0 Tr\n", "(l) Tj"},
        {21, "/F35 1 Tf\n", "1 Tr\n", "(s) Tj"},
        {'.', "/F13 1 Tf\n", "0 Tr\n", "(\\267) Tj"},
        {65, "/F1 1 Tf\n", "0 Tr\n", "(A) Tj"},
    };
    for (const mark_case &c : cases) {
        open_plain();
        // Line width and type are set away from 1 and put into the file by the line below, so an
        // outlined symbol has to send width 1 and a solid pattern of its own.
        bgrp()[lwd] = 3;
        bgrp()[lty] = 2;
        line({50, 60}, {50, 60});
        marks(c.pch, {100, 110, 130}, {100, 100, 90});
        std::string p = page(close());
        std::string tail = p.substr(p.find("BT\n"));
        EXPECT_NE(tail.find(c.font), std::string::npos) << c.pch;
        EXPECT_NE(tail.find(c.render), std::string::npos) << c.pch;
        EXPECT_EQ(count(tail, c.glyph), 3) << c.pch;
        // Three marks need two relative moves, since the first is placed without one.
        EXPECT_EQ(count(tail, " Td ("), 2) << c.pch;
        // The driver may change its settings while drawing marks, but the caller's words must come
        // out as they went in.
        EXPECT_EQ(bgrp()[pch], static_cast<float>(c.pch));
        EXPECT_EQ(bgrp()[lwd], 3);
        if (std::string(c.render) == "1 Tr\n") {
            EXPECT_NE(tail.find("1 w\n[] 0 d\n"), std::string::npos) << c.pch;
        }
    }
}

TEST_F(PdfDevice, ClipChangeOpensANewGroupWidenedToWholePoints) {
    open_plain();
    line({100, 200}, {100, 200});
    float *w = bgrp();
    // Lower edges round down and upper edges up: 100.5 to 300.2 becomes 100 to 301, and 50.7 to
    // 400.1 becomes 50 to 401. The rectangle operator takes a corner and a size, hence 201 by 351.
    w[clip] = 100.5f, w[clip + 1] = 300.2f, w[clip + 2] = 50.7f, w[clip + 3] = 400.1f;
    line({150, 250}, {150, 250});
    std::string p = page(close());
    size_t q_close = p.find("Q\n"), q_open = p.find("q\n", q_close);
    ASSERT_NE(q_close, std::string::npos);
    ASSERT_NE(q_open, std::string::npos);
    EXPECT_NE(p.find("q\n100.0000 50.0000 201.0000 351.0000 re W n\n"), std::string::npos);
    // The full state twice between the restore and the new group.
    EXPECT_EQ(count(p.substr(q_close, q_open - q_close), " w\n"), 2);
}

TEST_F(PdfDevice, Ascii85) {
    struct a85_case {
        std::vector<uint8_t> bytes;
        const char *text;
    };
    // Four zero bytes shorten to z. A short last group of n bytes gives n + 1 characters: 255
    // padded with zeros has the leading base-85 digits 81 and 81, both written as r. Empty input
    // still gets the end mark.
    const a85_case cases[] = {
        {{0, 0, 0, 0}, "z~>\n"},
        {{'M', 'a', 'n', ' '}, "9jqo^~>\n"},
        {{'M', 'a', 'n'}, "9jqo~>\n"},
        {{255}, "rr~>\n"},
        {{}, "~>\n"},
    };
    for (const a85_case &c : cases) EXPECT_EQ(pdf_ascii85(c.bytes), c.text);
    // Lines of 65 to 69 characters.
    std::string long_text = pdf_ascii85(std::vector<uint8_t>(400, 'x'));
    // The 400 bytes become 500 characters, enough to force line breaks.
    size_t nl = long_text.find('\n');
    EXPECT_GE(nl, 65u);
    EXPECT_LE(nl, 69u);
}

TEST_F(PdfDevice, InlineImageRowsFromTheTop) {
    pdf_args a;
    // Six entries for the values 0 to 5, so value v takes entry v + 1. The limits are passed the
    // wrong way round, 5 then 0, and must be exchanged for that to hold.
    a.image = {2, 3, 4, 5, 6, 7};  // black, red, green, blue, yellow, magenta
    open_plain(a);
    // 2 x 3 cells, values 0..5 row by row from the bottom; missing cell 4.
    image({0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 99, 5}, 5, 0, 99);
    std::string p = page(close());
    EXPECT_NE(p.find("BI\n/Width 2\n/Height 3\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n"
                     "/Filter /ASCII85Decode\nID\n"),
              std::string::npos);
    // Samples: top row (background white, magenta), then (green, blue), (black, red).
    std::vector<uint8_t> want = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0};
    // Six cells of three bytes each. Image data start at the top while z starts at the bottom, so
    // the last two values come first.
    EXPECT_NE(p.find("ID\n" + pdf_ascii85(want) + "EI\nQ\n"), std::string::npos) << p;
}

TEST_F(PdfDevice, RectangleImagesMergeRunsAndLeaveMissingCellsUnpainted) {
    pdf_args a;
    a.image = {2, 3, 4};  // black, red, green
    open_plain(a);
    // Painting the rectangles uses other colours, so the word is set to a known value here and
    // compared at the end.
    float before = bgrp()[col] = 5;
    // Uneven x: rectangles.  Codes trunc((z - 0) * 2/2 + 1): 1, 1, 2 then missing, 3, 3.
    image({0, 10, 20, 40}, {0, 10, 20}, {0, 0.5f, 1, 7, 2, 2}, 0, 2, 7);
    std::string p = page(close());
    // Cells 1 and 2 of the bottom row share code 1 and become one rectangle from 0 to 20; the last
    // two of the upper row share code 3 and run from 10 to 40.
    EXPECT_NE(p.find("0.0000 0.0000 20.0000 10.0000 re f\n"), std::string::npos) << p;
    EXPECT_NE(p.find("20.0000 0.0000 20.0000 10.0000 re f\n"), std::string::npos);
    EXPECT_NE(p.find("10.0000 10.0000 30.0000 10.0000 re f\n"), std::string::npos);
    EXPECT_EQ(p.find("0.0000 10.0000 10.0000 10.0000 re f\n"), std::string::npos);  // the missing cell
    EXPECT_EQ(bgrp()[col], before);
}

TEST_F(PdfDevice, ImageEdgeCases) {
    struct image_case {
        const char *what;
        std::vector<float> x, y;
        float lo, hi;
        const char *want;
    };
    // The text to find on the page, or null where the breaks are unusable and no page may be
    // begun.
    const image_case cases[] = {
        {"decreasing x", {2, 1, 0}, {0, 1}, 0, 1, " re f\n"},
        {"equal range", {0, 1}, {0, 1}, 5, 5, "BI\n"},
        {"one break", {0}, {0, 1}, 0, 1, nullptr},
        {"NaN break", {0, NAN, 2}, {0, 1}, 0, 1, nullptr},
    };
    for (const image_case &c : cases) {
        open_plain();
        // One row of cells, one fewer than the x breaks, but at least one value so that z has an
        // address to pass.
        std::vector<float> z(c.x.size() > 1 ? c.x.size() - 1 : 1, 5);
        image(c.x, c.y, z, c.lo, c.hi);
        std::string doc = close();
        if (c.want)
            EXPECT_NE(page(doc).find(c.want), std::string::npos) << c.what;
        else
            EXPECT_NE(doc.find("/Count 0"), std::string::npos) << c.what;
    }
}

TEST_F(PdfDevice, GreyLevelsGiveGreyImagesAndColours) {
    pdf_args a;
    // With grey set each colour is a single number: white, black and middle grey. The image map
    // takes black and middle grey.
    a.grey = 1, a.colours = {1, 0, 0.5}, a.ncolours = 3, a.image = {2, 3}, a.line = {2, 3};
    open_plain(a);
    line({100, 200}, {100, 200});
    image({0, 1, 2}, {0, 1}, {0, 1}, 0, 1);
    std::string p = page(close());
    EXPECT_NE(p.find("0.000000 g\n0.000000 G\n"), std::string::npos);
    EXPECT_NE(p.find("/ColorSpace /DeviceGray\n"), std::string::npos);
    // Two samples: black (0) and trunc(0.5 * 255) = 127.
    EXPECT_NE(p.find("ID\n" + pdf_ascii85({0, 127}) + "EI\n"), std::string::npos) << p;
}

TEST_F(PdfDevice, AnInterruptedPageIsCoveredAndEnded) {
    open_plain();
    line({100, 200}, {100, 200});
    // The interrupted page gets a white rectangle over all of the paper and is ended, so the next
    // line has to begin page 2.
    ops().dev_signalled(ev);
    line({100, 200}, {200, 100});  // a new page
    std::string doc = close();
    std::string first = page(doc, 1);
    EXPECT_NE(first.find("1 g 0 0 612 792 re f\n"), std::string::npos);
    EXPECT_NE(doc.find("/Count 2\n"), std::string::npos);
}

TEST_F(PdfDevice, EscapesAndFreshIdentifiers) {
    EXPECT_EQ(pdf_escape("a(b)\\c", 6), "a\\(b\\)\\\\c");
    // Bytes outside the printable range become a backslash and three octal digits: 10 is 012, 127
    // is 177 and 255 is 377.
    EXPECT_EQ(pdf_escape("\n\x7f\xff", 3), "\\012\\177\\377");
    pdf_args a;
    open(a);
    std::string one = close();
    // The same arguments and the same path, so the two documents could differ in their identifiers
    // even though nothing drawn does.
    open(a);
    std::string two = close();
    const char *id = "/ID \\[<([0-9a-f]{32})><([0-9a-f]{32})>\\]";
    auto m1 = search(one, id), m2 = search(two, id);
    ASSERT_TRUE(m1);
    ASSERT_TRUE(m2);
    EXPECT_NE((*m1)[1], (*m2)[1]);
}

}  // namespace
