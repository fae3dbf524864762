// The summary functions: starting values without data, the common mode,
// missing values with and without removal, integer overflow, the logical
// summaries and the mode errors.
#include <climits>

#include "storage/storage.h"
#include "builtins/summaries/summary.h"
#include "../ops_test_support.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

class SummaryTest : public OpsTest {
  protected:
    // Appends the removal flag as a last logical argument, which do_summary receives after the
    // data. The vector is taken by value, so the callers' tables of cases keep their own argument
    // lists unchanged.
    s_object *summary(int code, std::vector<s_object *> data, bool remove = false) {
        data.push_back(lgl({remove ? 1 : 0}));
        return call_internal(do_summary, code, data);
    }
};

TEST_F(SummaryTest, StartingValuesWithoutData) {
    const struct {
        int code;
        int mode;
        texts expected;
    } cases[] = {
        {SUMMARY_MAX, S_MODE_INT, {"NA"}},     {SUMMARY_MIN, S_MODE_INT, {"NA"}},
        {SUMMARY_RANGE, S_MODE_INT, {"NA", "NA"}}, {SUMMARY_SUM, S_MODE_INT, {"0"}},
        {SUMMARY_PROD, S_MODE_DOUBLE, {"1"}},  {SUMMARY_ANY, S_MODE_LGL, {"F"}},
        {SUMMARY_ALL, S_MODE_LGL, {"T"}},
    };
    for (const auto &c : cases) {
        // Runs each case with no data arguments and again with two empty vectors. The expected
        // mode is the same both times, so an empty double vector must not raise the integer mode
        // of max, min, range or sum to double.
        for (bool with_empty : {false, true}) {
            s_object *r = with_empty ? summary(c.code, {num({}), ints({})}) : summary(c.code, {});
            EXPECT_EQ(r->mode, c.mode) << c.code;
            EXPECT_EQ(shown(r), c.expected) << c.code;
        }
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SummaryTest, ValuesAndModes) {
    // A NaN among the data counts as missing and shows as NA, whereas a NaN that arises in the sum
    // itself, from adding the two infinities, stays NaN.
    const double NA = na_double(), NaN = dNaN;
    // The result takes the highest mode among the arguments: logical with integer gives integer,
    // integer with single gives single. Products of integers are the exception and come out
    // double, and any and all stay logical even for double data. For the logical summaries a
    // deciding value outweighs NA: one T settles any and one F settles all, while otherwise an NA
    // that is not removed makes the answer NA.
    const struct {
        int code;
        std::vector<s_object *> data;
        bool remove;
        int mode;
        texts expected;
    } cases[] = {
        {SUMMARY_SUM, {lgl({1}), lgl({1}), ints({3})}, false, S_MODE_INT, {"5"}},
        {SUMMARY_SUM, {num({1.5}), ints({2})}, false, S_MODE_DOUBLE, {"3.5"}},
        {SUMMARY_PROD, {ints({2, 3}), ints({4})}, false, S_MODE_DOUBLE, {"24"}},
        {SUMMARY_MAX, {num({1, NA, 3})}, false, S_MODE_DOUBLE, {"NA"}},
        {SUMMARY_MAX, {num({1, NA, 3})}, true, S_MODE_DOUBLE, {"3"}},
        {SUMMARY_MAX, {num({2, NaN})}, false, S_MODE_DOUBLE, {"NA"}},
        {SUMMARY_RANGE, {num({5, 1}), num({NA})}, false, S_MODE_DOUBLE, {"NA", "NA"}},
        {SUMMARY_MAX, {num({3, 9}), num({10})}, false, S_MODE_DOUBLE, {"10"}},
        {SUMMARY_MIN, {ints({3, -9}), lgl({1})}, false, S_MODE_INT, {"-9"}},
        {SUMMARY_RANGE, {num({4, 2, 8})}, false, S_MODE_DOUBLE, {"2", "8"}},
        {SUMMARY_RANGE, {ints({4}), sgl({2.5f})}, false, S_MODE_REAL, {"2.5", "4"}},
        {SUMMARY_SUM, {num({dPosInf, dNegInf})}, false, S_MODE_DOUBLE, {"NaN"}},
        {SUMMARY_SUM, {num({NaN, 1})}, false, S_MODE_DOUBLE, {"NA"}},
        {SUMMARY_SUM, {ints({1, kNA})}, false, S_MODE_INT, {"NA"}},
        {SUMMARY_SUM, {ints({1, kNA})}, true, S_MODE_INT, {"1"}},
        {SUMMARY_PROD, {num({2}), num({NA})}, false, S_MODE_DOUBLE, {"NA"}},
        {SUMMARY_SUM, {cplx({{1, 2}, {3, -1}})}, false, S_MODE_COMPLEX, {"4+1i"}},
        {SUMMARY_PROD, {cplx({{1, 1}}), ints({2})}, false, S_MODE_COMPLEX, {"2+2i"}},
        {SUMMARY_ANY, {lgl({0}), lgl({kNA})}, false, S_MODE_LGL, {"NA"}},
        {SUMMARY_ANY, {lgl({kNA, 1})}, false, S_MODE_LGL, {"T"}},
        {SUMMARY_ALL, {lgl({1, kNA})}, false, S_MODE_LGL, {"NA"}},
        {SUMMARY_ALL, {lgl({kNA}), lgl({0})}, false, S_MODE_LGL, {"F"}},
        {SUMMARY_ANY, {lgl({0, kNA})}, true, S_MODE_LGL, {"F"}},
        {SUMMARY_ALL, {num({2, 0.5})}, false, S_MODE_LGL, {"T"}},
    };
    for (const auto &c : cases) {
        s_object *r = summary(c.code, c.data, c.remove);
        EXPECT_EQ(r->mode, c.mode) << c.code;
        EXPECT_EQ(shown(r), c.expected) << c.code;
    }
    // Missing data and the NaN from opposite infinities must pass silently; a warning belongs to
    // integer overflow, tested below.
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SummaryTest, IntegerSumOverflowIsNA) {
    // The exact sum is 2147483648, one more than the largest integer.
    s_object *r = summary(SUMMARY_SUM, {ints({INT32_MAX, 1})});
    EXPECT_EQ(shown(r), (texts{"NA"}));
    EXPECT_EQ(warnings(), (texts{"NAs generated"}));
    // The sum is exact: a partial sum beyond the range does not matter.
    r = summary(SUMMARY_SUM, {ints({INT32_MAX, 1}), ints({-1})});
    // INT32_MAX + 1 - 1 is back in range although the first argument alone overflows, so the range
    // is tested on the final total over the arguments and not after each one.
    EXPECT_EQ(shown(r), (texts{"2147483647"}));
    // The total -2147483648 fits in 32 bits, but that word is the integer NA, so it has to count
    // as overflow and warn as well.
    r = summary(SUMMARY_SUM, {ints({-INT32_MAX, -1})});
    EXPECT_EQ(shown(r), (texts{"NA"}));
    EXPECT_TRUE(warned("NAs generated"));
}

TEST_F(SummaryTest, ShapesAndErrors) {
    s_object *m = num({1, 7, 3, 4});
    set_dim(m, ints({2, 2}));
    s_object *r = summary(SUMMARY_RANGE, {m});
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    // The matrix is treated as four plain values, giving the two ends of the range.
    EXPECT_EQ(shown(r), (texts{"1", "7"}));
    // A bound argument with missing values is not changed by their removal.
    s_object *b = bind(num({1, na_double(), 3}));
    r = summary(SUMMARY_SUM, {b}, true);
    EXPECT_EQ(shown(r), (texts{"4"}));
    // The sum 1 + 3 = 4 must be reached without compacting the bound vector itself, so its length
    // is still 3.
    EXPECT_EQ(b->length, 3);
    EXPECT_EQ(error([&] { summary(SUMMARY_SUM, {chr({"a"})}); }),
              "Numeric summary undefined for mode \"character\"");
    // Complex numbers are refused for max and range, though sums and products accept them.
    EXPECT_EQ(error([&] { summary(SUMMARY_MAX, {cplx({{1, 1}})}); }), "not defined for complex data");
    // A single complex argument among numeric ones is enough for the refusal.
    EXPECT_EQ(error([&] { summary(SUMMARY_RANGE, {num({1}), cplx({{1, 1}})}); }),
              "not defined for complex data");
    EXPECT_EQ(error([&] { summary(121, {num({1})}); }), "system error: bad code for summary");
    EXPECT_EQ(error([&] { summary(SUMMARY_SUM, {S_void}); }), "Bad argument, number 1");
}

TEST_F(SummaryTest, HasNa) {
    EXPECT_EQ(has_na(num({1, dNaN}), ev), 1);
    EXPECT_EQ(has_na(num({1, dPosInf}), ev), 0);
    EXPECT_EQ(has_na(ints({1, kNA}), ev), 1);
    // A NaN in the imaginary part alone makes a complex value missing.
    EXPECT_EQ(has_na(cplx({{1, dNaN}}), ev), 1);
    // The text "NA" is an ordinary string, not a missing value.
    EXPECT_EQ(has_na(chr({"NA"}), ev), 0);
    // The search does not descend into list elements, so the NaN inside goes unreported.
    EXPECT_EQ(has_na(list({num({dNaN})}), ev), 0);
}

}  // namespace
