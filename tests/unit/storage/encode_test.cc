// Message encoders and values as text: the encoders with matching and
// mismatching formats, signed zeros, long results, the number formats and
// set_full_precision, and enc_data by mode.
#include "storage/encode.h"

#include "copy_fixture.h"

#include <cmath>
#include <limits>

namespace {

using copy_test::na_double;
using copy_test::NA_WORD;

// Runs the encoders on the storage fixture, with the number formats built anew for each test,
// since set_full_precision changes formats that all tests share.
class EncodeTest : public copy_test::StorageTest {
  protected:
    void SetUp() override {
        copy_test::StorageTest::SetUp();
        // Comes after the base set-up. FormatsAndPrecision relies on finding the short formats in
        // place at its start.
        make_formats();
    }
};

constexpr double INF = std::numeric_limits<double>::infinity();

TEST_F(EncodeTest, Encoders) {
    EXPECT_STREQ(enci1("%ld", -2147483647, ev), "-2147483647");
    EXPECT_STREQ(enci2("%ld of %ld", 3, 40, ev), "3 of 40");
    // The value prints correctly whether or not the format carries the l modifier.
    EXPECT_STREQ(enci1("[%d]", 12, ev), "[12]");
    EXPECT_STREQ(enci1("%5ld|", 7, ev), "    7|");
    // Eight digits, not sixteen: the value is printed as a 32-bit word even where long has 64
    // bits.
    EXPECT_STREQ(enci1("%x", -1, ev), "ffffffff");
    EXPECT_STREQ(encs1("Object \"%s\" not found", "x", ev), "Object \"x\" not found");
    EXPECT_STREQ(encs2("%s-%s", "a", "bc", ev), "a-bc");
    // A null text prints as nothing instead of reaching the C library, where %s with a null
    // pointer is undefined.
    EXPECT_STREQ(encs1("%s!", nullptr, ev), "!");
    EXPECT_STREQ(encd1("%g", 2.5, ev), "2.5");
    EXPECT_STREQ(encd1("%lg", 1e-300, ev), "1e-300");
    // 0.25 is exact in binary, so widening it from float adds no stray digits.
    EXPECT_STREQ(encr1("%g", static_cast<double>(0.25f), ev), "0.25");
    EXPECT_STREQ(enci1("100%% of %ld", 5, ev), "100% of 5");
}

TEST_F(EncodeTest, NegativeZeroPrintsWithoutSign) {
    // printf itself would give "-0" for this value, so the sign has to be dropped before
    // formatting.
    EXPECT_STREQ(encd1("%g", -0.0, ev), "0");
    EXPECT_STREQ(encr1("%g", -0.0, ev), "0");
    EXPECT_STREQ(encd1("%g", -1.5, ev), "-1.5");
    EXPECT_STREQ(encd1("%g", std::nan(""), ev), "nan");
}

TEST_F(EncodeTest, FormatsThatDoNotMatchTheValuesStaySafe) {
    // More conversions than values: the extra ones print as written; %n is
    // never executed.
    EXPECT_STREQ(enci1("%ld and %s", 5, ev), "5 and %s");
    // %n stays as text and uses up no value, so the 5 is still there for %ld.
    EXPECT_STREQ(enci1("%n%ld", 5, ev), "%n5");
    // The star would take a width from an argument that was not passed, so the whole conversion is
    // left as written.
    EXPECT_STREQ(encs1("%*d", "x", ev), "%*d");
    // The number is printed as a number; read as a pointer it would be an invalid address.
    EXPECT_STREQ(enci1("%s", 9, ev), "9");
    // The double is cut towards zero to suit the integer conversion, so 7.9 gives 7 and not 8.
    EXPECT_STREQ(encd1("%ld", 7.9, ev), "7");
    EXPECT_STREQ(enci1("50%", 1, ev), "50%");
}

TEST_F(EncodeTest, ResultHoldsTheWholeText) {
    const char *t = encd1("%f", 1e300, ev);
    EXPECT_EQ(std::strlen(t), 308u);  // 301 digits, the point and 6 decimals
    // The double nearest to 1e300 is not exactly that power of ten, so only the leading digits are
    // compared.
    EXPECT_EQ(std::string(t).substr(0, 2), "10");
    std::string long_text(1000, 'z');
    EXPECT_EQ(std::string(encs2("%s%s", long_text.c_str(), "!", ev)), long_text + "!");
}

TEST_F(EncodeTest, FormatsAndPrecision) {
    EXPECT_STREQ(Integer_format, "%ld");
    EXPECT_STREQ(Single_format(), "%.6g");
    EXPECT_STREQ(Double_format(), "%.15g");
    EXPECT_STREQ(Complex_format(), "%.15g%c%.15gi");
    EXPECT_EQ(Integer_width, 10);
    EXPECT_EQ(Single_width, 9);
    EXPECT_EQ(Double_width, 17);
    // Matches two doubles of width 17, one character for the sign and one for the final i.
    EXPECT_EQ(Complex_width, 36);

    int flag = 1;
    // flag brings in the new setting and takes back the old one: 1 goes in and 0 comes out.
    // Passing the same variable again therefore undoes the change.
    set_full_precision(&flag);
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(Single_format(), "%.9g");
    // 17 significant digits are enough to read any double back unchanged, as 9 are for a single.
    EXPECT_STREQ(Double_format(), "%.17g");
    EXPECT_STREQ(Complex_format(), "%.17g%c%.17gi");
    set_full_precision(&flag);  // restores the short formats
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(Double_format(), "%.15g");
}

TEST_F(EncodeTest, EncDataLogicalAndInteger) {
    // Any value other than zero and the missing one counts as TRUE, as the 7 shows.
    EXPECT_EQ(texts(enc_data(lgl({1, NA_WORD, 0, 7}), ev)),
              (std::vector<std::string>{"TRUE", "<missing>", "FALSE", "TRUE"}));
    // The smallest int is written as a difference because 2147483648 does not fit an int. It
    // prints as a number, so it is not taken for the missing value.
    EXPECT_EQ(texts(enc_data(ints({3, NA_WORD, -2147483647 - 1}), ev)),
              (std::vector<std::string>{"3", "<missing>", "-2147483648"}));
    // The missing string and the fixed texts are shared, not copied.
    s_object *a = enc_data(lgl({NA_WORD}), ev);
    s_object *b = enc_data(ints({NA_WORD}), ev);
    // Compares addresses, so a logical and an integer vector must point to one and the same
    // missing string.
    EXPECT_EQ(a->value.String[0], b->value.String[0]);
}

TEST_F(EncodeTest, EncDataDoubleAtBothPrecisions) {
    // An ordinary NaN and the missing value stand side by side because they must give different
    // texts.
    s_object *x = dbl({1.0 / 3, std::nan(""), -INF, INF, na_double(), -0.0, 1e6});
    EXPECT_EQ(texts(enc_data(x, ev)),
              (std::vector<std::string>{"0.333333333333333", "NaN", "-Inf", "Inf", "<missing>", "0",
                                        "1000000"}));
    int flag = 1;
    set_full_precision(&flag);
    EXPECT_EQ(texts(enc_data(x, ev))[0], "0.33333333333333331");
    set_full_precision(&flag);
    EXPECT_EQ(texts(enc_data(x, ev))[0], "0.333333333333333");
}

TEST_F(EncodeTest, EncDataSingle) {
    s_object *x = alcvec(S_MODE_REAL, 4, ev);
    x->value.Float[0] = 1.0f / 3;
    x->value.Float[1] = copy_test::na_single();
    x->value.Float[2] = -std::numeric_limits<float>::infinity();
    x->value.Float[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(texts(enc_data(x, ev)), (std::vector<std::string>{"0.333333", "<missing>", "-Inf", "NaN"}));
}

TEST_F(EncodeTest, EncDataComplex) {
    s_object *z = alcvec(S_MODE_COMPLEX, 4, ev);
    z->value.Complex[0] = {1, -2};
    z->value.Complex[1] = {0.5, 0};
    // One infinite part turns the whole value into "Inf": the finite part and the sign are both
    // dropped.
    z->value.Complex[2] = {1, -INF};
    z->value.Complex[3] = {na_double(), na_double()};
    EXPECT_EQ(texts(enc_data(z, ev)), (std::vector<std::string>{"1-2i", "0.5+0i", "Inf", "<missing>"}));
}

TEST_F(EncodeTest, EncDataCharacterAndName) {
    s_object *c = strs({"a"});
    // Character data is text already, so the object itself comes back and a change to the result
    // would change the argument.
    EXPECT_EQ(enc_data(c, ev), c);
}

}  // namespace
