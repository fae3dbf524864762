// The MM fitting routines by their invariants: one reweighting step, the
// held scale, all weights out, the weight of a zero residual, the
// minimum-length step of a rank-deficient design against the
// pseudo-inverse; the covariance refusals and padding; the resampling
// generator's stream and seeds; the enumeration's cap at the subset count;
// exact fits and subsets short of rank in the resampling search (the
// genetic search, which reads .Random.seed, is run by mm_fit.S).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "stats/robust/mm_covariance.h"
#include "stats/robust/mm_irls.h"
#include "stats/robust/mm_losses.h"
#include "stats/robust/mm_sestimate.h"

namespace {

// One reweighting call; fields are the arguments, defaults a plain
// bisquare M-step with the scale held.
struct irls {
    int32_t n, np, mdx, ncov, itype = 1, isigma = 0, icnv = 1, maxit = 100, maxis = 50, nit = -1, ipsi = 2;
    std::vector<double> x, y, theta, wgt, cov, rs, delta, sc, sf, sg, sh, sw, sx;
    std::vector<int32_t> ip;
    double psp0 = 1, sigmai = 1, tol = 1e-12, gam = 1, tau = 1e-10, sigmaf = -1, c = 4.685, b = 0.5, bet0 = 0.6745;
    irls(int32_t n_, int32_t np_, std::vector<double> x_, std::vector<double> y_)
        : n(n_), np(np_), mdx(n_), ncov(np_ * (np_ + 1) / 2), x(std::move(x_)), y(std::move(y_)), theta(np_),
          wgt(n_, 1), cov(ncov), rs(n_), delta(np_), sc(n_), sf(np_), sg(np_), sh(np_), sw(n_), sx(n_ * np_),
          ip(np_) {
        for (int32_t i = 1; i <= np; i++) cov[i * (i + 1) / 2 - 1] = 1;
    }
    void run() {
        s_rwagmm_(x.data(), y.data(), theta.data(), wgt.data(), cov.data(), &psp0, &sigmai, &n, &np, &mdx, &ncov,
                  &ncov, &tol, &gam, &tau, &itype, &isigma, &icnv, &maxit, &maxis, &nit, &sigmaf, rs.data(),
                  delta.data(), sc.data(), sf.data(), sg.data(), sh.data(), ip.data(), sw.data(), sx.data(), &ipsi,
                  &c, &b, &bet0);
    }
};

// A line through eight points with one gross outlier (observation 6).
const std::vector<double> line_x = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<double> line_y = {1.1, 2.9, 5.2, 6.8, 9.1, 30, 13.2, 14.9};

std::vector<double> least_squares(int32_t n, const std::vector<double> &x, const std::vector<double> &y) {
    double s1 = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int32_t i = 0; i < n; i++) {
        s1 += x[i];
        sx += x[n + i];
        sxx += x[n + i] * x[n + i];
        sy += y[i];
        sxy += x[n + i] * y[i];
    }
    const double det = s1 * sxx - sx * sx;
    return {(sxx * sy - sx * sxy) / det, (s1 * sxy - sx * sy) / det};
}

TEST(MmIrls, OneStepOfALinearPsiReachesLeastSquares) {
    // Huber with a tuning constant beyond every residual: psi(u)/u = 1.
    irls r(8, 2, line_x, line_y);
    r.ipsi = 3;
    r.c = 1e6;
    r.maxit = 1;
    r.theta = {5, -3};
    r.run();
    EXPECT_EQ(r.nit, 1);
    const std::vector<double> ls = least_squares(8, line_x, line_y);
    EXPECT_NEAR(r.theta[0], ls[0], 1e-12);
    EXPECT_NEAR(r.theta[1], ls[1], 1e-12);
    EXPECT_EQ(r.sigmaf, r.sigmai);  // held
    // A relaxed step goes gam of the way.
    irls h(8, 2, line_x, line_y);
    h.ipsi = 3;
    h.c = 1e6;
    h.maxit = 1;
    h.gam = 0.5;
    h.run();
    EXPECT_NEAR(h.theta[0], 0.5 * ls[0], 1e-12);
    EXPECT_NEAR(h.theta[1], 0.5 * ls[1], 1e-12);
}

TEST(MmIrls, BisquareRejectsTheOutlierAndConvergesBeforeTheLimit) {
    irls r(8, 2, line_x, line_y);
    r.theta = {1, 2};
    r.run();
    EXPECT_LT(r.nit, r.maxit);
    EXPECT_EQ(r.sc[5], 0);  // beyond c scales: no weight
    // The fit is weighted least squares at its own weights.
    std::vector<double> w(8), wx(16), wy(8);
    for (int i = 0; i < 8; i++) {
        const double u = r.rs[i] / r.sigmai;
        w[i] = u == 0 ? r.psp0 : s_psimm_(&u, &r.ipsi, &r.c) / u;
    }
    double a = 0, bb = 0, cc = 0, d = 0, e = 0;
    for (int i = 0; i < 8; i++) {
        a += w[i];
        bb += w[i] * line_x[8 + i];
        cc += w[i] * line_x[8 + i] * line_x[8 + i];
        d += w[i] * line_y[i];
        e += w[i] * line_x[8 + i] * line_y[i];
    }
    const double det = a * cc - bb * bb;
    EXPECT_NEAR(r.theta[0], (cc * d - bb * e) / det, 1e-9);
    EXPECT_NEAR(r.theta[1], (a * e - bb * d) / det, 1e-9);
}

TEST(MmIrls, WeightsThatAreAllOutActAsNoWeights) {
    irls plain(8, 2, line_x, line_y);
    plain.theta = {1, 2};
    plain.run();
    for (int32_t itype : {2, 3}) {
        irls r(8, 2, line_x, line_y);
        r.theta = {1, 2};
        r.itype = itype;
        r.wgt.assign(8, 0);
        r.wgt[2] = -1;
        r.run();
        EXPECT_EQ(r.theta, plain.theta) << itype;
        EXPECT_EQ(r.nit, plain.nit) << itype;
    }
}

TEST(MmIrls, AZeroResidualGetsTheWeightGiven) {
    // Start on the line through observations 1 and 2 exactly.
    irls r(8, 2, line_x, line_y);
    r.theta = {1.1, 1.8};
    r.maxit = 1;
    r.psp0 = 0.25;
    r.run();
    EXPECT_EQ(r.sc[0], 0.25);
    EXPECT_NE(r.sc[2], 0.25);
}

TEST(MmIrls, RankDeficientDesignTakesTheMinimumLengthStep) {
    // Column 3 is twice column 2: least squares has a line of solutions and
    // the step is the shortest, theta = pinv(X) y, with theta3 = 2 theta2.
    std::vector<double> x = line_x;
    for (int i = 0; i < 8; i++) x.push_back(2 * line_x[8 + i]);
    irls r(8, 3, x, line_y);
    r.ipsi = 3;
    r.c = 1e6;
    r.maxit = 1;
    r.run();
    const std::vector<double> ls = least_squares(8, line_x, line_y);
    EXPECT_NEAR(r.theta[0], ls[0], 1e-10);
    EXPECT_NEAR(r.theta[1], ls[1] / 5, 1e-10);
    EXPECT_NEAR(r.theta[2], 2 * ls[1] / 5, 1e-10);
}

TEST(MmIrls, ReestimatedScaleIsTheMScaleOfTheFinalStepResiduals) {
    irls r(8, 2, line_x, line_y);
    r.theta = {1, 2};
    r.isigma = 1;
    r.ipsi = 2;
    r.c = 1.5476;
    r.maxit = 500;
    r.maxis = 1;
    r.run();
    ASSERT_LT(r.nit, r.maxit);
    // At convergence the scale solves the scale equation at its residuals.
    double sum = 0;
    for (int i = 0; i < 8; i++) {
        const double u = r.rs[i] / r.sigmaf;
        sum += s_chimm_(&u, &r.ipsi, &r.c);
    }
    EXPECT_NEAR(sum / ((8 - 2) * r.b), 1, 1e-6);
}

TEST(MmIrls, StepTestsMeasureTheStepAsTheirCriterionSays) {
    // cov = diag(4, 1): sqrt(d) = (2, 1); tol * sigma = 0.1.
    const int32_t np = 2, ncov = 3;
    const std::vector<double> cov = {4, 0, 1};
    const double sigma = 1, tol = 0.1;
    struct {
        std::vector<double> delta;
        int32_t icnv, small;
    } cases[] = {
        {{0.15, 0.05}, 1, 1},   // |d_i| <= 0.1 sqrt(c_ii)
        {{0.25, 0.05}, 1, 0},
        {{0.04, 0.09}, 3, 1},   // |d_i| sqrt(c_ii) <= 0.1
        {{0.06, 0.01}, 3, 0},
        {{0.03, 0.06}, 2, 1},   // sqrt(d' C d) = 0.0849
        {{0.04, 0.08}, 2, 0},   // 0.1131
    };
    for (auto &t : cases)
        EXPECT_EQ(s_icthmm_(&np, &ncov, t.delta.data(), &sigma, cov.data(), &tol, &t.icnv), t.small)
            << t.icnv << " " << t.delta[0] << " " << t.delta[1];
}

TEST(MmCovariance, NonPositivePivotIsReportedAndLeavesNoNumbers) {
    // Columns 1 and 2 equal: X'X is singular.
    const std::vector<double> x = {1, 2, 3, 1, 2, 3};
    const int32_t n = 3, np = 2, ncov = 3;
    const double tau = 1e-10, f = 1;
    std::vector<double> a(3), cov(3, 7);
    int32_t info = -5;
    s_ktasmm_(x.data(), &n, &np, &n, &ncov, &tau, &f, a.data(), cov.data(), &info);
    EXPECT_EQ(info, 2);
    for (double v : cov) EXPECT_TRUE(std::isnan(v));
}

TEST(MmCovariance, ShortRankIsPaddedAndFullRankLeavesTheFactor) {
    // R = [[2, 1, 3], [0, 4, 5], [0, 0, 9]] in a 3 x 3 array.
    std::vector<double> xt = {2, 0, 0, 1, 4, 0, 3, 5, 9};
    const std::vector<double> r0 = xt;
    const int32_t np = 3, mdx = 3, ncov = 6;
    const double fu = 1, fb = 7;
    std::vector<double> cov(6, -1);
    int32_t k = 2;
    s_kiasmm_(xt.data(), &k, &np, &mdx, &ncov, &fu, &fb, cov.data());
    // (R'R)^-1 of the leading [[2, 1], [0, 4]]: R^-1 = [[1/2, -1/8], [0, 1/4]].
    EXPECT_NEAR(cov[0], 0.25 + 1.0 / 64, 1e-15);
    EXPECT_NEAR(cov[1], -1.0 / 32, 1e-15);
    EXPECT_NEAR(cov[2], 1.0 / 16, 1e-15);
    EXPECT_EQ(cov[3], 0);
    EXPECT_EQ(cov[4], 0);
    EXPECT_EQ(cov[5], 7);
    for (int i : {0, 3, 4}) EXPECT_EQ(xt[i], r0[i]);
    k = 3;
    s_kiasmm_(xt.data(), &k, &np, &mdx, &ncov, &fu, &fb, cov.data());
    EXPECT_EQ(xt, r0);
}

TEST(MmCovariance, CorrectionFactorOfNoDegreesOfFreedomIsOne) {
    const std::vector<double> rs = {1, 2};
    const int32_t n = 2, np = 2, ipsi = 2;
    const double sigma = 1, c = 4.685;
    double fh = -1;
    s_kffamm_(rs.data(), &n, &np, &sigma, &fh, &ipsi, &c);
    EXPECT_EQ(fh, 1);
}

class MmSearch : public kelb_test::LayerTest {};

// The stream of a seed in 0..65535 as the 32-bit form computes it.
std::vector<double> reference_stream(int32_t seed, int count) {
    double table[128];
    int32_t s = seed;
    for (double &t : table) {
        s = (5761 * s + 999) % 65536;
        t = s / 65536.0;
    }
    std::vector<double> out;
    for (int i = 0; i < count; i++) {
        s = (5761 * s + 999) % 65536;
        const int j = 128 * s / 65536;
        out.push_back(table[j]);
        s = (5761 * s + 999) % 65536;
        table[j] = s / 65536.0;
    }
    return out;
}

TEST_F(MmSearch, GeneratorKeepsItsStreamAcrossCallsAndSeeds) {
    const std::vector<double> ref = reference_stream(12345, 300);
    int32_t seed = 12345;
    for (int i = 0; i < 300; i++) {
        double u = -1;
        s_rndmm_(&seed, &u);
        ASSERT_EQ(u, ref[i]) << i;  // continued by passing the seed back
    }
    // Another seed rebuilds the table; coming back starts afresh.
    int32_t again = 12345;
    double u = -1;
    s_rndmm_(&again, &u);
    EXPECT_EQ(u, ref[0]);
    // Seeds outside 0..65535 give a defined stream in [0, 1).
    for (int32_t big : {65536, 100000, std::numeric_limits<int32_t>::max(), -1, std::numeric_limits<int32_t>::min()}) {
        int32_t s = big;
        for (int i = 0; i < 200; i++) {
            s_rndmm_(&s, &u);
            ASSERT_TRUE(u >= 0 && u < 1) << big;
            ASSERT_TRUE(s >= 0 && s < 65536) << big;
        }
    }
}

TEST(MmSearchCount, SubsetCountsAreExactOrSaturate) {
    struct {
        int64_t n, q, count;
    } cases[] = {{5, 2, 10}, {21, 4, 5985}, {10, 0, 1}, {3, 4, 0}, {60, 30, 118264581564861424},
                 {100, 50, std::numeric_limits<int64_t>::max()}};
    for (auto &t : cases) EXPECT_EQ(mm_subset_count(t.n, t.q), t.count) << t.n << " " << t.q;
}

// One call of the resampling search on a design with a column of ones.
struct search {
    int32_t n, np = 2, nq = 2, isamp = 3, intch = 1, nrep, maxs1 = 200, iseed = 1313, ierr = -1, ipsi = 2;
    double tols = 1e-12, tolr = 1e-14, tau = 1e-10, smin = -1, c = 1.5476, b = 0.5, bet0 = 0.6745;
    std::vector<double> x, y, theta, rs, work;
    std::vector<int32_t> it1, iwork;
    search(std::vector<double> u, std::vector<double> v, int32_t reps)
        : n(static_cast<int32_t>(u.size())), nrep(reps), y(std::move(v)), theta(2), rs(n), work(2 * 2 + 4 + 6 + n),
          it1(2), iwork(4) {
        x.assign(n, 1);
        x.insert(x.end(), u.begin(), u.end());
    }
    void run() {
        int32_t nw = static_cast<int32_t>(work.size()), niw = 4;
        s_hsesmm_(x.data(), y.data(), &n, &np, &nq, &n, &nw, &niw, &isamp, &intch, &nrep, &tols, &tolr, &tau, &maxs1,
                  &iseed, &ierr, &smin, theta.data(), rs.data(), it1.data(), work.data(), iwork.data(), &ipsi, &c, &b,
                  &bet0);
    }
};

TEST_F(MmSearch, EnumerationStopsAtTheSubsetCount) {
    const std::vector<double> u = {0, 1, 2, 3, 4, 5}, v = {0.1, 1.2, 1.9, 3.3, 3.8, 9};
    search all(u, v, 15), more(u, v, 1000000);
    all.run();
    more.run();
    EXPECT_EQ(all.ierr, MM_SEARCH_FOUND);
    EXPECT_EQ(more.ierr, MM_SEARCH_FOUND);
    EXPECT_EQ(more.smin, all.smin);
    EXPECT_EQ(more.it1, all.it1);
}

TEST_F(MmSearch, ExactFitOfTheMajorityAndNoSubsetOfFullRank) {
    // Five of seven points on v = 1 + 2u: the first subset already fits them.
    search exact({0, 1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 40, -3}, 21);
    exact.run();
    EXPECT_EQ(exact.ierr, MM_SEARCH_EXACT);
    EXPECT_LE(exact.smin, exact.tols);
    EXPECT_NEAR(exact.theta[0], 1, 1e-12);
    EXPECT_NEAR(exact.theta[1], 2, 1e-12);
    EXPECT_NEAR(exact.rs[5], 29, 1e-12);
    // Every u equal: no pair of rows has full rank.
    search flat({2, 2, 2, 2}, {1, 2, 3, 4}, 6);
    flat.run();
    EXPECT_EQ(flat.ierr, MM_SEARCH_NO_SUBSET);
    EXPECT_EQ(flat.smin, 0);
    // No degrees of freedom: nothing searched.
    search tight({0, 1}, {0, 1}, 1);
    tight.run();
    EXPECT_EQ(tight.ierr, MM_SEARCH_NO_SUBSET);
}

}  // namespace
