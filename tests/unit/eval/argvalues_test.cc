// Argument value conversions: the scalar read from the first element, the
// saturation of long_value, the missing-value and no-data errors, the
// only-the-first warnings, string_value and the direct conditions.
#include "eval/argvalues.h"

#include "eval_layer.h"
#include "../storage/copy_fixture.h"

#include <cmath>
#include <limits>

namespace {

using copy_test::na_double;
using copy_test::NA_WORD;

// Reading the queue also empties it, so each comparison sees the warnings queued since the last
// reading.
class ArgValuesTest : public copy_test::StorageTestOn<eval_test::EvalLayerTest> {
  protected:
    // The evaluator reports the warnings: its own queue.
    std::vector<std::string> warnings() { return eval_test::queued_warnings(ev); }
};

constexpr double INF = std::numeric_limits<double>::infinity();

TEST_F(ArgValuesTest, LongValueTruncatesAndSaturates) {
    // Fractions are cut toward zero, so -3.9 gives -3 and -0.5 gives 0; values outside the range
    // of int32_t, infinities included, give the nearest limit. The lowest one is written as
    // -2147483647 - 1 because 2147483648 does not fit an int.
    struct {
        double in;
        int32_t out;
    } cases[] = {{3.9, 3},          {-3.9, -3},          {1e10, 2147483647},
                 {-INF, -2147483647 - 1}, {INF, 2147483647}, {2147483647.0, 2147483647},
                 {-2147483649.0, -2147483647 - 1}, {-0.5, 0}};
    for (auto &c : cases) EXPECT_EQ(long_value(dbl({c.in}), nullptr, ev), c.out) << c.in;
    EXPECT_EQ(long_value(ints({-12}), nullptr, ev), -12);
    EXPECT_EQ(long_value(lgl({1}), nullptr, ev), 1);
    s_object *f = alcvec(S_MODE_REAL, 1, ev);
    // This float is 2 to the power 31, one above the largest int32_t, so single precision has to
    // saturate as well.
    f->value.Float[0] = 2147483648.0f;
    EXPECT_EQ(long_value(f, nullptr, ev), 2147483647);
    EXPECT_EQ(long_value(strs({"42"}), nullptr, ev), 42);
    // Neither cutting off a fraction nor saturating is reported.
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ArgValuesTest, NumericErrors) {
    EXPECT_EQ(error_of([&] { long_value(dbl({std::nan("")}), nullptr, ev); }),
              "Missing value where number needed");
    EXPECT_EQ(error_of([&] { double_value(ints({NA_WORD}), ev); }),
              "Missing value where number needed");
    EXPECT_EQ(error_of([&] { double_value(dbl({}), ev); }),
              "No data to interpret as numerical value");
    EXPECT_EQ(error_of([&] { long_value(ints({}), nullptr, ev); }),
              "No data to interpret as numerical value");
    // Text that is no number converts to a missing value, so the message is the one for missing
    // values and not one about strings.
    EXPECT_EQ(error_of([&] { double_value(strs({"abc"}), ev); }),
              "Missing value where number needed");
    // Takes out whatever the conversions above queued; the warnings are not compared in this test.
    warnings();
}

TEST_F(ArgValuesTest, OnlyTheFirstElementIsUsed) {
    EXPECT_EQ(double_value(dbl({1.5, 2}), ev), 1.5);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "Numerical expression has 2 elements: only the first used"});
    // The values after the first are 0, so a result of 1 shows that they were not combined with
    // it.
    EXPECT_EQ(logical_value(lgl({1, 0, 0}), nullptr, ev), 1);
    EXPECT_EQ(warnings(),
              std::vector<std::string>{"Condition has 3 elements: only the first used"});
}

TEST_F(ArgValuesTest, DoubleAndRealValues) {
    EXPECT_EQ(double_value(ints({7}), ev), 7.0);
    EXPECT_EQ(double_value(dbl({-INF}), ev), -INF);
    s_object *f = alcvec(S_MODE_REAL, 1, ev);
    f->value.Float[0] = 0.1f;
    // Widening keeps the float's rounding, so the expected value is 0.1f cast to double, which
    // differs from the double 0.1.
    EXPECT_EQ(double_value(f, ev), static_cast<double>(0.1f));
    EXPECT_EQ(real_value(dbl({0.1}), ev), 0.1f);
    EXPECT_EQ(double_value(strs({"2.5"}), ev), 2.5);
}

TEST_F(ArgValuesTest, LogicalValue) {
    // The test is for nonzero, without cutting to an integer first: 0.5 is true although
    // long_value would make it 0.
    EXPECT_EQ(logical_value(dbl({0.5}), nullptr, ev), 1);
    EXPECT_EQ(logical_value(dbl({0.0}), nullptr, ev), 0);
    EXPECT_EQ(logical_value(ints({-3}), nullptr, ev), 1);
    EXPECT_EQ(error_of([&] { logical_value(dbl({std::nan("")}), nullptr, ev); }),
              "Missing value where logical needed");
    EXPECT_EQ(error_of([&] { logical_value(lgl({NA_WORD}), nullptr, ev); }),
              "Missing value where logical needed");
    // Strings are refused here even when they spell a logical value, unlike the numeric readers,
    // which convert "42" and "2.5".
    EXPECT_EQ(error_of([&] { logical_value(strs({"TRUE"}), nullptr, ev); }),
              "Can't interpret character string as logical value");
    EXPECT_EQ(error_of([&] { logical_value(lgl({}), nullptr, ev); }),
              "No data to interpret as logical value");
    s_object *z = alcvec(S_MODE_COMPLEX, 1, ev);
    // The real part is 0, so the imaginary part alone makes the value true.
    z->value.Complex[0] = {0, 2};
    EXPECT_EQ(logical_value(z, nullptr, ev), 1);
}

TEST_F(ArgValuesTest, StringValue) {
    EXPECT_STREQ(string_value(strs({"a", "b"}), ev), "a");
    EXPECT_EQ(warnings(),
              std::vector<std::string>{"only the first of 2 elements used for string value"});
    s_object *three = dbl({3});
    EXPECT_STREQ(string_value(three, ev), "3");
    EXPECT_EQ(three->mode, S_MODE_DOUBLE);  // read from a copy
    // More than one element is a warning for character data but an error for other modes, where
    // nothing is converted.
    EXPECT_EQ(error_of([&] { string_value(ints({1, 2}), ev); }),
              "object of mode integer and length 2 used as string value");
    EXPECT_EQ(error_of([&] { string_value(strs({}), ev); }),
              "No data to interpret as a character string");
}

TEST_F(ArgValuesTest, StructuresGiveTheirData) {
    s_object *s = alcvec(S_MODE_STRUCTURE, 1, ev);
    // The numeric readers go through to the structure's first component, its data; long_value then
    // cuts 8.5 to 8 as for a plain vector.
    s->value.tree[0] = dbl({8.5});
    EXPECT_EQ(double_value(s, ev), 8.5);
    EXPECT_EQ(long_value(s, nullptr, ev), 8);
}

TEST_F(ArgValuesTest, DirectConditions) {
    EXPECT_EQ(condition_value(lgl({1}), nullptr, ev), 1);
    EXPECT_EQ(condition_value(lgl({0}), nullptr, ev), 0);
    // A missing value is handed back as it is for the caller to deal with, where logical_value
    // raises an error; an empty condition is an error in both.
    EXPECT_EQ(condition_value(lgl({NA_WORD}), nullptr, ev), NA_WORD);
    EXPECT_EQ(error_of([&] { condition_value(lgl({}), nullptr, ev); }),
              "No data to interpret as logical value");
}

}  // namespace
