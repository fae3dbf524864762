// Coercion between modes: the element conversion table (saturation, NA and
// NaN bit patterns, infinities), text to numbers, logicals and complex with
// the generated-NA warning, in-place and copying conversion, structures,
// names and lists, and the mode questions coerce_to, min_length, max_length.
#include "storage/coerce.h"

#include "copy_fixture.h"
#include "core/core.h"
#include "storage/class_hooks.h"
#include "storage/names.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using copy_test::bits_of;
using copy_test::na_double;
using copy_test::NA_DOUBLE_BITS;
using copy_test::NA_WORD;

// Builds small vectors with the fixture's helpers, converts them mostly through coevec, and checks
// the result's mode, its pointers and its elements. Coevec's third argument decides whether
// unreadable data raise an error (1) or turn into NAs (0); the fourth decides whether the source
// is left alone (1) or its own header may be converted (0). Missing values are compared through
// bits_of, since a NaN never equals itself and == could not tell NA from another NaN. Calling
// warnings() hands over what has queued since the previous call, so within a test a check covers
// just the conversions made after the last one.
class CoerceTest : public copy_test::StorageTest {};

constexpr double INF = std::numeric_limits<double>::infinity();

// Pointer equality is the point here: when the mode already fits, or S_MODE_ANY accepts what is
// there, the very same object comes back, even where the fourth argument asks for a copy. A caller
// that goes on to write into the result therefore writes into its source.
TEST_F(CoerceTest, SameModeAndAnyReturnTheObject) {
    s_object *x = ints({1, 2, 3});
    EXPECT_EQ(coevec(x, S_MODE_INT, 0, 0, ev), x);
    EXPECT_EQ(coevec(x, S_MODE_ANY, 0, 1, ev), x);
    EXPECT_EQ(coevec(x, S_MODE_INT, 0, 63, ev), x);
}

// The accepted range is symmetric and applies after truncation: 2147483647.9 becomes 2147483647
// and -2147483647.9 becomes -2147483647, while -2147483648.0 becomes NA although an int32_t could
// hold it.
TEST_F(CoerceTest, DoubleToIntegerTruncatesAndMakesCountedNAsBeyondTheIntegers) {
    s_object *x = dbl({1.9, -1.9, 3e9, -3e9, std::nan(""), na_double(), INF, -INF, 0.0,
                       2147483647.9, -2147483647.9, 2147483648.0, -2147483648.0});
    s_object *r = coevec(x, S_MODE_INT, 0, 1, ev);
    ASSERT_NE(r, x);
    // NA_WORD is 2146435073 when read as an integer, a large positive number rather than the
    // lowest int32_t, so a missing element is recognised by this exact value and not by its sign.
    int32_t expect[] = {1,       -1,      NA_WORD,    NA_WORD,     NA_WORD, NA_WORD, NA_WORD,
                        NA_WORD, 0,       2147483647, -2147483647, NA_WORD, NA_WORD};
    ASSERT_EQ(r->length, 13);
    for (int i = 0; i < 13; i++) EXPECT_EQ(r->value.Long[i], expect[i]) << i;
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(r->Class, mode_class(S_MODE_INT, ev));
    // The copy left the source alone, NA bits included.
    EXPECT_EQ(x->mode, S_MODE_DOUBLE);
    // Element 5 is the NA of the source. It is checked by bits because an arithmetic load and
    // store may alter a signalling NaN, while == would fail even on an untouched one.
    EXPECT_EQ(bits_of(dbl_at(x, 5)), NA_DOUBLE_BITS);
    // NaN and NA were missing already: only the six beyond the integers count.
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "6 missing values generated coercing from numeric to integer"});
}

// NA has a different pattern in each mode: one word in integers, logicals and singles, that word
// twice in a double, and the double pattern in both parts of a complex. Each step has to translate
// the pattern, as a plain numeric conversion would not produce it.
TEST_F(CoerceTest, MissingValuesRoundTripBitExact) {
    // double NA -> integer -> double, and through single and complex.
    s_object *x = dbl({na_double(), 2.5});
    s_object *i = coevec(x, S_MODE_INT, 0, 1, ev);
    EXPECT_EQ(i->value.Long[0], NA_WORD);
    s_object *back = coevec(i, S_MODE_DOUBLE, 0, 1, ev);
    EXPECT_EQ(bits_of(dbl_at(back, 0)), NA_DOUBLE_BITS);
    // The fraction was lost on the way: 2.5 was truncated to the integer 2, which comes back as
    // 2.0.
    EXPECT_EQ(dbl_at(back, 1), 2.0);

    s_object *f = coevec(x, S_MODE_REAL, 0, 1, ev);
    EXPECT_EQ(bits_of(f->value.Float[0]), static_cast<uint32_t>(NA_WORD));
    EXPECT_EQ(f->value.Float[1], 2.5f);
    s_object *d = coevec(f, S_MODE_DOUBLE, 0, 1, ev);
    EXPECT_EQ(bits_of(dbl_at(d, 0)), NA_DOUBLE_BITS);

    // A missing logical makes both parts missing, whereas TRUE becomes 1+0i with an ordinary zero
    // as its imaginary part.
    s_object *z = coevec(lgl({NA_WORD, 1}), S_MODE_COMPLEX, 0, 1, ev);
    EXPECT_EQ(bits_of(z->value.Complex[0].re), NA_DOUBLE_BITS);
    EXPECT_EQ(bits_of(z->value.Complex[0].im), NA_DOUBLE_BITS);
    EXPECT_EQ(z->value.Complex[1].re, 1.0);
    EXPECT_EQ(z->value.Complex[1].im, 0.0);

    // A NaN that is not NA stays a NaN, distinct from NA.
    s_object *nan = coevec(dbl({std::nan("")}), S_MODE_REAL, 0, 1, ev);
    EXPECT_TRUE(std::isnan(nan->value.Float[0]));
    EXPECT_NE(bits_of(nan->value.Float[0]), static_cast<uint32_t>(NA_WORD));
}

// Integers and logicals to doubles, a vector long enough for a block of its
// own: the NA word becomes the double NA bit for bit, the extremes exactly.
TEST_F(CoerceTest, IntegersAndLogicalsToDoubleKeepEveryValue) {
    for (long mode : {long{S_MODE_INT}, long{S_MODE_LGL}}) {
        const long n = 1000;
        s_object *x = alcvec(mode, n, ev);
        // With a cycle of 3 the integers run 0, 1, 2; with 2 the logicals stay at 0 and 1. The
        // expectations below follow from it: element 998 is 998 % 3 = 2 for integers and 998 % 2 =
        // 0 for logicals.
        const long cycle = mode == S_MODE_INT ? 3 : 2;  // logicals: FALSE, TRUE
        for (long i = 0; i < n; i++) x->value.Long[i] = static_cast<int32_t>(i % cycle);
        // The NA sits in the very last element, so a loop that handles elements in groups and
        // treats the remainder separately is tested on its remainder too.
        x->value.Long[n - 1] = NA_WORD;
        if (mode == S_MODE_INT) {
            x->value.Long[1] = INT32_MAX;
            x->value.Long[2] = -INT32_MAX;
        }
        s_object *d = coevec(x, S_MODE_DOUBLE, 0, 1, ev);
        ASSERT_EQ(d->mode, S_MODE_DOUBLE);
        EXPECT_EQ(bits_of(dbl_at(d, n - 1)), NA_DOUBLE_BITS);
        EXPECT_EQ(dbl_at(d, 1), mode == S_MODE_INT ? 2147483647.0 : 1.0);
        EXPECT_EQ(dbl_at(d, 2), mode == S_MODE_INT ? -2147483647.0 : 0.0);
        EXPECT_EQ(dbl_at(d, n - 2), static_cast<double>((n - 2) % cycle));
        EXPECT_EQ(x->value.Long[n - 1], NA_WORD);  // the source stays
    }
}

// Singles to doubles (what old-S commands return): every single value is
// exact as a double, the NA word becomes the double NA, another NaN a NaN
// that is not NA, and signed zeros, infinities and subnormals keep their bits.
TEST_F(CoerceTest, SinglesToDoubleKeepEveryValue) {
    float na_single;
    const uint32_t na_word = static_cast<uint32_t>(NA_WORD);
    // The pattern is copied as bytes, since no float literal spells it and converting the integer
    // by value would give a large ordinary number instead of a NaN.
    std::memcpy(&na_single, &na_word, sizeof na_single);
    const float values[] = {1.5f, -0.0f, 0.0f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3.4028235e38f,
                            1e-40f /* subnormal */, std::numeric_limits<float>::quiet_NaN(),
                            na_single, -7.25f};
    const long n = 1000;
    s_object *x = alcvec(S_MODE_REAL, n, ev);
    // The ten values repeat 100 times over the 1000 elements, so the special ones turn up at many
    // different positions of a long loop. Index 7 of the cycle is the ordinary NaN and index 8 the
    // NA, which the checks below rely on; reordering the array means changing both numbers.
    for (long i = 0; i < n; i++) x->value.Float[i] = values[i % 10];
    s_object *d = coevec(x, S_MODE_DOUBLE, 0, 1, ev);
    ASSERT_EQ(d->mode, S_MODE_DOUBLE);
    ASSERT_EQ(d->length, n);
    for (long i = 0; i < n; i++) {
        const float f = values[i % 10];
        if (i % 10 == 8) {
            EXPECT_EQ(bits_of(dbl_at(d, i)), NA_DOUBLE_BITS) << i;
        } else if (i % 10 == 7) {
            EXPECT_TRUE(std::isnan(dbl_at(d, i))) << i;
            EXPECT_NE(bits_of(dbl_at(d, i)), NA_DOUBLE_BITS) << i;
        } else {
            // Comparing bits keeps the sign of zero in the test: -0.0 == 0.0 is true, but their
            // patterns differ.
            EXPECT_EQ(bits_of(dbl_at(d, i)), bits_of(static_cast<double>(f))) << i;
        }
    }
    EXPECT_EQ(bits_of(x->value.Float[8]), na_word);  // the source stays
    // Neither the NA nor the other NaN counts as generated, because both were missing before the
    // conversion.
    EXPECT_TRUE(warnings().empty());
}

// Zero is FALSE and other numbers are TRUE, infinities included; NA and NaN both end as the
// logical NA. A complex number is TRUE as soon as one part is nonzero, so 0+1i must not be judged
// by its real part alone.
TEST_F(CoerceTest, ToLogicalTable) {
    s_object *r = coevec(dbl({0.0, -2.0, INF, na_double(), std::nan("")}), S_MODE_LGL, 0, 1, ev);
    int32_t expect[] = {0, 1, 1, NA_WORD, NA_WORD};
    for (int i = 0; i < 5; i++) EXPECT_EQ(r->value.Long[i], expect[i]) << i;
    s_object *z = alcvec(S_MODE_COMPLEX, 3, ev);
    z->value.Complex[0] = {0, 0};
    z->value.Complex[1] = {0, 1};
    z->value.Complex[2] = {0, -INF};
    s_object *zl = coevec(z, S_MODE_LGL, 0, 1, ev);
    EXPECT_EQ(zl->value.Long[0], 0);
    EXPECT_EQ(zl->value.Long[1], 1);
    EXPECT_EQ(zl->value.Long[2], 1);
}

// Blanks around a number are accepted, but the whole text has to be used up: "12a" does not yield
// 12, nor does "1 2" yield its first number. The last three texts become NA and make up the count
// of 3.
TEST_F(CoerceTest, TextToDoubleCountsUnreadableTexts) {
    s_object *x = strs({"12", " 12", "12 ", "1e3", "12a", "a12", "1 2"});
    s_object *r = coevec(x, S_MODE_DOUBLE, 0, 1, ev);
    double expect[] = {12, 12, 12, 1000};
    for (int i = 0; i < 4; i++) EXPECT_EQ(dbl_at(r, i), expect[i]) << i;
    for (int i = 4; i < 7; i++) EXPECT_EQ(bits_of(dbl_at(r, i)), NA_DOUBLE_BITS) << i;
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "3 missing values generated coercing from character to numeric"});
}

// Blank texts and "NA" are read as missing, so nothing was lost and no warning is due. "NaN" gives
// a NaN that stays distinct from NA, and blanks around the word in " NA " do not matter.
TEST_F(CoerceTest, SpecialWordsAndBlankTextsAreNotCounted) {
    s_object *x = strs({"", "   ", "NA", "NaN", "Inf", "-Inf", " NA "});
    s_object *r = coevec(x, S_MODE_DOUBLE, 0, 1, ev);
    EXPECT_EQ(bits_of(dbl_at(r, 0)), NA_DOUBLE_BITS);
    EXPECT_EQ(bits_of(dbl_at(r, 1)), NA_DOUBLE_BITS);
    EXPECT_EQ(bits_of(dbl_at(r, 2)), NA_DOUBLE_BITS);
    EXPECT_TRUE(std::isnan(dbl_at(r, 3)));
    EXPECT_NE(bits_of(dbl_at(r, 3)), NA_DOUBLE_BITS);
    EXPECT_EQ(dbl_at(r, 4), INF);
    EXPECT_EQ(dbl_at(r, 5), -INF);
    EXPECT_EQ(bits_of(dbl_at(r, 6)), NA_DOUBLE_BITS);
    EXPECT_TRUE(warnings().empty());

    // To integer the infinities and 1e12 are beyond the integers: counted NAs.
    s_object *i = coevec(strs({"NaN", "Inf", "-Inf", "7.9", "-7.9", "1e12"}), S_MODE_INT, 0, 1, ev);
    int32_t expect[] = {NA_WORD, NA_WORD, NA_WORD, 7, -7, NA_WORD};
    for (int k = 0; k < 6; k++) EXPECT_EQ(i->value.Long[k], expect[k]) << k;
    // The count of 3 covers "Inf", "-Inf" and "1e12". "NaN" also ends as NA but was missing as a
    // number already, and "7.9" is truncated to 7 without a warning.
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "3 missing values generated coercing from character to integer"});

    s_object *f = coevec(strs({"0.5", "x"}), S_MODE_REAL, 0, 1, ev);
    EXPECT_EQ(f->value.Float[0], 0.5f);
    EXPECT_EQ(bits_of(f->value.Float[1]), static_cast<uint32_t>(NA_WORD));
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "1 missing values generated coercing from character to single"});
}

// Words and their single-letter forms match without regard to case, and "na" counts as a value
// that was missing already, so it adds nothing to the warning.
TEST_F(CoerceTest, TextToLogical) {
    s_object *r = coevec(strs({"true", "t", "False", "na", "F", "TRUE"}), S_MODE_LGL, 0, 1, ev);
    int32_t expect[] = {1, 1, 0, NA_WORD, 0, 1};
    for (int i = 0; i < 6; i++) EXPECT_EQ(r->value.Long[i], expect[i]) << i;
    EXPECT_TRUE(warnings().empty());

    // Stricter than the reading of numbers: a leading blank spoils " TRUE", and the empty text is
    // a counted NA here, while conversion to double takes it as missing without a warning.
    s_object *bad = coevec(strs({" TRUE", ""}), S_MODE_LGL, 0, 1, ev);
    EXPECT_EQ(bad->value.Long[0], NA_WORD);
    EXPECT_EQ(bad->value.Long[1], NA_WORD);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "2 missing values generated coercing from character to logical"});

    // Starting from 5 shows that a failed call still writes: "yes" returns 0 and leaves NA in out.
    // The return value tells an unreadable text apart, which the stored NA alone could not.
    int32_t out = 5;
    EXPECT_EQ(S_char_to_lgl("yes", &out), 0);
    EXPECT_EQ(out, NA_WORD);
    EXPECT_EQ(S_char_to_lgl(nullptr, &out), 0);
    EXPECT_EQ(S_char_to_lgl("fALSe", &out), 1);
    EXPECT_EQ(out, 0);
    // The byte after TRUE lies outside ASCII and is negative where char is signed, so the
    // comparison has to cope with such bytes and still reject the longer text.
    EXPECT_EQ(S_char_to_lgl("TRUE\xe4", &out), 0);
}

// A lone "2i" has real part 0 and a lone "3" imaginary part 0. The count of 2 comes from "1 2" and
// the empty text, which is counted here as it is for logicals, unlike for doubles.
TEST_F(CoerceTest, TextToComplex) {
    s_object *r = coevec(strs({"2i", "1+2i", "3", "1-2.5i", "1 2", ""}), S_MODE_COMPLEX, 0, 1, ev);
    EXPECT_EQ(r->value.Complex[0].re, 0.0);
    EXPECT_EQ(r->value.Complex[0].im, 2.0);
    EXPECT_EQ(r->value.Complex[1].re, 1.0);
    EXPECT_EQ(r->value.Complex[1].im, 2.0);
    EXPECT_EQ(r->value.Complex[2].re, 3.0);
    EXPECT_EQ(r->value.Complex[2].im, 0.0);
    EXPECT_EQ(r->value.Complex[3].im, -2.5);
    EXPECT_EQ(bits_of(r->value.Complex[4].re), NA_DOUBLE_BITS);
    EXPECT_EQ(bits_of(r->value.Complex[5].im), NA_DOUBLE_BITS);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "2 missing values generated coercing from character to complex"});
}

// With the third argument 1 a single unreadable element is enough: "1" converts, but "abc" raises
// the error instead of becoming a counted NA.
TEST_F(CoerceTest, StrictConversionRaises) {
    s_object *x = strs({"1", "abc"});
    EXPECT_EQ(error_of([&] { coevec(x, S_MODE_INT, 1, 1, ev); }),
              "Invalid data for conversion from character to integer");
    EXPECT_EQ(error_of([&] { coevec(strs({"x"}), S_MODE_LGL, 1, 1, ev); }),
              "Invalid data for conversion from character to logical");
}

TEST_F(CoerceTest, InPlaceConversionChangesTheCallersHeader) {
    // Narrower target: converted in the object's own block.
    s_object *x = dbl({1.5, 2.5});
    // Remembered before the call to show that the values were rewritten where they lay: two 4-byte
    // integers fit in the space of two 8-byte doubles.
    void *block = x->value.Ptr;
    EXPECT_EQ(coevec(x, S_MODE_INT, 0, 0, ev), x);
    EXPECT_EQ(x->mode, S_MODE_INT);
    EXPECT_EQ(x->Class, mode_class(S_MODE_INT, ev));
    EXPECT_EQ(x->value.Ptr, block);
    EXPECT_EQ(x->value.Long[0], 1);
    EXPECT_EQ(x->value.Long[1], 2);

    // Wider target: a new block, taken over by the same header.
    s_object *y = ints({4, NA_WORD});
    // The name lives in the header, not in the data block, so it has to survive when the block is
    // replaced by a wider one.
    y->name = make_name("yy", ev)->value.Char;
    EXPECT_EQ(coevec(y, S_MODE_DOUBLE, 0, 0, ev), y);
    EXPECT_EQ(y->mode, S_MODE_DOUBLE);
    EXPECT_EQ(dbl_at(y, 0), 4.0);
    EXPECT_EQ(bits_of(dbl_at(y, 1)), NA_DOUBLE_BITS);
    EXPECT_STREQ(y->name, "yy");
}

// The missing logical becomes na_string itself, recognised by its address, so it is not confused
// with an ordinary text "NA". Negative zero is written without its sign.
TEST_F(CoerceTest, NumbersToCharacter) {
    s_object *r = coevec(lgl({1, NA_WORD, 0}), S_MODE_CHAR, 0, 1, ev);
    EXPECT_EQ(texts(r), (std::vector<std::string>{"TRUE", "<missing>", "FALSE"}));
    s_object *d = coevec(dbl({0.5, -0.0}), S_MODE_CHAR, 0, 1, ev);
    EXPECT_EQ(texts(d), (std::vector<std::string>{"0.5", "0"}));
}

// These errors come up although the third argument is 0: that setting lets unreadable elements
// become NA, but does not help a source mode that has no conversion to the target.
TEST_F(CoerceTest, UnsupportedSourcesRaise) {
    s_object *raw = alcvec(S_MODE_RAW, 2, ev);
    EXPECT_EQ(error_of([&] { coevec(raw, S_MODE_DOUBLE, 0, 1, ev); }),
              "can't coerce RAW data object to \"numeric\"");
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    EXPECT_EQ(error_of([&] { coevec(list, S_MODE_LGL, 0, 1, ev); }),
              "Cannot coerce mode list to logical");
    EXPECT_EQ(error_of([&] { coevec(list, S_MODE_DOUBLE, 0, 1, ev); }),
              "Cannot coerce mode list to double");
    // A call needs at least one element.
    s_object *empty = alcvec(S_MODE_LIST, 0, ev);
    EXPECT_EQ(error_of([&] { coevec(empty, S_MODE_FUN_CALL, 0, 1, ev); }),
              "Invalid data to convert from \"list\" to \"call\" (too short)");
}

// An atomic vector is split into vectors of length 1, one per element, whereas raw data are kept
// whole: 3 bytes give a list of length 1, not 3.
TEST_F(CoerceTest, AtomicToListAndListToCall) {
    s_object *x = dbl({1, 2, 3});
    s_object *l = coevec(x, S_MODE_LIST, 0, 1, ev);
    ASSERT_EQ(l->mode, S_MODE_LIST);
    ASSERT_EQ(l->length, 3);
    for (int i = 0; i < 3; i++) {
        s_object *e = l->value.tree[i];
        EXPECT_EQ(e->mode, S_MODE_DOUBLE);
        EXPECT_EQ(e->length, 1);
        EXPECT_EQ(dbl_at(e, 0), i + 1.0);
    }
    // Raw data into a list: one element holding the raw object.
    s_object *raw = alcvec(S_MODE_RAW, 3, ev);
    s_object *rl = coevec(raw, S_MODE_LIST, 0, 1, ev);
    ASSERT_EQ(rl->length, 1);
    EXPECT_EQ(rl->value.tree[0]->mode, S_MODE_RAW);
    EXPECT_EQ(rl->value.tree[0]->length, 3);

    // A list to a call keeps the elements; copying leaves the list a list.
    s_object *c = coevec(l, S_MODE_FUN_CALL, 0, 1, ev);
    EXPECT_EQ(c->mode, S_MODE_FUN_CALL);
    // Only the outer object is new; the elements are the same pointers in both, so a change made
    // inside an element would show in the list and in the call.
    EXPECT_EQ(c->value.tree[0], l->value.tree[0]);
    EXPECT_EQ(l->mode, S_MODE_LIST);
    // Must stay after the checks on the copy, because this call turns l itself into a call.
    s_object *same = coevec(l, S_MODE_FUN_CALL, 0, 0, ev);
    EXPECT_EQ(same, l);
    EXPECT_EQ(l->mode, S_MODE_FUN_CALL);
}

// The fourth argument is 0 throughout for the source n, yet a new object comes back each time. To
// double the result is an empty vector, not an error or an NA, and to a list it is one element
// pointing at n itself.
TEST_F(CoerceTest, NameObjects) {
    s_object *n = alc_name("abc", ev);
    s_object *c = coevec(n, S_MODE_CHAR, 0, 0, ev);
    ASSERT_EQ(c->mode, S_MODE_CHAR);
    EXPECT_EQ(texts(c), std::vector<std::string>{"abc"});
    EXPECT_EQ(n->mode, S_MODE_NAME);  // a name is never converted in place
    s_object *d = coevec(n, S_MODE_DOUBLE, 0, 0, ev);
    EXPECT_EQ(d->mode, S_MODE_DOUBLE);
    EXPECT_EQ(d->length, 0);
    s_object *l = coevec(n, S_MODE_LIST, 0, 0, ev);
    ASSERT_EQ(l->length, 1);
    EXPECT_EQ(l->value.tree[0], n);
    s_object *back = coevec(strs({"xyz"}), S_MODE_NAME, 0, 1, ev);
    EXPECT_EQ(back->mode, S_MODE_NAME);
    EXPECT_STREQ(back->value.Char, "xyz");
}

// The data are found in the structure's first element even though it carries no name here. That
// element may still be used through the structure, so it stays an integer vector in both calls,
// whether or not a copy was asked for.
TEST_F(CoerceTest, StructuresConvertTheirData) {
    s_object *s = alcvec(S_MODE_STRUCTURE, 1, ev);
    s_object *data = ints({1, 2});
    s->value.tree[0] = data;
    s_object *r = coevec(s, S_MODE_DOUBLE, 0, 1, ev);
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    EXPECT_EQ(dbl_at(r, 1), 2.0);
    EXPECT_EQ(data->mode, S_MODE_INT);
    // In place: the structure's own element is not changed.
    s_object *r0 = coevec(s, S_MODE_DOUBLE, 0, 0, ev);
    EXPECT_EQ(r0->mode, S_MODE_DOUBLE);
    EXPECT_EQ(s->value.tree[0], data);
    EXPECT_EQ(data->mode, S_MODE_INT);

    // A structure without elements has nothing to convert, so it raises an error rather than
    // giving an empty vector.
    s_object *empty = alcvec(S_MODE_STRUCTURE, 0, ev);
    EXPECT_EQ(error_of([&] { coevec(empty, S_MODE_DOUBLE, 0, 1, ev); }),
              "Invalid structure (class \"structure\"): no data");
}

TEST_F(CoerceTest, NamesOfAStructureGoOntoTheElements) {
    s_object *data = alcvec(S_MODE_LIST, 2, ev);
    data->value.tree[0] = dbl({1});
    data->value.tree[1] = dbl({2});
    data->name = make_name(".Data", ev)->value.Char;
    s_object *names = strs({"a", "b"});
    names->name = make_name(".Names", ev)->value.Char;
    s_object *s = alcvec(S_MODE_STRUCTURE, 2, ev);
    s->value.tree[0] = data;
    s->value.tree[1] = names;
    s_object *r = coevec(s, S_MODE_LIST, 0, 1, ev);
    ASSERT_EQ(r->length, 2);
    EXPECT_STREQ(r->value.tree[0]->name, "a");
    EXPECT_STREQ(r->value.tree[1]->name, "b");
    // The result's elements have headers of their own, which can carry the names "a" and "b", but
    // they share the value blocks with the original data instead of duplicating them.
    EXPECT_EQ(r->value.tree[1]->value.Ptr, data->value.tree[1]->value.Ptr);
    EXPECT_EQ(data->value.tree[0]->name, Empty_name->value.Char);  // the data keep theirs

    // One name for two elements is refused; names are neither recycled nor padded with empty ones.
    s->value.tree[1] = strs({"only"});
    s->value.tree[1]->name = make_name(".Names", ev)->value.Char;
    EXPECT_EQ(error_of([&] { coevec(s, S_MODE_LIST, 0, 1, ev); }),
              "inconsistent names: vector has 2 elements but 1 names");
}

TEST_F(CoerceTest, CoerceToTable) {
    // Each row gives two modes and the mode that can hold both. Equal modes need not stay as they
    // are: double with double is double, but two names combine to character.
    struct {
        long a, b, expect;
    } cases[] = {
        {S_MODE_INT, S_MODE_DOUBLE, S_MODE_DOUBLE},
        {S_MODE_COMPLEX, S_MODE_CHAR, S_MODE_CHAR},
        {S_MODE_COMPLEX, S_MODE_DOUBLE, S_MODE_COMPLEX},
        {S_MODE_LGL, S_MODE_LIST, S_MODE_LIST},
        {S_MODE_NULL, S_MODE_RAW, S_MODE_RAW},
        {S_MODE_MISSING, S_MODE_RAW, S_MODE_RAW},
        {S_MODE_LIST, S_MODE_RAW, S_MODE_LIST},
        {S_MODE_NAME, S_MODE_DOUBLE, S_MODE_CHAR},
        {S_MODE_NAME, S_MODE_NAME, S_MODE_CHAR},
        {S_MODE_NAME, S_MODE_LIST, TOK_EXPRESSION},
        {S_MODE_NAME, S_MODE_FUN_CALL, TOK_EXPRESSION},
        {S_MODE_FUN_CALL, S_MODE_LIST, TOK_EXPRESSION},
        {S_MODE_LIST, S_MODE_STRUCTURE, S_MODE_LIST},
        {TOK_GRAPHICS, S_MODE_LIST, TOK_GRAPHICS},
        {TOK_EXPRESSION, S_MODE_LIST, TOK_EXPRESSION},
        {S_MODE_DOUBLE, S_MODE_DOUBLE, S_MODE_DOUBLE},
    };
    // Both orders are tried, because the answer must not depend on which operand comes first.
    for (auto &c : cases) {
        EXPECT_EQ(coerce_to(c.a, c.b, ev), c.expect) << c.a << " " << c.b;
        EXPECT_EQ(coerce_to(c.b, c.a, ev), c.expect) << c.b << " " << c.a;
    }
    EXPECT_EQ(error_of([&] { coerce_to(S_MODE_INT, S_MODE_RAW, ev); }),
              "\"integer\" data can't be combined with \"raw\" data");
}

TEST_F(CoerceTest, LengthLimits) {
    EXPECT_EQ(min_length(S_MODE_FUN_CALL), 1);
    EXPECT_EQ(min_length(TOK_IF), 2);
    EXPECT_EQ(min_length(TOK_FOR), 3);
    EXPECT_EQ(min_length(S_MODE_DOUBLE), 0);

    // The limits are 2147483647 bytes divided by the element size, rounded down: 2147483647 / 8 =
    // 268435455 for doubles, and 16 bytes per element for complex.
    EXPECT_EQ(max_length(S_MODE_DOUBLE), 268435455);
    EXPECT_EQ(max_length(S_MODE_COMPLEX), 2147483647 / 16);
    // The variable may be set in the environment the tests run in, so it is cleared first. The
    // default limit then matches 4 bytes per element, 2147483647 / 4 = 536870911; "8" halves it,
    // and "0" falls back to the default instead of dividing by zero.
    unsetenv("S_DEFAULT_ELEMSIZE");
    EXPECT_EQ(max_length(S_MODE_NAME), 536870911);
    setenv("S_DEFAULT_ELEMSIZE", "8", 1);
    EXPECT_EQ(max_length(S_MODE_NAME), 268435455);
    setenv("S_DEFAULT_ELEMSIZE", "0", 1);
    EXPECT_EQ(max_length(S_MODE_NAME), 536870911);
    // The environment belongs to the whole process, so the setting is removed again before later
    // tests run.
    unsetenv("S_DEFAULT_ELEMSIZE");
}

TEST_F(CoerceTest, ExactIntegers) {
    double d = 3.0;
    // The integer replaces the number in the caller's own variable. Afterwards the first four
    // bytes of d hold the int32_t 3 and d no longer reads as 3.0, hence the memcpy.
    ASSERT_EQ(coe_exact_to_int(&d, S_MODE_DOUBLE), 1);
    int32_t stored;
    std::memcpy(&stored, &d, sizeof stored);
    EXPECT_EQ(stored, 3);
    for (double v : {3.5, 2147483648.0, -2147483648.0, INF, std::nan("")}) {
        double w = v;
        EXPECT_EQ(coe_exact_to_int(&w, S_MODE_DOUBLE), 0) << v;
        // A refused value must be left bit for bit as it was, so that the caller can go on using
        // it as a double. Comparing bits makes the check work for the NaN too.
        EXPECT_EQ(bits_of(w), bits_of(v));
    }
    float f = -7.0f;
    ASSERT_EQ(coe_exact_to_int(&f, S_MODE_REAL), 1);
    std::memcpy(&stored, &f, sizeof stored);
    EXPECT_EQ(stored, -7);
    int32_t i = 9;
    EXPECT_EQ(coe_exact_to_int(&i, S_MODE_INT), 1);
    EXPECT_EQ(coe_exact_to_int(&i, S_MODE_CHAR), 0);
}

TEST_F(CoerceTest, CoestrWrapsInPlace) {
    s_object *x = dbl({1, 2});
    x->name = make_name("nm", ev)->value.Char;
    void *block = x->value.Ptr;
    EXPECT_EQ(coestr(x, ev), x);
    ASSERT_EQ(x->mode, S_MODE_STRUCTURE);
    ASSERT_EQ(x->length, 1);
    EXPECT_STREQ(x->name, "nm");
    s_object *data = x->value.tree[0];
    EXPECT_EQ(data->mode, S_MODE_DOUBLE);
    EXPECT_EQ(data->value.Ptr, block);
    EXPECT_STREQ(data->name, ".Data");
}

// Out-of-range numbers are clamped to the nearest int32_t here, unlike in coevec, which turns them
// into NA: 1e300 gives 2147483647. NA still maps to NA_WORD, and a double too large for a single
// becomes infinity.
TEST_F(CoerceTest, ScalarConversionsNeverOverflow) {
    EXPECT_EQ(double_to_int32(1e300), 2147483647);
    // The lowest int32_t is written as a difference because 2147483648 does not fit in an int, so
    // -2147483648 would be an expression of a wider type.
    EXPECT_EQ(double_to_int32(-1e300), -2147483647 - 1);
    EXPECT_EQ(double_to_int32(2147483646.9), 2147483646);
    EXPECT_EQ(double_to_int32(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(double_to_int32(na_double()), NA_WORD);
    EXPECT_EQ(bits_of(double_to_single(na_double())), static_cast<uint32_t>(NA_WORD));
    EXPECT_EQ(bits_of(single_to_double(copy_test::na_single())), NA_DOUBLE_BITS);
    EXPECT_EQ(double_to_single(1e300), std::numeric_limits<float>::infinity());
}

}  // namespace
