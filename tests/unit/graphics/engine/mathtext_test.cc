// Mathematical annotation seen from compiled code: unit conversions and
// text services, box sizes of expressions against the layout's formulas
// worked by hand, placement by justification and rotation read from the
// tests' recording driver's log, and the parameter words left as they were.
// The device: 300 rasters per inch, cells of 30 x 60 rasters (ascent 0.15,
// descent 0.05, width 0.1 inch), user coordinates equal to rasters.
#include <gtest/gtest.h>

#include <S_graphics.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../language/language_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/mathtext/math_tables.h"
#include "language/language.h"
#include "recording_driver.h"

namespace {

using kelb_test::error_of;
using namespace bgrp_word;

class MathText : public language_test::LanguageTest {
  protected:
    void SetUp() override {
        LanguageTest::SetUp();
        engine_test::start_device_table(ev);
        engine_test::open_recording(10, 10, false, ev);
        float *b = bgrp();
        b[cell_w] = 30, b[cell_h] = 60, b[cex_abs] = 1, b[base_cex] = 1;
        b[x_offset] = 0, b[x_scale] = 1, b[y_offset] = 0, b[y_scale] = 1;
        b[lty] = 1, b[font] = 1, b[srt] = 0;
        log().clear();
        dd = current_device();
    }
    void TearDown() override {
        gr_wrap(ev);
        graphics_st().in_device_call = 0;
        LanguageTest::TearDown();
    }
    static std::vector<std::string> &log() { return graphics_st().recorder_log; }
    s_object *parse(const char *text) { return parse_text(text, ev); }
    // The text calls of the log: x, y and the string.
    struct drawn {
        double x, y;
        std::string s;
    };
    static std::vector<drawn> texts() {
        std::vector<drawn> out;
        for (const std::string &l : log()) {
            double x, y;
            char s[64] = "";
            if (std::sscanf(l.c_str(), "text x=%lf y=%lf string=\"%63[^\"]\"", &x, &y, s) >= 2)
                out.push_back({x, y, s});
        }
        return out;
    }
    device_record *dd = nullptr;
};

TEST_F(MathText, ConversionsGoThroughWholeRasters) {
    EXPECT_EQ(GConvertXUnits(2.7, 13, 13, dd), 2.7);
    const double d = GConvertXUnits(2.7, 13, 0, dd);
    EXPECT_EQ(d, std::trunc(2.7 / static_cast<double>(bgrp()[raster_x])));
    EXPECT_DOUBLE_EQ(GConvertXUnits(1.5, 15, 0, dd), 45);  // one and a half cells
    EXPECT_NEAR(GConvertYUnits(2, 14, 13, dd), 0.4, 1e-7);  // two lines of 60 rasters
    for (int code = 2; code <= 11; code++) EXPECT_EQ(GConvertXUnits(1, code, 0, dd), 0) << code;
    double x = 1, y = 2;
    GConvert(&x, &y, 13, 15, dd);  // an undefined target leaves the pair
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // An inch is 299.99999 rasters in the single-precision words: truncated.
    GConvert(&x, &y, 13, 0, dd);
    EXPECT_EQ(x, 299);
    EXPECT_EQ(y, 599);
}

TEST_F(MathText, StringMetricsCountCellsAndLines) {
    struct {
        const char *s;
        double width, height;
    } cases[] = {{"ab\nabcd", 120, 105}, {"", 0, 45}, {"ab\n", 60, 105}, {"M", 30, 45}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(GStrWidth(c.s, 0, dd), c.width) << c.s;
        EXPECT_DOUBLE_EQ(GStrHeight(c.s, 0, dd), c.height) << c.s;
    }
    EXPECT_EQ(GStrWidth(nullptr, 0, dd), 0);
    double a, d, w;
    char_metrics('g', 13, &a, &d, &w, dd);
    EXPECT_NEAR(a, 0.15, 1e-7);
    EXPECT_NEAR(d, 0.05, 1e-7);
    EXPECT_NEAR(w, 0.1, 1e-7);
}

TEST_F(MathText, PolylineKeepsTheCallersPointsAndNeedsTwoAndALineType) {
    double x[] = {1, 2}, y[] = {1, 1.5};
    GPolyline(2, x, y, 13, dd);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(y[1], 1.5);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("lines n=2"), std::string::npos) << log()[0];
    GPolyline(1, x, y, 13, dd);
    bgrp()[lty] = 0.5f;
    GPolyline(2, x, y, 13, dd);
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(MathText, LinesOfAStringStepDownFromTheFirst) {
    GText(1, 1, "a\nb\nc", 0, 0, 0, dd);
    const auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].s, "a");
    EXPECT_NEAR(t[0].y - t[2].y, 120, 1e-3);  // two line steps of 60 rasters
    EXPECT_NEAR(t[2].x, 300, 1e-3);
}

// Width and height + depth in inches, worked from the layout's formulas
// with X = Cap = 0.15, axis 0.075, rule 0.015, quad 0.1.
TEST_F(MathText, BoxSizesFollowTheFormulas) {
    struct {
        const char *expr;
        double width, height;
    } cases[] = {
        {"x", 0.1, 0.2},
        {"x^2", 0.2, 0.3425},                 // raised 0.95 X in display style
        {"textstyle(x^2)", 0.2, 0.32375},     // 0.825 X in text style
        {"sqrt(x^2)", 0.3311111, 0.305},      // cramped: 0.7 X
        {"x[i]", 0.2, 0.2525},                // lowered 0.35 X
        {"x[i]^2", 0.2, 0.41},                // scripts pushed apart to 0.8 X
        {"over(a, b)", 0.1, 0.5194667},       // display shifts
        {"textstyle(over(a, b))", 0.1, 0.46},  // text shifts widened to clear the rule
        {"atop(a, bb)", 0.2, 0.5194667},
        {"sqrt(x)", 0.2311111, 0.2},
        {"root(x, n)", 0.2771111, 0.36},
        {"sum(x, i == 1, n)", 0.4166667, 0.69},
        {"x + y", 0.3444444, 0.2},
        {"scriptstyle(x + y)", 0.3, 0.2},
        {"x == y", 0.3555556, 0.2},
        {"-x", 0.2166667, 0.2},
        {"paste(italic(x), y)", 0.2225, 0.2},
        {"f(x, y)", 0.4, 0.2},
        {"list(a, b)", 0.4, 0.2},
        {"vphantom(x)", 0, 0.2},
        {"abs(x)", 0.1222222, 0.2},
        {"bgroup(\"(\", x, \")\")", 0.3, 0.32},
        {"group(\"(\", x, \")\")", 0.3, 0.2},
        {"group(\"||\", x, \"||\")", 0.5, 0.2},
        {"bgroup(\"(\", over(a, b), \")\")", 0.3, 0.5803},  // pieces reach 0.29015 about the axis
    };
    for (const auto &c : cases) {
        s_object *e = parse(c.expr);
        ASSERT_NE(e, nullptr) << c.expr;
        s_object *first = e->value.tree[0];
        EXPECT_NEAR(GExpressionWidth(first, 13, dd), c.width, 1e-6) << c.expr;
        EXPECT_NEAR(GExpressionHeight(first, 13, dd), c.height, 1e-6) << c.expr;
    }
    EXPECT_NEAR(GExpressionWidth(parse("x")->value.tree[0], 0, dd), 30, 1e-9);
}

TEST_F(MathText, JustificationPlacesTheBoxAndRotationTurnsIt) {
    // The drivers' point lies 0.35 of the text size (60 / 1.2) above the baseline.
    const double lift = 17.5;
    struct {
        double xc, yc, x, y;
    } cases[] = {
        {0, 0, 300, 315 + lift},      // bottom left at the point: baseline one depth up
        {0, 1, 300, 255 + lift},      // top at the point
        {0, NAN, 300, 300 + lift},    // baseline at the point
        {1, NAN, 270, 300 + lift},    // right end at the point
        {0.5, 0.5, 285, 285 + lift},  // centred
    };
    s_object *e = parse("x");
    for (const auto &c : cases) {
        log().clear();
        GMathText(1, 1, 13, e, c.xc, c.yc, 0, dd);
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_NEAR(t[0].x, c.x, 1e-3) << c.xc << " " << c.yc;
        EXPECT_NEAR(t[0].y, c.y, 1e-3) << c.xc << " " << c.yc;
    }
    log().clear();
    GMathText(1, 1, 13, parse("paste(a, b)"), 0, 0, 90, dd);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].x, 285 - lift, 1e-3);
    EXPECT_NEAR(t[0].y, 300, 1e-3);
    EXPECT_NEAR(t[1].x, 285 - lift, 1e-3);  // the second part above the first
    EXPECT_NEAR(t[1].y, 330, 1e-3);
}

TEST_F(MathText, SizedDelimitersAreBuiltFromTheirPieces) {
    // Top, one extension piece and bottom on each side of the fraction.
    GMathText(1, 1, 13, parse("bgroup(\"(\", over(a, b), \")\")"), 0, 0, 0, dd);
    std::string codes;
    for (const auto &t : texts()) codes += std::to_string(static_cast<unsigned char>(t.s[0])) + " ";
    EXPECT_EQ(codes, "230 232 231 97 98 246 248 247 ");
    // Without metrics the pieces have no height: nothing to divide by, no pieces.
    bgrp()[cell_w] = 0, bgrp()[cell_h] = 0;
    log().clear();
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { GMathText(1, 1, 13, parse("x"), 0, 0, 0, dd); }),
              "Metric information not yet available for this device");
    log().clear();
    GMathText(1, 1, 13, parse("bgroup(\"(\", x, \")\")"), 0, 0, 0, dd);
    EXPECT_EQ(texts().size(), 5u);  // top and bottom of each side, and x
}

TEST_F(MathText, SymbolGlyphsAreOneCharacterOfTheEncoding) {
    GMathText(1, 1, 13, parse("alpha + x12"), 0, 0, 0, dd);
    const auto t = texts();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].s, "a");  // alpha is "a" of the Symbol encoding
    EXPECT_EQ(t[1].s, "+");
    EXPECT_EQ(t[3].s, "1");
}

TEST_F(MathText, TablesNameTheEncodingAndTheDelimiters) {
    EXPECT_EQ(math::symbol_table_size(), 187);
    struct {
        const char *name;
        int code;
    } names[] = {{"alpha", 97}, {"infinity", 165}, {"0", 48}, {"logicalnot", 0}, {"plusminus", 177},
                 {"bracerightbt", 254}, {"integral", 242}, {"Upsilon1", 161}, {"angleright", 241}};
    for (const auto &n : names) EXPECT_EQ(math::symbol_code(make_name(n.name, ev)), n.code) << n.name;
    EXPECT_TRUE(math::glyph_drawn(97));
    EXPECT_FALSE(math::glyph_drawn(177));
    EXPECT_FALSE(math::glyph_drawn(48));
    EXPECT_EQ(math::relation_code(make_name("%notin%", ev)), 207);
    EXPECT_GT(math::operator_code(make_name("liminf", ev)), math::text_operator_base);
    EXPECT_EQ(math::delimiter_code(make_name("lceil", ev)), 233);
}

TEST_F(MathText, WordsAreLeftAsFoundAlsoAfterAnError) {
    float *w = bgrp();
    w[font] = 3, w[cex_abs] = 1.5f, w[srt] = 30;
    GMathText(1, 1, 13, parse("x^2"), 0, 0, 45, dd);
    EXPECT_EQ(w[font], 3);
    EXPECT_EQ(w[cex_abs], 1.5f);
    EXPECT_EQ(w[srt], 30);
    // Measuring sets styles, which set word 17 from the last GMathText's expansion.
    w[cex_abs] = 0.8f;
    GExpressionWidth(parse("over(x^2, y[i])")->value.tree[0], 13, dd);
    EXPECT_EQ(w[cex_abs], 0.8f);
    EXPECT_EQ(w[font], 3);
    w[cex_abs] = 1.5f;
    // A call nested 100000 deep, made directly (the evaluator would not keep it).
    s_object *e = make_name("x", ev);
    s_object *f = make_name("f", ev);
    for (int i = 0; i < 100000; i++) {
        s_object *call = alcvec(S_MODE_FUN_CALL, 2, ev);
        call->value.tree[0] = f;
        call->value.tree[1] = e;
        e = call;
    }
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = e;
    const std::string message = error_of(ev, [&] { GMathText(1, 1, 13, list, 0, 0, 0, dd); });
    EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message;
    EXPECT_EQ(w[font], 3);
    EXPECT_EQ(w[cex_abs], 1.5f);
    EXPECT_EQ(w[srt], 30);
}

}  // namespace
