// Real-number formatting: the fixed and exponential forms, the automatic
// choice of one format, and the element encoder with NA and infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/real_format.h"
#include "ffi/string_utils_f.h"
#include "rtl_support.h"

namespace {

using rtl_test::line_text;
// Stands for a width, digit count or exponent size that was not given. It is a named object
// because the encoders take their arguments by address.
constexpr int32_t NG = not_given_marker;

class RealFormat : public kelb_test::LayerTest {
  protected:
    // The encoders append to one shared line, so each test has to start with that line empty.
    void SetUp() override {
        LayerTest::SetUp();
        line_buffer_clear();
        storage_stack_reset();
    }
};

enum form { R, F, E };

TEST_F(RealFormat, FormsTable) {
    // An e of -1 selects the fixed form, as in "   3.250", and 1 the exponential one. Rounding can
    // carry into a new digit: 0.9996 with three decimals is "1.000". At width 3 the value 0.25
    // gives up its leading zero and becomes ".25".
    struct {
        form f;
        float x;
        int32_t w, d, e;
        const char *want;
    } cases[] = {
        {R, 5.0f, NG, NG, NG, " 5"},
        {R, 0.0f, NG, NG, NG, "  0"},
        {R, -2.5f, NG, NG, NG, " -2.5"},
        {R, 1.0e-12f, NG, NG, NG, " 1e-12"},
        {R, 0.5f, NG, NG, NG, " 0.5"},
        {R, 1234567.0f, NG, NG, NG, " 1234567"},
        {R, 3.25f, 8, 3, -1, "   3.250"},
        {R, 12345.0f, 10, 3, 1, " 1.235e4  "},
        {F, 0.9996f, 5, 3, 0, "1.000"},
        {F, 0.25f, 3, 2, 0, ".25"},
        {F, 0.0f, 6, 3, 0, " 0.0  "},
        {F, 123.456789f, 10, 6, 0, "123.4567  "},
        {F, 3.0e12f, 12, 0, 0, "3000000e6   "},
        {F, -7.0f, 4, 0, 0, "  -7"},
        {F, -0.02f, 5, 2, 0, "-0.02"},  // the sign of a value below 1 in magnitude
        {R, -0.02f, NG, NG, NG, " -0.02"},
        {E, 12345.0f, 10, 3, 0, " 1.235e4  "},
        {E, 0.000123f, 9, 2, 0, " 1.23e-4 "},
        {E, 0.0f, 8, 0, 0, "   0e0  "},
        {E, -9.9999f, 9, 2, 0, "-1.00e1  "},
    };
    for (auto &c : cases) {
        // Without this the text of each row would follow that of the row before.
        line_buffer_clear();
        if (c.f == R) encr00_(&c.x, &c.w, &c.d, &c.e);
        if (c.f == F) encf00_(&c.x, &c.w, &c.d);
        if (c.f == E) ence00_(&c.x, &c.w, &c.d, &c.e);
        EXPECT_EQ(line_text(), c.want) << c.x << " w=" << c.w << " d=" << c.d;
    }
}

TEST_F(RealFormat, OneFormatForAVector) {
    struct {
        std::vector<float> x;
        int32_t w;
        int32_t want_w, want_d, want_e;
    } cases[] = {
        {{1.5f, 10.25f, -3.0f}, 0, 6, 2, -1},
        {{123456.7f}, 6, 7, 0, -1},
        {{1.0e-12f}, 0, 5, 0, 1},
        {{1.0e12f, 2.5f}, 0, 6, 1, 1},
    };
    for (auto &c : cases) {
        // w goes in as a request and comes out as the chosen width. The -7 in d and e is none of
        // the expected results, so an output left unwritten is noticed.
        int32_t n = static_cast<int32_t>(c.x.size()), w = c.w, d = -7, e = -7;
        rdtfmt_(c.x.data(), &n, &w, &d, &e);
        EXPECT_EQ(w, c.want_w) << c.x[0];
        EXPECT_EQ(d, c.want_d) << c.x[0];
        EXPECT_EQ(e, c.want_e) << c.x[0];
    }
}

TEST_F(RealFormat, DecimalRepresentation) {
    struct {
        float x;
        int32_t L, D, S;
    } cases[] = {{1200.0f, 4, -2, 2}, {0.0625f, 0, 4, 3}, {10.25f, 2, 2, 4}, {0.0f, 1, 0, 1}};
    for (auto &c : cases) {
        int32_t L, D, S;
        // L counts digits before the point, D decimals and S significant digits. 1200 has 4 and 2
        // significant ones, and its two trailing zeros make D -2; 0.0625 has none before the
        // point, 4 decimals and 3 significant digits.
        zrrepz_(&c.x, &L, &D, &S);
        EXPECT_EQ(L, c.L) << c.x;
        EXPECT_EQ(D, c.D) << c.x;
        EXPECT_EQ(S, c.S) << c.x;
    }
    float x = -0.004f, mant;
    int32_t exp;
    zpowrz_(&x, &mant, &exp);
    // -0.004 is split into -4.0 times 10 to the power -3, with the sign kept in the mantissa.
    EXPECT_FLOAT_EQ(mant, -4.0f);
    EXPECT_EQ(exp, -3);
}

TEST_F(RealFormat, ElementEncoder) {
    int32_t two = 2, real_mode = 3, logical = 1, character = 5, six = 6;
    int32_t k = jstkgt_(&six, &two);
    int32_t *items = item_address(k);
    // The words are typed int32_t, so the bytes of a float are copied in without converting the
    // value.
    auto real_at = [&](int j, float v) { std::memcpy(&items[j], &v, sizeof v); };
    // 2.0e38 is still a finite float, yet the encoder prints it as Inf.
    real_at(0, 2.0e38f);
    real_at(1, -2.0e38f);
    real_at(2, std::numeric_limits<float>::quiet_NaN());
    set_na(&items[3], S_MODE_INT, ev);
    items[4] = -1;
    int32_t n = -1;
    items[5] = istrng_("hi", &n, 3);
    struct {
        int32_t mode, index, w;
        const char *want;
    } cases[] = {
        {real_mode, k, 5, "  Inf"},
        {real_mode, k + 1, 0, "-Inf"},
        {real_mode, k + 1, NG, " -Inf"},
        {real_mode, k + 2, 4, "  NA"},
        {two, k + 3, NG, " NA"},
        {two, k + 3, 1, "N"},
        {two, k + 3, 5, "   NA"},
        {logical, k + 4, NG, " T"},
        {character, k + 5, 4, "hi  "},
        {7, k, 4, ""},
    };
    for (auto &c : cases) {
        line_buffer_clear();
        // A width of 0 gives the bare text, a missing width puts one blank before it, and a width
        // that is too small cuts it: NA at width 1 is "N". Characters are padded on the right, and
        // the unknown mode 7 writes nothing.
        encv00_(&c.mode, &c.index, &c.w, &NG, &NG);
        EXPECT_EQ(line_text(), c.want) << c.mode << " " << c.index - k;
    }
}

}  // namespace
