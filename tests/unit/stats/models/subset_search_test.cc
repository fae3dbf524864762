// The subset-search factorisation and record at the edges the searches
// lean on: a zero weight and zero entries, the order of the rows, moves
// that undo each other, a copied column under the tolerances, ties, the
// duplicate test of the record, the range codes, the sort and the guard
// that stops a stepwise search whose step record is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/models/subset_search.h"

namespace {

// A factorisation of np columns built from rows (each np values) and responses.
struct factor {
    int32_t np, ntri;
    std::vector<double> d, tri, proj, tol, rss, work;
    std::vector<int32_t> posvar;
    double sse = 0;
    explicit factor(int32_t n)
        : np(n), ntri(n * (n - 1) / 2), d(n), tri(ntri > 0 ? ntri : 1), proj(n), tol(n), rss(n), work(3 * n),
          posvar(n) {
        int32_t ier;
        swclear_(&np, &ntri, d.data(), tri.data(), proj.data(), &sse, &ier);
        for (int32_t i = 0; i < n; i++) posvar[i] = i;
    }
    void include(std::vector<double> row, double y, double w = 1) {
        int32_t ier;
        swinclud_(&np, &ntri, &w, row.data(), &y, d.data(), tri.data(), proj.data(), &sse, &ier);
        ASSERT_EQ(ier, 0);
    }
    void finish(double eps = 1e-10) {
        int32_t ier;
        swtolset_(&np, &ntri, d.data(), tri.data(), &eps, tol.data(), work.data(), &ier);
        swss_(&np, d.data(), proj.data(), &sse, rss.data(), &ier);
    }
    int32_t move(int32_t from, int32_t to) {
        int32_t ier;
        swvmove_(&np, &ntri, posvar.data(), d.data(), tri.data(), proj.data(), rss.data(), &from, &to, tol.data(),
                 &ier);
        return ier;
    }
};

const std::vector<std::vector<double>> rows = {
    {1, 0.5, 2, 1}, {1, 1.5, 0, 3}, {1, 2, 1, 2}, {1, 3, 5, 0.5}, {1, 4, 2, 2}, {1, 5.5, 3, 1}, {1, 6, 1, 4}};
const std::vector<double> ys = {1.2, 2.9, 3.1, 4.8, 5.2, 7.1, 6.4};

void near_all(const std::vector<double> &a, const std::vector<double> &b, double tol) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], b[i], tol * (1 + std::fabs(b[i]))) << i;
}

TEST(SubsetFactor, ZeroWeightAndZeroEntriesLeaveTheFactorisationAlone) {
    factor f(4);
    for (size_t i = 0; i < rows.size(); i++) f.include(rows[i], ys[i]);
    const factor before = f;
    f.include({1, 9, 9, 9}, 100, 0);
    EXPECT_EQ(f.d, before.d);
    EXPECT_EQ(f.tri, before.tri);
    EXPECT_EQ(f.sse, before.sse);
    // A row whose first two entries are zero leaves rows 1 and 2 alone
    // (the first five elements of the triangle) and changes the others.
    f.include({0, 0, 1, 2}, 1);
    EXPECT_EQ(std::vector<double>(f.d.begin(), f.d.begin() + 2), std::vector<double>(before.d.begin(), before.d.begin() + 2));
    EXPECT_EQ(std::vector<double>(f.tri.begin(), f.tri.begin() + 5), std::vector<double>(before.tri.begin(), before.tri.begin() + 5));
    EXPECT_NE(f.d[2], before.d[2]);
    EXPECT_NE(f.tri[5], before.tri[5]);
}

TEST(SubsetFactor, RowOrderLeavesTheFitAlone) {
    factor a(4), b(4);
    for (size_t i = 0; i < rows.size(); i++) a.include(rows[i], ys[i]);
    for (size_t i = rows.size(); i-- > 0;) b.include(rows[i], ys[i]);
    a.finish();
    b.finish();
    near_all(a.rss, b.rss, 1e-12);
    // The rotations differ with the order, but a unit triangle with its
    // multipliers is unique for a full-rank design: both agree to rounding.
    near_all(a.tri, b.tri, 1e-12);
}

TEST(SubsetFactor, MovesThatUndoEachOtherRestoreTheOrderAndTheSums) {
    factor f(4);
    for (size_t i = 0; i < rows.size(); i++) f.include(rows[i], ys[i]);
    f.finish();
    const factor before = f;
    EXPECT_EQ(f.move(3, 3), 0);
    EXPECT_EQ(f.tri, before.tri);
    EXPECT_EQ(f.move(2, 4), 0);
    EXPECT_EQ(f.posvar, (std::vector<int32_t>{0, 2, 3, 1}));
    EXPECT_NEAR(f.rss[3], before.rss[3], 1e-12);  // the full fit is the same fit
    EXPECT_EQ(f.move(4, 2), 0);
    EXPECT_EQ(f.posvar, before.posvar);
    near_all(f.rss, before.rss, 1e-10);
    // The range codes: from outside, to outside, both.
    EXPECT_EQ(f.move(0, 2), 4);
    EXPECT_EQ(f.move(2, 5), 8);
    EXPECT_EQ(f.move(9, -1), 12);
}

TEST(SubsetFactor, ACopiedColumnGainsAndCostsNothing) {
    // Column 3 copies column 2.
    factor f(4);
    for (size_t i = 0; i < rows.size(); i++) f.include({rows[i][0], rows[i][1], rows[i][1], rows[i][3]}, ys[i]);
    f.finish();
    EXPECT_LT(f.d[2], 1e-20);
    int32_t first = 3, last = 4, jmax, jmin, ier;
    double smax, smin;
    std::vector<double> ss(4), sxx(4), sxy(4);
    swadd1_(&f.np, &f.ntri, f.d.data(), f.tri.data(), f.proj.data(), &first, &last, f.tol.data(), ss.data(),
            sxx.data(), sxy.data(), &smax, &jmax, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(ss[2], 0);
    EXPECT_EQ(jmax, 4);
    first = 2;
    swdrop1_(&f.np, &f.ntri, f.d.data(), f.tri.data(), f.proj.data(), &first, &last, f.tol.data(), ss.data(),
             sxx.data(), &smin, &jmin, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(ss[2], 0);
    EXPECT_EQ(smin, 0);
    EXPECT_EQ(jmin, 3);
}

TEST(SubsetFactor, TiesGoToTheFirstPosition) {
    // Two orthogonal columns through the origin that fit y equally.
    factor f(2);
    f.include({1, 0}, 1);
    f.include({0, 1}, 1);
    f.finish(1e-12);
    int32_t first = 1, last = 2, j, ier;
    double s;
    std::vector<double> ss(2), a(2), b(2);
    swadd1_(&f.np, &f.ntri, f.d.data(), f.tri.data(), f.proj.data(), &first, &last, f.tol.data(), ss.data(),
            a.data(), b.data(), &s, &j, &ier);
    EXPECT_EQ(ss, (std::vector<double>{1, 1}));
    EXPECT_EQ(j, 1);
    swdrop1_(&f.np, &f.ntri, f.d.data(), f.tri.data(), f.proj.data(), &first, &last, f.tol.data(), ss.data(),
             a.data(), &s, &j, &ier);
    EXPECT_EQ(ss, (std::vector<double>{1, 1}));
    EXPECT_EQ(j, 1);
}

TEST(SubsetFactor, RangeCodesAreBitSums) {
    factor f(3);
    struct row {
        int32_t first, last, ntri, code;
    } cases[] = {{4, 4, 3, 1 + 8}, {3, 2, 3, 2}, {0, 3, 3, 4}, {1, 3, 2, 16}, {2, 9, 3, 8}};
    for (const row &c : cases) {
        int32_t first = c.first, last = c.last, ntri = c.ntri, j = -1, ier;
        double s = -1;
        std::vector<double> ss(9), a(9), b(9);
        swadd1_(&f.np, &ntri, f.d.data(), f.tri.data(), f.proj.data(), &first, &last, f.tol.data(), ss.data(),
                a.data(), b.data(), &s, &j, &ier);
        EXPECT_EQ(ier, c.code) << c.first << " " << c.last;
        EXPECT_EQ(s, 0);
        EXPECT_EQ(j, 0);
    }
}

TEST(SubsetRecord, DuplicatesWithinTheMarginAreRecordedOnce) {
    int32_t np = 3, maxsize = 2, nkeep = 3, ir = 2, il = 3, ier;
    std::vector<double> bound(2), best(6), rss = {10, 8};
    std::vector<int32_t> set(9), posvar = {0, 1, 2};
    swinitr_(&np, &maxsize, &nkeep, bound.data(), best.data(), &ir, set.data(), &il, posvar.data(), rss.data(), &ier,
             nullptr);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(best, (std::vector<double>{10, 8, 1e35, 1e35, 1e35, 1e35}));
    int32_t k = 2;
    std::vector<int32_t> again = {1, 0};  // the same variables in another order
    double ssq = 8.0004;
    swreport_(&k, &ssq, bound.data(), &maxsize, best.data(), &ir, &nkeep, set.data(), &il, again.data());
    EXPECT_EQ(best[3], 1e35);
    std::vector<int32_t> other = {0, 3};
    ssq = 7;
    swreport_(&k, &ssq, bound.data(), &maxsize, best.data(), &ir, &nkeep, set.data(), &il, other.data());
    EXPECT_EQ(best[1], 7);
    EXPECT_EQ(best[3], 8);
    EXPECT_EQ(bound[1], 1e35);
    EXPECT_EQ(std::vector<int32_t>(set.begin() + 1, set.begin() + 3), (std::vector<int32_t>{0, 3}));
    // A size past the record is not recorded.
    k = 3;
    swreport_(&k, &ssq, bound.data(), &maxsize, best.data(), &ir, &nkeep, set.data(), &il, other.data());
    EXPECT_EQ(best[5], 1e35);
    // With one slot, only a strictly better subset replaces the first.
    nkeep = 1;
    swinitr_(&np, &maxsize, &nkeep, bound.data(), best.data(), &ir, set.data(), &il, posvar.data(), rss.data(), &ier,
             nullptr);
    k = 2;
    ssq = 8;
    swreport_(&k, &ssq, bound.data(), &maxsize, best.data(), &ir, &nkeep, set.data(), &il, other.data());
    EXPECT_EQ(set[2], 1);
}

TEST(SubsetRecord, ShellSortOrdersAnyLength) {
    for (int32_t n : {1, 2, 5, 6, 13}) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < n; i++) v.push_back((i * 7 + 3) % 11 - 4);
        std::vector<int32_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        swshell_(v.data(), &n);
        EXPECT_EQ(v, sorted) << n;
    }
}

TEST(SubsetSearch, StepwiseStopsWhenItsStepRecordIsFull) {
    // Two triples in which the third variable tracks the sum of the other
    // two, which y follows: eight steps, four entries and a removal each.
    const int n = 40;
    auto r3 = [](double v) { return std::round(v * 1000) / 1000; };
    factor f(7);
    for (int i = 0; i < n; i++) {
        const double a = r3(std::sin(1.3 * i + 0.2)), b = r3(std::cos(2.1 * i + 0.5)),
                     c = r3(a + b + 0.3 * std::sin(5.7 * i)), d = r3(std::sin(3.1 * i + 1.0)),
                     e = r3(std::cos(0.7 * i + 2.0)), g = r3(d + e + 0.3 * std::cos(4.3 * i));
        f.include({1, a, b, c, d, e, g}, 1.2 * a + 0.8 * b + 1.2 * d + 0.8 * e + 0.2 * std::sin(9.1 * i));
    }
    f.finish(1e-7);
    auto run = [&](int32_t lstep, std::vector<double> &step) {
        factor g = f;
        int32_t first = 2, last = 7, size = 0, nobs = n, maxsize = 1, ir = 1, nkeep = 0, il = 1, ier;
        double fin = 4, fout = 4, eps = 1e-7, bound = 0, best = 0;
        int32_t set = 0;
        std::vector<double> wk(21);
        step.assign(lstep, 0.0);
        swefroym_(&g.np, &g.ntri, g.d.data(), g.tri.data(), g.proj.data(), &first, &last, &fin, &fout, &size, &nobs,
                  g.posvar.data(), g.tol.data(), &eps, g.rss.data(), &bound, &maxsize, &best, &ir, &nkeep, &set, &il,
                  wk.data(), step.data(), &lstep, &ier);
        return ier;
    };
    std::vector<double> step;
    EXPECT_EQ(run(24, step), 0);
    std::vector<double> order;
    for (int t = 0; t < 8; t++) order.push_back(step[3 * t]);
    EXPECT_EQ(order, (std::vector<double>{3, 6, 1, 2, -3, 4, 5, -6}));
    // Room for seven steps only: the search stops with its own code.
    EXPECT_EQ(run(21, step), -2);
    EXPECT_EQ(step[3 * 6], 5);
}

}  // namespace
