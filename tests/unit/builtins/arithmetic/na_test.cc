// Missing and special values: the NA bit patterns, the element tests and
// setters, the special values and machine constants, na_fill and do_na_rm.
#include "builtins/arithmetic/na.h"

#include "layer_fixture.h"
#include "single_bits.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using kelb_test::LayerTest;

// The helpers work on bit patterns because an ordinary floating comparison can't tell one NaN from
// another: it calls every NaN unequal even to itself.
class NaTest : public LayerTest {
  protected:
    // The low word goes first in memory, which makes it the low half of the double on a
    // little-endian machine. The copy goes through memcpy, as reading the array through a double
    // pointer would break the aliasing rules.
    static double from_words(uint32_t low, uint32_t high) {
        uint32_t w[2] = {low, high};
        double d;
        std::memcpy(&d, w, sizeof d);
        return d;
    }
    static float from_word(uint32_t w) { return kelb_test::from_bits(w); }
    static uint64_t bits(double d) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    }
    static uint32_t word(float f) { return kelb_test::bits(f); }
    // The buffer holds 16 zeroed bytes, enough for a complex value of two doubles, so a setter
    // that fails to raise still writes within bounds. The plain function pointer takes set_na
    // itself or a lambda without captures.
    std::string raised(void (*fn)(void *, int, evaluator_record *), int mode) {
        char buf[16] = {};
        try {
            fn(buf, mode, ev);
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "";
        }
        return "(no error)";
    }
};

// One 32-bit pattern serves every mode: 2146435073 is 0x7ff00001, stored as it is in integers,
// logicals and singles and twice over in a double. A complex NA has it in both parts.
TEST_F(NaTest, PatternsOfEveryMode) {
    int32_t i = 0;
    set_na(&i, S_MODE_INT, ev);
    EXPECT_EQ(i, 2146435073);
    int32_t l = 0;
    set_na(&l, S_MODE_LGL, ev);
    EXPECT_EQ(l, 2146435073);
    float f = 0;
    set_na(&f, S_MODE_REAL, ev);
    EXPECT_EQ(word(f), 0x7ff00001u);
    double d = 0;
    set_na(&d, S_MODE_DOUBLE, ev);
    EXPECT_EQ(bits(d), 0x7ff000017ff00001ull);
    s_complex c = {0, 0};
    set_na(&c, S_MODE_COMPLEX, ev);
    EXPECT_EQ(bits(c.re), 0x7ff000017ff00001ull);
    EXPECT_EQ(bits(c.im), 0x7ff000017ff00001ull);
}

// Code 1 is NA, 2 any other NaN and 0 neither. test_na compares the whole double, so NA with one
// more bit set falls to code 2.
TEST_F(NaTest, TestNaTellsNaFromOtherNaN) {
    double na = from_words(na_pattern, na_pattern);
    double quieted = from_words(na_pattern, na_pattern | 0x00080000u);  // quiet bit 51 set
    float sna = from_word(na_pattern);
    // The integer NA is a large positive number, so the smallest integer stays an ordinary value
    // and must not be taken for missing.
    int32_t int_na = static_cast<int32_t>(na_pattern), int_min = INT32_MIN;
    const struct { const void *p; int mode; int code; const char *what; } cases[] = {
        {&na, S_MODE_DOUBLE, 1, "double NA"},
        {&quieted, S_MODE_DOUBLE, 2, "double NA with its quiet bit set"},
        {&dNaN, S_MODE_DOUBLE, 2, "dNaN"},
        {&dPosInf, S_MODE_DOUBLE, 0, "+Inf"},
        {&dNegInf, S_MODE_DOUBLE, 0, "-Inf"},
        {&sna, S_MODE_REAL, 1, "single NA"},
        {&sNaN, S_MODE_REAL, 2, "sNaN"},
        {&sPosInf, S_MODE_REAL, 0, "single +Inf"},
        {&int_na, S_MODE_INT, 1, "integer NA"},
        {&int_min, S_MODE_INT, 0, "-2147483648 is no NA"},
        {&int_na, S_MODE_LGL, 1, "logical NA"},
        {&int_na, S_MODE_CHAR, 0, "other modes"},
    };
    for (const auto &c : cases) EXPECT_EQ(test_na(c.p, c.mode, ev), c.code) << c.what;
    // The kernels' inline test reads only the low word.
    EXPECT_EQ(kernel_na_code_double(&quieted), 1);
    EXPECT_EQ(kernel_na_code_double(&na), 1);
    // The low word of dNaN is zero and so differs from the NA pattern, which is why the short test
    // still gets this one right.
    EXPECT_EQ(kernel_na_code_double(&dNaN), 2);
    EXPECT_EQ(kernel_na_code_double(&dPosInf), 0);
    EXPECT_EQ(kernel_na_code_single(&sna), 1);
    EXPECT_EQ(kernel_na_code_single(&sNaN), 2);
    double one = 1.0;
    EXPECT_EQ(kernel_na_code_double(&one), 0);
}

// NA in either part decides the result and gives 1, whatever the other part holds. Without an NA,
// a NaN real part adds 2 and a NaN imaginary part adds 8, so two NaN parts give 10. Infinite parts
// count for nothing here.
TEST_F(NaTest, ComplexClassification) {
    double na = from_words(na_pattern, na_pattern);
    const struct { double re, im; int code; } cases[] = {
        {na, dNaN, 1}, {dNaN, na, 1}, {dNaN, dNaN, 10}, {dNaN, 1, 2}, {1, dNaN, 8},
        {1, 2, 0}, {dPosInf, dNegInf, 0}};
    for (const auto &c : cases) {
        s_complex z;
        // Copying bytes keeps the NA pattern exact, where a floating-point load and store may set
        // the quiet bit on some hardware and turn code 1 into 2.
        std::memcpy(&z.re, &c.re, sizeof z.re);
        std::memcpy(&z.im, &c.im, sizeof z.im);
        EXPECT_EQ(test_na(&z, S_MODE_COMPLEX, ev), c.code) << c.code;
    }
}

// Real modes answer with 1, -1 or 0, while complex mode answers with a set of flags, so the two
// kinds of result can't be compared with each other.
TEST_F(NaTest, InfinitiesAndSigns) {
    double na = from_words(na_pattern, na_pattern), minus_zero = -0.0, one = 1;
    EXPECT_EQ(test_inf(&dPosInf, S_MODE_DOUBLE), 1);
    EXPECT_EQ(test_inf(&dNegInf, S_MODE_DOUBLE), -1);
    EXPECT_EQ(test_inf(&na, S_MODE_DOUBLE), 0);
    EXPECT_EQ(test_inf(&dNaN, S_MODE_DOUBLE), 0);
    EXPECT_EQ(test_inf(&one, S_MODE_DOUBLE), 0);
    EXPECT_EQ(test_inf(&sNegInf, S_MODE_REAL), -1);
    s_complex z = {dNegInf, dPosInf};
    // 260 is 4 | 0x100, an infinite real part with its minus sign, and 16 marks an infinite
    // imaginary part without one.
    EXPECT_EQ(test_inf(&z, S_MODE_COMPLEX), 260 | 16);
    z = {1, dNegInf};
    // 144 is 16 | 0x80, an infinite imaginary part with its minus sign; the finite real part adds
    // no flag.
    EXPECT_EQ(test_inf(&z, S_MODE_COMPLEX), 144);
    z = {dPosInf, dNaN};
    // A NaN in one part hides the infinity in the other, so the result is 0 and not 4.
    EXPECT_EQ(test_inf(&z, S_MODE_COMPLEX), 0);

    // Minus zero compares equal to zero, so the answer has to come from the sign bit and not from
    // a test for less than zero.
    EXPECT_EQ(test_sign(&minus_zero, S_MODE_DOUBLE), 0x100);
    EXPECT_EQ(test_sign(&one, S_MODE_DOUBLE), 0);
    int32_t neg = -5, lgl = -1;
    EXPECT_EQ(test_sign(&neg, S_MODE_INT), 0x100);
    // Logicals have no sign, even when the stored integer is negative.
    EXPECT_EQ(test_sign(&lgl, S_MODE_LGL), 0);
    float fneg = -2.5f;
    EXPECT_EQ(test_sign(&fneg, S_MODE_REAL), 0x100);
    z = {-1, -2};
    // Each part has its own sign flag, 0x100 for the real and 0x80 for the imaginary one, and
    // together they make 0x180.
    EXPECT_EQ(test_sign(&z, S_MODE_COMPLEX), 0x180);
    z = {1, -2};
    EXPECT_EQ(test_sign(&z, S_MODE_COMPLEX), 0x80);
}

// The third argument uses the codes of test_na. In the cases here the odd codes 1, 3 and 9 store
// NA, and the even codes 2 and 8 store NaN.
TEST_F(NaTest, SetNa3ChoosesNaOrNaN) {
    double d = 0;
    set_na3(&d, S_MODE_DOUBLE, 2, ev);
    EXPECT_EQ(bits(d), bits(dNaN));
    set_na3(&d, S_MODE_DOUBLE, 3, ev);
    EXPECT_EQ(test_na(&d, S_MODE_DOUBLE, ev), 1);
    int32_t i = 0;
    set_na3(&i, S_MODE_INT, 2, ev);
    // Integers have no NaN, so a request for one stores NA.
    EXPECT_EQ(static_cast<uint32_t>(i), na_pattern);
    float f = 0;
    set_na3(&f, S_MODE_REAL, 2, ev);
    EXPECT_EQ(word(f), word(sNaN));
    set_na3(&f, S_MODE_REAL, 1, ev);
    EXPECT_EQ(word(f), na_pattern);
    s_complex z = {1, 1};
    set_na3(&z, S_MODE_COMPLEX, 8, ev);
    // Code 8 names only the imaginary part when it comes from test_na, but here the setter makes
    // both parts NaN, and the value reads back as 10.
    EXPECT_EQ(test_na(&z, S_MODE_COMPLEX, ev), 10);
    set_na3(&z, S_MODE_COMPLEX, 9, ev);
    EXPECT_EQ(test_na(&z, S_MODE_COMPLEX, ev), 1);
}

// The flag is either a plain sign, 1 or -1, or the bits that test_inf returns for complex values,
// so that a result of that test can be passed on to the setter.
TEST_F(NaTest, SetInfFlagCombinations) {
    int32_t i = 0;
    set_inf(&i, S_MODE_INT, 4 | 0x100, ev);
    // Integers have no infinity and take the largest or smallest value instead. Bit 0x100 selects
    // the negative end, as does a plain -1.
    EXPECT_EQ(i, INT32_MIN);
    set_inf(&i, S_MODE_INT, 4, ev);
    EXPECT_EQ(i, INT32_MAX);
    set_inf(&i, S_MODE_INT, -1, ev);
    EXPECT_EQ(i, INT32_MIN);
    set_inf(&i, S_MODE_LGL, -1, ev);
    // A logical becomes 1 even for negative infinity.
    EXPECT_EQ(i, 1);
    double d = 0;
    set_inf(&d, S_MODE_DOUBLE, 260, ev);
    EXPECT_EQ(test_inf(&d, S_MODE_DOUBLE), -1);
    set_inf(&d, S_MODE_DOUBLE, 1, ev);
    EXPECT_EQ(test_inf(&d, S_MODE_DOUBLE), 1);
    float f = 0;
    set_inf(&f, S_MODE_REAL, -1, ev);
    EXPECT_EQ(test_inf(&f, S_MODE_REAL), -1);

    s_complex z = {1, 2};
    set_inf(&z, S_MODE_COMPLEX, -1, ev);  // real part only
    EXPECT_EQ(test_inf(&z.re, S_MODE_DOUBLE), -1);
    // A plain sign leaves the imaginary part alone; infinity there needs its own bit, 0x10.
    EXPECT_EQ(z.im, 2);
    z = {1, 2};
    set_inf(&z, S_MODE_COMPLEX, 144, ev);  // imaginary -Inf only
    EXPECT_EQ(z.re, 1);
    EXPECT_EQ(test_inf(&z.im, S_MODE_DOUBLE), -1);
    z = {1, 2};
    set_inf(&z, S_MODE_COMPLEX, 4 | 0x10, ev);
    EXPECT_EQ(test_inf(&z, S_MODE_COMPLEX), 4 | 16);
}

TEST_F(NaTest, OtherModesRaise) {
    EXPECT_EQ(raised(set_na, S_MODE_CHAR), "Setting NA undefined for mode \"character\"");
    // The lambda fixes the extra code argument at 1 so that the four-argument setter fits the
    // signature raised expects.
    EXPECT_EQ(raised([](void *p, int m, evaluator_record *e) { set_na3(p, m, 1, e); }, S_MODE_LIST),
              "Setting NA in vector of mode list");
    EXPECT_EQ(raised([](void *p, int m, evaluator_record *e) { set_inf(p, m, 1, e); }, S_MODE_RAW),
              "Setting Inf in vector of mode raw");
}

TEST_F(NaTest, MachineConstantsAndSpecialValues) {
    EXPECT_EQ(single_gamma_limit, 35);
    EXPECT_EQ(double_gamma_limit, 172);
    EXPECT_NEAR(single_exp_limit, 88.72283376377504, 1e-12);
    EXPECT_NEAR(double_exp_limit, 709.7827128933839, 1e-12);
    EXPECT_EQ(single_trig_limit, 838860.8);
    EXPECT_EQ(double_trig_limit, 450359962737049.6);
    EXPECT_EQ(1 / dPosInf, 0);
    EXPECT_EQ(bits(dNaN), 0xfff8000000000000ull);  // the processor's default NaN
    // If the two patterns were equal, test_na could not tell a single NaN from a single NA.
    EXPECT_NE(word(sNaN), na_pattern);
    EXPECT_EQ(bits(dNegInf), 0xfff0000000000000ull);
    EXPECT_EQ(word(sPosInf), 0x7f800000u);
    // The hardware's 0/0 is the constant, bit for bit.
    volatile double zero = 0.0;
    // The volatile operand keeps the compiler from folding 0/0, so the division really runs. The
    // sign bit in the expected pattern is that of the x86 default NaN; other processors may
    // produce a positive one.
    EXPECT_EQ(bits(zero / zero), bits(dNaN));
}

TEST_F(NaTest, NaStringIsOneSharedText) {
    EXPECT_STREQ(na_string, "<NA>");
    EXPECT_EQ(na_string, na_string);
}

// The second argument is a zero-based offset: elements below it are kept, and those from it to the
// end are filled.
TEST_F(NaTest, NaFillByMode) {
    s_object *x = alcvec(S_MODE_CHAR, 4, ev);
    for (int i = 0; i < 4; ++i) x->value.String[i] = make_name("s", ev)->value.Char;
    char *kept = x->value.String[1];
    na_fill(x, 2, ev);
    // Comparing pointers shows that the string before the offset was not even replaced by an equal
    // copy.
    EXPECT_EQ(x->value.String[1], kept);
    // Character vectors have no NA pattern and are filled with empty strings.
    EXPECT_STREQ(x->value.String[2], "");
    EXPECT_STREQ(x->value.String[3], "");

    s_object *d = alcvec(S_MODE_DOUBLE, 3, ev);
    d->value.Double[0] = 5;
    na_fill(d, 1, ev);
    EXPECT_EQ(d->value.Double[0], 5);
    EXPECT_EQ(test_na(&d->value.Double[1], S_MODE_DOUBLE, ev), 1);
    EXPECT_EQ(test_na(&d->value.Double[2], S_MODE_DOUBLE, ev), 1);

    s_object *l = alcvec(S_MODE_LIST, 2, ev);
    na_fill(l, 0, ev);
    // A missing list element is the shared S_void object, so identity is the right test.
    EXPECT_EQ(l->value.tree[0], S_void);
    EXPECT_EQ(l->value.tree[1], S_void);

    na_fill(d, 7, ev);  // offset beyond the length: nothing
    try {
        na_fill(d, -1, ev);
        FAIL() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message, "internal botch: offset for na_fill is -1, must be >= 0");
    }
}

TEST_F(NaTest, NaRmDropsNaAndNaNAndSparesBoundObjects) {
    s_object *x = alcvec(S_MODE_DOUBLE, 4, ev);
    x->value.Double[0] = 1;
    set_na(&x->value.Double[1], S_MODE_DOUBLE, ev);
    set_na3(&x->value.Double[2], S_MODE_DOUBLE, 2, ev);
    x->value.Double[3] = 3;
    incr_ref_count(x, 1, ev->cur_frame_obj, ev);  // bound: do_na_rm must copy
    s_object *r = do_na_rm(x, ev);
    ASSERT_NE(r, x);
    ASSERT_EQ(r->length, 2);
    EXPECT_EQ(r->value.Double[0], 1);
    EXPECT_EQ(r->value.Double[1], 3);
    EXPECT_EQ(x->length, 4);
    // The bound original keeps its length and its NA, so other holders of the object see no
    // change.
    EXPECT_EQ(test_na(&x->value.Double[1], S_MODE_DOUBLE, ev), 1);

    s_object *i = alcvec(S_MODE_INT, 3, ev);
    // The smallest integer stands next to a real NA to show that only the NA pattern is dropped.
    i->value.Long[0] = INT32_MIN;
    set_na(&i->value.Long[1], S_MODE_INT, ev);
    i->value.Long[2] = 7;
    s_object *ri = do_na_rm(i, ev);
    EXPECT_EQ(ri, i);  // a temporary is shortened in place
    ASSERT_EQ(ri->length, 2);
    EXPECT_EQ(ri->value.Long[0], INT32_MIN);
    EXPECT_EQ(ri->value.Long[1], 7);

    s_object *clean = alcvec(S_MODE_LIST, 2, ev);
    // With nothing to drop, the argument itself comes back and no copy is made.
    EXPECT_EQ(do_na_rm(clean, ev), clean);
}

}  // namespace
