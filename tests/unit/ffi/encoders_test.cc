// The output line and its encoders: fields of integers, octal numbers,
// logicals and strings, the not-given width, and the 256-position bound.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "layer_fixture.h"
#include "ffi/encoders.h"
#include "ffi/line_output.h"
#include "rtl_support.h"

namespace {

using rtl_test::line_text;

class Encoders : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        line_buffer_clear();
    }
};

constexpr int32_t NG = not_given_marker;

int32_t T = -1, F = 0;

std::string encode(const std::function<void()> &fn) {
    line_buffer_clear();
    fn();
    return line_text();
}

TEST_F(Encoders, FieldsTable) {
    struct {
        std::function<void()> fn;
        const char *want;
    } cases[] = {
        {[] { int32_t i = 0; enci00_(&i, &NG); }, " 0"},
        {[] { int32_t i = -42, w = 5; enci00_(&i, &w); }, "  -42"},
        {[] { int32_t i = 12345, w = 3; enci00_(&i, &w); }, "12345"},
        {[] { int32_t i = INT_MIN, w = 12; enci00_(&i, &w); }, " -2147483648"},
        {[] { int32_t i = 7, w = -3; enci00_(&i, &w); }, "7"},
        {[] { int32_t v = 8, w = 4; enco00_(&v, &w); }, "0010"},
        {[] { int32_t v = 0; enco00_(&v, &NG); }, "0"},
        {[] { int32_t v = -1, w = 0; enco00_(&v, &w); }, "37777777777"},
        {[] { encl00_(&T, &NG); }, " T"},
        {[] { int32_t w = 0; encl00_(&F, &w); }, "F"},
        {[] { int32_t w = 3, odd = 3; encl00_(&odd, &w); }, "  T"},
        {[] { int32_t n = 5; encs00_("a\"b", &n, &T, 3); }, "\"a\\\"b\""},
        {[] { int32_t n = 3; encs00_("abcdef", &n, &F, 6); }, "abc"},
        {[] { int32_t n = 4; encs00_("ab", &n, &F, 2); }, "ab  "},
        {[] { int32_t n = -4; encs00_("ab", &n, &F, 2); }, ""},
        {[] { int32_t from = 3, n = 2; encs01_("abcdef", &from, &n, &F, 6); }, "cd"},
        {[] { int32_t w = 7, e = 10; encc00_("abc", &w, &NG, &e, 4); }, "  abc  "},
        {[] { int32_t w = 7, e = 11; encc00_("abc", &w, &NG, &e, 4); }, " \"abc\" "},
        {[] { int32_t w = 2, e = 0; encc00_("abc", &w, &NG, &e, 4); }, "ab"},
        {[] { int32_t w = 6, e = 1; encc00_("abc", &w, &NG, &e, 4); }, "\"abc\" "},
        {[] { int32_t w = 4, e = 1; encc00_("abcdef", &w, &NG, &e, 7); }, "\"ab\""},
        {[] { encc00_("abc", &NG, &NG, &NG, 4); }, " abc"},
        {[] { int32_t w = 5, d = 2, e = 0; encc00_("abc", &w, &d, &e, 4); }, "ab   "},
    };
    for (auto &c : cases) EXPECT_EQ(encode(c.fn), c.want);
}

TEST_F(Encoders, FieldsFollowOneAnother) {
    int32_t a = 1, b = 22, w = 4;
    enci00_(&a, &NG);
    enci00_(&b, &w);
    encl00_(&T, &NG);
    EXPECT_EQ(line_text(), " 1  22 T");
}

TEST_F(Encoders, LineStopsAtPosition256) {
    int32_t v = 123456789, w = 10;
    for (int k = 0; k < 30; k++) enci00_(&v, &w);
    EXPECT_EQ(line_buffer().fill_count, 256);
    int32_t n = 300;
    std::string long_text(300, 'x');
    encs00_(long_text.c_str(), &n, &F, long_text.size());
    EXPECT_EQ(line_buffer().fill_count, 256);
    EXPECT_EQ(line_text().substr(250), " 12345");
}

TEST_F(Encoders, PrtfilPrintsWithoutTrailingBlanksAndEmpties) {
    rtl_test::captured_output cap;
    int32_t i = 42, w = 6, one = 1;
    enci00_(&i, &w);
    line_buffer().fill_count += 3;  // skipped positions stay blank
    prtfil_(&one);
    EXPECT_EQ(cap.take_out(), "    42\n");
    EXPECT_EQ(line_buffer().fill_count, 0);
    EXPECT_EQ(line_buffer().line_text[0], ' ');
    prtfil_(&one);
    EXPECT_EQ(cap.take_out(), "\n");
}

TEST_F(Encoders, PtlineKeepsTabsAndDropsBlanksOnly) {
    rtl_test::captured_output cap;
    int32_t two = 2, n = 11, zero = 0;
    ptline_(&two, "abcdefgh   ", &n, 11);
    ptline_(&two, "text", &zero, 4);
    int32_t four = 4;
    ptline_(&two, "ab\t ", &four, 4);
    EXPECT_EQ(cap.take_err(), "abcdefgh\n\nab\t\n");
}

TEST_F(Encoders, AnAbortCarriesItsLineAsTheMessage) {
    rtl_test::captured_output cap;
    in_old_s_call = 1;
    EXPECT_EQ(kelb_test::error_of(ev, [] { rtl_abort("Error: something went wrong   "); }), "something went wrong");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(in_old_s_call, 0);
}

}  // namespace
