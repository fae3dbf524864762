// The graphics library's parameter block: defaults, the layout chain,
// multiple figures and outer margins, the setters, setting by name and the
// small utilities, on the null device (11 x 8.5 inches) and on recording
// devices.  Expected numbers are worked by hand from the page sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "device_fixture.h"
#include "layer_fixture.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/device_start.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/recording_device.h"
#include "stats/classic/classic.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
using namespace bgrp_word;

// The tests call the library's by-address entry points and then read the outcome straight from the
// parameter block, an array of float words that w() returns and the bgrp_word names index. State
// carries from one call to the next within a test, so the order of setters, beginz_ calls and
// direct stores into w() is part of what is tested. Storing 1 in the used word stands in for real
// drawing. Regions worked out by division are compared with a tolerance through expect_near, while
// copied or stored words are compared exactly. The later tests add argument directories on the
// evaluator's stack and the printed dump.
class ParameterBlock : public kelb_test::DeviceTest {
  protected:
    // Returns a copy, so a result taken before a call can be compared with the block after it.
    static std::vector<float> words(int from, int n) { return std::vector<float>(w() + from, w() + from + n); }
    void open(float width = 11, float height = 8.5f) {
        const int32_t silent = 2;
        S_recorder(&width, &height, &silent);
    }
    static void expect_near(const std::vector<float> &got, const std::vector<float> &want,
                            float tol = 1e-5f) {
        // A fatal assertion leaves only this helper, not the calling test. It is still needed,
        // because the loop indexes want by the size of got.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], tol) << i;
    }
};

TEST_F(ParameterBlock, DefaultsOnTheNullPage) {
    EXPECT_EQ(words(din, 2), (std::vector<float>{11, 8.5f}));
    // 79 is the character code of the letter O, which the dump test below sees printed.
    EXPECT_EQ(w()[pch], 79);
    EXPECT_EQ(w()[pty], 'm');
    // Margins 5.1, 4.1, 4.1, 2.1 lines of 70/300 inch.
    const float line = 70.0f / 300;
    // Margins run bottom, left, top, right, whereas plt runs left, right, bottom, top in fractions
    // of the figure. The left margin is 4.1 * 0.2333 = 0.957 inch, so plt starts at 0.957 / 11 =
    // 0.087.
    expect_near(words(mai, 4), {5.1f * line, 4.1f * line, 4.1f * line, 2.1f * line});
    expect_near(words(plt, 4), {4.1f * line / 11, 1 - 2.1f * line / 11, 5.1f * line / 8.5f,
                                1 - 4.1f * line / 8.5f});
    EXPECT_EQ(w()[scaled], 3);
    // defltz_ keeps the device words a driver set, but resets the attributes.
    w()[char_xoff] = 0.25f;
    // One device word and one attribute are both moved off their defaults, so a single defltz_
    // call shows which of them it resets.
    w()[lty] = 4;
    defltz_();
    EXPECT_EQ(w()[char_xoff], 0.25f);
    EXPECT_EQ(w()[lty], 1);
}

TEST_F(ParameterBlock, RowsThenPagesWithTheFrameCounter) {
    open();
    const int32_t two = 2;
    mfrowz_(&two, &two);
    // Read after the layout is set, so that only ejects made by beginz_ are counted.
    float frame = w()[frm];
    // The fractions are left, right, bottom, top, and rows count from the top of the page: row 1
    // spans 0.5 to 1 vertically. The fifth entry wraps round to the first cell on a new page.
    struct { int row, col; float f1, f2, f3, f4; } plots[] = {
        {1, 1, 0, 0.5f, 0.5f, 1}, {1, 2, 0.5f, 1, 0.5f, 1}, {2, 1, 0, 0.5f, 0, 0.5f},
        {2, 2, 0.5f, 1, 0, 0.5f}, {1, 1, 0, 0.5f, 0.5f, 1}};
    int k = 0;
    for (auto &p : plots) {
        beginz_();
        EXPECT_EQ(words(mfg, 2), (std::vector<float>{float(p.row), float(p.col)})) << k;
        expect_near(words(fig, 4), {p.f1, p.f2, p.f3, p.f4});
        w()[used] = 1;  // something was drawn
        k++;
    }
    EXPECT_EQ(w()[frm], frame + 2);  // the first and the fifth plot ejected
}

TEST_F(ParameterBlock, ColumnsFillDownFirst) {
    open();
    const int32_t two = 2;
    mfcolz_(&two, &two);
    beginz_();
    w()[used] = 1;
    beginz_();
    // The first two words are the current row and column, the last two the grid size. Filling by
    // rows would have given 1, 2 for the second plot.
    EXPECT_EQ(words(mfg, 4), (std::vector<float>{2, 1, 2, 2}));
}

TEST_F(ParameterBlock, ASingleFigureEjectsOnlyAfterDrawing) {
    open();
    std::vector<float> f = words(fig, 4);
    float frame = w()[frm];
    // With nothing drawn, starting a plot must not waste a page.
    w()[used] = 0;
    beginz_();
    EXPECT_EQ(w()[frm], frame);
    w()[used] = 1;
    beginz_();
    EXPECT_EQ(w()[frm], frame + 1);
    EXPECT_EQ(words(fig, 4), f);
    // Placed explicitly (type m): drawn over, no eject.
    const int32_t one = 1, two = 2;
    // The arguments are row 1, column 2 of a 2 by 2 grid. The beginz_ that follows keeps both this
    // position and the page, even though used is set.
    mxmfgz_(&one, &two, &two, &two);
    w()[used] = 1;
    beginz_();
    EXPECT_EQ(w()[frm], frame + 1);
    EXPECT_EQ(words(mfg, 2), (std::vector<float>{1, 2}));
}

TEST_F(ParameterBlock, FigureTypes) {
    const int32_t one = 1, two = 2;
    // The cell starts 5.5 inches across, and the spare 5.5 - 4.25 = 1.25 inches are split into
    // 0.625 on either side. Being in the top row, the square fills 0.5 to 1 vertically.
    sqmfgz_(&one, &two, &two, &two);  // a 5.5 x 4.25 cell: a 4.25-inch square, centred across
    expect_near(words(fig, 4), {(5.5f + 0.625f) / 11, (5.5f + 0.625f + 4.25f) / 11, 0.5f, 1});
    const float ratio = 2;
    // The ratio is width over height: 11 / 2 = 5.5 inches high, which leaves 3 spare inches, 1.5
    // below and 1.5 above.
    arfigz_(&ratio);  // 11 x 8.5 holds 11 x 5.5
    expect_near(words(fig, 4), {0, 1, 1.5f / 8.5f, 7.0f / 8.5f});
    const float wide = 20, high = 5;
    EXPECT_EQ(warning_of(ev, [&] { infigz_(&wide, &high); }),
              "Graphics error: Figure specified in inches too large (in zzfigz)");
    infigz_(&wide, &high);
    // The width of 20 is cut to the 11-inch page, while the height of 5 is kept and centred: (8.5
    // - 5) / 2 = 1.75.
    expect_near(words(fig, 4), {0, 1, 1.75f / 8.5f, 6.75f / 8.5f});
    expect_near(words(fin, 2), {11, 5});
}

TEST_F(ParameterBlock, PlotTypes) {
    const float fw = 6, fh = 4;
    infigz_(&fw, &fh);
    // One-inch margins on all four sides of the 6 x 4 figure leave the 4 x 2 inches used below.
    for (int i = 0; i < 4; i++) w()[mai + i] = 1;
    sqpltz_();  // 4 x 2 inches available: a 2-inch square, centred across
    expect_near(words(plt, 4), {2.0f / 6, 4.0f / 6, 0.25f, 0.75f});
    expect_near(words(pin, 2), {2, 2});
    const float pw = 3, ph = 1;
    inpltz_(&pw, &ph);
    expect_near(words(plt, 4), {1.5f / 6, 4.5f / 6, 1.5f / 4, 2.5f / 4});
    // Five inches is less than the 6-inch figure, so the warning shows that the limit is the room
    // inside the margins.
    const float big = 5;
    EXPECT_EQ(warning_of(ev, [&] { inpltz_(&big, &ph); }),
              "Graphics error: Plot specified in inches too large (in zzpltz)");
    // Only the first letter of the word counts; the length follows as a separate argument because
    // the text is not read up to a NUL.
    char type[] = "square";
    spptyz_(type, 6);
    EXPECT_EQ(w()[pty], 's');
    // The type is still 's' when "x" arrives, so an unknown letter is seen to change it to 'm'
    // rather than being ignored.
    for (const char *t : {"x", "M"}) {
        spptyz_(t, 1);
        EXPECT_EQ(w()[pty], 'm') << t;
    }
}

TEST_F(ParameterBlock, RelativeCharactersInATwoByThreeGrid) {
    open();
    w()[csm] = 1;
    const int32_t two = 2, three = 3;
    mfrowz_(&two, &three);
    // The larger of the two counts sets the reduction, here 3 columns.
    EXPECT_NEAR(w()[base_cex], 1.0f / 3, 1e-6);
    // In this mode the device size is divided by base_cex, so 11 x 8.5 reads as 33 x 25.5. The
    // tolerance is wider because the numbers are larger.
    expect_near(words(din, 2), {33, 25.5f}, 1e-4f);
    EXPECT_NEAR(w()[cex_abs] / w()[base_cex], 1, 1e-6);
}

TEST_F(ParameterBlock, OuterMarginsInLinesAndDrawingInThem) {
    const float zero = 0, three = 3;
    // The order is bottom, left, top, right, in lines of text. Three lines at the top take 3 * 70
    // / 300 = 0.7 inch, so the inner region ends at 1 - 0.7 / 8.5 = 0.918.
    spomaz_(&zero, &zero, &three, &zero);
    float b, l, t, r;
    quomaz_(&b, &l, &t, &r);
    expect_near({b, l, t, r}, {0, 0, 3, 0});
    EXPECT_NEAR(w()[omd + 3], 1 - 3 * (70.0f / 300) / 8.5f, 1e-6);
    // Copied after the margins are set and before the mode is switched on, since switching it off
    // has to bring back every word of the block.
    std::vector<float> before(w(), w() + count);
    // Logical arguments are passed as -1 and 0, but the block stores the mode as 1.
    const int32_t on = -1, off = 0;
    spomoz_(&on);
    EXPECT_EQ(w()[omo], 1);
    // While drawing in the outer margins, the figure is the whole page and the plot region is the
    // area inside those margins.
    EXPECT_EQ(words(fig, 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(words(plt, 4), words(omd, 4));
    spomoz_(&off);
    EXPECT_EQ(std::vector<float>(w(), w() + count), before);
}

TEST_F(ParameterBlock, ReversedUserCoordinatesAreRefused) {
    // Eight words from clip onwards are kept, to show that a refused scaling leaves them alone.
    std::vector<float> t = words(clip, 8);
    w()[usr] = 1;
    w()[usr + 1] = 0;
    const std::string refused = "Graphics error: Invalid user co-ordinates -- scaling not done (in zscalz)";
    EXPECT_EQ(warning_of(ev, [&] { zscalz_(); }), refused);
    EXPECT_EQ(words(clip, 8), t);
    // Another negative value in the err word still gives the warning, and after one more refused
    // call the word reads -1.
    w()[err] = -5;
    EXPECT_EQ(warning_of(ev, [&] { zscalz_(); }), refused);
    zscalz_();
    EXPECT_EQ(w()[err], -1);
    EXPECT_EQ(words(clip, 8), t);
}

TEST_F(ParameterBlock, CharacterSizesAndMarginLines) {
    // With characters turned a quarter, their height lies along x and their width along y, which
    // is why the cin words are swapped in the two checks.
    w()[crt] = 90;
    zcsizz_();
    EXPECT_NEAR(w()[cxy], w()[cin + 1] / w()[uin], 1e-5);
    EXPECT_NEAR(w()[cxy + 1], w()[cin] / w()[uin + 1], 1e-5);
    float y;
    const int32_t bottom = 1;
    const float lines = 2;
    zmtouz_(&bottom, &lines, &y);
    // Margin lines count outwards from the plot, so on the bottom side two lines lie below the
    // lower y limit.
    EXPECT_NEAR(y, w()[usr + 2] - 2 * w()[em + 1] * w()[mex] / 1, 1e-6);
    const float cex = 2;
    std::vector<float> cin_before = words(cin, 2);
    spcexz_(&cex);
    expect_near(words(cin, 2), {2 * cin_before[0], 2 * cin_before[1]});
    const float mex2 = 2;
    std::vector<float> mai_before = words(mai, 4);
    spmexz_(&mex2);
    // The margins are kept as line counts, so doubling the line size doubles all four in inches.
    expect_near(words(mai, 4), {2 * mai_before[0], 2 * mai_before[1], 2 * mai_before[2], 2 * mai_before[3]});
    w()[char_scaling] = 0;  // fixed character cells
    const float four = 4;
    std::vector<float> kept(w(), w() + count);
    spcexz_(&four);
    // With fixed cells the request is dropped whole: no word of the block changes.
    EXPECT_EQ(std::vector<float>(w(), w() + count), kept);
}

TEST_F(ParameterBlock, ScaleRatioOfTheUserUnits) {
    w()[usr + 1] = 10;
    w()[usr + 3] = 5;
    // Equal terms ask for the same length per unit on both axes, so upper limits of 10 and 5 need
    // a plot twice as wide as it is high.
    const float scr[] = {1, 1};
    const int32_t two = 2;
    setscr_(scr, &two);
    EXPECT_EQ(w()[pty], 'a');
    EXPECT_NEAR(w()[pin] / w()[pin + 1], 2, 1e-5);
    // A single zero term is enough for refusal, which is printed on standard output and not raised
    // as a warning.
    const float bad[] = {0, 1};
    float pty_before = w()[pty];
    rtl_test::captured_output out;
    setscr_(bad, &two);
    EXPECT_EQ(out.take_out(), "scale ratio terms <= 0 so scr ignored\n");
    EXPECT_EQ(w()[pty], pty_before);
}

TEST_F(ParameterBlock, GlyphGrids) {
    int32_t nrow = 0, ncol = 0;
    const int32_t n = 10, maxrc = 4, byrow = -1;
    const float ratio = 1;
    setmf_(&n, &ratio, &maxrc, &nrow, &ncol, &byrow);
    // Three rows of four hold 12 glyphs, the 10 asked for, within the limit of 4 each way. The
    // call also reserves 1.5 lines of outer margin at the top, which rsetmf_ gives back.
    EXPECT_EQ(nrow, 3);
    EXPECT_EQ(ncol, 4);
    float b, l, t, r;
    quomaz_(&b, &l, &t, &r);
    EXPECT_NEAR(t, 1.5f, 1e-5);
    rsetmf_();
    quomaz_(&b, &l, &t, &r);
    EXPECT_NEAR(t, 0, 1e-5);
    // The counts are passed in as well as out, so the 3 and 4 from the first call are cleared
    // before the next one.
    nrow = ncol = 0;
    const int32_t two = 2;
    setmf_(&n, &ratio, &two, &nrow, &ncol, &byrow);
    // A limit of 2 caps the grid at 2 x 2, although that is fewer than the 10 glyphs.
    EXPECT_EQ(nrow * ncol, 4);
}

TEST_F(ParameterBlock, WordStoresByNumber) {
    const int32_t k = 10;
    const float v = 4;
    amstfz_(&k, &v);
    EXPECT_EQ(w()[col], 4);
    // Words are numbered from 1 here, so these are the nearest numbers outside either end.
    for (int32_t bad : {0, 201})
        EXPECT_EQ(error_of(ev, [&] { amstfz_(&bad, &v); }),
                  "Graphical parameter word " + std::to_string(bad) + " is outside 1 to 200");
    int32_t classes[131];
    reactz_(classes);
    EXPECT_EQ(classes[13], 1);
    EXPECT_EQ(classes[121], 4);
    EXPECT_EQ(classes[49], 3);
    EXPECT_EQ(classes[0], 0);
    const int32_t three = 3;
    const float thirty = 30;
    zgrspz_(&three, &thirty);
    // One store under code 3 sets both the string and the character rotation words.
    EXPECT_EQ(w()[srt], 30);
    EXPECT_EQ(w()[crt], 30);
}

TEST_F(ParameterBlock, LabelsSplitAtNewlines) {
    const char text[] = {'a', 'b', '\n', 'c', 'd', '\0'};
    char line[8];
    int32_t n, pos = 1, more;
    // The position counts from 1 and is moved on by each call, so the loop over a label just
    // repeats the call. After "ab" and the newline it is 4, the place of 'c'. The two sizes at the
    // end are the hidden lengths of text and line.
    strarg_(text, line, &n, &pos, &more, sizeof text, sizeof line);
    EXPECT_EQ(std::string(line, n), "ab");
    EXPECT_EQ(pos, 4);
    // Only the lowest bit of the logical is tested.
    EXPECT_TRUE(more & 1);
    strarg_(text, line, &n, &pos, &more, sizeof text, sizeof line);
    EXPECT_EQ(std::string(line, n), "cd");
    EXPECT_FALSE(more & 1);
    // Without a NUL within its hidden length the text ends there.
    const char unterminated[] = {'x', 'y'};
    pos = 1;
    // The output holds one character, so "xy" is cut to "x", yet the position still moves past
    // both characters to 3.
    strarg_(unterminated, line, &n, &pos, &more, 2, 1);
    EXPECT_EQ(std::string(line, n), "x");
    EXPECT_EQ(pos, 3);
}

// An old-S argument directory of (name, entry) pairs.
int32_t directory(std::initializer_list<std::pair<const char *, int32_t>> args) {
    const int32_t n = static_cast<int32_t>(args.size()), zero = 0;
    int32_t d = alcdir_(&n, &zero, &zero);
    int32_t i = 0;
    for (auto &[name, entry] : args) {
        // The name goes into the first word of the entry itself, which reals() leaves at zero.
        item_address(entry)[0] = old_s_string(name);
        // Directory slots count from 1, so the index is raised before it is used.
        ++i;
        putel_(&d, &i, &entry);
    }
    return d;
}

// Copies the values into stack storage of mode 3, single precision, and wraps them in an entry
// without a name.
int32_t reals(std::initializer_list<float> v) {
    const int32_t mode = 3, n = static_cast<int32_t>(v.size()), zero = 0;
    int32_t data = jstkgt_(&n, &mode);
    std::memcpy(item_address(data), v.begin(), sizeof(float) * v.size());
    return ientry_(&zero, &mode, &n, &data);
}

TEST_F(ParameterBlock, SettingByNameAndPuttingBack) {
    open();
    // Only two of the three lab words are given, so the third stays 7. The 0.51 is stored as 1 and
    // not cut to 0, and "type" is no graphical parameter, so it is skipped without a message.
    int32_t args = directory({{"lab", reals({2, 3})}, {"xpd", reals({0.51f})}, {"type", reals({1})}});
    const int32_t yes = -1, no = 0;
    rtl_test::captured_output out;
    int32_t saved = grzset_(&args, &yes);
    EXPECT_EQ(words(lab, 3), (std::vector<float>{2, 3, 7}));
    EXPECT_EQ(w()[xpd], 1);
    // Only lab and xpd were set, so only their old values are saved.
    EXPECT_EQ(item_address(saved)[DIR_COUNT], 2);
    int32_t first = 1;
    int32_t *lab_entry = item_address(gtenty_(&saved, &first));
    // Word 2 of an entry is its length and word 3 locates its data.
    EXPECT_EQ(lab_entry[2], 2);
    EXPECT_EQ(std::vector<float>(reinterpret_cast<float *>(item_address(lab_entry[3])),
                                 reinterpret_cast<float *>(item_address(lab_entry[3])) + 2),
              (std::vector<float>{5, 5}));
    // The saved directory has the same form as the arguments, so passing it back undoes the
    // change.
    grzset_(&saved, &no);
    EXPECT_EQ(words(lab, 3), (std::vector<float>{5, 5, 7}));
    EXPECT_EQ(w()[xpd], 0);
    EXPECT_EQ(out.take_err(), "");
    int32_t tagged = reals({4});
    // A nonzero second word marks the entry as having attributes, which is enough for refusal
    // before col is stored.
    item_address(tagged)[1] = 6;
    int32_t bad = directory({{"col", tagged}});
    EXPECT_EQ(error_of(ev, [&] { grzset_(&bad, &no); }), "Remove attributes from graphical parameters with as.vector");
    EXPECT_EQ(out.take_err(), "Graphical parameter col has attributes\n");
    EXPECT_EQ(w()[col], 1);
}

}  // namespace

namespace {

std::vector<std::string> dump_lines() {
    rtl_test::captured_output out;
    dumpaz_();
    std::vector<std::string> lines;
    std::string text = out.take_err(), line;
    for (char c : text) {
        // A line is kept only once its newline arrives, so unfinished text at the end would be
        // dropped.
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// Matches at the start of a line and returns the first hit; the fallback text makes a missing
// label readable in the failure message.
std::string line_of(const std::vector<std::string> &lines, const std::string &label) {
    for (const std::string &l : lines)
        if (l.compare(0, label.size(), label) == 0) return l;
    return "(none)";
}

TEST_F(ParameterBlock, TheDumpOfAFreshNullDevice) {
    std::vector<std::string> lines = dump_lines();
    // Fatal, because the checks below index from both ends of the list.
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"", "", "Dump of Graphical parameters:"}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"End of parameter dump", "", ""}));
    struct { const char *label, *line; } cases[] = {
        {"Plot type", "Plot type (pty)               m"},
        {"Plotting char", "Plotting char (pch)           O"},
        {"Figure type", "Figure type (fty)             m"},
        {"Box type", "Box type (bty)                o"},
        {"Character size mode", "Character size mode (csm)     a"},
        {"New figure", "New figure (new)               T"},
        {"Expanded mode", "Expanded mode (xpd)            F"},
        {"Error mode", "Error mode (1=fatal) (err)     0"},
        {"Multiple figures", "Multiple figures (mfg)         1  1  1  1"},
        {"Grid ints", "Grid ints & labs (lab)         5  5  7"},
        {"Device in inches", "Device in inches (din)         11 8.5"},
        {"Axis parameters (axp)   Side 1", "Axis parameters (axp)   Side 1 s r"},
    };
    // Only as much of the line as the expected text is compared, so anything printed after it does
    // not matter.
    for (auto &c : cases) EXPECT_EQ(line_of(lines, c.label).substr(0, std::strlen(c.line)), c.line) << c.label;
    EXPECT_EQ(lines[lines.size() - 12], "Special parameters:");
    // A plotting character of 16 is dumped as a number, while 33 further down is dumped as the
    // character it encodes, '!'.
    w()[pch] = 16;
    w()[used] = 1;
    lines = dump_lines();
    EXPECT_EQ(line_of(lines, "Plotting char"), "Plotting char (pch)            16");
    EXPECT_EQ(line_of(lines, "New figure"), "New figure (new)               F");
    w()[pch] = 33;
    EXPECT_EQ(line_of(dump_lines(), "Plotting char"), "Plotting char (pch)           !");
}

}  // namespace
