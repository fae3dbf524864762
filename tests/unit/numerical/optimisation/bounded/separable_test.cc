// Separable least squares: the pivoted QR (dependent columns, pivoting by
// lost norm, a reconstruction of the input) and the variable-projection
// driver on a two-exponential fit against the full four-parameter fit of
// golden/make_separable.py, with its covariance, and with an active bound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "golden/separable_golden.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/separable/separable.h"

namespace {

using vec = std::vector<double>;

// Q R rebuilt from the Householder vectors against the permuted input.
double qr_error(const vec &input, vec a, const vec &rfac, const std::vector<int32_t> &perm,
                int32_t n, int32_t p, int32_t rank) {
    // R is packed by columns, so R(i,j) sits at j(j-1)/2 + i - 1: R(1,2) at index 1, R(2,2) at
    // index 2. Each column of R is padded with zeros to length n and then multiplied by Q.
    double worst = 0;
    for (int32_t j = 1; j <= p; ++j) {
        vec x(n, 0.0);
        for (int32_t i = 1; i <= std::min(j, rank); ++i) x[i - 1] = rfac[j * (j - 1) / 2 + i - 1];
        // Q is the product H_1 H_2 ... H_k, so the last reflection has to act first. The vectors u
        // stored in a are taken as scaled so that H = I - u u', with no factor 2 and no division
        // by u'u. Rows above k lie outside the k-th vector and are not touched.
        for (int32_t k = std::min(rank, n); k >= 1; --k) {  // x = H_k x, last first
            double s = 0;
            for (int32_t i = k; i <= n; ++i) s += a[(k - 1) * n + i - 1] * x[i - 1];
            for (int32_t i = k; i <= n; ++i) x[i - 1] -= s * a[(k - 1) * n + i - 1];
        }
        // Columns past the rank are rebuilt but not compared: the dependent column when the rank
        // is 1, and the third column of the 2 by 3 case, where the rank is at most 2.
        if (j > rank) continue;
        // perm holds 1-based input columns: with perm = {1, 3, 2} the second rebuilt column is
        // held against input column 3.
        for (int32_t i = 0; i < n; ++i)
            worst = std::max(worst, std::fabs(x[i] - input[(perm[j - 1] - 1) * n + i]));
    }
    return worst;
}

// One factorisation: a is n by p, stored by columns, and status and perm are the values expected
// back. Status 0 means full rank, otherwise it is one more than the rank found.
struct qr_case {
    const char *name;
    int32_t n, p;
    vec a;
    int32_t status;
    std::vector<int32_t> perm;
};

TEST(PivotedQr, StatusPermutationAndFactor) {
    // In the lost-norm case column 2 is (1, 1e-3, 0). Once column 1 is eliminated just 1e-3 of its
    // length of about 1 is left, so column 3 moves ahead of it and perm is {1, 3, 2}. Column 1
    // still goes first although column 3 is longer, so the pivoting is not by largest norm.
    const qr_case cases[] = {
        {"full rank", 3, 2, {1, 2, 2, 3, 1, 0}, 0, {1, 2}},
        {"zero first column", 3, 2, {0, 0, 0, 1, 2, 2}, 2, {2, 1}},
        {"equal columns", 3, 2, {1, 2, 3, 1, 2, 3}, 2, {1, 2}},
        {"pivot by lost norm", 3, 3, {1, 0, 0, 1, 1e-3, 0, 0, 0, 5}, 0, {1, 3, 2}},
        {"more columns than rows", 2, 3, {1, 0, 0, 1, 1, 1}, 0, {1, 2, 3}},
    };
    for (const qr_case &t : cases) {
        SCOPED_TRACE(t.name);
        // The call overwrites a with the Householder vectors, so it works on a copy and t.a
        // remains the input that qr_error compares with.
        vec a = t.a, rfac(t.p * (t.p + 1) / 2), w(t.p);
        std::vector<int32_t> perm(t.p);
        int32_t status = -1, zero = 0, lr = static_cast<int32_t>(rfac.size());
        dq7rfh_(&status, perm.data(), &t.n, &t.n, &zero, &t.p, a.data(), rfac.data(), &lr,
                w.data());
        EXPECT_EQ(status, t.status);
        EXPECT_EQ(perm, t.perm);
        // Status 2 stands for rank 1. With status 0 the rank is the smaller dimension, which is 2
        // for the 2 by 3 case.
        const int32_t rank = status == 0 ? std::min(t.n, t.p) : status - 1;
        EXPECT_LT(qr_error(t.a, a, rfac, perm, t.n, t.p, rank), 1e-14);
        // Index 2 of the packed factor is R(2,2), which must be exactly zero when the second
        // pivoted column depends on the first.
        if (status == 2) {
            EXPECT_EQ(rfac[2], 0.0);
        }
    }
}

// Drives drnsg_ on the two-exponential model; kind is iv(15).
struct two_exponentials {
    // index holds (parameter, column) pairs, one for each column of da: (1,1) and (2,2) say that
    // alpha(1) enters column 1 of a and alpha(2) column 2. The order of the pairs fixes what
    // solve() must put in each column of da.
    int32_t n = 21, p = 2, l = 2, ncol = 2, nder = 2, liv = 300, lv = 4000;
    std::vector<int32_t> iv = std::vector<int32_t>(liv), index{1, 1, 2, 2};
    vec v = vec(lv), alpha{1.0, 5.0}, c = vec(2), a = vec(42), da = vec(42);
    const double *b = nullptr;  // bounds on alpha, or none
    explicit two_exponentials(int32_t kind, const double *bounds = nullptr) : b(bounds) {
        const int32_t regression = 1;
        // The defaults go in first and iv(15) after them, so that the requested kind is what the
        // driver sees.
        divset_(&regression, iv.data(), &liv, &lv, v.data());
        iv[14] = kind;
    }
    // Reverse communication: the driver returns whenever it needs values, and iv(1) says which. 1
    // asks for the basis columns at the current alpha, another value below 3 for their
    // derivatives, and 3 or more ends the run. The arrays must stay unchanged between calls apart
    // from the one asked for.
    int32_t solve() {
        for (int k = 0; k < 10000; ++k) {
            if (b)
                drnsgb_(a.data(), alpha.data(), b, c.data(), da.data(), index.data(), iv.data(),
                        &l, &ncol, &n, &liv, &lv, &n, &nder, &p, v.data(), separable_golden::y);
            else
                drnsg_(a.data(), alpha.data(), c.data(), da.data(), index.data(), iv.data(), &l,
                       &ncol, &n, &liv, &lv, &n, &nder, &p, v.data(), separable_golden::y);
            if (iv[0] >= 3) return iv[0];
            for (int32_t j = 0; j < 2; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const double t = separable_golden::t[i], e = std::exp(-alpha[j] * t);
                    if (iv[0] == 1)
                        a[j * n + i] = e;
                    else
                        da[j * n + i] = -t * e;
                }
        }
        // Reached after 10000 requests without a stop. The value lies below 3, so the range check
        // on the code fails in each test that calls solve().
        return -999;
    }
};

TEST(SeparableLeastSquares, TwoExponentialsMatchTheFullFit) {
    using namespace separable_golden;
    for (int32_t kind : {1, 3}) {
        SCOPED_TRACE(kind);
        two_exponentials s(kind);
        const int32_t code = s.solve();
        EXPECT_GE(code, 3);
        EXPECT_LE(code, 6);
        EXPECT_NEAR(s.alpha[0] / fit[0], 1.0, 1e-7);
        EXPECT_NEAR(s.alpha[1] / fit[1], 1.0, 1e-7);
        EXPECT_NEAR(s.c[0] / fit[2], 1.0, 1e-7);
        EXPECT_NEAR(s.c[1] / fit[3], 1.0, 1e-7);
        // v(10) is half the residual sum of squares, hence the factor 2 against rss.
        EXPECT_NEAR(2 * s.v[9] / rss, 1.0, 1e-8);
        EXPECT_EQ(s.iv[34], 0);
        if (kind == 3) {
            // iv(26) is the 1-based position of the covariance in v. It is asserted because the
            // loop indexes with it. The 10 values are the packed triangle for four parameters,
            // 4*5/2.
            ASSERT_GT(s.iv[25], 0);
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR(s.v[s.iv[25] - 1 + i] / cov[i], 1.0, 1e-5) << i;
        }
    }
}

TEST(SeparableLeastSquares, CovarianceNeedsItsRoom) {
    // Storage laid out without the covariance room (iv(15) = 0), although
    // the driver leaves a factor: the stop stands with no covariance.
    two_exponentials s(0);
    const int32_t code = s.solve();
    EXPECT_GE(code, 3);
    EXPECT_LE(code, 6);
    EXPECT_NEAR(2 * s.v[9] / separable_golden::rss, 1.0, 1e-8);
    EXPECT_LE(s.iv[25], 0);
}

TEST(SeparableLeastSquares, BoundedFitStopsOnTheBound) {
    using namespace separable_golden;
    // Bounds come as lower, upper pairs: alpha(1) in [0, 10] and alpha(2) in [0, 3.5]. The usual
    // start of 5 for alpha(2) would lie outside, so this fit starts from 3.
    const double bounds[] = {0.0, 10.0, 0.0, 3.5};
    two_exponentials s(1, bounds);
    s.alpha = {1.0, 3.0};
    const int32_t code = s.solve();
    EXPECT_GE(code, 3);
    EXPECT_LE(code, 6);
    // Compared exactly: a parameter held at its bound must equal the bound, not merely come close
    // to it.
    EXPECT_EQ(s.alpha[1], 3.5);
    EXPECT_NEAR(s.alpha[0] / bounded_fit[0], 1.0, 1e-7);
    EXPECT_NEAR(s.c[0] / bounded_fit[2], 1.0, 1e-7);
    EXPECT_NEAR(s.c[1] / bounded_fit[3], 1.0, 1e-7);
    EXPECT_NEAR(2 * s.v[9] / bounded_rss, 1.0, 1e-8);
    EXPECT_LE(s.iv[25], 0);  // no covariance phase
}

// The two-exponential model through the caller's routines.
void basis(const int32_t *n, const int32_t *, const int32_t *, const double *alpha, int32_t *,
           double *a, int32_t *, double *, void *) {
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < *n; ++i)
            a[j * *n + i] = std::exp(-alpha[j] * separable_golden::t[i]);
}
void derivatives(const int32_t *n, const int32_t *, const int32_t *, const double *alpha,
                 int32_t *, double *da, int32_t *, double *, void *) {
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < *n; ++i) {
            const double t = separable_golden::t[i];
            da[j * *n + i] = -t * std::exp(-alpha[j] * t);
        }
}

TEST(SeparableLeastSquares, DriversWithRoutines) {
    using namespace separable_golden;
    const int32_t n = 21, p = 2, l = 2, ldi = 3, liv = 300, lv = 4000;
    // Three rows (l + 1) for each parameter, stored by columns. Entry (i,j) is 1 when column i
    // depends on alpha(j); the third row stands for a column without a coefficient, and being zero
    // it declares none.
    const int32_t incidence[] = {1, 0, 0, 0, 1, 0};
    const double bounds[] = {0.0, 10.0, 0.0, 3.5};
    // The cast gives both list entries the type const double *; a bare nullptr would leave the
    // loop's list type undeducible.
    for (const double *b : {static_cast<const double *>(nullptr), bounds}) {
        std::vector<int32_t> iv(liv);
        vec v(lv), alpha{1.0, b ? 3.0 : 5.0}, c(2);
        int32_t ipass = 0;
        double dpass = 0;
        if (b)
            dnsgb_(&n, &p, &l, alpha.data(), b, c.data(), y, basis, derivatives, incidence, &ldi,
                   iv.data(), &liv, &lv, v.data(), &ipass, &dpass, nullptr);
        else
            dnsg_(&n, &p, &l, alpha.data(), c.data(), y, basis, derivatives, incidence, &ldi,
                  iv.data(), &liv, &lv, v.data(), &ipass, &dpass, nullptr);
        EXPECT_GE(iv[0], 3);
        EXPECT_LE(iv[0], 6);
        const double *want = b ? bounded_fit : fit;
        EXPECT_NEAR(alpha[0] / want[0], 1.0, 1e-7);
        EXPECT_NEAR(alpha[1] / want[1], 1.0, 1e-7);
        EXPECT_NEAR(c[1] / want[3], 1.0, 1e-7);
    }
}

// The driver takes a plain function, so the count lives at namespace scope and has to be zeroed
// before each run.
int basis_calls = 0;
void counted_basis(const int32_t *n, const int32_t *p, const int32_t *l, const double *alpha,
                   int32_t *nf, double *a, int32_t *ipass, double *dpass, void *fpass) {
    ++basis_calls;
    basis(n, p, l, alpha, nf, a, ipass, dpass, fpass);
}

TEST(SeparableLeastSquares, GroupedDifferencesMatchSuppliedDerivatives) {
    // alpha(1) and alpha(2) touch disjoint columns: one group, so each
    // Jacobian costs one basis evaluation beyond those the driver asks for.
    using namespace separable_golden;
    const int32_t n = 21, p = 2, l = 2, ldi = 3, liv = 300, lv = 4000;
    const int32_t incidence[] = {1, 0, 0, 0, 1, 0};
    const double bounds[] = {0.0, 10.0, 0.0, 3.5};
    for (const double *b : {static_cast<const double *>(nullptr), bounds}) {
        std::vector<int32_t> iv(liv);
        vec v(lv), alpha{1.0, b ? 3.0 : 5.0}, c(2);
        int32_t ipass = 0;
        double dpass = 0;
        basis_calls = 0;
        if (b)
            dnsfb_(&n, &p, &l, alpha.data(), b, c.data(), y, counted_basis, incidence, &ldi,
                   iv.data(), &liv, &lv, v.data(), &ipass, &dpass, nullptr);
        else
            dnsf_(&n, &p, &l, alpha.data(), c.data(), y, counted_basis, incidence, &ldi,
                  iv.data(), &liv, &lv, v.data(), &ipass, &dpass, nullptr);
        EXPECT_GE(iv[0], 3);
        EXPECT_LE(iv[0], 6);
        EXPECT_EQ(iv[115], 1);  // one group
        // Differencing the two parameters separately would need 2 iv(30) in place of iv(30), so
        // this equality also shows that the group is used.
        EXPECT_EQ(basis_calls, iv[5] + iv[29]);  // evaluations: f and one per Jacobian
        const double *want = b ? bounded_fit : fit;
        EXPECT_NEAR(alpha[0] / want[0], 1.0, 1e-6);
        EXPECT_NEAR(alpha[1] / want[1], 1.0, 1e-6);
        EXPECT_NEAR(c[1] / want[3], 1.0, 1e-6);
        EXPECT_NEAR(2 * v[9] / (b ? bounded_rss : rss), 1.0, 1e-8);
    }
}

TEST(SeparableLeastSquares, IncidenceMatrix) {
    const int32_t n = 5, p = 2, l = 2, ldi = 3, liv = 300, lv = 4000;
    vec v(lv), alpha{1.0, 1.0}, c(2), y(5, 1.0);
    int32_t ipass = 0;
    double dpass = 0;
    auto lay_out = [&](const std::vector<int32_t> &incidence, std::vector<int32_t> &iv) {
        iv.assign(liv, 0);
        const int32_t regression = 1;
        divset_(&regression, iv.data(), &liv, &lv, v.data());
        // Replaces the fresh-start code left by divset_ with 13, which asks for storage layout
        // alone; success is reported as 14.
        iv[0] = 13;
        dnsg_(&n, &p, &l, alpha.data(), c.data(), y.data(), basis, derivatives, incidence.data(),
              &ldi, iv.data(), &liv, &lv, v.data(), &ipass, &dpass, nullptr);
    };
    std::vector<int32_t> iv;
    // Read by columns, alpha(1) touches columns 1 and 3 and alpha(2) column 2. The three nonzeros
    // give nder = 3 and the pairs (1,1), (1,3), (2,2).
    lay_out({1, 0, 1, 0, 1, 0}, iv);
    ASSERT_EQ(iv[0], 14);
    EXPECT_EQ(iv[110], 3);  // ncol: the last column is present
    EXPECT_EQ(iv[114], 3);  // nder
    const int32_t *index = &iv[iv[111] - 1];
    EXPECT_EQ(std::vector<int32_t>(index, index + 6), (std::vector<int32_t>{1, 1, 1, 3, 2, 2}));
    lay_out({1, 1, 0, 0, 0, 0}, iv);  // alpha(2) changes nothing
    EXPECT_EQ(iv[0], 66);
    // An entry other than 0 or 1 is refused with the same code as a parameter that touches no
    // column.
    lay_out({1, 2, 0, 0, 1, 0}, iv);
    EXPECT_EQ(iv[0], 66);
}

}  // namespace
