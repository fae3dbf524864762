// The censored-data library's kernels: the standard families against
// scipy.stats (golden/make_censored_families.py) inside their range bounds,
// the vector entries' edges, the pivoted inverse and Jacobi eigenvalues,
// the covariance's error word, the index sort and plotting points, and the
// nonparametric estimate's error codes and rows, and the block kernels of
// the likelihood against the C library and the one-row terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/survival/cdf_estimate.h"
#include "stats/survival/cdf_sorts.h"
#include "stats/survival/censored_covariance.h"
#include "stats/survival/censored_families.h"
#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_kernels.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_likelihood.h"
#include "stats/survival/censored_pivot.h"
#include "stats/survival/survival_state.h"

namespace {

class Censored : public kelb_test::LayerTest {};

bool near(double got, double want, double tol) { return std::fabs(got - want) <= tol * std::max(1.0, std::fabs(want)); }

TEST_F(Censored, FamiliesAgreeWithScipyInsideTheirBounds) {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/survival/golden/censored_families.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int values = 0, quantiles = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        int32_t code;
        f >> kind >> code;
        if (kind == "v") {
            double z, F, S, d, dp, lF, lS, ld;
            f >> z >> F >> S >> d >> dp >> lF >> lS >> ld;
            for (int32_t k : {code, code + 1}) {  // a family's log twin is the same family
                double gF, gS, gf, gfp;
                phiall_(&gF, &gS, &gf, &gfp, &z, &k);
                const double zero = 0;
                EXPECT_TRUE(near(gF, F, 1e-13)) << k << " F at " << z << ": " << gF << " " << F;
                EXPECT_TRUE(near(gS, S, 1e-13)) << k << " S at " << z;
                EXPECT_TRUE(near(gf, d, 1e-13)) << k << " f at " << z;
                EXPECT_TRUE(near(gfp, dp, 1e-13)) << k << " f' at " << z;
                EXPECT_TRUE(near(phibf_(&z, &k), F, 1e-13)) << k << " phibf at " << z;
                EXPECT_TRUE(near(phibl_(&z, &k), lF, 1e-13)) << k << " log F at " << z;
                EXPECT_TRUE(near(fcdfml_(&z, &k), lS, 1e-13)) << k << " log S at " << z;
                EXPECT_TRUE(near(fpdfl_(&z, &zero, &k), ld, 1e-13)) << k << " log f at " << z;
                EXPECT_TRUE(near(phisl_(&z, &k), ld, 1e-13)) << k << " phisl at " << z;
                const double one = 1;
                EXPECT_TRUE(near(phibm_(&z, &k, &one), S, 1e-13)) << k << " phibm at " << z;
                EXPECT_TRUE(near(phibml_(&z, &k, &one), lS, 1e-13)) << k << " phibml at " << z;
            }
            values++;
        } else {
            double p, q;
            f >> p >> q;
            EXPECT_TRUE(near(quant_(&p, &code), q, 1e-13)) << code << " quantile at " << p << ": " << quant_(&p, &code);
            quantiles++;
        }
    }
    EXPECT_GT(values, 100);
    EXPECT_GT(quantiles, 30);
}

TEST_F(Censored, VectorEntriesAndBounds) {
    const int32_t normal = 3, sev = 1, logistic = 5;
    std::vector<double> x{0, 0.5, 1};
    int32_t n = 3;
    squant_(x.data(), &n, &normal);
    EXPECT_NEAR(x[0], -10.4204522, 1e-7);
    EXPECT_EQ(x[1], 0);
    EXPECT_NEAR(x[2], 7.9414444, 1e-7);
    // past the bounds: limiting values, and no density (its log -Inf)
    double F, S, f, fp, z = 4.3000001;
    phiall_(&F, &S, &f, &fp, &z, &sev);
    EXPECT_EQ(F, 1);
    EXPECT_EQ(S + f + fp, 0);
    std::vector<double> far{-30, 30};
    n = 2;
    sphisl_(far.data(), &n, &logistic);
    EXPECT_TRUE(std::isinf(far[0]) && far[0] < 0 && std::isinf(far[1]));
    // the guarded exponential: e^70 itself, its cap past it and the indicator
    const int32_t site = 1;
    double v = 70;
    EXPECT_EQ(dexpc_(&site, &v), std::exp(70.0));
    int32_t ier = 0;
    cderr_(&ier);
    EXPECT_EQ(ier, 0);
    std::vector<double> under{-100};
    n = 1;
    sphibm_(under.data(), &n, &logistic);  // e^100 passes the guard
    EXPECT_EQ(under[0], 2.515e30 / (1 + 2.515e30));
    cderr_(&ier);
    EXPECT_EQ(ier, 1);
    cderr_(&ier);
    EXPECT_EQ(ier, 0);  // read once, then cleared
    n = 0;
    x = {0.3};
    squant_(x.data(), &n, &normal);
    EXPECT_EQ(x[0], 0.3);
    const float one = 1, zero = 0, two = 2;
    EXPECT_EQ(svrgacos_(&one), 0);
    EXPECT_FLOAT_EQ(svrgacos_(&zero), 1.5707288f);
    EXPECT_EQ(svrgacos_(&two), 0);
}

TEST_F(Censored, PivotedInverseAndEigenvalues) {
    struct inv_case {
        int32_t n;
        std::vector<double> a;  // column-major n x n, leading dimension n
        int32_t rank;
    };
    const std::vector<inv_case> cases = {
        {2, {0, 1, 1, 0}, 2}, {2, {1, 2, 1, 2}, 1}, {2, {0, 0, 0, 0}, 0}, {0, {}, 0},
        {3, {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2}, 3},
    };
    for (const auto &c : cases) {
        std::vector<double> a(static_cast<size_t>(c.n) * (c.n + 1) + 1);
        std::copy(c.a.begin(), c.a.end(), a.begin());
        std::vector<int32_t> rows(c.n + 1), cols(c.n + 1);
        int32_t rank = -1;
        const double tol = 1e-12;
        dinsss_(a.data(), &c.n, &tol, &rank, cols.data(), rows.data(), &c.n);
        EXPECT_EQ(rank, c.rank) << "n " << c.n;
        if (rank != c.n || c.n == 0) continue;
        for (int32_t i = 0; i < c.n; i++)
            for (int32_t j = 0; j < c.n; j++) {
                double s = 0;
                for (int32_t k = 0; k < c.n; k++) s += c.a[k * c.n + i] * a[j * c.n + k];
                EXPECT_NEAR(s, i == j ? 1 : 0, 1e-14);
            }
    }
    std::vector<double> a{2, 1, 1, 2}, v(4);
    const int32_t n = 2;
    const double tol = 1e-14;
    deign_(a.data(), v.data(), &n, &tol, &n);
    EXPECT_NEAR(a[0], 3, 1e-14);
    EXPECT_NEAR(a[3], 1, 1e-14);
    EXPECT_NEAR(std::fabs(v[0]), std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(v[0] * v[1], 0.5, 1e-14);
    EXPECT_NEAR(v[2] * v[3], -0.5, 1e-14);
}

// The scaled design keeps the linear predictor, x beta = xnew gam with
// gam = D T' beta, and its free columns are orthonormal; fixed columns
// keep their data; the singular values are those of the free columns.
TEST_F(Censored, ScaledDesignWithFixedColumns) {
    const int32_t nrow = 5, nter = 3, np = 4;
    // Columns 1 and 3 free: [1 1 1 1 1] and [0 1 2 3 5]; their singular
    // values are the square roots of the eigenvalues of [[5, 11], [11, 39]].
    const std::vector<float> x{1, 1, 1, 1, 1, 2, -1, 0.5f, 4, 3, 0, 1, 2, 3, 5};
    const double want_big = std::sqrt(22 + std::sqrt(17.0 * 17 + 121)), want_small = std::sqrt(22 - std::sqrt(410.0));
    struct fix_case {
        std::vector<int32_t> lfix;
        int32_t nfree;
    };
    for (const fix_case &c : {fix_case{{0, -1, 0, 0}, 2}, fix_case{{-1, -1, -1, 0}, 0}, fix_case{{0, 0, 0, -1}, 3}}) {
        std::vector<double> xnew(nrow * nter, 7), dvec(np), tmat(np * np), work2(np * np), work(np);
        double svmin = 0;
        int32_t ierr = -1;
        const int32_t kprint = 0;
        svdfix_(c.lfix.data(), &nrow, &nter, &np, x.data(), xnew.data(), dvec.data(), tmat.data(), &svmin, &ierr,
                work2.data(), work.data(), true, &kprint);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(dvec[np - 1], 1);
        for (int32_t i = 0; i < np; i++) {
            EXPECT_EQ(tmat[(np - 1) * np + i], i == np - 1 ? 1 : 0);
        }
        if (c.nfree == 0) {
            EXPECT_EQ(svmin, 1e20);
        }
        if (c.nfree == 2) {
            EXPECT_NEAR(svmin, want_small, 1e-12);
            EXPECT_NEAR(std::max(dvec[0], dvec[2]), want_big, 1e-12);
            for (int32_t i = 0; i < nrow; i++) {
                EXPECT_EQ(xnew[nrow + i], x[nrow + i]);
            }
        }
        const std::vector<double> beta{0.3, -1.2, 0.7, 2.0};
        std::vector<double> gam(np);
        comgam_(beta.data(), dvec.data(), tmat.data(), &np, gam.data());
        for (int32_t i = 0; i < nrow; i++) {
            double lp = 0, lpnew = 0;
            for (int32_t j = 0; j < nter; j++) {
                lp += x[j * nrow + i] * beta[j];
                lpnew += xnew[j * nrow + i] * gam[j];
            }
            EXPECT_NEAR(lpnew, lp, 1e-6);
        }
        EXPECT_EQ(gam[np - 1], beta[np - 1]);
        for (int32_t a = 0; a < nter; a++)
            for (int32_t b = 0; b < nter; b++) {
                if (c.lfix[a] || c.lfix[b]) continue;
                double s = 0;
                for (int32_t i = 0; i < nrow; i++) s += xnew[a * nrow + i] * xnew[b * nrow + i];
                EXPECT_NEAR(s, a == b ? 1 : 0, 1e-12);
            }
    }
}

// Four normal exact rows: the error word of the covariance with a free,
// a fixed and a duplicated design, and corr_ with a zero variance.
TEST_F(Censored, CovarianceErrorWord) {
    const int32_t nrow = 4, kdist = 3, ny = 1, nty = 0;
    std::vector<float> y{0.5f, -1, 1.5f, 0.2f}, codes(4, 1), w(4, 1), ty(4), tc(4, 1);
    struct cov_case {
        int32_t nter;
        std::vector<double> x;
        std::vector<int32_t> lfix;
        int32_t word;
    };
    const std::vector<cov_case> cases = {
        {1, {1, 1, 1, 1}, {0, 0}, 1},          // not at the maximum: the gradient shows it
        {1, {1, 1, 1, 1}, {-1, -1}, 4},       // nothing free
        {2, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0}, 4 + 2 + 1},
    };
    for (const auto &c : cases) {
        const int32_t np = c.nter + 1;
        std::vector<double> gam(np, 0.1), deriv(np), vgam(np * np, -9), work(np + np * np + (np + 1) * (np + 1));
        gam[np - 1] = 1;
        std::vector<int32_t> isc(7 + 2 * np);
        int32_t word = -1;
        const double q = 0;
        const int32_t kp = 0;
        varcov_(c.x.data(), y.data(), codes.data(), w.data(), &nty, ty.data(), tc.data(), &nrow, &c.nter, &ny, &kdist,
                gam.data(), deriv.data(), c.lfix.data(), &np, &q, vgam.data(), work.data(), isc.data(), &word, &kp);
        EXPECT_EQ(word, c.word) << "nter " << c.nter;
    }
    // at the maximum of one free mean (sigma fixed): vgam = sigma^2 / n
    std::vector<double> x{1, 1, 1, 1}, gam{0.3, 1}, deriv(2), vgam(4), work(2 + 4 + 9);
    const std::vector<int32_t> lfix{0, -1};
    std::vector<int32_t> isc(11);
    const int32_t nter = 1, np = 2, kp = 0;
    const double q = 0;
    int32_t word = -1;
    varcov_(x.data(), y.data(), codes.data(), w.data(), &nty, ty.data(), tc.data(), &nrow, &nter, &ny, &kdist,
            gam.data(), deriv.data(), lfix.data(), &np, &q, vgam.data(), work.data(), isc.data(), &word, &kp);
    EXPECT_EQ(word & 4, 0);
    EXPECT_NEAR(vgam[0], 0.25, 1e-12);
    EXPECT_EQ(vgam[1] + vgam[2] + vgam[3], 0);
    EXPECT_NEAR(deriv[0], 0, 1e-6);
    const std::vector<float> v{4, 1, 0, 1, 0, 0, 0, 0, 9};
    std::vector<float> r(9, -1);
    const int32_t three = 3;
    corr_(v.data(), r.data(), &three);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[4], 0);  // zero variance: its whole row and column, diagonal too
    EXPECT_EQ(r[1] + r[3] + r[5] + r[7], 0);
    EXPECT_EQ(r[8], 1);
}

TEST_F(Censored, IndexSortAndPoints) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int32_t n : {0, 1, 2, 7, 1000, 1 << 21}) {
        std::vector<float> x(n);
        for (auto &v : x) v = n == 7 ? 0.5f : u(gen);
        std::vector<int32_t> ind(n + 1, -1);
        sortr_(x.data(), &n, ind.data());
        std::vector<int32_t> seen(ind.begin(), ind.begin() + n);
        std::sort(seen.begin(), seen.end());
        for (int32_t k = 0; k < n; k++) ASSERT_EQ(seen[k], k + 1);
        for (int32_t k = 1; k < n; k++) ASSERT_LE(x[ind[k - 1] - 1], x[ind[k] - 1]);
    }
    const std::vector<int32_t> xi{INT32_MAX, INT32_MIN, 0};
    std::vector<int32_t> ind(3);
    const int32_t three = 3;
    sortii_(xi.data(), &three, ind.data());
    EXPECT_EQ(ind, (std::vector<int32_t>{2, 3, 1}));
    const std::vector<float> lower{-1e29f, 1, 2, 3}, upper{1, 2, 3, 1e29f}, prob{0, 1.0f / 3, 2.0f / 3, 1}, se(4);
    std::vector<float> xp(4), pp(4), sp(4);
    int32_t npts = -1;
    const int32_t four = 4, sefl = 1;
    points_(upper.data(), lower.data(), prob.data(), se.data(), &sefl, &four, xp.data(), pp.data(), sp.data(), &npts);
    ASSERT_EQ(npts, 3);
    EXPECT_FLOAT_EQ(xp[0], 1);
    EXPECT_FLOAT_EQ(pp[0], 1.0f / 6);
    EXPECT_FLOAT_EQ(pp[1], 0.5f);
    EXPECT_FLOAT_EQ(pp[2], 5.0f / 6);
}

// The estimate's error codes, each with the row count of this call (never
// one left from an earlier call).
TEST_F(Censored, EstimateErrorCodes) {
    struct est_case {
        std::vector<float> y, codes, weights;
        int32_t ny;
        std::vector<float> ty, tcodes;
        int32_t nty, nstart, ier;
    };
    const std::vector<est_case> cases = {
        {{1, 2, 3}, {1, 1, 1}, {1, -1, 1}, 1, {}, {}, 0, 0, 5},
        {{1, 2, 3}, {1, 7, 1}, {1, 1, 1}, 1, {}, {}, 0, 0, 6},
        {{1, 2, 3, 1, 2.5f, 3}, {1, 1, 1}, {1, 1, 1}, 2, {}, {}, 0, 0, 7},
        {{1, 2, 3, 1, 2, 2}, {1, 1, 4}, {1, 1, 1}, 2, {}, {}, 0, 0, 8},
        {{1, 2, 3}, {1, 1, 1}, {1, 1, 1}, 1, {0, 0, 0}, {1, 0, 1}, 1, 0, 10},
        {{1, 2, 3}, {1, 1, 1}, {1, 1, 1}, 1, {0, 2, 0, 1, 1, 1}, {1, 4, 1}, 2, 0, 12},
        {{1, 2, 3}, {1, 1, 1}, {0.5f, 0.5f, 0}, 1, {}, {}, 0, 0, 14},
        {{1, 2, 3}, {1, 1, 1}, {1, 1, 1}, 1, {}, {}, 0, 2, 15},
        {{1, 2, 3}, {1, 1, 1}, {1, 1, 1}, 1, {0, 2.5f, 0}, {3, 3, 3}, 1, 0, 16},
    };
    for (const auto &c : cases) {
        const int32_t n = 3;
        std::vector<int32_t> icontrol{c.ny, c.nty, 0, c.nstart, 0, 100, 50, 99, 99, 99};
        std::vector<double> dwork(2 * n + 2);
        std::vector<float> rwork(7 * n + 5), lower(n + 1), upper(n + 1), prob(n + 1, 0.5f), se(n + 1);
        std::vector<int32_t> iwork(6 * n + 2);
        std::vector<float> ty = c.ty.empty() ? std::vector<float>(n) : c.ty;
        std::vector<float> tc = c.tcodes.empty() ? std::vector<float>(n, 1) : c.tcodes;
        const float tol = 1e-6f;
        float change = -1;
        cdfsss_(icontrol.data(), c.y.data(), c.codes.data(), c.weights.data(), ty.data(), tc.data(), &n, dwork.data(),
                rwork.data(), iwork.data(), &tol, lower.data(), upper.data(), prob.data(), se.data(), &change);
        EXPECT_EQ(icontrol[9], c.ier);
        EXPECT_EQ(icontrol[7], c.ier <= 13 ? 0 : c.ier == 14 ? 0 : 3) << "ier " << c.ier;
    }
}

// Exact values with one right-censoring at the largest: the open last
// interval's row is dropped; the rows of a start-valued iteration agree
// with the product-limit ones, and with no iteration the change is NaN.
TEST_F(Censored, EstimateRows) {
    const int32_t n = 4;
    const std::vector<float> y{1, 2, 3, 4}, codes{1, 1, 1, 2}, w(4, 1), ty(4), tc(4, 1);
    auto run = [&](int32_t nstart, int32_t maxit, std::vector<float> &prob, std::vector<float> &lower,
                   std::vector<float> &upper, float &change) {
        std::vector<int32_t> icontrol{1, 0, 0, nstart, 0, maxit, 50, 0, 0, 0};
        std::vector<double> dwork(2 * n + 2);
        std::vector<float> rwork(7 * n + 5), se(n + 1);
        std::vector<int32_t> iwork(6 * n + 2);
        const float tol = 0;
        cdfsss_(icontrol.data(), y.data(), codes.data(), w.data(), ty.data(), tc.data(), &n, dwork.data(),
                rwork.data(), iwork.data(), &tol, lower.data(), upper.data(), prob.data(), se.data(), &change);
        EXPECT_EQ(icontrol[9], nstart > 0 ? 0 : 0);
        return icontrol[7];
    };
    std::vector<float> p1(n + 1), lo1(n + 1), hi1(n + 1), p2(n + 1, 0.25f), lo2(n + 1), hi2(n + 1);
    float ch1 = -1, ch2 = -1;
    const int32_t rows = run(0, 100, p1, lo1, hi1, ch1);
    ASSERT_EQ(rows, 4);
    EXPECT_EQ(lo1[0], -1e29f);
    EXPECT_FLOAT_EQ(p1[1], 0.25f);
    EXPECT_FLOAT_EQ(p1[3], 0.75f);
    EXPECT_EQ(hi1[3], 4);
    EXPECT_EQ(ch1, 0);
    EXPECT_EQ(run(4, 500, p2, lo2, hi2, ch2), 4);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(p2[k], p1[k], 1e-6);
    std::vector<float> p3(n + 1, 0.25f);
    float ch3 = -1;
    run(4, 0, p3, lo2, hi2, ch3);
    EXPECT_TRUE(std::isnan(ch3));
}

// Exact values with frequencies on the self-consistency path: the
// standard errors from the observed information are the binomial ones,
// sqrt(F (1 - F) / N), and 0 where F reaches 1.
TEST_F(Censored, EstimateStandardErrorsOfExactValues) {
    const int32_t n = 4;
    const std::vector<float> y{1, 2, 3, 4}, codes(4, 1), w{1, 2, 3, 4}, ty(4), tc(4, 1);
    std::vector<int32_t> icontrol{1, 0, 0, n, 0, 500, 50, 0, 0, 0};
    std::vector<double> dwork(2 * n + 2);
    std::vector<float> rwork(7 * n + 5), se(n + 1), lower(n + 1), upper(n + 1), prob(n + 1, 0.25f);
    std::vector<int32_t> iwork(6 * n + 2);
    const float tol = 0;
    float change = -1;
    cdfsss_(icontrol.data(), y.data(), codes.data(), w.data(), ty.data(), tc.data(), &n, dwork.data(), rwork.data(),
            iwork.data(), &tol, lower.data(), upper.data(), prob.data(), se.data(), &change);
    ASSERT_EQ(icontrol[9], 0);
    ASSERT_EQ(icontrol[7], n + 1);
    EXPECT_EQ(icontrol[8], 1);
    const double F[] = {0, 0.1, 0.3, 0.6, 1.0};
    for (int32_t r = 0; r <= n; r++) {
        EXPECT_NEAR(prob[r], F[r], 1e-5) << "row " << r;
        EXPECT_NEAR(se[r], std::sqrt(F[r] * (1 - F[r]) / 10), 1e-5) << "row " << r;
    }
}

// The minimiser on exact normal data with one orthonormal column: with
// and without the confirmation from a point 10 accuracies away it ends at
// the maximum-likelihood mean and standard deviation (and their
// log-likelihood).
TEST_F(Censored, MinimiserWithAndWithoutConfirmation) {
    std::vector<float> y{2.1f, 3.4f, 1.7f, 4.2f, 2.9f}, codes(5, 1), ty(5), tcodes(5, 1);
    const std::vector<float> weights(5, 1);
    const double root5 = std::sqrt(5.0);
    const std::vector<double> xnew(5, 1 / root5), dvec{root5, 1}, tmat{1, 0, 0, 1};
    std::vector<double> beta(2);
    const censored_problem p{xnew.data(), y.data(), codes.data(), weights.data(), 0, ty.data(), tcodes.data(),
                             5, 1, 1, 3, dvec.data(), tmat.data(), beta.data()};
    double mean = 0, ss = 0;
    for (float v : y) mean += v / 5.0;
    for (float v : y) ss += (v - mean) * (v - mean);
    const double sigma = std::sqrt(ss / 5);
    const std::vector<int32_t> lfix{0, 0};
    // With the coarse accuracies the confirmation ends at a different
    // value and searches one last direction; with the fine ones it comes
    // back to the same value and stops.
    struct run_case {
        int32_t icon;
        float acc;
    };
    for (const run_case rc : {run_case{1, 1e-5f}, run_case{2, 1e-5f}, run_case{2, 1e-2f}}) {
        const int32_t icon = rc.icon;
        std::vector<double> x{0, 0};
        const std::vector<float> e{rc.acc, rc.acc};
        float f = 0;
        int32_t ierfit = -1;
        powsss_(x.data(), e.data(), 2, 0, &f, 1.0f, 0, icon, false, 100, lfix.data(), p, &ierfit);
        EXPECT_EQ(ierfit, 0) << "icon " << icon;
        EXPECT_NEAR(x[0] / root5, mean, 1e-3) << "icon " << icon;
        EXPECT_NEAR(std::exp(x[1]), sigma, 1e-3) << "icon " << icon;
        EXPECT_NEAR(f, -5 * (std::log(sigma) + 0.5 * std::log(2 * M_PI) + 0.5), 1e-4) << "icon " << icon;
    }
}

// The exponentials of the block kernels within two units of the last place
// of the C library's, over the range the likelihood uses and near 0 (where
// e^x - 1 must keep its digits), in blocks whose length is not a multiple
// of four; the locations and standardised values equal the one-row
// formulas exactly, soft limits and tails included.
TEST_F(Censored, BlockKernelsAgreeWithTheLibrary) {
    namespace ck = censored_kernels;
    constexpr int B = ck::block;
    auto ulps = [](double got, double want) {
        if (got == want) return 0.0;
        return std::fabs(got - want) / (std::nextafter(std::fabs(want), INFINITY) - std::fabs(want));
    };
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> wide(-90, 90), unit(-1, 1);
    double x[B], e[B], m[B];
    for (int round = 0; round < 400; round++) {
        const int n = B - round % 4;
        for (int k = 0; k < n; k++)
            x[k] = k % 3 == 0 ? wide(gen) : std::ldexp(unit(gen), -static_cast<int>(gen() % 50));
        ck::exp_block(x, e, n);
        ck::expm1_block(x, m, n);
        for (int k = 0; k < n; k++) {
            ASSERT_LE(ulps(e[k], std::exp(x[k])), 2) << "exp at " << x[k];
            ASSERT_LE(ulps(m[k], std::expm1(x[k])), 2) << "expm1 at " << x[k];
        }
    }
    x[0] = 700, x[1] = -700, x[2] = 0, x[3] = NAN;
    ck::exp_block(x, e, 4);
    ck::expm1_block(x, m, 4);
    EXPECT_LE(ulps(e[0], std::exp(700.0)), 2);
    EXPECT_LE(ulps(e[1], std::exp(-700.0)), 2);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(m[2], 0);
    EXPECT_TRUE(std::isnan(e[3]) && std::isnan(m[3]));

    // Locations over three columns of 11 rows, then standardised values.
    const int rows = 11, cols = 3;
    std::vector<double> xnew(rows * cols), mu(rows), z(rows), gam{0.5, -1.25, 2};
    std::vector<float> v(rows);
    for (int k = 0; k < rows * cols; k++) xnew[k] = unit(gen);
    ck::location_block(xnew.data(), rows, cols, gam.data(), 0.3, mu.data(), rows);
    for (int i = 0; i < rows; i++) {
        EXPECT_EQ(mu[i], censored_mu(i, xnew.data(), rows, cols, gam.data(), 0.3, 1.0)) << "row " << i;
        v[i] = static_cast<float>(mu[i] + 3 * (i - 5));  // standardised values from -15/s to 15/s
    }
    const ck::z_limits sev{-18.9, 4.2, -9.5, 2.15};
    for (bool soft : {false, true}) {
        ck::standard_block(v.data(), mu.data(), 0.7, sev, soft, z.data(), rows);
        for (int i = 0; i < rows; i++)
            EXPECT_EQ(z[i], ck::bounded((v[i] - mu[i]) / 0.7, sev, soft)) << "row " << i << " soft " << soft;
    }
    std::vector<double> w(1001);
    double naive = 0;
    for (double &a : w) naive += (a = wide(gen));
    EXPECT_NEAR(ck::lane_sum(w.data(), 1001), naive, 1e-11);
}

// The negative log-likelihood over blocks of rows (more than two blocks and
// a tail, and enough blocks to be shared among the worker threads) equals
// the sum of the one-row terms (fliket_ at ztran_'s values with the
// Jacobian, times the weights), for every observation code, with and
// without truncation and soft limits, in the extreme value family that goes
// by blocks and the normal one that goes row by row.
void likelihood_over_blocks(const int32_t nrow) {
    SCOPED_TRACE(nrow);
    const int32_t nter = 2, ny = 2, nparm = 3;
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> xnew(static_cast<size_t>(nrow) * nter);
    std::vector<float> y(static_cast<size_t>(nrow) * ny), ty(static_cast<size_t>(nrow) * 2), codes(nrow),
        tcodes(nrow), weights(nrow);
    for (int32_t i = 0; i < nrow; i++) {
        xnew[i] = 1 / std::sqrt(double(nrow));
        xnew[nrow + i] = unit(gen) - 0.5;
        const double lo = 4 * unit(gen) - 2;
        y[i] = static_cast<float>(lo);
        y[nrow + i] = static_cast<float>(lo + 0.1 + unit(gen));
        codes[i] = static_cast<float>(i % 13 == 0 ? 5 : i % 5);  // 0 ignored .. 4 interval, 5 rarely
        ty[i] = static_cast<float>(lo - 1 - unit(gen));
        ty[nrow + i] = static_cast<float>(lo + 2 + unit(gen));
        tcodes[i] = static_cast<float>(1 + i % 4);
        weights[i] = static_cast<float>(i % 7 == 0 ? 0 : 1 + i % 3);
    }
    const std::vector<double> gam{3.0, 0.4, std::log(0.8)};
    const double q = 0.2, sigma = 0.8, lsig = gam[2];
    for (int32_t kdist : {1, 2, 4})
        for (int32_t nty : {0, 2})
            for (bool soft : {false, true}) {
                survival_st().censored_soft = soft;
                double want = 0;
                for (int32_t i = 0; i < nrow; i++) {
                    const int32_t c = censored_code(codes[i]), row = i + 1;
                    if (c == 0) continue;
                    const double mu = dfxmu_(&row, xnew.data(), &nrow, &nter, gam.data(), &nparm, &q, &sigma);
                    const double delta = c == 5 ? 0.0001 : 0;
                    double z1 = (y[i] - mu - delta) / sigma, z2 = (y[nrow + i] - mu + delta) / sigma;
                    double tz1 = (ty[i] - mu) / sigma, tz2 = (ty[nrow + i] - mu) / sigma;
                    z1 = ztran_(&z1, &kdist), z2 = ztran_(&z2, &kdist);
                    tz1 = ztran_(&tz1, &kdist), tz2 = ztran_(&tz2, &kdist);
                    const int32_t t = censored_code(tcodes[i]);
                    const double jac = kdist % 2 == 0 && c == 1 ? -y[i] : 0;
                    want += (fliket_(&c, &z1, &z2, &lsig, &nty, &t, &tz1, &tz2, &kdist) + jac) * weights[i];
                }
                const double got = -flike_(y.data(), xnew.data(), codes.data(), weights.data(), &nty, ty.data(),
                                           tcodes.data(), &nrow, &nter, &ny, nullptr, nullptr, nullptr, &kdist,
                                           gam.data(), &nparm, &q);
                EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)) << "kdist " << kdist << " nty " << nty
                                                                << " soft " << soft;
            }
    survival_st().censored_soft = false;
}

TEST_F(Censored, LikelihoodOverBlocksEqualsTheRowTerms) {
    for (int32_t nrow : {601, 5001}) likelihood_over_blocks(nrow);
}

}  // namespace
