// The operator entry and the arithmetic kernels: recycling, common mode,
// result shapes from dim, windows and structures, reuse of temporaries, and
// the element rules of + - * / ^ %% %/% with the power and remainder kernels.
#include <climits>
#include <cmath>

#include "builtins/arithmetic/arith.h"
#include "storage/storage.h"
#include "builtins/arithmetic/ops.h"
#include "builtins/arithmetic/power.h"
#include "builtins/structure/tsp.h"
#include "../ops_test_support.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

// Both test classes run the operator through these helpers, and ArithTest inherits them unchanged.
// matrix and series set the attribute on the object they are given and return that same pointer,
// so they can be nested inside an op call without copying the operand.
class OpsEntryTest : public OpsTest {
  protected:
    // Operands built inline are temporaries that the operator may overwrite, release or hand back
    // as the result. A test that reads an operand after the call must bind it first, unless the
    // reuse itself is what it checks.
    s_object *op(int code, s_object *x, s_object *y) { return call_internal(S_do_op, code, {x, y}); }
    s_object *matrix(s_object *x, int32_t rows, int32_t cols) {
        set_dim(x, ints({rows, cols}));
        return x;
    }
    // The window has to agree with the length of x, which is (end - start) * frequency + 1
    // elements: 1 to 1.75 at frequency 4 is four values.
    s_object *series(s_object *x, double start, double end, double frequency) {
        set_tsp(x, num({start, end, frequency}), ev);
        return x;
    }
    // Reads value.Double directly, so the argument must be a double vector. The copy lets start,
    // end and frequency be compared in one step.
    static std::vector<double> values(s_object *tsp) {
        std::vector<double> out;
        for (long i = 0; i < tsp->length; i++) out.push_back(tsp->value.Double[i]);
        return out;
    }
};

TEST_F(OpsEntryTest, RecyclingAndTheLengthRule) {
    s_object *r = op(OP_ADD, ints({1, 2, 3, 4, 5, 6}), ints({1, 2}));
    EXPECT_EQ(shown(r), (texts{"2", "4", "4", "6", "6", "8"}));
    EXPECT_TRUE(warnings().empty());
    // The remainder of 3 by 2 is 1, so two plain vectors stop with an error instead of recycling
    // in part.
    EXPECT_EQ(error([&] { op(OP_ADD, ints({1, 2, 3}), ints({1, 2})); }),
              "length of longer operand (3) should be a multiple of length of shorter (2)");
    // A structure and a plain vector follow the same rule.
    EXPECT_EQ(error([&] { op(OP_MUL, matrix(ints({1, 2, 3, 4}), 2, 2), num({1, 2, 3})); }),
              "length of longer operand (4) should be a multiple of length of shorter (3)");
    // Two structures only warn, and the result has the longer length.
    s_object *a = num({1, 2, 3}), *b = num({10, 20});
    set_names(a, chr({"a", "b", "c"}));
    set_names(b, chr({"x", "y"}));
    // The names make both operands structures. The shorter one restarts part way through: 1+10,
    // 2+20, 3+10.
    r = op(OP_ADD, a, b);
    EXPECT_EQ(shown(data(r)), (texts{"11", "22", "13"}));
    EXPECT_EQ(warnings(), (texts{"Length of longer object is not a multiple of the length of the shorter object"}));
}

TEST_F(OpsEntryTest, DimensionsAndTimeSeries) {
    // Both operands have six elements, so the length rule alone would accept them; only the
    // comparison of 2 by 3 with 3 by 2 can refuse the call.
    EXPECT_EQ(error([&] { op(OP_ADD, matrix(num({1, 2, 3, 4, 5, 6}), 2, 3), matrix(num({1, 2, 3, 4, 5, 6}), 3, 2)); }),
              "Dimension attributes do not match");
    // A matrix and a plain vector of its length give a matrix, whichever comes first.
    for (bool matrix_first : {true, false}) {
        // Fresh operands are made on each pass because the previous call may have reused the
        // earlier ones for its result.
        s_object *m = matrix(num({1, 2, 3, 4}), 2, 2), *v = num({10, 20, 30, 40});
        s_object *r = matrix_first ? op(OP_ADD, m, v) : op(OP_ADD, v, m);
        ASSERT_EQ(r->mode, S_MODE_STRUCTURE);
        EXPECT_EQ(shown(get_dim(r)), (texts{"2", "2"}));
        EXPECT_EQ(shown(data(r)), (texts{"11", "22", "33", "44"}));
    }
    // Twelve is a multiple of four, so recycling would be allowed by length. The error comes from
    // the differing frequencies, 12 and 4.
    EXPECT_EQ(error([&] { op(OP_ADD, series(num({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 1, 1 + 11.0 / 12, 12),
                             series(num({1, 2, 3, 4}), 1, 1.75, 4)); }),
              "Incompatible time series");
    // Here the frequencies and lengths agree but the windows 1..2 and 5..6 share no time.
    EXPECT_EQ(error([&] { op(OP_ADD, series(num({1, 2}), 1, 2, 1), series(num({1, 2}), 5, 6, 1)); }),
              "Incompatible time series");

    // Windows 1..10 and 5..20 meet in 5..10: elements 4.. of the first, 0.. of the second.
    s_object *x = alcvec(S_MODE_DOUBLE, 10, ev), *y = alcvec(S_MODE_DOUBLE, 16, ev);
    // Each element of x equals its own time, and y holds 100, 200 and so on, so a wrong offset
    // shows up in the sums. Time 5 gives 5 + 100 = 105 and time 10 gives 10 + 600 = 610.
    for (int i = 0; i < 10; i++) x->value.Double[i] = i + 1;
    for (int i = 0; i < 16; i++) y->value.Double[i] = 100 * (i + 1);
    s_object *r = op(OP_ADD, series(x, 1, 10, 1), series(y, 5, 20, 1));
    EXPECT_EQ(values(get_tsp(r, ev)), (std::vector<double>{5, 10, 1}));
    EXPECT_EQ(shown(data(r)), (texts{"105", "206", "307", "408", "509", "610"}));
    EXPECT_TRUE(warnings().empty());

    // A window inside the other takes the inner series as the template.
    s_object *inner = series(num({1, 2, 3}), 3, 5, 1);
    s_object *outer = series(num({10, 20, 30, 40, 50, 60}), 1, 6, 1);
    // Times 3 to 5 select 30, 40 and 50 from the outer series, which are multiplied by 1, 2 and 3.
    r = op(OP_MUL, outer, inner);
    EXPECT_EQ(values(get_tsp(r, ev)), (std::vector<double>{3, 5, 1}));
    EXPECT_EQ(shown(data(r)), (texts{"30", "80", "150"}));
}

TEST_F(OpsEntryTest, EmptyOperands) {
    // An empty operand makes the result empty, with no complaint about lengths, yet the mode is
    // still the one the two operands would have had in common.
    s_object *r = op(OP_ADD, num({}), ints({1, 2, 3}));
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    EXPECT_EQ(r->length, 0);
    r = op(OP_LT, ints({1, 2}), num({}));
    EXPECT_EQ(r->mode, S_MODE_LGL);
    EXPECT_EQ(r->length, 0);
    // The 0 by 3 matrix keeps its dim even though the other operand is longer than its data.
    s_object *m = matrix(num({}), 0, 3);
    r = op(OP_ADD, m, num({1}));
    ASSERT_EQ(r->mode, S_MODE_STRUCTURE);
    EXPECT_EQ(data(r)->length, 0);
    EXPECT_EQ(shown(get_dim(r)), (texts{"0", "3"}));
}

TEST_F(OpsEntryTest, CommonModeAndOperandErrors) {
    // The operands are built once in this table and each is passed to a single call, which matters
    // because the call may write over them.
    struct {
        int code;
        s_object *x, *y;
        int mode;
        texts values;
    } cases[] = {
        {OP_ADD, lgl({1}), lgl({1}), S_MODE_INT, {"2"}},
        {OP_DIV, ints({5}), ints({2}), S_MODE_DOUBLE, {"2.5"}},
        {OP_POWER, ints({2}), ints({10}), S_MODE_DOUBLE, {"1024"}},
        {OP_MUL, ints({3}), num({1.5}), S_MODE_DOUBLE, {"4.5"}},
        {OP_SUB, sgl({1.5f}), sgl({0.25f}), S_MODE_REAL, {"1.25"}},
        {OP_ADD, sgl({1.5f}), num({1}), S_MODE_DOUBLE, {"2.5"}},
        {OP_ADD, ints({1}), cplx({{1, 2}}), S_MODE_COMPLEX, {"2+2i"}},
        {OP_INTDIV, lgl({1}), lgl({1}), S_MODE_INT, {"1"}},
        {OP_AND, num({2, 0}), ints({1, 1}), S_MODE_LGL, {"T", "F"}},
        {OP_EQ, chr({"1"}), num({1}), S_MODE_LGL, {"T"}},
    };
    // The mode follows the operator as well as the operands: T + T is counted in integers and
    // gives 2, while 5 / 2 on integers moves to double and gives 2.5. Single stays single until it
    // meets a double.
    for (auto &c : cases) {
        s_object *r = op(c.code, c.x, c.y);
        EXPECT_EQ(r->mode, c.mode) << c.code;
        EXPECT_EQ(shown(r), c.values) << c.code;
    }
    EXPECT_EQ(error([&] { op(OP_ADD, chr({"a"}), num({1})); }), "Non-numeric first operand");
    EXPECT_EQ(error([&] { op(OP_ADD, num({1}), chr({"a"})); }), "Non-numeric second operand");
    EXPECT_EQ(error([&] { op(OP_MUL, list({num({1})}), num({1})); }), "Non-numeric first operand");
    EXPECT_EQ(error([&] { op(OP_MOD, num({1}), cplx({{0, 1}})); }), "Modulo not defined for complex numbers");
    EXPECT_EQ(error([&] { op(OP_INTDIV, cplx({{1, 0}}), cplx({{0, 1}})); }),
              "Invalid mode in integer divide operation");
    s_object *raw = alcvec(S_MODE_RAW, 1, ev);
    EXPECT_EQ(error([&] { op(OP_ADD, num({1}), raw); }), "\"numeric\" data can't be combined with \"raw\" data");
    // Two raw operands go to the raw routine, which knows only equality.
    s_object *r1 = alcvec(S_MODE_RAW, 2, ev), *r2 = alcvec(S_MODE_RAW, 2, ev);
    r1->value.Raw[0] = r2->value.Raw[0] = 7;
    // Raw equality yields one answer for the whole vectors, the shared TRUE object itself, not a
    // logical per element; hence the comparison of pointers.
    EXPECT_EQ(op(OP_EQ, r1, r2), blt_in_TRUE);
    EXPECT_EQ(error([&] { op(OP_ADD, r1, r2); }),
              "Invalid internal code (5) given to S_raw_ops: only equality ops meaningful");
    EXPECT_EQ(error([&] { op(OP_ADD, S_void, num({1})); }), "Missing first operand");
    EXPECT_EQ(error([&] { call_internal(S_do_op, 19, {num({1}), num({1})}); }),
              "Internal error: bad code for operator (19)");
    // A single argument selects the unary path, and multiplication has no unary form.
    EXPECT_EQ(error([&] { call_internal(S_do_op, OP_MUL, {num({1})}); }), "System error: invalid unary operator");
}

TEST_F(OpsEntryTest, TemporariesAreReusedAndBoundObjectsKept) {
    // Equal lengths: the result is the second operand, header and storage.
    s_object *x = num({1, 2}), *y = num({10, 20});
    y->name = make_name("second", ev)->value.Char;
    s_object *r = op(OP_ADD, x, y);
    // The pointer comparison shows that the header was reused, and the name below shows that its
    // fields survived the reuse.
    EXPECT_EQ(r, y);
    EXPECT_STREQ(r->name, "second");
    EXPECT_EQ(shown(r), (texts{"11", "22"}));

    // A comparison writes its logical result over a double temporary.
    s_object *d = num({1, 5, 3});
    // The address is saved before the call because the operator may turn d itself into the logical
    // result.
    void *storage = d->value.Ptr;
    r = op(OP_GT, d, num({2}));
    EXPECT_EQ(r->value.Ptr, storage);
    EXPECT_EQ(shown(r), (texts{"F", "T", "T"}));

    // A bound operand is never written: the result is new.
    s_object *b = bind(num({1, 2, 3}));
    r = op(OP_ADD, b, num({1}));
    EXPECT_NE(r, b);
    EXPECT_EQ(shown(b), (texts{"1", "2", "3"}));
    EXPECT_EQ(shown(r), (texts{"2", "3", "4"}));
    // A bound structure keeps its data too.
    s_object *m = bind(matrix(num({1, 2, 3, 4}), 2, 2));
    // Copying the outer structure would not be enough here: the data vector inside it must also
    // stay unwritten, since m still refers to it.
    r = op(OP_SUB, m, num({1}));
    EXPECT_EQ(shown(data(m)), (texts{"1", "2", "3", "4"}));
    EXPECT_EQ(shown(data(r)), (texts{"0", "1", "2", "3"}));

    // The shorter temporary is let go at once; one object passed twice is kept.
    s_object *shorter = num({1}), *longer = num({1, 2, 3});
    r = op(OP_ADD, shorter, longer);
    EXPECT_EQ(r, longer);
    // A null value.Ptr marks the released storage; the header can still be read at this point.
    EXPECT_EQ(shorter->value.Ptr, nullptr);
    // With the same object on both sides, releasing one operand would also take away the other, so
    // its storage must remain after the call.
    s_object *both = num({2, 3});
    r = op(OP_MUL, both, both);
    EXPECT_EQ(shown(r), (texts{"4", "9"}));
    EXPECT_NE(both->value.Ptr, nullptr);

    // A named vector keeps its names.
    s_object *named = num({1, 2});
    set_names(named, chr({"a", "b"}));
    r = op(OP_MUL, named, num({3}));
    EXPECT_EQ(strings(get_names(r)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(shown(data(r)), (texts{"3", "6"}));
}

// The argument carries a value in and the former setting out. Passing -1 only reads the flag,
// while 0 or 1 sets it: setting 1 returns the old 0, and the next read returns 1. The flag
// outlives the call, so the last step puts 0 back for later tests.
TEST_F(OpsEntryTest, OldAttrUnionFlagSwitch) {
    int32_t v = -1;
    s_set_old_attr_union_flag(&v);
    EXPECT_EQ(v, 0);
    v = 1;
    s_set_old_attr_union_flag(&v);
    EXPECT_EQ(v, 0);
    v = -1;
    s_set_old_attr_union_flag(&v);
    EXPECT_EQ(v, 1);
    v = 0;
    s_set_old_attr_union_flag(&v);
}

// The codes are 0 for no common window or unequal frequencies, 1 when the second window lies
// inside the first, 2 for the reverse, 3 for a partial overlap and 4 for equal windows. Offsets
// count elements, not time units: from 1990 to 1990.5 at frequency 12 is 6.
TEST(TimeSeriesOverlap, Codes) {
    double start, end, frequency;
    long o1, o2;
    const struct {
        double t1[3], t2[3];
        int code;
        long o1, o2;
    } cases[] = {
        {{1, 10, 1}, {5, 20, 1}, 3, 4, 0},
        {{1, 10, 1}, {1, 10, 1}, 4, 0, 0},
        {{1, 10, 1}, {3, 5, 1}, 1, 2, 0},
        {{3, 5, 1}, {1, 10, 1}, 2, 0, 2},
        {{1, 2, 1}, {5, 6, 1}, 0, 0, 0},
        {{1, 2, 12}, {1, 2, 4}, 0, 0, 0},
        {{1990, 1991, 12}, {1990.5, 1992, 12}, 3, 6, 0},
    };
    for (const auto &c : cases) {
        o1 = o2 = 0;
        EXPECT_EQ(ts_overlap(c.t1, c.t2, &start, &end, &frequency, &o1, &o2), c.code);
        // With code 0 there is no common window, so the offsets are not compared.
        if (c.code) {
            EXPECT_EQ(o1, c.o1);
            EXPECT_EQ(o2, c.o2);
        }
    }
}

// ---- arithmetic kernels ---------------------------------------------------------

class ArithTest : public OpsEntryTest {};

TEST_F(ArithTest, IntegerRules) {
    const int32_t big = INT32_MAX;
    // 2146435073 is the NA word's value: a result equal to it is an NA too.
    const int32_t na_value = static_cast<int32_t>(S_NA_WORD);
    // Division rounds down and the remainder takes the divisor's sign: -7 by 2 gives -4 and 1,
    // since -4 * 2 + 1 = -7. A zero divisor gives quotient 0 and leaves the dividend as remainder,
    // but an NA operand still wins. On overflow, 46340 squared fits in 32 bits, while 46341
    // squared is 2147488281 and becomes NA.
    const struct {
        int code;
        int32_t a, b;
        int32_t expected;
        bool warns;  // an NA made from non-NA operands: "NAs generated"
    } cases[] = {
        {OP_ADD, big, 1, kNA, true},          {OP_SUB, -big, 1, kNA, true},
        {OP_MUL, 46341, 46341, kNA, true},    {OP_MUL, 46340, 46340, 2147395600, false},
        {OP_ADD, kNA, 1, kNA, false},         {OP_INTDIV, -7, 2, -4, false},
        {OP_MOD, -7, 2, 1, false},            {OP_MOD, 7, -2, -1, false},
        {OP_INTDIV, 7, -2, -4, false},        {OP_INTDIV, 5, 0, 0, false},
        {OP_MOD, 5, 0, 5, false},             {OP_MOD, -7, -3, -1, false},
        {OP_INTDIV, -big, -1, big, false},    {OP_MOD, kNA, 0, kNA, false},
        {OP_SUB, 3, 5, -2, false},            {OP_ADD, na_value - 1, 1, kNA, true},
        {OP_INTDIV, -na_value, -1, kNA, true}, {OP_MUL, kNA, 0, kNA, false},
    };
    for (const auto &c : cases) {
        s_object *r = op(c.code, ints({c.a}), ints({c.b}));
        ASSERT_EQ(r->mode, S_MODE_INT);
        EXPECT_EQ(r->value.Long[0], c.expected) << c.code << " " << c.a << " " << c.b;
        // The check relies on warnings() returning only what was raised since it was last read;
        // otherwise one overflowing row would disturb the rows after it.
        EXPECT_EQ(warnings(), c.warns ? texts{"NAs generated"} : texts{}) << c.code << " " << c.a << " " << c.b;
    }
    // Overflow inside a longer vector leaves the other elements computed,
    // and several overflows in one call warn once.
    s_object *r = op(OP_ADD, ints({1, big, 3, big}), ints({1}));
    EXPECT_EQ(shown(r), (texts{"2", "NA", "4", "NA"}));
    EXPECT_EQ(warnings(), (texts{"NAs generated"}));
}

TEST_F(ArithTest, RealRules) {
    const double NA = na_double(), NaN = dNaN, Inf = dPosInf;
    // NA must win over NaN on either side, so the order of the operands cannot decide which one is
    // shown. The operator also keeps NA^0 as NA and NaN^0 as NaN, although math_pow returns 1 for
    // NaN^0.
    const struct {
        int code;
        double a, b;
        const char *expected;
    } cases[] = {
        {OP_INTDIV, 5, 0, "0"},    {OP_MOD, 5, 0, "5"},       {OP_MOD, -7.5, 2, "0.5"},
        {OP_MOD, 5, Inf, "NaN"},   {OP_DIV, 1, 0, "Inf"},     {OP_DIV, 0, 0, "NaN"},
        {OP_DIV, NA, 0, "NA"},     {OP_ADD, NaN, NA, "NA"},   {OP_ADD, NA, NaN, "NA"},
        {OP_ADD, NaN, 1, "NaN"},   {OP_MUL, Inf, 0, "NaN"},   {OP_SUB, Inf, Inf, "NaN"},
        {OP_POWER, -8, 1.0 / 3, "NaN"}, {OP_POWER, 0, -1, "Inf"}, {OP_POWER, 2, 10, "1024"},
        {OP_POWER, NA, 0, "NA"},   {OP_POWER, NaN, 0, "NaN"}, {OP_INTDIV, -7, 2, "-4"},
        {OP_DIV, -1, 0, "-Inf"},   {OP_SUB, 1, NA, "NA"},
    };
    for (const auto &c : cases) {
        s_object *r = op(c.code, num({c.a}), num({c.b}));
        // Results are compared as text because NaN is unequal even to itself, and because the text
        // tells NA from NaN.
        EXPECT_EQ(shown(r), texts{c.expected}) << c.code << " " << c.a << " " << c.b;
    }
    s_object *single = sgl({3, 0});
    // This NA is an input, not a product of the arithmetic, so it passes through as single without
    // a warning.
    set_na(single->value.Float + 1, S_MODE_REAL, ev);
    s_object *r = op(OP_MUL, single, sgl({2}));
    EXPECT_EQ(r->mode, S_MODE_REAL);
    EXPECT_EQ(shown(r), (texts{"6", "NA"}));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ArithTest, ComplexRules) {
    const double NaN = dNaN;
    // A NaN in one part spreads to both parts in addition, whereas the same base raised to a power
    // gives NA. The quotient (3+4i)/(1+2i) is (11-2i)/5, or 2.2-0.4i.
    const struct {
        int code;
        s_complex a, b;
        const char *expected;
    } cases[] = {
        {OP_DIV, {1, 2}, {0, 1}, "2-1i"},
        {OP_DIV, {1, 2}, {0, 0}, "Inf+Infi"},
        {OP_DIV, {3, 4}, {1, 2}, "2.2-0.4i"},
        {OP_MUL, {1, 2}, {3, 4}, "-5+10i"},
        {OP_SUB, {1, 2}, {3, 4}, "-2-2i"},
        {OP_ADD, {NaN, 1}, {1, 1}, "NaN+NaNi"},
        {OP_POWER, {NaN, 1}, {1, 0}, "NA"},
        {OP_POWER, {0, 1}, {2, 0}, "-1+0i"},
        {OP_ADD, na_complex(), {1, 1}, "NA"},
    };
    for (const auto &c : cases) {
        s_object *r = op(c.code, cplx({c.a}), cplx({c.b}));
        EXPECT_EQ(shown(r), texts{c.expected}) << c.code;
    }
    // A zero base to a negative power is NA, and the call warns.
    s_object *r = op(OP_POWER, cplx({{0, 0}, {2, 0}}), cplx({{-2, 0}}));
    EXPECT_EQ(shown(r), (texts{"NA", "0.25+0i"}));
    EXPECT_EQ(warnings(), (texts{"NAs generated"}));
}

TEST(PowerKernels, MathPow) {
    const double Inf = HUGE_VAL, NaN = std::nan("");
    // When the true magnitude overflows, the sign still follows the parity of the exponent: -0.5
    // to the -2000 is Inf, to the -2001 is -Inf. Flag 2 marks a negative base with no usable real
    // result, and the value returned with it is not compared.
    const struct {
        double x, y, expected;
        int flag;
    } cases[] = {
        {0, 0, 1, 0},       {NaN, 0, 1, 0},          {0, -1, Inf, 0},      {-0.0, -1, -Inf, 0},
        {2, -3, 0.125, 0},  {-8, 1.0 / 3, 0, 2},     {-2, Inf, Inf, 2},    {-0.5, Inf, 0, 0},
        {0.5, -2000, Inf, 0}, {2, -2000, 0, 0},       {-0.5, -2000, Inf, 0}, {-0.5, -2001, -Inf, 0},
        {-2, 3, -8, 0},     {2, 0.5, std::sqrt(2.0), 0}, {10, 8, 1e8, 0},    {3, 7, 2187, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1, which no row expects, exposes a path that returns without setting the
        // flag.
        int32_t flag = -1;
        double r = math_pow(c.x, c.y, &flag);
        EXPECT_EQ(flag, c.flag) << c.x << "^" << c.y;
        if (!c.flag) {
            EXPECT_EQ(r, c.expected) << c.x << "^" << c.y;
        }
    }
    int32_t flag;
    EXPECT_TRUE(std::signbit(math_pow(-0.0, -1, &flag)));
}

TEST_F(ArithTest, ComplexPowerKernel) {
    // The whole-number powers give exact zeros, as in i^2 = -1+0i. The square root of -4 instead
    // keeps a tiny real part, the rounding left when the cosine of a quarter turn is multiplied by
    // 2.
    const struct {
        s_complex base, exponent;
        const char *expected;
    } cases[] = {
        {{0, 0}, {-2, 0}, "NA"},  {{0, 0}, {-9, 0}, "NA"},  {{0, 0}, {0, 1}, "1+0i"},
        {{0, 0}, {2.5, 0}, "0+0i"}, {{0, 1}, {2, 0}, "-1+0i"}, {{1, 1}, {-2, 0}, "0-0.5i"},
        {{2, 0}, {-1, 0}, "0.5+0i"}, {{-4, 0}, {0.5, 0}, "1.22464679914735e-16+2i"},
    };
    for (const auto &c : cases) {
        s_complex r;
        // The indicator is shared state, so it is cleared for each row; a 1 left by an earlier NA
        // would otherwise fail the next ordinary result.
        na_generated() = 0;
        cx_pow(&r, &c.base, &c.exponent, ev);
        s_object *v = cplx({r});
        EXPECT_EQ(shown(v), texts{c.expected});
        EXPECT_EQ(na_generated(), std::string(c.expected) == "NA" ? 1 : 0);
    }
    // The result may be the base's own storage.
    s_complex z = {0, 1}, two = {2, 0};
    // Both parts of the base must be read before either is written. Squaring i needs the old real
    // part 0 for the imaginary part 2*0*1 = 0; using the new -1 would give -2.
    cx_pow(&z, &z, &two, ev);
    EXPECT_EQ(z.re, -1);
    EXPECT_EQ(z.im, 0);
}

TEST(PowerKernels, IntMod) {
    // A nonzero remainder takes the sign of y, and y = 0 returns x. The extreme rows guard against
    // overflow: INT32_MIN % -1 is undefined in C++, yet 0 is expected here, and INT32_MAX by
    // INT32_MIN needs the divisor added once, 2147483647 - 2147483648 = -1.
    const struct {
        int32_t x, y, r;
    } cases[] = {{7, 3, 1},   {-7, 3, 2},   {7, -3, -2}, {-7, -3, -1},      {6, -3, 0},
                 {5, 0, 5},   {-6, 3, 0},   {0, 5, 0},   {INT32_MIN, 3, 1}, {INT32_MIN, -1, 0},
                 {INT32_MAX, INT32_MIN, -1}};
    for (const auto &c : cases) EXPECT_EQ(int_mod(c.x, c.y), c.r) << c.x << " %% " << c.y;
}

}  // namespace
