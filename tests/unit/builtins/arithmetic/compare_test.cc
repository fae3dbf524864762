// Comparison, logical and unary operators: missing elements, the logical
// truth table with NA, character collation, complex ordering, the
// three-way compare and the unary + - ! and sign.
#include <clocale>
#include <cstring>
#include <string>

#include "builtins/arithmetic/compare.h"
#include "storage/storage.h"
#include "builtins/arithmetic/ops.h"
#include "../ops_test_support.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

// Both helpers reach S_do_op through call_internal, and the number of operands decides what a code
// means: OP_SUB with one operand negates, and OP_CMP3 with one operand gives the sign instead of a
// three-way comparison.
class CompareTest : public OpsTest {
  protected:
    s_object *op(int code, s_object *x, s_object *y) { return call_internal(S_do_op, code, {x, y}); }
    s_object *unary(int code, s_object *x) { return call_internal(S_do_op, code, {x}); }
};

TEST_F(CompareTest, MissingElementsAndModes) {
    const double NA = na_double(), NaN = dNaN;
    // A shorter operand is recycled, so {1, 2, 3} >= 2 gives F, T, T. NaN compares as NA, just
    // like a true NA. Complex values are ordered by real part first and by imaginary part on a
    // tie: 2+0i > 1+5i, and 1+2i < 1+3i.
    const struct {
        int code;
        s_object *x, *y;
        texts expected;
    } cases[] = {
        {OP_EQ, num({NA, 1}), num({NA, 1}), {"NA", "T"}},
        {OP_LT, num({NaN, 0}), num({1}), {"NA", "T"}},
        {OP_NE, ints({kNA, 2}), ints({1, 2}), {"NA", "F"}},
        {OP_GE, num({1, 2, 3}), num({2}), {"F", "T", "T"}},
        {OP_LE, sgl({1.5f, 2.5f}), num({2}), {"T", "F"}},
        {OP_GT, lgl({1, 0}), lgl({0}), {"T", "F"}},
        {OP_LT, cplx({{1, 2}}), cplx({{1, 3}}), {"T"}},
        {OP_GT, cplx({{2, 0}}), cplx({{1, 5}}), {"T"}},
        {OP_EQ, cplx({{1, 2}, {1, 2}}), cplx({{1, 2}, {1, -2}}), {"T", "F"}},
        {OP_NE, cplx({{dNaN, 0}}), cplx({{1, 0}}), {"NA"}},
        {OP_EQ, chr({"", "ab"}), chr({"", "ab"}), {"T", "T"}},
        {OP_EQ, num({1, 2}), chr({"1", "2.5"}), {"T", "F"}},
    };
    for (const auto &c : cases) EXPECT_EQ(shown(op(c.code, c.x, c.y)), c.expected) << c.code;
    // Lists are refused whether one operand or both are lists, and the message starts with the
    // operator's own symbol.
    EXPECT_EQ(error([&] { op(OP_EQ, list({num({1})}), num({1})); }), "== operation on mode \"list\" undefined");
    EXPECT_EQ(error([&] { op(OP_LT, list({num({1})}), list({num({1})})); }),
              "< operation on mode \"list\" undefined");
    // An NA that comes from a missing operand is no cause for a warning.
    EXPECT_TRUE(warnings().empty());
}

TEST_F(CompareTest, CharacterCollation) {
    // The locale's collation decides, not byte order (in the C locale the two agree).
    std::string saved = std::setlocale(LC_COLLATE, nullptr);
    // The old locale name was copied into a string because a later setlocale call may overwrite
    // the buffer behind the returned pointer. A null result here leaves the locale as it was, and
    // the test goes on with whatever order strcoll reports.
    bool collating = std::setlocale(LC_COLLATE, "en_US.UTF-8") != nullptr;
    s_object *r = op(OP_LT, chr({"B", "a", "abc"}), chr({"a", "B", "abd"}));
    int expected = std::strcoll("B", "a") < 0;
    EXPECT_EQ(r->value.Long[0], expected);
    // Element 1 is the same pair the other way round, so its answer must be the opposite.
    EXPECT_EQ(r->value.Long[1], !expected);
    EXPECT_EQ(r->value.Long[2], 1);
    // Byte order puts "B" (66) before "a" (97), while the en_US order puts "a" first, so this
    // shows that the locale really took effect.
    if (collating) {
        EXPECT_EQ(expected, 0);
    }
    r = op(OP_CMP3, chr({"x", "x", "y"}), chr({"y", "x", "x"}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"-1", "0", "1"}));
    // The locale belongs to the whole process, so later tests would inherit a change left in
    // place.
    std::setlocale(LC_COLLATE, saved.c_str());
}

TEST_F(CompareTest, LogicalTruthTable) {
    // First and second operands: NA, TRUE (any nonzero word), FALSE.
    s_object *x = lgl({kNA, kNA, kNA, 1, 0, 1, 5, 0});
    s_object *y = lgl({kNA, 1, 0, kNA, kNA, 0, 2, 0});
    // TRUE decides an OR and FALSE decides an AND even when the other side is NA; other pairs with
    // an NA stay NA.
    EXPECT_EQ(shown(op(OP_OR, x, y)), (texts{"NA", "T", "NA", "T", "NA", "T", "T", "F"}));
    // The operands are built afresh, since only a bound operand is known to survive an operation
    // unchanged.
    x = lgl({kNA, kNA, kNA, 1, 0, 1, 5, 0});
    y = lgl({kNA, 1, 0, kNA, kNA, 0, 2, 0});
    s_object *r = op(OP_AND, x, y);
    EXPECT_EQ(shown(r), (texts{"NA", "NA", "F", "NA", "F", "F", "T", "F"}));
    // The operands are 5 and 2, which share no bits: a bitwise AND would give 0, and the stored
    // result must be exactly 1.
    EXPECT_EQ(r->value.Long[6], 1);
    // Numbers are coerced to logical first.
    EXPECT_EQ(shown(op(OP_OR, num({0, 2}), num({0}))), (texts{"F", "T"}));
}

TEST_F(CompareTest, ThreeWayCompare) {
    const double NA = na_double(), NaN = dNaN;
    s_object *r = op(OP_CMP3, num({1, NA, 3}), num({2}));
    // The mode of the result follows the operands: double stays double and logical stays logical,
    // while complex and character operands give integers.
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    EXPECT_EQ(shown(r), (texts{"-1", "NA", "1"}));
    // Unlike OP_LT, which turns NaN into NA, the three-way compare of doubles keeps the two apart.
    EXPECT_EQ(shown(op(OP_CMP3, num({1, NaN, 2}), num({2}))), (texts{"-1", "NaN", "0"}));
    r = op(OP_CMP3, lgl({0, 1, 1}), lgl({1, 1, 0}));
    EXPECT_EQ(r->mode, S_MODE_LGL);
    // The raw words are checked because -1 and 1 are both nonzero and so both count as TRUE in
    // logical mode.
    EXPECT_EQ(r->value.Long[0], -1);
    EXPECT_EQ(r->value.Long[1], 0);
    EXPECT_EQ(r->value.Long[2], 1);
    r = op(OP_CMP3, cplx({{1, 2}, {1, 2}, {dNaN, 0}}), cplx({{1, 3}, {1, 2}, {0, 0}}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"-1", "0", "NA"}));
    EXPECT_EQ(error([&] { op(OP_CMP3, list({num({1})}), num({1})); }),
              "comparison operation on mode \"list\" undefined");
}

TEST_F(CompareTest, UnaryOperators) {
    s_object *r = unary(OP_SUB, lgl({1, kNA}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"-1", "NA"}));
    EXPECT_EQ(shown(unary(OP_SUB, num({dNaN, na_double(), 2}))), (texts{"NaN", "NA", "-2"}));
    // INT32_MIN + 1 is the lowest integer whose negative still fits: it gives 2147483647.
    EXPECT_EQ(shown(unary(OP_SUB, ints({INT32_MIN + 1, kNA}))), (texts{"2147483647", "NA"}));
    EXPECT_TRUE(warnings().empty());
    // The negative of -2146435073 is the NA word: an NA made from a number.
    const int32_t na_value = static_cast<int32_t>(S_NA_WORD);
    EXPECT_EQ(shown(unary(OP_SUB, ints({-na_value, 1}))), (texts{"NA", "-1"}));
    EXPECT_EQ(warnings(), (texts{"NAs generated"}));
    EXPECT_EQ(shown(unary(OP_SUB, cplx({{1, -2}}))), (texts{"-1+2i"}));
    s_object *text = chr({"a"});
    // Unary plus hands back the very same object, even for character data, which unary minus
    // refuses.
    EXPECT_EQ(unary(OP_ADD, text), text);
    EXPECT_EQ(error([&] { unary(OP_SUB, chr({"a"})); }), "Cannot do unary minus on data of mode character");
    EXPECT_EQ(shown(unary(OP_NOT, ints({0}))), (texts{"T"}));
    EXPECT_EQ(shown(unary(OP_NOT, num({2, na_double()}))), (texts{"F", "NA"}));

    // Sign.
    r = unary(OP_CMP3, lgl({1, 0}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"1", "0"}));
    EXPECT_EQ(shown(unary(OP_CMP3, ints({-5, 0, 7, kNA}))), (texts{"-1", "0", "1", "NA"}));
    r = unary(OP_CMP3, num({-0.0, -3, 0.5}));
    // The sign of a negative zero is again negative zero; signbit is needed because -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(r->value.Double[0]));
    EXPECT_EQ(shown(r), (texts{"-0", "-1", "1"}));
    // The sign of a complex value is the value divided by its modulus: 3+4i has modulus 5 and
    // gives 0.6+0.8i. Zero gives zero, with no division by 0.
    EXPECT_EQ(shown(unary(OP_CMP3, cplx({{0, 0}, {3, 4}, {-3, 0}, {0, 2}}))),
              (texts{"0+0i", "0.6+0.8i", "-1+0i", "0+1i"}));
    EXPECT_EQ(error([&] { unary(OP_CMP3, chr({"a"})); }), "not defined on data of mode character");

    // A structure keeps its shape.
    s_object *m = num({1, -2, 3, 0});
    set_dim(m, ints({2, 2}));
    r = unary(OP_NOT, m);
    ASSERT_EQ(r->mode, S_MODE_STRUCTURE);
    EXPECT_EQ(shown(get_dim(r)), (texts{"2", "2"}));
    EXPECT_EQ(shown(data(r)), (texts{"F", "F", "F", "T"}));

    // A bound operand is left alone.
    s_object *b = bind(num({1, 2}));
    r = unary(OP_SUB, b);
    EXPECT_NE(r, b);
    EXPECT_EQ(shown(b), (texts{"1", "2"}));
    EXPECT_EQ(shown(r), (texts{"-1", "-2"}));
}

TEST_F(CompareTest, ExprCmpRefusesLanguage) {
    s_object *a = make_name("f", ev), *b = num({1});
    EXPECT_EQ(error([&] { expr_cmp(&a, &b, ev); }), "comparisons between modes \"name\" and \"numeric\" are undefined");
}

}  // namespace
