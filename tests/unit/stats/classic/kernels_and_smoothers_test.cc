// The classic statistics routines: the vector kernels, ranges and
// transposition, the order statistics and trimmed moments, interpolation,
// lowess, the minimum spanning tree and the interpolating spline.  Numbers
// come from the generators in golden/ (statsmodels, numpy, scipy) or are
// worked by hand; errors are the lines users see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "golden_tables.h"
#include "layer_fixture.h"
#include "single_bits.h"
#include "stats/classic/classic.h"
#include "stats/classic/smoothers.h"
#include "stats/classic/spanning_tree.h"
#include "stats/classic/stem.h"

namespace {

using kelb_test::error_of;

// The tests drive the vector, quantile, trimming, interpolation, smoothing, spanning tree and
// spline routines through entries that take their arguments by address, so even constants are
// named variables. Results are checked against numbers small enough to work by hand or against
// golden files. Golden cases flow from read_golden through a call chosen by the case's kind or
// file, and on to expect_close or a comparison inside the test. Matrices are stored column by
// column, and object numbers in results count from 1. Buffers are often preloaded with a marker
// value, so a slot the routine leaves alone can be told from one it writes.
class KernelsAndSmoothers : public kelb_test::LayerTest {};

using kelb_test::bits;
using kelb_test::from_bits;
using kelb_test::single_na;

TEST_F(KernelsAndSmoothers, SumsProductsAndMoments) {
    const float x[] = {1, 2}, y[] = {3, 4}, five = 5, none = 0;
    const int32_t one = 1, two = 2, zero = 0;
    // The first argument is a starting value that the products are added to: 5 + 1*3 + 2*4 = 16.
    // With a count of zero the start comes back unchanged, as the next check shows.
    EXPECT_EQ(dot_(&five, x, &one, &two, y, &one), 16);
    EXPECT_EQ(dot_(&five, x, &one, &zero, y, &one), 5);
    EXPECT_EQ(dotv_(x, &zero, y), 0);
    EXPECT_EQ(sum_(x, &zero), 0);
    EXPECT_EQ(sumxy_(x, y, &two), 11);
    // An empty sum is 0, but an empty mean has no value and gives NaN without an error. One point
    // has variance 0, not the 0/0 that dividing by n - 1 would produce.
    EXPECT_TRUE(std::isnan(mean_(x, &zero)));
    EXPECT_EQ(var_(x, &one), 0);
    // Sums are held in double: 1e8 + 1 + ... survives where a float sum would not.
    std::vector<float> big(1001, 1.0f);
    // Floats near 1e8 are 8 apart, so adding 1 a thousand times in single precision would leave
    // 1e8. The expected 100001000 is a multiple of 8, hence exact as a float, and can be compared
    // with EXPECT_EQ.
    big[0] = 1e8f;
    const int32_t nb = 1001;
    EXPECT_EQ(sum_(big.data(), &nb), 1e8f + 1000);
    const float v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    const int32_t eight = 8;
    // The mean is 5 and the squared deviations add up to 9 + 1 + 1 + 1 + 0 + 0 + 4 + 16 = 32,
    // divided by n - 1 = 7.
    EXPECT_FLOAT_EQ(var_(v, &eight), 32.0f / 7);
    (void)none;
}

TEST_F(KernelsAndSmoothers, MatrixProducts) {
    // X 2 by 3 (leading dimension 3), Y 3 by 2: Z = X Y and Xt Y.
    const float x[] = {1, 2, 0, 3, 4, 0, 5, 6, 0};
    // The columns of Y are (1, 0, 2) and (0, 1, 1). In X each third number is padding, which a
    // product stepping by 2 rows instead of the leading dimension 3 would read as data.
    const float y[] = {1, 0, 2, 0, 1, 1};
    const int32_t two = 2, three = 3;
    float z[4] = {};
    matp_(x, &two, &three, &three, y, &three, &two, z, &two);
    // Column-major result: 1*1 + 3*0 + 5*2 = 11 and 2*1 + 4*0 + 6*2 = 14 in the first column, then
    // 3 + 5 = 8 and 4 + 6 = 10.
    EXPECT_EQ(std::vector<float>(z, z + 4), (std::vector<float>{11, 14, 8, 10}));
    const float a[] = {1, 2, 3, 4};  // 2 by 2
    float w[4] = {};
    matpt_(a, &two, &two, &two, a, &two, &two, w, &two);
    // With columns (1, 2) and (3, 4) the cross-product holds 1 + 4 = 5, 3 + 8 = 11 twice, and 9 +
    // 16 = 25. A plain product of the matrix with itself would not be symmetric.
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{5, 11, 11, 25}));
}

TEST_F(KernelsAndSmoothers, Ranges) {
    const float x[] = {3, -1, 7}, ten = 10;
    const int32_t three = 3, one = 1, two = 2;
    float lo = 0, hi = 0;
    rangev_(x, &three, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 7);
    // rangec_ widens the range already in lo and hi, so it depends on the rangev_ call before it:
    // 10 lifts the upper end from 7 while -1 stays.
    rangec_(&ten, &one, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 10);
    const float m[] = {4, 5, 99, 6, 8, 99};  // 2 by 2 with leading dimension 3
    const int32_t ld = 3;
    // rangem_ starts afresh, unlike rangec_. If it widened the incoming range, -100 and 100 would
    // survive, and if it ignored the leading dimension, a padding 99 would become the maximum.
    lo = -100, hi = 100;
    rangem_(m, &two, &ld, &two, &lo, &hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 8);
}

TEST_F(KernelsAndSmoothers, ScalingIntoTheUnitInterval) {
    const float x[] = {2, from_bits(single_na), 4, 6, HUGE_VALF, -HUGE_VALF};
    const int32_t six = 6, three = 3;
    float y[6];
    // The range comes from the finite values 2 to 6, so 4 maps to (4 - 2) / (6 - 2) = 0.5.
    // Infinities do not stretch the range; they land on its ends, 1 and 0.
    uscale_(x, &six, y);
    EXPECT_EQ(y[0], 0);
    // A NaN compares unequal to itself, so the bit pattern is compared, which also proves that it
    // is still NA and not some other NaN.
    EXPECT_EQ(bits(y[1]), single_na);
    EXPECT_EQ(y[2], 0.5f);
    EXPECT_EQ(y[3], 1);
    EXPECT_EQ(y[4], 1);
    EXPECT_EQ(y[5], 0);
    // A range of zero width cannot be divided by. The whole vector becomes 0.5, including the NA
    // slot, in contrast to the case above where NA is kept.
    const float flat[] = {3, 3, from_bits(single_na)};
    uscale_(flat, &three, y);
    EXPECT_EQ(std::vector<float>(y, y + 3), (std::vector<float>(3, 0.5f)));
}

// Every shape against the plain transpose, with full and with minimal mark
// arrays (the second follows cycles instead of reading marks).
TEST_F(KernelsAndSmoothers, TranspositionInPlace) {
    // The three mark counts per shape cover one mark, a few, and one for each cell. Single rows
    // and columns are included, where the storage order does not change at all.
    for (int32_t m = 1; m <= 9; m++)
        for (int32_t n = 1; n <= 9; n++)
            for (int32_t iwrk : {1, 3, m * n}) {
                std::vector<float> a(m * n), want(m * n);
                for (int i = 0; i < m * n; i++) a[i] = static_cast<float>(i);
                // Element (r, c) sits at r + m*c before and at c + n*r after. For 2 by 3, the
                // element in row 1, column 2 moves from offset 2 to offset 1.
                for (int r = 0; r < m; r++)
                    for (int c = 0; c < n; c++) want[c + n * r] = a[r + m * c];
                std::vector<int32_t> move(iwrk);
                // iok starts at 7 so that the later check for 0 proves the routine reported
                // success and did not merely leave the variable alone.
                int32_t mn = m * n, iok = 7;
                tranr_(a.data(), &m, &n, &mn, move.data(), &iwrk, &iok);
                EXPECT_EQ(iok, 0);
                EXPECT_EQ(a, want) << m << " by " << n << ", " << iwrk << " marks";
            }
    float x[] = {1, 2, 3, 4, 5, 6};
    // transr_ also swaps the two dimensions, which is why they are writable. The columns (1, 2),
    // (3, 4), (5, 6) become (1, 3, 5) and (2, 4, 6).
    int32_t nrow = 2, ncol = 3;
    transr_(x, &nrow, &ncol);
    EXPECT_EQ(std::vector<float>(x, x + 6), (std::vector<float>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(nrow, 3);
    EXPECT_EQ(ncol, 2);
}

// A moved NaN keeps its pattern (it does not become NA), and so does NA.
TEST_F(KernelsAndSmoothers, TranspositionMovesBitPatterns) {
    const uint32_t nan_bits = 0x7fc01234;
    float x[] = {1, from_bits(nan_bits), from_bits(single_na), 4, 5, 6};
    int32_t nrow = 3, ncol = 2;
    transr_(x, &nrow, &ncol);
    // In the 3 by 2 matrix the second and third elements of column 1 move to offsets 0 + 2*1 = 2
    // and 0 + 2*2 = 4. Comparing bits catches a move that changes the NaN's low bits.
    EXPECT_EQ(bits(x[2]), nan_bits);
    EXPECT_EQ(bits(x[4]), single_na);
}

TEST_F(KernelsAndSmoothers, SampleQuantiles) {
    const float four[] = {1, 2, 3, 4}, five[] = {1, 2, 3, 4, 5};
    const float box[] = {0.75f, 0.5f, 0.25f}, ends[] = {0, 1};
    const int32_t n4 = 4, n5 = 5, n1 = 1, np = 3, two = 2;
    float q[3];
    qantle_(four, &n4, q, box, &np);
    // The expected values fit this rule: when n*p is whole, average that order statistic and the
    // next, otherwise round up. Here 4 * 0.75 = 3 gives (3 + 4) / 2 = 3.5, while below 5 * 0.75 =
    // 3.75 gives the fourth value, 4.
    EXPECT_EQ(std::vector<float>(q, q + 3), (std::vector<float>{3.5f, 2.5f, 1.5f}));
    qantle_(five, &n5, q, box, &np);
    EXPECT_EQ(std::vector<float>(q, q + 3), (std::vector<float>{4, 3, 2}));
    // The count is 1, so the first element alone is the sample and each probability returns it,
    // although the array holds more.
    qantle_(five, &n1, q, box, &np);
    EXPECT_EQ(std::vector<float>(q, q + 3), (std::vector<float>(3, 1)));
    qantle_(five, &n5, q, ends, &two);  // the ends, never a read past them
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[1], 5);
    const float ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, tails[] = {0.1f, 0.9f};
    const int32_t n10 = 10;
    // The products 10 * 0.1 and 10 * 0.9 must count as the whole numbers 1 and 9 to give the
    // averages 1.5 and 9.5, even though neither float probability is an exact decimal.
    qantle_(ten, &n10, q, tails, &two);
    EXPECT_EQ(q[0], 1.5f);
    EXPECT_EQ(q[1], 9.5f);
}

TEST_F(KernelsAndSmoothers, NormalQuantileAndMedian) {
    const float p975 = 0.975f, p025 = 0.025f;
    // The tolerance allows for an approximate quantile; the two probabilities are mirror images
    // about one half, so the results differ in sign.
    EXPECT_NEAR(qnorms_(&p975), 1.959964, 4.5e-4);
    EXPECT_NEAR(qnorms_(&p025), -1.959964, 4.5e-4);
    // The samples are deliberately unsorted and passed as writable arrays. The even one has 2 and
    // 3 in the middle, hence 2.5.
    float odd[] = {5, 1, 3}, even[] = {4, 1, 3, 2}, single[] = {7};
    const int32_t n3 = 3, n4 = 4, n1 = 1;
    EXPECT_EQ(xmedu_(odd, &n3), 3);
    EXPECT_EQ(xmedu_(even, &n4), 2.5f);
    EXPECT_EQ(xmedu_(single, &n1), 7);
}

TEST_F(KernelsAndSmoothers, TrimmedMeansAndVariances) {
    const float x[] = {1, 2, 3, 4, 100};
    const int32_t n5 = 5, n1 = 1, n2 = 2;
    // A fraction alpha*n is cut from each end, with partial weights when it is not whole. For 0.2
    // one point goes from each end: (2 + 3 + 4) / 3 = 3. For 0.1 half a point goes: (0.5 + 2 + 3 +
    // 4 + 50) / 4 = 14.875. At 0.5 the result is the median.
    const std::vector<std::pair<float, float>> means = {{0.2f, 3}, {0.1f, 14.875f}, {0, 22}, {0.5f, 3}};
    for (auto [alpha, want] : means) EXPECT_FLOAT_EQ(trmean_(x, &n5, &alpha), want) << alpha;
    const float forty = 0.4f, zero = 0;
    EXPECT_EQ(trmean_(x, &n1, &forty), 1);
    // Trimming 0.8 of a point from each end leaves weight 0.2 on both values: (0.2 + 0.4) / 0.4 =
    // 1.5.
    EXPECT_EQ(trmean_(x, &n2, &forty), 1.5f);
    // Unlike the input of trmean_ above, this one is out of order and writable. The extremes 1 and
    // 100 must be dropped by size, not by position, to reach 3.
    double u[] = {100, 4, 1, 3, 2};
    const double trim = 0.2;
    EXPECT_EQ(trmnu8_(u, &n5, &trim), 3);
    const float sorted[] = {1, 2, 4, 7, 11, 16, 22, 29};
    const int32_t n8 = 8, n3 = 3;
    EXPECT_FLOAT_EQ(trvar_(sorted, &n8, &zero), var_(sorted, &n8));
    EXPECT_EQ(trvar_(sorted, &n1, &forty), 0);
    // Cutting 1.2 points from each end of three leaves nothing but the middle one, so the variance
    // is 0 instead of a division by zero.
    EXPECT_EQ(trvar_(sorted, &n3, &forty), 0);
    const float alpha = 0.2f;
    // The same eight values as in sorted, in another order. trvaru_ has to put them in order
    // before trimming for the two results to agree.
    float shuffled[] = {16, 1, 29, 4, 11, 2, 22, 7};
    EXPECT_FLOAT_EQ(trvaru_(shuffled, &n8, &alpha), trvar_(sorted, &n8, &alpha));
}

TEST_F(KernelsAndSmoothers, ErrorLines) {
    const float x[] = {1, 2}, bad = -0.1f, half = 0.5f, zero = 0, one = 1;
    float y[2];
    double d[] = {1, 2};
    // mn is 5 while m*n is 6, which is the mismatch that the tranr_ case needs.
    int32_t m = 2, n = 3, mn = 5, iwrk = 1, iok;
    const int32_t neg = -1, z = 0, two = 2;
    const double badd = 0.6;
    // The lambdas capture by reference, so the locals above must outlive the loop below. trvaru_
    // with a bad alpha reports under trvar's name, but checks its length under its own.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { dotv_(x, &neg, x); }, "dotv: number of items < 0"},
        {[&] { sum_(x, &neg); }, "sum: no. of items < 0"},
        {[&] { sumxy_(x, x, &neg); }, "sumxy: no. of items < 0"},
        {[&] { mean_(x, &neg); }, "mean: Number of items < 0"},
        {[&] { var_(x, &neg); }, "var: no. of items < 0"},
        {[&] { tranr_(y, &m, &n, &mn, &iok, &iwrk, &iok); }, "bad input values"},
        {[&] { const float nas[] = {from_bits(single_na), HUGE_VALF}; uscale_(nas, &two, y); },
         "narang: vector of all missing values or infinities"},
        {[&] { qantle_(x, &neg, y, x, &two); }, "qantle: number of items < 0"},
        {[&] { qnorms_(&zero); }, "qnorms: Probability out of range (0,1)"},
        {[&] { qnorms_(&one); }, "qnorms: Probability out of range (0,1)"},
        {[&] { float w[] = {1}; xmedu_(w, &z); }, "xmedu: too few points"},
        {[&] { trmean_(x, &two, &bad); }, "trmean: Trimming parameter must be between 0 and .5 inclusive"},
        {[&] { trmean_(x, &z, &half); }, "trmean: Number of points not positive"},
        {[&] { trmnu8_(d, &two, &badd); }, "trmnu: TRIM out of range"},
        {[&] { const double tenth = 0.1; trmnu8_(d, &z, &tenth); },
         "trmnu: Number of points not positive"},
        {[&] { trvar_(x, &two, &half); }, "trvar: alpha must be positive and less than .5"},
        {[&] { trvar_(x, &z, &zero); }, "trvar: must be at least 1 point"},
        {[&] { float w[] = {1, 2}; trvaru_(w, &two, &half); }, "trvar: alpha must be positive and less than .5"},
        {[&] { float w[] = {1, 2}; trvaru_(w, &z, &zero); }, "trvaru: length not positive"},
        {[&] {
             // The negative count has to be refused before anything else is looked at, so one zero
             // serves for many unrelated arguments.
             float w[] = {1};
             const int32_t f = 0, unit = 1;
             stems_(w, &neg, &unit, &f, &f, &f, &one, &f, &f, &f, &f, &one, &f, &f);
         },
         "stems: n less than zero"},
        {[&] {
             const int32_t f = 0, unit = 1;
             stemw_(x, &neg, &unit, &f, &f, &f, &f, &f, &f, &f);
         },
         "stemw: n less than zero"},
    };
    rtl_test::captured_output cap;
    for (const auto &[call, message] : cases) {
        // The text is expected through error_of, and standard error must stay empty after each
        // call. Taking the captured text each time keeps one case from spoiling the next.
        EXPECT_EQ(error_of(ev, call), message);
        EXPECT_EQ(cap.take_err(), "");
    }
}

// ---- references ----------------------------------------------------------------

// The cases of golden/<name>.
std::vector<kelb_test::golden_case> read_golden(const std::string &name) {
    return kelb_test::read_keyed_golden("tests/unit/stats/classic/golden/" + name);
}

void expect_close(const std::vector<double> &got, const std::vector<double> &want, double tol,
                  const std::string &what) {
    // A fatal assertion returns from this helper, not from the test that called it, so later cases
    // still run. It also keeps the loop from indexing past the shorter vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        if (std::isnan(want[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << what << " [" << i << "]";
            continue;
        }
        // The tolerance is relative above magnitude 1 and absolute below it: with 1e-12, a value
        // of 50 may be off by 5e-11, but 0.001 still by 1e-12.
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " [" << i << "]";
    }
}

TEST_F(KernelsAndSmoothers, AgainstReferences) {
    const auto cases = read_golden("smoothers.txt");
    // A short or empty golden file would otherwise let the loop pass without testing anything.
    ASSERT_GE(cases.size(), 15u);
    for (const auto &c : cases) {
        const auto &x = c.vec.at("x:");
        const auto &want = c.vec.at("want:");
        const int32_t n = static_cast<int32_t>(x.size());
        if (c.kind == "lowess") {
            const double f = std::stod(c.head[0]), delta = std::stod(c.head[2]);
            const int32_t iter = std::stoi(c.head[1]);
            std::vector<double> ys(n), rw(n), res(n);
            lowess8_(x.data(), c.vec.at("y:").data(), &n, &f, &iter, &delta, ys.data(), rw.data(),
                     res.data());
            // The plain fit agrees to rounding; after robustness passes the
            // reference differs by up to 1.1e-8 on the narrow-span sample with
            // many ties (a convention of its weights), so those are held to 1e-7.
            expect_close(ys, want, iter == 0 ? 1e-12 : 1e-7, "lowess f " + c.head[0] + " iter " + c.head[1]);
        } else if (c.kind == "approx") {
            const auto &xout = c.vec.at("xout:");
            const int32_t m = static_cast<int32_t>(xout.size()), rule = std::stoi(c.head[0]);
            // A negative f asks for linear interpolation; values from 0 to 1 select the step rule
            // tried in the next test.
            const double f = -1;
            std::vector<double> yout(m);
            std::vector<int32_t> ord(m);
            approx8_(x.data(), c.vec.at("y:").data(), &n, xout.data(), &m, &rule, &f, yout.data(),
                     ord.data());
            expect_close(yout, want, 1e-12, "approx rule " + c.head[0]);
        } else {
            // trmnu8_ gets a writable copy because the golden vector is const. Any kind other than
            // lowess and approx ends up in this branch.
            std::vector<double> u = x;
            const double trim = std::stod(c.head[0]);
            expect_close({trmnu8_(u.data(), &n, &trim)}, want, 1e-12, "trimmed mean " + c.head[0]);
        }
    }
}

// The worked cases of the step rules and ties.
TEST_F(KernelsAndSmoothers, StepInterpolationAndTies) {
    const double x[] = {1, 2, 3}, y[] = {10, 20, 40}, xout[] = {2.5};
    const int32_t n = 3, m = 1, rule = 1;
    int32_t ord;
    double yout;
    // The point 2.5 lies between y values 20 and 40, and f weights the right one: (1 - f) * 20 + f
    // * 40 gives 20, 40 and 30.
    for (auto [f, want] : std::vector<std::pair<double, double>>{{0, 20}, {1, 40}, {0.5, 30}}) {
        approx8_(x, y, &n, xout, &m, &rule, &f, &yout, &ord);
        EXPECT_EQ(yout, want) << f;
    }
    const double tx[] = {1, 2, 2, 3}, ty[] = {1, 2, 4, 5}, two[] = {2}, lin = -1;
    const int32_t n4 = 4;
    // Two points share x = 2, with y values 2 and 4. The first is returned, not the last and not
    // their mean 3.
    approx8_(tx, ty, &n4, two, &m, &rule, &lin, &yout, &ord);
    EXPECT_EQ(yout, 2);
}

TEST_F(KernelsAndSmoothers, LowessEdgeCases) {
    const double f = 2.0 / 3, zero = 0;
    const int32_t one = 1, three = 3, n = 5;
    double ys[5], rw[5] = {-1, -1, -1, -1, -1}, res[5] = {-1, -1, -1, -1, -1};
    const double y1[] = {4.5};
    // One point is its own fit. The weights keep their -1 although three robustness passes were
    // asked for, so a caller cannot count on them being filled here.
    lowess8_(y1, y1, &one, &f, &three, &zero, ys, rw, res);
    EXPECT_EQ(ys[0], 4.5);
    EXPECT_EQ(rw[0], -1);
    // All x equal: the mean of y, no slope.
    const double same[] = {2, 2, 2, 2, 2}, y[] = {1, 2, 3, 4, 10};
    const int32_t none = 0;
    lowess8_(same, y, &n, &f, &none, &zero, ys, rw, res);
    for (double v : ys) EXPECT_DOUBLE_EQ(v, 4);
    EXPECT_EQ(rw[0], -1);  // not written without robustness passes
    // A delta past the range fits the two ends and joins them.
    const double xs[] = {0, 1, 2, 3, 4}, ys_line[] = {0, 5, 1, 7, 4}, wide = 10;
    lowess8_(xs, ys_line, &n, &f, &none, &wide, ys, rw, res);
    for (int i = 1; i < 4; i++) EXPECT_NEAR(ys[i], ys[0] + (ys[4] - ys[0]) * i / 4, 1e-12);
}

}  // namespace

namespace {

// The tree's edges and length against scipy's minimum spanning tree, and
// both orderings permutations of the points.
TEST_F(KernelsAndSmoothers, SpanningTreeAgainstReference) {
    int cases = 0;
    for (const auto &c : read_golden("spanning_tree.txt")) {
        int32_t n = std::stoi(c.head[0]), p = std::stoi(c.head[1]);
        std::vector<float> x(c.vec.at("x:").begin(), c.vec.at("x:").end());
        std::set<std::pair<int, int>> want;
        const auto &edges = c.vec.at("edges:");
        // Edges are stored as flat pairs with the smaller point first, since the computed edges
        // are put in that order before the sets are compared.
        for (size_t e = 0; e + 1 < edges.size(); e += 2)
            want.insert({static_cast<int>(edges[e]), static_cast<int>(edges[e + 1])});
        const double length = c.vec.at("length:")[0];
        std::vector<float> w(3 * n), plane(2 * n);
        std::vector<int32_t> iw(5 * n), order(2 * n);
        mstree_(&p, &n, x.data(), w.data(), iw.data(), order.data(), plane.data());
        std::set<std::pair<int, int>> got;
        double total = 0;
        // Entry k - 1 of iw names the point that k is joined to. The n - 1 edges use all entries
        // but the last, which must be 0.
        for (int k = 1; k < n; k++) {
            const int to = iw[k - 1];
            got.insert({std::min(k, to), std::max(k, to)});
            double s = 0;
            for (int m = 0; m < p; m++) {
                // Coordinates are stored point by point, p at a time, and both k and to count from
                // 1. The subtraction is between floats, so the total is compared to 2e-6 of the
                // length and not to double precision.
                const double d = x[(k - 1) * p + m] - x[(to - 1) * p + m];
                s += d * d;
            }
            total += std::sqrt(s);
        }
        EXPECT_EQ(iw[n - 1], 0);
        EXPECT_EQ(got, want) << n << " points";
        EXPECT_NEAR(total, length, 2e-6 * length);
        // Both orderings are permutations of the points.
        for (int half = 0; half < 2; half++) {
            std::vector<int32_t> o(order.begin() + half * n, order.begin() + (half + 1) * n);
            std::sort(o.begin(), o.end());
            for (int k = 0; k < n; k++) EXPECT_EQ(o[k], k + 1);
        }
        ++cases;
    }
    EXPECT_EQ(cases, 4);
}

// The worked example: three points on a line at 0, 1 and 3.
TEST_F(KernelsAndSmoothers, SpanningTreeOfThreePoints) {
    const float x[] = {0, 1, 3};
    const int32_t p = 1, n = 3;
    float w[9], plane[6];
    int32_t iw[15], order[6];
    mstree_(&p, &n, x, w, iw, order, plane);
    EXPECT_EQ(std::vector<int32_t>(iw, iw + 3), (std::vector<int32_t>{2, 3, 0}));
    // The first half runs along the chain from point 3 to point 1, and the second half starts at
    // the middle point.
    EXPECT_EQ(std::vector<int32_t>(order, order + 6), (std::vector<int32_t>{3, 2, 1, 2, 1, 3}));
    // The plane holds (x, y) pairs: (-1, 0), (0, 0) and (2, 0). Point 2 is at the origin, and the
    // edge lengths 1 and 2 are kept.
    EXPECT_EQ(std::vector<float>(plane, plane + 6), (std::vector<float>{-1, 0, 0, 0, 2, 0}));
}

}  // namespace

namespace {

// The spline's curve against scipy's CubicSpline, natural and periodic,
// evaluated from its pieces at the abscissae the routine chose.
TEST_F(KernelsAndSmoothers, SplineAgainstReference) {
    int cases = 0;
    for (const auto &k : read_golden("spline.txt")) {
        std::vector<float> x(k.vec.at("x:").begin(), k.vec.at("x:").end());
        std::vector<float> y(k.vec.at("y:").begin(), k.vec.at("y:").end());
        const auto &pieces = k.vec.at("pieces:");
        const int32_t m = static_cast<int32_t>(x.size()), periodic = k.head[0] == "periodic" ? -1 : 0;
        const int32_t nint = 60;
        // nmax goes in as the capacity of xo and yo and comes back as the number of points
        // written, so it must be set again for each case.
        int32_t nmax = 2 * nint;
        std::vector<float> d(m + 1), e(m + 1), xo(nmax), yo(nmax);
        const float boundary = 0;
        spline_(x.data(), y.data(), &m, d.data(), e.data(), &boundary, &periodic, &x[0], &x[m - 1], &nint,
                xo.data(), yo.data(), &nmax);
        ASSERT_GE(nmax, nint - m) << k.head[0];
        ASSERT_LT(nmax, 2 * nint);
        double scale = 0;
        for (float v : y) scale = std::max(scale, std::fabs(static_cast<double>(v)));
        for (int32_t q = 0; q < nmax; q++) {
            const double v = xo[q];
            // A value equal to an inner knot stays with the piece on its left, and the bound m - 2
            // keeps the right end in the last piece. Each piece has four coefficients, highest
            // power first, in the distance t from its left knot.
            long i = 0;
            while (i < m - 2 && v > x[i + 1]) i++;
            const double t = v - x[i];
            const double *c = &pieces[4 * i];
            const double want = ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
            EXPECT_NEAR(yo[q], want, 5e-6 * scale) << k.head[0] << " " << m << " points at " << v;
        }
        // From the right end to the left, the first data point last.
        EXPECT_EQ(xo[nmax - 1], x[0]);
        EXPECT_EQ(xo[0], x[m - 1]);
        ++cases;
    }
    EXPECT_EQ(cases, 6);
}

// The worked example: (0, 0), (1, 1), (2, 0), nine points, natural.
TEST_F(KernelsAndSmoothers, SplineOfThreePoints) {
    const float x[] = {0, 1, 2}, y[] = {0, 1, 0}, zero = 0, lo = 0, hi = 2;
    const int32_t m = 3, no = 0, nint = 9;
    int32_t nmax = 18;
    float d[4], e[4], xo[18], yo[18];
    spline_(x, y, &m, d, e, &zero, &no, &lo, &hi, &nint, xo, yo, &nmax);
    ASSERT_EQ(nmax, 9);
    EXPECT_EQ(xo[0], 2);
    // Nine points over 0 to 2 are 0.25 apart and run downwards, so index 4 is at 1, index 2 at 1.5
    // and index 6 at 0.5. On the first piece the curve is 1.5 t - 0.5 t^3, which at 0.5 is 0.75 -
    // 0.0625 = 0.6875.
    EXPECT_EQ(yo[4], 1);
    EXPECT_EQ(yo[2], 0.6875f);  // at 1.5, the mirror of 0.5
    EXPECT_EQ(yo[6], 0.6875f);
}

}  // namespace
