// The FAST-MCD kernels and the driver's refusals: sums of squares and
// products, selection with its permutation, the sorts, the breakdown
// value, the univariate windows with their ties, the exact-fit collection,
// the store routine and the status codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/robust/fast_mcd.h"
#include "stats/robust/mcd_kernels.h"

namespace {

// The table must start at zero because vexaladmit_ adds each row into it; only after the last row
// does vexalcovar_ turn it into moments. Here the deviations from the mean (2, 4) are (-1, -2) and
// (1, 2), so their products sum to 2, 4 and 8, divided by m - 1 = 1.
TEST(McdKernels, SumsOfProductsGiveMeanAndCovariance) {
    const int32_t p = 2, p1 = 3, m = 2;
    std::vector<double> sscp(9, 0), cov(4), mean(2), sd(2);
    const double a[2] = {1, 2}, b[2] = {3, 6};
    vexaladmit_(a, &p, &p1, sscp.data());
    vexaladmit_(b, &p, &p1, sscp.data());
    vexalcovar_(&m, &p, &p1, sscp.data(), cov.data(), mean.data(), sd.data());
    EXPECT_EQ(mean, (std::vector<double>{2, 4}));
    EXPECT_EQ(cov, (std::vector<double>{2, 4, 4, 8}));
    EXPECT_DOUBLE_EQ(sd[0], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(sd[1], std::sqrt(8.0));
    // A constant variable has sd 0, also when rounding makes its variance negative.
    std::vector<double> s2(9, 0);
    for (double v : {0.1, 0.1, 0.1}) {
        const double r[2] = {v, v * 3};
        vexaladmit_(r, &p, &p1, s2.data());
    }
    const int32_t three = 3;
    // The arrays still hold the results of the first part, so exact zeros in sd also show that
    // both entries are rewritten.
    vexalcovar_(&three, &p, &p1, s2.data(), cov.data(), mean.data(), sd.data());
    EXPECT_EQ(sd[0], 0);
    EXPECT_EQ(sd[1], 0);
}

TEST(McdKernels, SelectionSortsAndCounts) {
    std::vector<double> a = {5, 1, 4, 2};
    std::vector<int32_t> idx(4);
    const int32_t n = 4, k = 2;
    // The k-th smallest value is returned, and the first k entries of idx name, counting from 1,
    // where the k smallest stood in the input: 1 at position 2, 2 at position 4. Their order among
    // themselves is left open, hence the sort before comparing.
    EXPECT_EQ(vexalfindq_(a.data(), &n, &k, idx.data()), 2);
    std::vector<int32_t> first(idx.begin(), idx.begin() + 2);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int32_t>{2, 4}));
    std::vector<double> d = {3, -1, 2, 2, 9, 0};
    const int32_t nd = 6;
    vexalshsort_(d.data(), &nd);
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
    std::vector<int32_t> i = {4, 1, 3}, one = {7};
    const int32_t ni = 3, n1 = 1, n0 = 0;
    vexalishsort_(i.data(), &ni);
    // Lengths one and zero must return without touching the element.
    vexalishsort_(one.data(), &n1);
    vexalishsort_(one.data(), &n0);
    EXPECT_EQ(i, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(one[0], 7);
    struct breakdown_case {
        int32_t h, n, p, percent;
    };
    // The percentages agree with 100 * min(h - p, n - h + 1) / n: min(1, 8), min(7, 2) and min(4,
    // 5) out of 10. A small h is limited by the first term, a large one by the second.
    for (const auto &c : std::vector<breakdown_case>{{3, 10, 2, 10}, {9, 10, 2, 20}, {6, 10, 2, 40}}) {
        EXPECT_EQ(vexalnbreak_(&c.h, &c.n, &c.p), c.percent) << c.h;
    }
    // The result is compared with exactly -1, not just nonzero. The negative odd value matters
    // because -3 % 2 is -1 in C++, which a test for remainder 1 would miss.
    for (int32_t v : {-3, 7}) EXPECT_EQ(vexalodd_(&v), -1);
    for (int32_t v : {0, -4}) EXPECT_EQ(vexalodd_(&v), 0);
}

TEST(McdKernels, UnivariateWindowsAndTheirTies) {
    struct window_case {
        std::vector<double> y;
        int32_t h;
        // ssmin is the sum of squares about the window's own mean: for 1, 2, 3 it is 1 + 0 + 1 =
        // 2.
        double loc, ssmin;
    };
    const double factor = 2;
    for (const auto &c : std::vector<window_case>{
             {{1, 2, 3, 10, 11}, 3, 2, 2},       // the first window
             {{0, 1, 5, 6}, 2, 0.5, 0.5},        // two tied windows: the first
             {{0, 1, 2, 3}, 2, 1.5, 0.5},        // three tied windows: the second
             {{1, 2, 4}, 3, 7.0 / 3, 14.0 / 3},  // h = n: one window
         }) {
        // There are n - h + 1 windows of h neighbours, and the work arrays hold one entry for
        // each: 5 - 3 + 1 = 3 in the first case. The y values are listed in ascending order, so
        // neighbours in the array are neighbours in value.
        const int32_t n = static_cast<int32_t>(c.y.size()), len = n - c.h + 1;
        std::vector<double> sums(len), aw(len), aw2(len);
        double scale = 0;
        vexalmcduni_(c.y.data(), &n, &c.h, sums.data(), &scale, aw.data(), aw2.data(), &factor, &len);
        // The location comes back in the first element of sums, which otherwise serves as work
        // space.
        EXPECT_DOUBLE_EQ(sums[0], c.loc);
        EXPECT_DOUBLE_EQ(scale, factor * std::sqrt(c.ssmin / c.h));
    }
}

TEST(McdKernels, ObservationsOnAHyperplaneAndTheWayBack) {
    // x2 = 1 for rows 1, 2, 4; row 3 lies exactly 1e-7 away, which is off.
    const int32_t n = 4, p = 2, p1 = 3, ld = 50, ld1 = 51;
    std::vector<double> x = {0, 2, 5, 7, 1, 1, 1 + 1e-7, 1}, z = {0, 1}, mean = {0, 1}, d(4);
    vexaldis_(x.data(), z.data(), d.data(), &n, &p, &n, &p, mean.data());
    // Subtracting 1 from the stored 1 + 1e-7 leaves a rounding error, so the distance is set by
    // hand to hit the cutoff exactly.
    d[2] = 1e-7;
    std::vector<double> sscp(9), row(2), cov(4), m(2), sd(2);
    std::vector<int32_t> w(4, -1);
    int32_t count = -1;
    vexalexact_(&count, &n, d.data(), z.data(), &ld, &ld1, &p, sscp.data(), row.data(), x.data(), &n, cov.data(),
                m.data(), sd.data(), &p1, w.data());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(w, (std::vector<int32_t>{1, 1, 0, 1}));
    // Only the three rows on the plane enter the mean: (0 + 2 + 7) / 3 = 3. With row 3 it would be
    // 3.5.
    EXPECT_DOUBLE_EQ(m[0], 3);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(sd[1], 0);
    // Standardising and transforming back restores x.
    const std::vector<double> med = {2, 1}, mad = {3, 0.5};
    std::vector<double> y = x;
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 4; i++) y[i + 4 * j] = (y[i + 4 * j] - med[j]) / mad[j];
    // An identity covariance and zero mean in standardised units must come back as the squared
    // mads on the diagonal, 3 * 3 and 0.5 * 0.5, and as the medians.
    std::vector<double> c2 = {1, 0, 0, 1}, m2 = {0, 0};
    transfo_(c2.data(), m2.data(), y.data(), med.data(), mad.data(), &p, &n);
    for (int e = 0; e < 8; e++) EXPECT_NEAR(y[e], x[e], 1e-15);
    EXPECT_EQ(m2, med);
    EXPECT_EQ(c2, (std::vector<double>{9, 0, 0, 0.25}));
}

// Each store goes into slot 1 and moves the earlier solution to slot 2, even though the second
// objective, 40, is larger than the first, 30.
TEST(McdKernels, AHyperplaneSolutionTakesSlotOne) {
    const int32_t p = 1, nvar2 = 2500, nvar = 50, five = 5, rows = 50, s = 2;
    std::vector<double> ctab(50 * 2500, 0), mtab(50 * 50, 1000000), itab(100, 1e26);
    const double cov1 = 4, mean1 = 1, cov2 = 9, mean2 = 3;
    const int32_t t1 = 1, t2 = 2, c1 = 30, c2 = 40;
    vexalstore1_(&p, ctab.data(), mtab.data(), &nvar2, &nvar, &five, &cov1, &mean1, &t1, &rows, &s, itab.data(), &c1);
    vexalstore1_(&p, ctab.data(), mtab.data(), &nvar2, &nvar, &five, &cov2, &mean2, &t2, &rows, &s, itab.data(), &c2);
    // Subset 2's slots are rows 11..20; its trials and objectives plane 2 of the table.
    EXPECT_EQ(mtab[10], 3);
    EXPECT_EQ(mtab[11], 1);
    EXPECT_EQ(ctab[10], 9);
    EXPECT_EQ(ctab[11], 4);
    // Each subset takes 20 entries of itab, ten trial numbers and then ten objectives, so subset 2
    // has its trials from offset 20 and its objectives from 30.
    EXPECT_EQ(itab[20], 2);
    EXPECT_EQ(itab[30], 40);
    EXPECT_EQ(itab[31], 30);
    EXPECT_EQ(mtab[0], 1000000);  // subset 1 untouched
}

TEST(McdKernels, StatusCodesOfTheDriver) {
    struct status_case {
        int32_t n, p, h, lwork, status, count;
    };
    // The first case has p = 51, one above the reported 50; the second has n = 10 against a work
    // length of 9, which is the count reported.
    for (const auto &c : std::vector<status_case>{{60, 51, 40, 60, -2, 50}, {10, 2, 6, 9, -1, 9}}) {
        const int64_t np = static_cast<int64_t>(c.n) * c.p;
        // The outputs start at -1 so that the checks below can tell an untouched array from a
        // computed one.
        std::vector<double> x(np, 1), rawcov(c.p * c.p, -1), center(c.p, -1), coef(5 * c.p), cov(c.p * c.p),
            dw(5 * c.n);
        std::vector<int32_t> best(c.h), weights(c.n, -1), iw(3 * c.n);
        double det = -1;
        int32_t status = 0, count = 0, nsamp = 500;
        vexalfastmcd_(x.data(), &c.n, &c.p, &c.h, &nsamp, rawcov.data(), center.data(), best.data(), &det,
                      weights.data(), &status, coef.data(), &count, cov.data(), &c.lwork, iw.data(), iw.data() + c.n,
                      iw.data() + 2 * c.n, dw.data(), dw.data() + c.n, dw.data() + 2 * c.n, dw.data() + 3 * c.n,
                      dw.data() + 4 * c.n);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(count, c.count);
        // A refusal must leave the results as the caller passed them.
        EXPECT_EQ(det, -1);
        EXPECT_EQ(weights[0], -1);
    }
    // h = n: only the determinant of the classical covariance.
    const int32_t n = 4, p = 2, h = 4, nsamp = 500;
    // The rows are the corners of the unit square. Each variable has squared deviations 4 * 0.25 =
    // 1, divided by n - 1 = 3.
    std::vector<double> x = {0, 1, 0, 1, 0, 0, 1, 1}, rawcov(4, -1), center(2, -1), coef(10), cov(4), dw(20);
    std::vector<int32_t> best(4), weights(4, -1), iw(12);
    double det = 0;
    int32_t status = 0, count = 0;
    vexalfastmcd_(x.data(), &n, &p, &h, &nsamp, rawcov.data(), center.data(), best.data(), &det, weights.data(),
                  &status, coef.data(), &count, cov.data(), &n, iw.data(), iw.data() + 4, iw.data() + 8, dw.data(),
                  dw.data() + 4, dw.data() + 8, dw.data() + 12, dw.data() + 16);
    EXPECT_NEAR(det, 1.0 / 9, 1e-15);  // variances 1/3, covariance 0
    EXPECT_EQ(status, 0);
    // The centre is left unfilled on this path; the classical mean would have been 0.5.
    EXPECT_EQ(center[0], -1);
}

}  // namespace
