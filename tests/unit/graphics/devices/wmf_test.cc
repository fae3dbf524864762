// The metafile device seen byte by byte: file names, the open's device
// words and colour checks, the headers with their checksum, the records of
// lines, symbols, text, polygons and images, the object indices, and the
// 16-bit limits of coordinates, point counts and face names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../plots/device_fixture.h"
#include "graphics/devices/wmf_device.h"
#include "graphics/devices/wmf_writer.h"
#include "graphics/engine/engine.h"

namespace kelb_test {
namespace {

using namespace bgrp_word;

// Size counts 16-bit words and includes the three header words, two of size and one of function,
// so p holds size - 3 values. Parameters are kept signed; a colour word such as 200 | 200 << 8
// reads as negative and must be cast back to uint16_t before a comparison.
struct wmf_record {
    uint32_t size;
    uint16_t function;
    std::vector<int16_t> p;  // parameters in file order
};

// Reads words in little-endian order, low word first for 32-bit values. Neither accessor checks
// its offset, so a test asserts the file's length before reading headers. The of() helper keeps
// file order, which lets tests match records to drawing calls by index.
struct wmf_file {
    std::vector<uint8_t> bytes;
    std::vector<wmf_record> records;
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
    std::vector<wmf_record> of(uint16_t function) const {
        std::vector<wmf_record> out;
        for (const wmf_record &r : records)
            if (r.function == function) out.push_back(r);
        return out;
    }
};

// A file that cannot be opened gives empty bytes and no records, so a count assertion fails before
// anything is indexed.
wmf_file read_wmf(const std::string &path) {
    wmf_file f;
    std::ifstream in(path, std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), {});
    // Records begin after a 22-byte placeable header and an 18-byte standard header. The bound
    // asks for room for the six header bytes that are read next.
    for (size_t at = 40; at + 6 <= f.bytes.size();) {
        wmf_record r;
        r.size = f.u32(at);
        r.function = f.u16(at + 4);
        for (size_t k = 3; k < r.size; k++) r.p.push_back(static_cast<int16_t>(f.u16(at + 2 * k)));
        f.records.push_back(r);
        // A size below 3 cannot cover the record's own header, and a size of 0 would keep the loop
        // at the same offset for good. The record is stored first, so a test still sees it.
        if (r.size < 3) break;
        at += 2 * static_cast<size_t>(r.size);
    }
    return f;
}

// Opening for reading creates nothing, so asking about a page leaves the directory as it was.
bool exists(const std::string &path) { return std::ifstream(path).good(); }

// Gives each test its own directory and the usual sequence: open a device, call identity, draw,
// eject, then read the page back. Reading comes after the eject because that is what finishes the
// page.
class WmfTest : public DeviceTest {
  protected:
    std::string dir;
    void SetUp() override {
        DeviceTest::SetUp();
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/wmf_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        DeviceTest::TearDown();
        std::system(("rm -rf " + dir).c_str());
    }
    // An empty vector or a zero pointsize or factor asks for the device's default. Colours is a
    // flat list of red, green, blue triplets; text, fill, line, image and the backgrounds hold
    // numbers counted from 1 into that palette.
    struct options {
        std::string file = "plot###.wmf";
        double width = 8, height = 6, pointsize = 0, factor = 0;
        std::vector<std::string> fonts;
        std::vector<int32_t> colours, text, fill, line, image;
        int32_t background = 1, fill_background = 0, width_unit = 0;
    };
    // Opens a device; the path template is taken inside the test's directory.
    void open(options o) {
        // S_wmf takes pointers to writable strings and numbers, so the arguments are gathered in
        // locals and in the by-value copy of the options, which live until the call returns.
        std::string file = dir + "/" + o.file;
        char *file_p = file.data();
        std::vector<char *> fonts;
        for (std::string &f : o.fonts) fonts.push_back(f.data());
        int32_t nfonts = static_cast<int32_t>(fonts.size()),
                ncol = static_cast<int32_t>(o.colours.size() / 3);
        int32_t nt = static_cast<int32_t>(o.text.size()), nf = static_cast<int32_t>(o.fill.size()),
                nl = static_cast<int32_t>(o.line.size()), ni = static_cast<int32_t>(o.image.size());
        // These are fixture members because the open writes the values it settled on back through
        // the pointers: 0 and 0 come back as 10.25 and 0.8.
        pointsize = o.pointsize, factor = o.factor;
        S_wmf(&file_p, &o.width, &o.height, nullptr, nullptr, &pointsize, fonts.data(), &nfonts, nullptr,
              o.colours.data(), &ncol, o.text.data(), &nt, o.fill.data(), &nf, o.line.data(), &nl,
              o.image.data(), &ni, &o.background, &o.fill_background, &o.width_unit, &factor);
        bgrp()[err] = -1;
    }
    // User coordinates are rasters, the clip limits the whole page.
    static void identity() {
        // Must follow open, since the clip limits are copied from the page size the open has set.
        // With offset 0 and scale 1, a user coordinate of 100 is written as 100 in the records.
        float *p = w();
        p[x_offset] = 0, p[x_scale] = 1, p[y_offset] = 0, p[y_scale] = 1;
        p[clip] = 0, p[clip + 1] = p[dev_x2], p[clip + 2] = 0, p[clip + 3] = p[dev_y2];
    }
    // Everything drawn after the page's set-up records.
    static std::vector<wmf_record> drawn(const wmf_file &f, size_t setup) {
        return std::vector<wmf_record>(f.records.begin() + static_cast<long>(setup), f.records.end());
    }
    static size_t setup_count(const std::string &dir) {
        // A page with nothing drawn: its records up to the end record.
        return read_wmf(dir).records.size() - 1;
    }
    // Matches the default template plot###.wmf, so page(2) ends in /plot002.wmf. Tests with
    // another template build the name themselves.
    std::string page(int n) const {
        char b[16];
        std::snprintf(b, sizeof b, "/plot%03d.wmf", n);
        return dir + b;
    }
    void eject() { current_device()->ops.dev_eject(ev); }
    double pointsize = 0, factor = 0;
};

// The first run of # marks becomes the page number, padded with zeros to the run's length; a
// longer number is written whole, and later runs stay. Padding has a cap, so the very long run
// leaves two marks behind. Without a mark, page 1 keeps the name and later pages put the number
// before the last path component.
TEST(WmfNames, TemplatesAndNumbers) {
    const struct {
        const char *tmpl;
        long n;
        const char *name;
    } cases[] = {
        {"plot###.wmf", 1, "plot001.wmf"},       {"plot###.wmf", 12, "plot012.wmf"},
        {"plot###.wmf", 12345, "plot12345.wmf"}, {"p#.wmf", 123, "p123.wmf"},
        {"a###b##.wmf", 5, "a005b##.wmf"},       {"graph.wmf", 1, "graph.wmf"},
        {"graph.wmf", 2, "2graph.wmf"},          {"out/graph.wmf", 2, "out/2graph.wmf"},
        {"/a/b/g.wmf", 13, "/a/b/13g.wmf"},      {"######################x", 7, "00000000000000000007##x"},
    };
    for (const auto &c : cases) EXPECT_EQ(wmf_page_name(c.tmpl, c.n), c.name) << c.tmpl << " " << c.n;
}

TEST_F(WmfTest, OpenSetsPageWordsAndMakesNoFile) {
    open({});
    EXPECT_DOUBLE_EQ(pointsize, 10.25);
    EXPECT_DOUBLE_EQ(factor, 0.8);
    // The numbers follow from 10.25 points at 1000 units an inch: 10.25 / 72 * 1000 = 142.3611.
    // Times the factor 0.8 this is the height 113.8889, and 0.65 of it is the width 92.5347.
    EXPECT_NEAR(w()[cell_w], 92.5347, 1e-3);
    EXPECT_NEAR(w()[cell_h], 113.8889, 1e-3);
    EXPECT_EQ(w()[dev_x1], 0);
    EXPECT_EQ(w()[dev_x2], 8000);
    EXPECT_EQ(w()[dev_y2], 6000);
    EXPECT_EQ(w()[dev], -985);
    EXPECT_FLOAT_EQ(w()[raster_x], 0.001f);
    // A page gets its file at the first drawing, so ejecting blank pages and wrapping up must
    // leave the directory empty.
    eject();
    eject();
    gr_wrap(ev);
    EXPECT_FALSE(exists(page(1)));
}

TEST_F(WmfTest, BadOpensAreErrorsNamingTheEntryAndLeaveNoDevice) {
    const std::vector<int32_t> rgb2 = {0, 0, 0, 255, 255, 255};
    struct bad {
        options o;
        const char *message;
    };
    // Each case starts from valid defaults and spoils one option, so the message can only come
    // from the check under test.
    std::vector<bad> cases(6);
    // Entry 1 is valid and entry 2 is not, which shows that the message counts entries from 1. The
    // limit 7 is the size of the default palette.
    cases[0].o.line = {1, 9}, cases[0].message = "Colour number 9 in line.colors[2] is not between 1 and 7";
    // A palette of two colours lowers the limit to 2, and 0 is refused because numbering starts at
    // 1.
    cases[1].o.colours = rgb2, cases[1].o.image = {0},
    cases[1].message = "Colour number 0 in image.colors[1] is not between 1 and 2";
    cases[2].o.background = 8, cases[2].message = "Colour number 8 in background is not between 1 and 7";
    cases[3].o.colours = {0, 0, 256}, cases[3].message = "Colour 1 has a component 256 outside 0 to 255";
    cases[4].o.pointsize = -1, cases[4].message = "Illegal pointsize -1";
    // At 1000 units an inch, 40 inches would need 40000 units, while a signed 16-bit coordinate
    // ends at 32767.
    cases[5].o.width = 40,
    cases[5].message = "The width of a metafile must be above 0 and at most 32.767 inches, not 40";
    for (bad &c : cases) {
        EXPECT_EQ(error_of(ev, [&] { open(c.o); }), c.message);
        // Device 1 is what is reported with no graphics device open. Checking inside the loop also
        // shows that a failed open does not disturb the next one.
        int32_t cur = 0;
        S_current_device(&cur);
        EXPECT_EQ(cur, 1);
        EXPECT_FALSE(device_exists(2));
    }
}

TEST_F(WmfTest, HeadersChecksumAndSizes) {
    open({});
    identity();
    const float x[9] = {100, 200, 300, 400, 500, 600, 700, 800, 900},
                y[9] = {100, 200, 100, 200, 100, 200, 100, 200, 100};
    const int32_t n = 9;
    zlinsz_(x, y, &n);
    eject();
    const wmf_file f = read_wmf(page(1));
    ASSERT_GT(f.bytes.size(), 40u);
    EXPECT_EQ(f.u32(0), 0x9AC6CDD7u);
    EXPECT_EQ(f.u16(10), 8000);  // right
    EXPECT_EQ(f.u16(12), 6000);  // bottom
    EXPECT_EQ(f.u16(14), 1000);  // units per inch
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored at
    // byte 20.
    uint16_t sum = 0;
    for (int k = 0; k < 10; k++) sum ^= f.u16(2 * static_cast<size_t>(k));
    EXPECT_EQ(f.u16(20), sum);
    // The standard header starts here, at byte 22. Its second word, 9, is its own length in words,
    // so the records start at 22 + 18 = 40, the offset used by read_wmf.
    EXPECT_EQ(f.u16(22), 1);
    EXPECT_EQ(f.u16(24), 9);
    EXPECT_EQ(f.u16(26), 0x0300);
    EXPECT_EQ(f.u32(28), (f.bytes.size() - 22) / 2);  // file size in words, placeable header not counted
    uint32_t largest = 0;
    for (const wmf_record &r : f.records) largest = std::max(largest, r.size);
    EXPECT_EQ(f.u32(34), largest);
    EXPECT_EQ(f.records.back().function, 0);
    EXPECT_EQ(f.records.back().size, 3u);
    // Set-up: extent (8000, -6000), origin (0, 6000), save, mapping 8, transparent.
    EXPECT_EQ(f.records[0].function, 0x020C);
    // Parameters are stored last argument first, so y comes before x. The negative height with the
    // origin at y 6000 turns the axis upwards: y 0 falls on the bottom edge and y 6000 on the top.
    EXPECT_EQ(f.records[0].p, (std::vector<int16_t>{-6000, 8000}));
    EXPECT_EQ(f.records[1].function, 0x020B);
    EXPECT_EQ(f.records[1].p, (std::vector<int16_t>{6000, 0}));
    EXPECT_EQ(f.records[2].function, 0x001E);
    EXPECT_EQ(f.records[3].p, (std::vector<int16_t>{8}));
    EXPECT_EQ(f.records[4].p, (std::vector<int16_t>{1}));
    // Nine points: points 1-5 and 5-9, each with the final pixel.
    const auto lines = f.of(0x0325);
    ASSERT_EQ(lines.size(), 2u);
    // A polyline starts with its point count, followed by x, y pairs in natural order. The second
    // piece repeats point 5, since otherwise the segment from 5 to 6 would be missing.
    EXPECT_EQ(lines[0].p, (std::vector<int16_t>{5, 100, 100, 200, 200, 300, 100, 400, 200, 500, 100}));
    EXPECT_EQ(lines[1].p, (std::vector<int16_t>{5, 500, 100, 600, 200, 700, 100, 800, 200, 900, 100}));
    const auto pixels = f.of(0x041F);
    ASSERT_EQ(pixels.size(), 2u);
    // Two colour words come first, then y and x: the pixel is at (900, 100), the last point of the
    // second piece.
    EXPECT_EQ(pixels[1].p, (std::vector<int16_t>{0, 0, 100, 900}));
    // The restore before the end record.
    EXPECT_EQ(f.records[f.records.size() - 2].function, 0x0127);
}

// Create records carry no index: a player puts each new object in the lowest free slot. The device
// has to predict that slot, or a later select or delete would hit the wrong object.
TEST_F(WmfTest, ObjectIndicesFollowThePlayersTable) {
    open({});
    identity();
    const float x[2] = {10, 20}, y[2] = {10, 20};
    const int32_t n = 2;
    zlinsz_(x, y, &n);
    zlinsz_(x, y, &n);  // same pen: no pen records
    const float px[3] = {10, 20, 30}, py[3] = {10, 20, 10};
    const int32_t n3 = 3;
    w()[col] = 2;
    zpolyz_(px, py, &n3);  // a brush and its outline pen
    zpolyz_(px, py, &n3);  // both kept
    eject();
    const wmf_file f = read_wmf(page(1));
    // Selects and deletes in file order. A replacement is selected before the old object is
    // deleted, so the slot freed goes to the next object and not to the replacement itself: select
    // 3, delete 0, and the next pen gets 0.
    std::vector<std::pair<uint16_t, int16_t>> objects;
    for (const wmf_record &r : f.records)
        if (r.function == 0x012D || r.function == 0x01F0) objects.emplace_back(r.function, r.p[0]);
    // Pen 0, font 1, brush 2; the fill pen 3 replaces 0 and serves the
    // background too; the line pen takes 0 and frees 3; the polygon's
    // brush takes 3 and frees 2, its pen 2 and frees 0.
    const std::vector<std::pair<uint16_t, int16_t>> expected = {
        {0x012D, 0}, {0x012D, 1}, {0x012D, 2}, {0x012D, 3}, {0x01F0, 0}, {0x012D, 0},
        {0x01F0, 3}, {0x012D, 3}, {0x01F0, 2}, {0x012D, 2}, {0x01F0, 0}};
    EXPECT_EQ(objects, expected);
    // Slots 0 to 3 are the most in use at one time, although six pens and brushes and one font are
    // created in all.
    EXPECT_EQ(f.u16(32), 4);  // objects in the header
    EXPECT_EQ(f.of(0x02FA).size(), 4u);
    EXPECT_EQ(f.of(0x02FC).size(), 2u);
    EXPECT_EQ(f.of(0x0324).size(), 2u);
    const auto font = f.of(0x02FB);
    ASSERT_EQ(font.size(), 1u);
    EXPECT_EQ(font[0].size, 16u);  // "Arial": 9 fixed words, 3 name words, 1 zero word
}

TEST_F(WmfTest, PenStylesAndColoursByParameters) {
    options o;
    o.background = 4;
    open(o);
    identity();
    // Colours are split as in the pen record: red in the low byte and green in the high byte of
    // the first word, blue in the second. A col of 0.5 gives the background, as 0 does.
    const struct {
        float lty, col;
        int16_t style;
        uint16_t low, high;
    } cases[] = {{3, 2, 1, 200 | 200 << 8, 200},
                 {7, 3, 2, 100 | 100 << 8, 100},
                 {6, 0, 0, 240 | 240 << 8, 240},  // col 0: the background (colour 4)
                 {4, 0.5f, 3, 240 | 240 << 8, 240},
                 {5, 8, 4, 0, 0}};  // 8 wraps to colour 1
    const float x[2] = {10, 20}, y[2] = {10, 20};
    const int32_t n = 2;
    // Neighbouring cases differ in line type and colour, so each line needs a new pen and the pens
    // can be matched to the cases by position.
    for (const auto &c : cases) {
        w()[lty] = c.lty, w()[col] = c.col;
        zlinsz_(x, y, &n);
    }
    eject();
    const auto pens = read_wmf(page(1)).of(0x02FA);
    // Background 4 differs from the fill colour, so the page set-up needs a third pen here.
    ASSERT_EQ(pens.size(), 3u + 5u);  // after the page's line, fill and background pens
    for (size_t k = 0; k < 5; k++) {
        EXPECT_EQ(pens[3 + k].p[0], cases[k].style) << k;
        EXPECT_EQ(static_cast<uint16_t>(pens[3 + k].p[3]), cases[k].low) << k;
        EXPECT_EQ(pens[3 + k].p[4], cases[k].high) << k;
        EXPECT_EQ(pens[3 + k].p[1], 15);  // lwd 1 times the width unit
    }
}

TEST_F(WmfTest, ClippedSegments) {
    open({});
    identity();
    w()[clip] = 1000, w()[clip + 1] = 2000, w()[clip + 2] = 1000, w()[clip + 3] = 2000;
    // Read by column: the first segment leaves the box on the right and is cut at x 2000, the
    // second leaves below and is cut at y 1000, the third misses the box, and the fourth runs
    // along y 1000 and is kept, as the limits are inclusive.
    const float x0[4] = {1500, 1500, 3000, 1200}, y0[4] = {1500, 1500, 3000, 1000},
                x1[4] = {2500, 1500, 3500, 1800}, y1[4] = {1500, 500, 2500, 1000};
    const int32_t n = 4;
    zsegsz_(x0, y0, x1, y1, &n);
    eject();
    const auto lines = read_wmf(page(1)).of(0x0325);
    ASSERT_EQ(lines.size(), 3u);  // the third lies wholly outside
    EXPECT_EQ(lines[0].p, (std::vector<int16_t>{2, 1500, 1500, 2000, 1500}));
    EXPECT_EQ(lines[1].p, (std::vector<int16_t>{2, 1500, 1500, 1500, 1000}));
    EXPECT_EQ(lines[2].p, (std::vector<int16_t>{2, 1200, 1000, 1800, 1000}));  // on the bottom edge
}

TEST_F(WmfTest, SymbolsAndText) {
    open({});
    identity();
    w()[mkh] = 0.2f;  // inches
    // Inches per user unit: a mark of 0.2 inches becomes 200 units, which is why the shapes below
    // reach 100 units from their centre.
    w()[uin] = w()[uin + 1] = 0.001f;
    const float x = 4000, y = 3000;
    const int32_t one = 1;
    const float adj = 0.5f;
    w()[pch] = 16;
    zpntsz_(&x, &y, &one);
    w()[pch] = 3;
    zpntsz_(&x, &y, &one);
    w()[pch] = 65;
    zpntsz_(&x, &y, &one);
    const int32_t two = 2;
    ztextz_(&x, &y, "Hi", &two, &adj, 2);
    eject();
    const wmf_file f = read_wmf(page(1));
    const auto polygons = f.of(0x0324);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].p[0], 8);  // the octagon without its closing point
    EXPECT_EQ(polygons[0].p[1], 4000 - 50);
    EXPECT_EQ(polygons[0].p[2], 3000 + 100);
    const auto lines = f.of(0x0325);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].p, (std::vector<int16_t>{2, 4100, 3000, 3900, 3000}));
    EXPECT_EQ(lines[1].p, (std::vector<int16_t>{2, 4000, 3100, 4000, 2900}));
    const auto texts = f.of(0x0521);
    ASSERT_EQ(texts.size(), 2u);
    // The height is cut to a whole number, 113.8889 to 113, so the expected positions must start
    // from the cut value.
    const int16_t h = static_cast<int16_t>(w()[cell_h]);  // cex 1
    EXPECT_EQ(texts[0].p[0], 1);
    EXPECT_EQ(texts[0].p[1], 'A');
    // Lowering the baseline by half of 0.65 of the height centres the text on the point: 3000 -
    // 36.725 = 2963.275, stored as 2963. One word of characters precedes y and x.
    EXPECT_EQ(texts[0].p[2], static_cast<int16_t>(3000 - h * 0.65 / 2));
    EXPECT_EQ(texts[0].p[3], 4000);
    // Two characters share a word, the first in the low byte; a lone character leaves the high
    // byte 0.
    EXPECT_EQ(texts[1].p[1], 'H' | 'i' << 8);
    // One alignment record for the two centred texts after the page's left one.
    const auto aligns = f.of(0x012E);
    ASSERT_EQ(aligns.size(), 2u);
    // 24 is baseline alignment; adding 6 for centring gives 30.
    EXPECT_EQ(aligns[0].p[0], 24);
    EXPECT_EQ(aligns[1].p[0], 30);
}

TEST_F(WmfTest, SixteenBitLimitsAreClampedNotWrapped) {
    options o;
    o.fonts = {std::string(40, 'F')};
    open(o);
    identity();
    // Each value beyond the 16-bit range must stop at the nearer end. Wrapped, 40000 would become
    // -25536 and land on the opposite side of the page.
    const float x[3] = {1e6f, -1e6f, 40000}, y[3] = {70000, -40000, 5};
    const int32_t n3 = 3;
    zpolyz_(x, y, &n3);
    std::vector<float> bx(40000), by(40000);
    for (size_t k = 0; k < bx.size(); k++)
        bx[k] = static_cast<float>(k % 8000), by[k] = static_cast<float>(1000 + (k / 8000) * 1000);
    // More points than a signed 16-bit count can hold, so the device has to thin them. The last
    // point, k = 39999, is x 7999 and y 1000 + 4 * 1000 = 5000.
    const int32_t nbig = 40000;
    zpolyz_(bx.data(), by.data(), &nbig);
    eject();
    const wmf_file f = read_wmf(page(1));
    const auto polygons = f.of(0x0324);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].p, (std::vector<int16_t>{3, 32767, 32767, -32768, -32768, 32767, 5}));
    const wmf_record &big = polygons[1];
    EXPECT_GT(big.p[0], 0);
    EXPECT_LE(big.p[0], 32767);
    // Three header words, the count word and two words a point. Point j, counted from 1, has x at
    // p[2j - 1] and y at p[2j].
    EXPECT_EQ(big.size, 4u + 2u * static_cast<uint16_t>(big.p[0]));
    EXPECT_EQ(big.p[1], 0);  // first and last points kept
    EXPECT_EQ(big.p[2 * big.p[0] - 1], 7999);
    EXPECT_EQ(big.p[2 * big.p[0]], 5000);
    const auto font = f.of(0x02FB);
    ASSERT_EQ(font.size(), 1u);
    // Header and fixed fields take 3 + 9 words. The 31 characters and their NUL take 32 bytes, and
    // a zero word brings this to 34.
    EXPECT_EQ(font[0].size, 12u + 34u / 2u);  // the face cut at 31 characters
    // The sixteenth name word holds the 31st character in its low byte and the NUL in its high
    // byte.
    EXPECT_EQ(font[0].p[9 + 15] & 0xFF, 'F');
    EXPECT_EQ(font[0].p[9 + 15] >> 8 & 0xFF, 0);
}

TEST_F(WmfTest, ImageCellsStayInsideTheMap) {
    options o;
    // Red steps by 20, so a colour number n can be read back as (n - 1) * 20.
    for (int k = 0; k < 10; k++) o.colours.insert(o.colours.end(), {k * 20, 0, 0});
    open(o);
    identity();
    // Cells: the range ends, a missing cell, NaN, and values far outside.
    const float x[4] = {0, 100, 200, 300}, y[3] = {0, 100, 200};
    // Four x and three y edges bound 3 * 2 = 6 cells. The cells with -5, the blank value, and NaN
    // are left out; 1e30 and -1e30 take the colours of the range ends.
    const float z[6] = {0, 9, -5, std::nanf(""), 1e30f, -1e30f};
    const int32_t nx = 4, ny = 3, nz = 6;
    const float zlo = 0, zhi = 9, blank = -5;
    zimagz_(x, y, z, &nx, &ny, &nz, &zlo, &zhi, &blank);
    const int32_t n1x = 1;
    zimagz_(x, y, z, &n1x, &ny, &nz, &zlo, &zhi, &blank);  // no cells
    eject();
    const wmf_file f = read_wmf(page(1));
    const auto rects = f.of(0x041B);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].p, (std::vector<int16_t>{0, 0, 100, 100}));
    // Brush colours of the cells in order: entries 2, 10, 10, 2 (red 20, 180).
    std::vector<int> reds;
    for (const wmf_record &r : f.of(0x02FC)) reds.push_back(r.p[1] & 0xFF);
    // The first brush belongs to the page set-up. The four drawn cells need only three more,
    // because the second and third share entry 10 and keep its brush.
    const std::vector<int> cells(reds.begin() + 1, reds.begin() + 4);
    EXPECT_EQ(cells, (std::vector<int>{20, 180, 20}));
}

TEST_F(WmfTest, PagesSkipExistingFilesAndCountPages) {
    // Page 1 is taken before the open, so the two pages move on to numbers 2 and 3, and the
    // one-byte file must still be one byte long at the end.
    std::ofstream(page(1)) << "x";
    open({});
    identity();
    const float x[2] = {10, 20}, y[2] = {10, 20};
    const int32_t n = 2;
    zlinsz_(x, y, &n);
    eject();
    zlinsz_(x, y, &n);
    eject();
    EXPECT_TRUE(exists(page(2)));
    EXPECT_TRUE(exists(page(3)));
    EXPECT_EQ(read_wmf(page(1)).bytes.size(), 1u);
    options g;
    g.file = "graph.wmf";
    open(g);
    identity();
    zlinsz_(x, y, &n);
    eject();
    zlinsz_(x, y, &n);
    eject();
    EXPECT_TRUE(exists(dir + "/graph.wmf"));
    EXPECT_TRUE(exists(dir + "/2graph.wmf"));
}

TEST_F(WmfTest, UncreatableFileIsAnErrorAndTheDeviceStays) {
    options o;
    // The directory does not exist, yet the open succeeds: the file is first created by the
    // drawing call, which is where the error appears.
    o.file = "missing/plot#.wmf";
    open(o);
    identity();
    const float x[2] = {10, 20}, y[2] = {10, 20};
    const int32_t n = 2;
    const std::string msg = error_of(ev, [&] { zlinsz_(x, y, &n); });
    EXPECT_EQ(msg, "Cannot open " + dir + "/missing/plot1.wmf for WMF output");
    EXPECT_TRUE(device_exists(2));
}

TEST_F(WmfTest, AFileThatCannotBeWrittenIsAnErrorNamingItAndTheDeviceGoesOn) {
    options o;
    // Two steps up from the test's directory reach the root, where a further one stays. On Linux
    // /dev/full can be opened, but writes to it fail for lack of space.
    o.file = "../../../dev/full";  // no "#": page 1 takes the name as it is
    open(o);
    identity();
    const float x[2] = {10, 20}, y[2] = {10, 20};
    const int32_t n = 2;
    // Both calls are inside because output may be buffered, in which case the failure shows only
    // when the page is finished.
    const std::string msg = error_of(ev, [&] {
        zlinsz_(x, y, &n);
        eject();
    });
    EXPECT_EQ(msg, "wmf.graph: cannot write the file \"" + dir + "/../../../dev/full\": No space left on device");
    eject();  // nothing is left open
    options g;
    g.file = "g#.wmf";
    open(g);  // the failed file is closed and the layer is sound
    identity();
    zlinsz_(x, y, &n);
    eject();
    // The first five records are page set-up, so more than five means that the page went beyond
    // it.
    EXPECT_GT(read_wmf(dir + "/g1.wmf").records.size(), 5u);
}

TEST_F(WmfTest, RotatedTextTurnsTheFontAndTheBaseline) {
    open({});
    identity();
    const float lx[2] = {10, 20}, ly[2] = {10, 20};
    const int32_t two = 2;
    zlinsz_(lx, ly, &two);  // the page's font, unrotated
    w()[srt] = 90;
    const float x = 4000, y = 3000, adj = 1;
    const int32_t n = 3;
    ztextz_(&x, &y, "abc", &n, &adj, 3);
    ztextz_(&x, &y, "abc", &n, &adj, 3);  // unchanged: no new font
    eject();
    const wmf_file f = read_wmf(page(1));
    const auto fonts = f.of(0x02FB);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[1].p[2], -900);  // escapement in tenths of a degree
    const auto texts = f.of(0x0521);
    ASSERT_EQ(texts.size(), 2u);
    const double h = static_cast<int16_t>(w()[cell_h]);
    // Three characters fill two words, p[1] and p[2], which moves y to p[3] and x to p[4].
    EXPECT_EQ(texts[0].p[0], 3);
    // At 90 degrees the baseline shift turns from downwards to sideways: the cosine is practically
    // 0, so y stays 3000, while x becomes 4000 + 113 * 0.325 = 4036.725, stored as 4036.
    EXPECT_EQ(texts[0].p[3], static_cast<int16_t>(3000 - std::cos(M_PI / 2) * h * 0.325));  // y
    EXPECT_EQ(texts[0].p[4], static_cast<int16_t>(4000 + h * 0.325));                       // x
    EXPECT_EQ(f.of(0x012E).back().p[0], 26);                                                // right aligned
}

}  // namespace
}  // namespace kelb_test
