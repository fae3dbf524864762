// The input line and its decoders: fields and empty fields, integers, reals
// with exponents, NA fields, names and quoted strings, the flagged and the
// reported errors with their caret line, and lines read from a descriptor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/decoders.h"
#include "ffi/index_memory.h"
#include "ffi/input_line.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;

class Decoders : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        storage_stack_reset();
    }
    void TearDown() override {
        input_line_from_string("", false);
        storage_stack_reset();
        LayerTest::TearDown();
    }
};

const int32_t yes = -1, no = 0;

int32_t integer_field() {
    int32_t i = -999;
    deci00_(&i, &yes);
    return i;
}

float real_field() {
    float x = -999;
    decr00_(&x);
    return x;
}

bool int_na(int32_t i) { return test_na(&i, S_MODE_INT, kelb_test::start_layers()) == NA_CODE_NA; }

TEST_F(Decoders, IntegerFieldsAndEmptyFields) {
    input_line_from_string("1,,2", false);
    EXPECT_EQ(integer_field(), 1);
    EXPECT_TRUE(int_na(integer_field()));
    EXPECT_EQ(integer_field(), 2);
    EXPECT_EQ(integer_field(), -999);
    EXPECT_LT(input_line_buffer().input_last, 0);
    input_line_from_string("1 , 2 -7 +3 NA na", false);
    EXPECT_EQ(integer_field(), 1);
    EXPECT_EQ(integer_field(), 2);
    EXPECT_EQ(integer_field(), -7);
    EXPECT_EQ(integer_field(), 3);
    EXPECT_TRUE(int_na(integer_field()));
    EXPECT_TRUE(int_na(integer_field()));
    EXPECT_EQ(input_line_buffer().decode_error_pending, 0);
}

TEST_F(Decoders, RealFields) {
    struct {
        const char *text;
        float want;
    } cases[] = {{"1.5E3", 1500.0f}, {"2d-1", 0.2f}, {"12", 12.0f}, {".", 0.0f},
                 {"1.5e 3", 1500.0f}, {"-0.25", -0.25f}, {"3.D2", 300.0f}};
    for (auto &c : cases) {
        input_line_from_string(c.text, false);
        EXPECT_FLOAT_EQ(real_field(), c.want) << c.text;
        EXPECT_EQ(input_line_buffer().decode_error_pending, 0) << c.text;
    }
    for (const char *na : {"NA", "na"}) {
        input_line_from_string(na, false);
        float x = real_field();
        EXPECT_EQ(test_na(&x, S_MODE_REAL, ev), NA_CODE_NA) << na;
    }
    rtl_test::captured_output cap;
    input_line_from_string("0e5", false);
    EXPECT_EQ(real_field(), 0.0f);
    EXPECT_EQ(cap.take_err(), "Warning: Field of form 0e.. set to 0\n");
    for (const char *bad : {"abc", "1.5e", "1e)"}) {
        input_line_from_string(bad, false);
        real_field();
        EXPECT_NE(input_line_buffer().decode_error_pending, 0) << bad;
    }
    int32_t i, kind;
    float x;
    input_line_from_string("12", false);
    decnum_(&i, &x, &kind, &yes);
    EXPECT_EQ(kind, 2);
    input_line_from_string("12x", false);
    decnum_(&i, &x, &kind, &yes);
    EXPECT_EQ(kind, 200);
}

TEST_F(Decoders, ErrorsAreFlaggedThenReportedWithTheCaretLine) {
    rtl_test::captured_output cap;
    input_line_from_string("  12x 5", false);
    EXPECT_EQ(integer_field(), 12);
    EXPECT_NE(input_line_buffer().decode_error_pending, 0);
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [] { integer_field(); }), "");
    EXPECT_EQ(cap.take_err(), "Failed to clear previous error\n  12x 5\n  ^^\n");
    EXPECT_EQ(input_line_buffer().decode_error_pending, 0);

    input_line_from_string("x 12345y", true);
    int32_t s;
    decnp0_(&s);
    EXPECT_EQ(error_of(ev, [] { integer_field(); }), "");
    EXPECT_EQ(cap.take_err(),
              "Error in decoding: Bad character at end of numeric field\nx 12345y\n  ^...^\n");

    input_line_from_string("+x", false);
    EXPECT_EQ(error_of(ev, [] { integer_field(); }), "");
    EXPECT_EQ(cap.take_err(), "Failed to clear previous error\n+x\n^^\n");

    input_line_from_string("7", true);
    EXPECT_EQ(integer_field(), 7);
    EXPECT_EQ(error_of(ev, [] { integer_field(); }), "");
    EXPECT_EQ(cap.take_err(), "Unexpected end of file or string; Last line:\n7\n");
}

TEST_F(Decoders, NamesAndStrings) {
    input_line_from_string(" abc.d1+ 'it\\'s' \"a\\nb\" plain,next", false);
    int32_t s = -1;
    decnp0_(&s);
    EXPECT_STREQ(char_address(s), "abc.d1");
    input_line_buffer().input_position++;  // over the +
    decsp0_(&s);
    EXPECT_STREQ(char_address(s), "it's");
    decsp0_(&s);
    EXPECT_STREQ(char_address(s), "a\nb");
    decsp0_(&s);
    EXPECT_STREQ(char_address(s), "plain,next");
    input_line_from_string("9name", false);
    decnp0_(&s);
    EXPECT_EQ(s, 0);

    char buf[10];
    input_line_from_string("abc", false);
    decs00_(&no, buf, &(const int32_t &)10, sizeof buf);
    EXPECT_EQ(std::string(buf, 10), "abc       ");
    rtl_test::captured_output cap;
    input_line_from_string("0123456789", false);
    EXPECT_EQ(error_of(ev, [&] { int32_t ten = 10; decs00_(&yes, buf, &ten, sizeof buf); }), "Decoded string too long for receiving area");
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(Decoders, QuotedStringStates) {
    int32_t state = 0, s = 0;
    input_line_from_string("\"xy", false);
    pslstrtok_(&state, &s);
    EXPECT_EQ(state, 184);
    EXPECT_STREQ(char_address(s), "xy\n");
    input_line_from_string("  word", false);
    state = 0;
    int32_t before = s;
    pslstrtok_(&state, &s);
    EXPECT_EQ(state, 200);
    EXPECT_EQ(s, before);
    EXPECT_EQ(input_line_buffer().input_position, 3);
}

TEST_F(Decoders, NaField) {
    struct {
        const char *text;
        bool na;
        int32_t position;
    } cases[] = {{"NA,1", true, 3}, {"NAN", false, 1}, {"NA1", false, 1}, {"Na ", false, 1}, {"na", true, 3}};
    for (auto &c : cases) {
        input_line_from_string(c.text, false);
        EXPECT_EQ(nafld_(nullptr) != 0, c.na) << c.text;
        EXPECT_EQ(input_line_buffer().input_position, c.position) << c.text;
    }
    EXPECT_EQ(digit_("7", 1), 7);
    EXPECT_EQ(digit_("x", 1), -1);
}

TEST_F(Decoders, LinesFromADescriptor) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string text = "ab\ncd\n 42,\n\n7\n";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    input_line_buffer().input_unit = fds[0];
    input_line_buffer().input_last = 0;
    input_line_buffer().input_position = 1;
    input_line_buffer().decode_error_pending = 0;
    input_line_buffer().decode_abort = 0;
    char got[3];
    int32_t three = 3;
    decgch_(got, &three, &no, sizeof got);
    EXPECT_EQ(std::string(got, 3), "abc");
    input_line_buffer().input_position = input_line_buffer().input_last + 1;
    EXPECT_EQ(integer_field(), 42);
    EXPECT_EQ(integer_field(), 7);
    EXPECT_EQ(integer_field(), -999);
    EXPECT_LT(input_line_buffer().input_last, 0);
    close(fds[0]);
    input_line_buffer().input_unit = -1;

    // A line longer than the buffer goes on in the next read.
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abcdef\n", 7), 7);
    close(fds[1]);
    char small[4];
    int32_t n = 0, unit = fds[0];
    gtline_(&unit, small, &n, sizeof small);
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(small, "abc");
    gtline_(&unit, small, &n, sizeof small);
    EXPECT_STREQ(small, "def");
    gtline_(&unit, small, &n, sizeof small);
    EXPECT_EQ(n, -1);
    EXPECT_STREQ(small, "def");
    close(fds[0]);
}

}  // namespace
