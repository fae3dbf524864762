// Mean, trimmed mean and median, with and without the removal of missing
// values, and do_na_out.
#include "builtins/summaries/mean.h"

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

class MeanTest : public VecTest {
  protected:
    // Reads the first value of a result that must have double mode, so logical and integer data
    // also have to yield a double mean. Complex data cannot use this helper and go through run
    // directly.
    double mean(s_object *x, double trim = 0, bool na_rm = false) {
        s_object *r = run(S_mean, 0, {x, num1(trim), na_rm ? T() : F()});
        EXPECT_EQ(r->mode, S_MODE_DOUBLE);
        return r->value.Double[0];
    }
    // Hands back the whole object instead of a number, because the tests also check its mode:
    // single data must give a single median.
    s_object *median(s_object *x, bool na_rm = false) {
        return run(S_median, 0, {x, na_rm ? T() : F()});
    }
    s_object *one_to(long n) {
        s_object *v = alcvec(S_MODE_INT, n, ev);
        for (long i = 0; i < n; i++) v->value.Long[i] = static_cast<int32_t>(i + 1);
        return v;
    }
};

TEST_F(MeanTest, PlainMeans) {
    EXPECT_TRUE(is_na(mean(num({1, 2, na_double()}))));
    EXPECT_EQ(mean(num({1, 2, na_double()}), 0, true), 1.5);
    EXPECT_EQ(mean(lgl({1, 0, 1, 1})), 0.75);
    // The mean of no values is a plain NaN and must stay distinguishable from NA.
    EXPECT_TRUE(std::isnan(mean(num({}))) && !is_na(mean(num({}))));
    EXPECT_TRUE(is_na(mean(ints({1, NA_INT}))));
    // The NA words removed from an integer sum leave it exact at the ends
    // of the range; logical NA is the same word.
    EXPECT_EQ(mean(ints({2147483647, NA_INT, -2147483647, NA_INT, 5}), 0, true), 5.0 / 3.0);
    // The two remaining values add up to 4294967294, beyond 32 bits, and halving that must give
    // back 2147483647 exactly.
    EXPECT_EQ(mean(ints({NA_INT, NA_INT, 2147483647, 2147483647}), 0, true), 2147483647.0);
    EXPECT_TRUE(std::isnan(mean(ints({NA_INT}), 0, true)));
    EXPECT_EQ(mean(lgl({1, NA_INT, 1, 0}), 0, true), 2.0 / 3.0);
    EXPECT_TRUE(is_na(mean(lgl({1, NA_INT}))));
    s_object *z = alcvec(S_MODE_COMPLEX, 2, ev);
    z->value.Complex[0] = {1, 4};
    z->value.Complex[1] = {3, -2};
    s_object *r = run(S_mean, 0, {z, num1(0), F()});
    // A fatal check, since reading the Complex member is meaningful only for a complex result.
    ASSERT_EQ(r->mode, S_MODE_COMPLEX);
    EXPECT_EQ(r->value.Complex[0].re, 2);
    EXPECT_EQ(r->value.Complex[0].im, 1);
    double na = 0;
    EXPECT_EQ(warning([&] { na = mean(chr({"a"})); }),
              "mean of data of class \"character\" undefined, returning NA");
}

TEST_F(MeanTest, TrimmedMeans) {
    // A tenth of ten values is one from each end, leaving 2 to 9 with the mean 44 / 8 = 5.5.
    EXPECT_EQ(mean(one_to(10), 0.1), 5.5);
    EXPECT_EQ(mean(one_to(10), 0.5), 5.5);
    EXPECT_EQ(mean(num({9, 1, 5}), 0.5), 5);
    // Trimming goes by value, not by position: 0.2 of five values drops -50 and 100, and 1, 2 and
    // 3 average 2.
    EXPECT_EQ(mean(num({100, 1, 2, 3, -50}), 0.2), 2);
    // With trimming, empty data give NA, unlike the NaN of the untrimmed mean.
    EXPECT_TRUE(is_na(mean(num({}), 0.1)));
    EXPECT_TRUE(is_na(mean(num({1, na_double(), 3}), 0.1)));
    // Removal leaves two values, and a tenth of two is less than one, so nothing is trimmed and (1
    // + 3) / 2 = 2.
    EXPECT_EQ(mean(num({1, na_double(), 3}), 0.1, true), 2);
    EXPECT_EQ(error([&] { mean(one_to(10), 0.6); }), "trim>0.5");
    s_object *z = alcvec(S_MODE_COMPLEX, 1, ev);
    EXPECT_EQ(error([&] { run(S_mean, 0, {z, num1(0.1), F()}); }),
              "trimmed mean not allowed for complex data");
}

TEST_F(MeanTest, Medians) {
    EXPECT_EQ(doubles(median(num({3, 1, 2}))), std::vector<double>{2});
    EXPECT_EQ(doubles(median(num({4, 1, 3, 2}))), std::vector<double>{2.5});
    // The middle pair is averaged without 32-bit overflow.
    EXPECT_EQ(doubles(median(ints({2147483647, 2147483647}))), std::vector<double>{2147483647});
    s_object *single = alcvec(S_MODE_REAL, 3, ev);
    single->value.Float[0] = 1.5f;
    single->value.Float[1] = -1.0f;
    single->value.Float[2] = 9.0f;
    s_object *r = median(single);
    ASSERT_EQ(r->mode, S_MODE_REAL);
    EXPECT_EQ(r->value.Float[0], 1.5f);
    EXPECT_TRUE(is_na(median(num({}))->value.Double[0]));
    EXPECT_TRUE(is_na(median(num({1, na_double()}))->value.Double[0]));
    EXPECT_EQ(doubles(median(num({1, na_double(), 5}), true)), std::vector<double>{3});
    EXPECT_EQ(error([&] { median(chr({"a"})); }), "median not defined for mode \"character\"");
}

TEST_F(MeanTest, RemovalOfMissingValues) {
    s_object *x = num({1, na_double(), std::nan(""), 4});
    s_object *r = do_na_out(x, ev);
    EXPECT_EQ(doubles(r), (std::vector<double>{1, 4}));
    s_object *clean = ints({1, 2});
    // Data without missing values come back as the same object, not a copy, so changing the result
    // would change the argument too.
    EXPECT_EQ(do_na_out(clean, ev), clean);
    s_object *text = chr({"a"});
    EXPECT_EQ(do_na_out(text, ev), text);
}

}  // namespace
