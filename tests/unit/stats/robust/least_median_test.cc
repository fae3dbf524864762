// Least median of squares by elemental subsets: the edges of the search
// that S users do not see directly (the order of the subsets, the early
// return on an exact fit, the bound on singular draws, refused sizes).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stats/robust/least_median.h"

namespace {

// One call of sublms_ with its work space; xt is p x n, yt is 1 x n.
struct lms_call {
    int32_t m = 1, p, n, intercept = 0, ld = 0, diag = 0, h, nsamp, nsing = -1, count = 0;
    double tol = 1e-9, cnst = 1.4826;
    std::vector<double> xt, yt, yloc, yscl, coef, r, w, rsq, xs, ys, b, wa, wb, qraux, wq, crit, scale;
    std::vector<int32_t> best, active, idx, jpvt;

    lms_call(int32_t p_, int32_t n_, int32_t h_, int32_t nsamp_, std::vector<double> x, std::vector<double> y)
        : p(p_), n(n_), h(h_), nsamp(nsamp_), xt(std::move(x)), yt(std::move(y)), yloc(p + 1, 0), yscl(p + 1, 1),
          coef(p + 1, -1), r(n), w(n), rsq(1, -1), xs(p * p), ys(p), b(p), wa(n), wb(n), qraux(p), wq(2 * p),
          crit(1, -1), scale(1, -1), best(p), active(1, -1), idx(p), jpvt(p) {}

    void run(const char *method) {
        sublms_(&m, &p, &n, &intercept, &ld, &tol, xt.data(), yt.data(), yloc.data(), yscl.data(), &diag, method,
                &h, &nsamp, coef.data(), best.data(), r.data(), w.data(), rsq.data(), active.data(), &nsing, &count,
                xs.data(), ys.data(), b.data(), idx.data(), wa.data(), wb.data(), jpvt.data(), qraux.data(),
                wq.data(), crit.data(), scale.data(), &cnst, 1);
    }
};

TEST(LeastMedian, AnExactFitReturnsAtOnceWithoutScale) {
    // y = 2 x through the origin for every point: the first subset fits.
    lms_call c(1, 6, 4, 6, {1, 2, 3, 4, 5, 6}, {2, 4, 6, 8, 10, 12});
    c.run("A");
    EXPECT_EQ(c.active[0], 0);
    EXPECT_EQ(c.coef[0], 2);
    EXPECT_EQ(c.coef[1], 0);
    EXPECT_EQ(c.best[0], 1);  // the first subset in order is (1)
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.ld, 2);
    EXPECT_EQ(c.scale[0], -1);  // the final step is skipped
    EXPECT_EQ(c.rsq[0], -1);
}

TEST(LeastMedian, AllSubsetsInOrderFindTheLeastCriterion) {
    // Through the origin: observations 3 and 5 give slope 1, within 0.1 of
    // 1, 2, 3, 5; the first of equal criteria is kept.
    lms_call c(1, 6, 4, 6, {1, 2, 3, 4, 5, 6}, {1.1, 1.9, 3, 9, 5, -4});
    c.run("A");
    EXPECT_EQ(c.count, 6);
    EXPECT_EQ(c.best[0], 3);
    EXPECT_DOUBLE_EQ(c.coef[0], 1);
    EXPECT_NEAR(c.crit[0], 0.1, 1e-12);
    const double f = 10.0 / 5;
    EXPECT_NEAR(c.scale[0], 0.1 * c.cnst * (1 + f - f * 4 / 6.0), 1e-12);
    EXPECT_EQ(c.nsing, 0);
}

TEST(LeastMedian, SingularDrawsStopAtThreeTimesTheSubsets) {
    // Two proportional columns: every 2-subset is singular.
    std::vector<double> x;
    for (int i = 1; i <= 8; i++) x.insert(x.end(), {double(i), 2.0 * i});
    lms_call c(2, 8, 5, 10, x, {1, 2, 3, 4, 5, 6, 7, 8});
    c.run("R");
    EXPECT_GT(c.count, 3 * c.nsamp);
    EXPECT_EQ(c.nsing, c.count - 1);  // the last count ends the search before a draw
    EXPECT_EQ(c.active[0], 0);        // nothing fitted
}

TEST(LeastMedian, SizesOutsideTheSearchFitNothing) {
    struct size_case {
        int32_t p, n, h;
    };
    for (const auto &s : std::vector<size_case>{{2, 2, 1}, {1, 4, 0}, {1, 4, 5}}) {
        std::vector<double> x(static_cast<size_t>(s.p * s.n), 1.0), y(static_cast<size_t>(s.n), 1.0);
        lms_call c(s.p, s.n, s.h, 3, x, y);
        c.run("A");
        EXPECT_EQ(c.active[0], 0) << s.p << " " << s.n << " " << s.h;
        EXPECT_EQ(c.count, 0);
    }
}

}  // namespace
