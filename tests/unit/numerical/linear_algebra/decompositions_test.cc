// The SVD against numpy (singular values, and U diag(s) V' = x with
// orthonormal U and V), its edge cases; the Cholesky that moves collinear
// columns last; QR updating against refits; the Cholesky with its exact
// symmetry test; the symmetric eigen wrapper; back substitution.
#include <cmath>
#include <cstring>
#include <vector>

#include "golden/linear_algebra_golden.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "linear_algebra_test.h"

namespace {

using linear_algebra_test::expect_close;

// Checks the real decompositions through identities their factors must satisfy, such as a product
// that gives back the input, and against stored references or hand-worked values. Matrices are
// column-major vectors, and sizes, job codes and status codes go by pointer, so some calls change
// the size they are given. Since the routines work in place, a test hands over a copy and goes
// back to the untouched source when it checks a product. Later calls in a test often need the
// factor, rank or effects left by earlier ones.
class Decompositions : public linear_algebra_test::LinearAlgebraTest {};

// u has n rows and v has p rows, both stored by columns. info starts at -1, so a routine that
// never sets it cannot pass for a success.
struct svd_result {
    std::vector<double> s, u, v;
    int info = -1;
};

// The tens digit of job sets the width of U: above 1 it is min(n, p) columns, otherwise n. For n =
// 5 and p = 3, job 21 gives a 5 by 3 U and job 11 a 5 by 5 one. s has min(n + 1, p) elements,
// which is one more than there are singular values when p > n. x comes by value, so the caller's
// matrix survives the call.
svd_result svd(std::vector<double> x, int n, int p, int job) {
    int mm = std::min(n + 1, p), ncu = (job / 10) % 10 > 1 ? std::min(n, p) : n;
    svd_result r{std::vector<double>(mm), std::vector<double>(n * ncu), std::vector<double>(p * p)};
    std::vector<double> e(p), work(n);
    dsvdcs_(x.data(), &n, &n, &p, r.s.data(), e.data(), r.u.data(), &n, r.v.data(), &p,
            work.data(), &job, &r.info);
    return r;
}

TEST_F(Decompositions, SvdMatchesNumpyAndReconstructs) {
    struct {
        const std::vector<double> &x, &s;
        int n, p;
    } cases[] = {{svd_random, svd_random_s, svd_random_rows, svd_random_cols},
                 {svd_rank1, svd_rank1_s, svd_rank1_rows, svd_rank1_cols},
                 {svd_wide, svd_wide_s, svd_wide_rows, svd_wide_cols},
                 {svd_hilbert, svd_hilbert_s, svd_hilbert_rows, svd_hilbert_cols}};
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " by " << c.p);
        int k = std::min(c.n, c.p);
        svd_result r = svd(c.x, c.n, c.p, 21);
        EXPECT_EQ(r.info, 0);
        // The reference has k = min(n, p) values. A wide matrix leaves one extra element in s,
        // which must be exactly 0.
        std::vector<double> s(r.s.begin(), r.s.begin() + k);
        expect_close(s, c.s, 1e-13, "singular values");
        if (c.p > c.n) {
            EXPECT_EQ(r.s[c.n], 0);
        }
        // U(:, 1..k) diag(s) V(:, 1..k)' = x, and U'U = V'V = I.
        std::vector<double> back(c.n * c.p, 0.0);
        for (int i = 0; i < c.n; i++)
            for (int j = 0; j < c.p; j++)
                for (int l = 0; l < k; l++)
                    back[i + j * c.n] += r.u[i + l * c.n] * r.s[l] * r.v[j + l * c.p];
        expect_close(back, c.x, 1e-13, "U diag(s) V'");
        // Singular vectors are determined only up to sign, so they are checked by their inner
        // products and not against stored vectors. The comparison a == b converts to 1 on the
        // diagonal and 0 off it.
        for (int a = 0; a < k; a++)
            for (int b = 0; b < k; b++) {
                double uu = 0, vv = 0;
                for (int i = 0; i < c.n; i++) uu += r.u[i + a * c.n] * r.u[i + b * c.n];
                for (int j = 0; j < c.p; j++) vv += r.v[j + a * c.p] * r.v[j + b * c.p];
                EXPECT_NEAR(uu, a == b, 1e-13);
                EXPECT_NEAR(vv, a == b, 1e-13);
            }
    }
}

TEST_F(Decompositions, SvdEdgeCases) {
    // -3 = 1 * 3 * (-1): the singular value must not be negative, so one of the two vectors has to
    // carry the sign.
    svd_result neg = svd({-3}, 1, 1, 11);
    EXPECT_EQ(neg.s[0], 3);
    EXPECT_EQ(neg.u[0], 1);
    EXPECT_EQ(neg.v[0], -1);  // the sign goes to V
    svd_result zero = svd(std::vector<double>(6, 0.0), 3, 2, 11);
    EXPECT_EQ(zero.info, 0);
    EXPECT_EQ(zero.s, (std::vector<double>{0, 0}));
    EXPECT_EQ(zero.v, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(zero.u, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Orthogonal columns of lengths 1, 3 and 2 come out in decreasing order.
    svd_result order = svd({1, 0, 0, 0, 3, 0, 0, 0, 2}, 3, 3, 0);
    EXPECT_EQ(order.s, (std::vector<double>{3, 2, 1}));
    // The two-vector entry derives the leading dimensions.
    std::vector<double> x = svd_random, s(3), e(3), u(15), v(9), work(5);
    int dims[2] = {5, 3}, job = 21, info = -1;
    dsvdc1_(x.data(), dims, &job, work.data(), e.data(), s.data(), u.data(), v.data(), &info);
    expect_close(s, svd_random_s, 1e-13, "dsvdc1_");
}

TEST_F(Decompositions, CollinearCholeskyMovesColumnsLast) {
    // A = X'X, column 3 = column 1 + column 2 and column 5 = 2 column 4.
    const int rows = 7, n0 = 5;
    std::vector<double> X(rows * n0);
    for (int i = 0; i < rows; i++) {
        X[i] = std::sin(i + 1.0);
        X[i + rows] = std::cos(2.0 * i);
        X[i + 2 * rows] = X[i] + X[i + rows];
        X[i + 3 * rows] = i * i - 3.0;
        X[i + 4 * rows] = 2 * X[i + 3 * rows];
    }
    std::vector<double> a(n0 * n0);
    for (int i = 0; i < n0; i++)
        for (int j = 0; j < n0; j++)
            for (int r = 0; r < rows; r++) a[i + j * n0] += X[r + i * rows] * X[r + j * rows];
    // dpocp_ overwrites a with the factor, and the product check below needs the matrix as it was.
    std::vector<double> original = a, z(n0), tol(n0);
    std::vector<int> jpvt(n0);
    int lda = n0, n = n0, info = -1;
    float eps = 1e-6f;
    double rcond = -1;
    dpocp_(a.data(), &lda, &n, &rcond, z.data(), tol.data(), &eps, &info, jpvt.data());
    // n is both input and output: it goes in as 5 and comes back as the number of columns kept.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(info, 0);
    // Column 3 fails first and goes to the end, giving 1, 2, 4, 5, 3 with four columns left.
    // Column 5 then fails in position 4, already the last of those four, so the order stays and n
    // drops to 3.
    EXPECT_EQ(jpvt, (std::vector<int>{1, 2, 4, 5, 3}));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double rr = 0;
            for (int k = 0; k <= std::min(i, j); k++) rr += a[k + i * n0] * a[k + j * n0];
            // Position i of the factor belongs to original column jpvt[i], so i = 2 is compared
            // with column 4 and not column 3. The sum above ends at min(i, j) because R is upper
            // triangular.
            int ci = jpvt[i] - 1, cj = jpvt[j] - 1;
            EXPECT_NEAR(rr, original[ci + cj * n0], 1e-10 * original[ci + ci * n0]);
        }
    EXPECT_GT(rcond, 0);
    EXPECT_LE(rcond, 1);
    // A = 0: every column moves out at position 1 in turn.
    std::vector<double> zero(9, 0.0), z3(3), t3(3);
    std::vector<int> p3(3);
    int three = 3;
    lda = 3;
    dpocp_(zero.data(), &lda, &three, &rcond, z3.data(), t3.data(), &eps, &info, p3.data());
    EXPECT_EQ(three, 0);
    // Moving the first active column to the end of the active ones takes 1, 2, 3 to 2, 3, 1, then
    // to 3, 2, 1; the last move has nowhere to go.
    EXPECT_EQ(p3, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(rcond, 0);
}

TEST_F(Decompositions, CollinearCholeskyStopsAtTheTolerance) {
    // Columns of A = [[4, 2], [2, a22]] (upper triangle; R(1, 2) = 1 and the
    // pivot of column 2 is a22 - 1), factored from column m with tolerances tol.
    const double nan = std::nan("");
    // Column m is the first one factored, and the columns before it must already hold their part
    // of R. In the first case R(1, 1) = 2, R(1, 2) = 2 / 2 = 1 and the pivot is 5 - 1 = 4, with
    // root 2. The second case passes that R(1, 1) in and starts at m = 2, so it must end with the
    // same factor.
    struct Case {
        const char *what;
        std::vector<double> a;
        int m;
        double tol2;
        int info;
        std::vector<double> r;
    };
    const Case cases[] = {
        {"positive definite", {4, 0, 2, 5}, 1, 0, 0, {2, 0, 1, 2}},
        {"column 1 given", {2, 0, 2, 5}, 2, 0, 0, {2, 0, 1, 2}},
        {"pivot equal to its tolerance stops, root kept", {4, 0, 2, 5}, 1, 4, 2, {2, 0, 1, 2}},
        {"negative pivot stops with 0", {4, 0, 2, -3}, 1, 0, 2, {2, 0, 1, 0}},
        {"pivot not a number goes on with 0", {4, 0, 2, nan}, 1, 0, 0, {2, 0, 1, 0}},
        {"m beyond n changes nothing", {4, 0, 2, 5}, 3, 0, 0, {4, 0, 2, 5}},
    };
    for (const Case &c : cases) {
        std::vector<double> a = c.a, tol = {0, c.tol2};
        int lda = 2, n = 2, info = -1;
        dpofa1_(a.data(), &lda, &n, &c.m, tol.data(), &info);
        EXPECT_EQ(info, c.info) << c.what;
        // The comparison is exact, and since a NaN never equals anything, one left in the factor
        // would fail here.
        EXPECT_EQ(a, c.r) << c.what;
    }
}

TEST_F(Decompositions, AddingTermsMatchesRefitsAndDeletingAColumnMatchesAFreshQr) {
    const int n = add_base_rows, k0 = add_base_cols, m = add_cand_cols;
    std::vector<double> qr = add_base, qraux(k0), work(2 * k0);
    std::vector<int> piv = {1, 2};
    int rank = 0;
    double tol = 1e-7;
    dqrdca_(qr.data(), &n, &n, &k0, qraux.data(), piv.data(), work.data(), &rank, &tol);
    ASSERT_EQ(rank, 2);
    std::vector<double> y = add_y, effects(n), dummy(1);
    // Job 1000 asks for Q'y alone, so the one-element dummy can stand in for the outputs not
    // requested.
    int job = 1000, info;
    dqrsl_(qr.data(), &n, &n, &rank, qraux.data(), y.data(), dummy.data(), effects.data(),
           dummy.data(), dummy.data(), dummy.data(), &job, &info);
    // Terms: column 1; columns 2 and 3 (3 lies in the model); column 3.
    std::vector<double> cand = add_cand;
    // The candidates gain a fourth column, a copy of the third, so that the last term can hold
    // that column by itself.
    cand.resize(n * (m + 1));
    std::copy(add_cand.begin() + 2 * n, add_cand.begin() + 3 * n, cand.begin() + 3 * n);
    int mm = m + 1, nterm = 3;
    // first holds one-based starting columns and ncol the widths, so the second term covers
    // columns 2 and 3.
    std::vector<int> first = {1, 2, 4}, ncol = {1, 2, 1}, jpvt(mm), ranks(nterm);
    std::vector<double> weff(n * nterm), rss(nterm), w(4 * n);
    addall_(cand.data(), &n, &mm, first.data(), ncol.data(), &nterm, effects.data(), weff.data(),
            jpvt.data(), ranks.data(), rss.data(), nullptr, qr.data(), qraux.data(), nullptr,
            &rank, w.data(), &tol);
    // The second term has two columns but adds only one to the rank, because its column 3 already
    // lies in the model; the third term, that column alone, adds none.
    EXPECT_EQ(ranks, (std::vector<int>{1, 1, 0}));
    expect_close(rss, add_rss, 1e-12, "residual sums of squares");

    // delcol_: R of (base, cand 1, cand 2) with column 2 taken out gives
    // R'R of the remaining columns, and rotates the effects alike.
    const int p = 4;
    std::vector<double> full(n * p);
    std::copy(add_base.begin(), add_base.end(), full.begin());
    std::copy(add_cand.begin(), add_cand.begin() + 2 * n, full.begin() + 2 * n);
    std::vector<double> qa(p), wk(2 * p), qty(n);
    std::vector<int> pv = {1, 2, 3, 4};
    dqrdca_(full.data(), &n, &n, &p, qa.data(), pv.data(), wk.data(), &rank, &tol);
    ASSERT_EQ(rank, 4);
    dqrsl_(full.data(), &n, &n, &rank, qa.data(), y.data(), dummy.data(), qty.data(),
           dummy.data(), dummy.data(), dummy.data(), &job, &info);
    std::vector<double> r(p * (p - 1), 0.0), zq(qty.begin(), qty.begin() + p);
    // Zero-based columns that remain once column 2 is out. Those after it move one place left but
    // keep their length: column 3 lands at j = 2 with four rows, one of them below the diagonal.
    // delcol_ has to rotate these extra elements to zero.
    const int cols[] = {0, 2, 3};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i <= std::min(cols[j], p - 1); i++) r[i + j * p] = full[i + cols[j] * n];
    int kdel = 2, ldz = p, nz = 1;
    delcol_(r.data(), &p, &kdel, zq.data(), &ldz, &nz);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(r[3 + j * p], 0, 1e-14);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            // R'R does not depend on the signs of the rows of R, so it can be compared with the
            // inner products of the raw columns. Columns 0 and 1 come from add_base; from 2 on
            // they come from add_cand, shifted by 2, so 3 means its column 1.
            double rr = 0, xx = 0;
            for (int l = 0; l < 3; l++) rr += r[l + i * p] * r[l + j * p];
            const std::vector<double> &src = cols[i] < 2 ? add_base : add_cand;
            const std::vector<double> &src2 = cols[j] < 2 ? add_base : add_cand;
            int ci = cols[i] < 2 ? cols[i] : cols[i] - 2, cj = cols[j] < 2 ? cols[j] : cols[j] - 2;
            for (int l = 0; l < n; l++) xx += src[l + ci * n] * src2[l + cj * n];
            EXPECT_NEAR(rr, xx, 1e-12 * n);
        }
    // The rotated effects: the rss of the smaller model.
    double rest = zq[3] * zq[3];
    for (int i = p; i < n; i++) rest += qty[i] * qty[i];
    double want = 0;
    {
        // The same three columns are factored afresh. The squares of Q'y beyond its first three
        // elements add up to the residual sum of squares.
        std::vector<double> sm(n * 3);
        std::copy(add_base.begin(), add_base.begin() + n, sm.begin());
        std::copy(add_cand.begin(), add_cand.begin() + 2 * n, sm.begin() + n);
        std::vector<double> sa(3), sw(6), sq(n), yy = add_y;
        std::vector<int> sp = {1, 2, 3};
        int three = 3, srank;
        dqrdca_(sm.data(), &n, &n, &three, sa.data(), sp.data(), sw.data(), &srank, &tol);
        dqrsl_(sm.data(), &n, &n, &srank, sa.data(), yy.data(), dummy.data(), sq.data(),
               dummy.data(), dummy.data(), dummy.data(), &job, &info);
        for (int i = 3; i < n; i++) want += sq[i] * sq[i];
    }
    EXPECT_NEAR(rest, want, 1e-12 * want);
}

TEST_F(Decompositions, CholeskyTestsSymmetryExactlyAndClearsLowerTriangle) {
    int n = chol_a_rows, job = 0, info = 0;
    std::vector<double> work(n);
    std::vector<int> jpvt(n, 0);
    std::vector<double> a = chol_a;
    chol_(a.data(), &n, work.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, n);
    expect_close(a, chol_r, 1e-13, "R");  // the strict lower triangle exactly 0
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) EXPECT_EQ(a[i + j * n], 0);

    job = 1;
    // The first call left its factor in a, so the matrix is loaded again.
    a = chol_a;
    chol_(a.data(), &n, work.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, n);
    expect_close(a, chol_piv_r, 1e-13, "pivoted R");
    EXPECT_EQ(std::vector<double>(jpvt.begin(), jpvt.end()), chol_piv);

    // One ulp off symmetric, or a NaN in a mirrored pair: refused, a untouched.
    const double nan = std::nan("");
    // The first value is the next double above 1. It sits at (1, 2) opposite the 1 at (2, 1), so
    // even a tolerance of one rounding unit in the symmetry test would let it through.
    for (double off : {1 + std::ldexp(1.0, -52), nan}) {
        SCOPED_TRACE(off);
        int two = 2;
        std::vector<double> b = {4, 1, off, 3};
        std::vector<double> before = b;
        info = 0;
        chol_(b.data(), &two, work.data(), jpvt.data(), &job, &info);
        EXPECT_EQ(info, -1);
        // Bytes are compared because a vector holding a NaN does not equal its own copy.
        EXPECT_EQ(std::memcmp(b.data(), before.data(), sizeof(double) * 4), 0);
    }

    // Indefinite: info counts the positive leading pivots, the lower
    // triangle is cleared all the same.  n = 1 has no pairs to test.
    int two = 2;
    job = 0;
    // The first pivot is 1 and R(1, 2) = 2, so the second pivot is 1 - 4 = -3 and the count stops
    // at 1.
    std::vector<double> c = {1, 2, 2, 1};
    chol_(c.data(), &two, work.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(c[1], 0);
    int one = 1;
    std::vector<double> d = {9};
    chol_(d.data(), &one, work.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(d[0], 3);
}

TEST_F(Decompositions, SymmetricEigenWithDimensionPair) {
    // Leading dimension 7 for an order-5 matrix: the pair's order matters.
    const int n = eig_a_rows, ld = 7, matz = 1;
    // The two spare rows of each column hold -99, so a routine that took 5 for the leading
    // dimension would read them as matrix elements.
    std::vector<double> a(ld * n, -99.0), w(n), z(ld * n), fv1(n), fv2(n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) a[i + j * ld] = eig_a[i + j * n];
    int dims[2] = {ld, n}, ierr = -1;
    crs_(a.data(), dims, &matz, w.data(), z.data(), fv1.data(), fv2.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    expect_close(w, eig_values, 1e-13, "eigenvalues");
    // Eigenvectors are determined only up to sign, so the residual is tested instead. It uses
    // eig_a, which crs_ never sees, and steps through z by its leading dimension of 7.
    for (int k = 0; k < n; k++)  // A z_k = w_k z_k
        for (int i = 0; i < n; i++) {
            double az = 0;
            for (int j = 0; j < n; j++) az += eig_a[i + j * n] * z[j + k * ld];
            EXPECT_NEAR(az, w[k] * z[i + k * ld], 1e-12);
        }
}

TEST_F(Decompositions, BackSubstitutionStopsAtZeroDiagonal) {
    // R = [2 1; 0 4], B = [4 8; 8 4]: X = R^-1 B.
    std::vector<double> r = {2, 0, 1, 4}, b = {4, 8, 8, 4};
    int ld = 2, k = 2, nb = 2, info = -1;
    dbksl_(r.data(), &ld, &k, b.data(), &nb, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(b, (std::vector<double>{1, 2, 3.5, 1}));
    // Row 2 is solved before the zero in row 1 is met, so c[1] is already 8 / 4 = 2 when the
    // routine stops with info 1.
    std::vector<double> singular = {0, 0, 1, 4}, c = {4, 8};
    nb = 1;
    dbksl_(singular.data(), &ld, &k, c.data(), &nb, &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(c[1], 2);
    // With no right-hand sides there is nothing to solve, but the zero on the diagonal must still
    // be reported.
    nb = 0;
    dbksl_(singular.data(), &ld, &k, c.data(), &nb, &info);
    EXPECT_EQ(info, 1);
}

}  // namespace
