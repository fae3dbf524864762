// The complex twins of the linear routines against numpy/scipy: QR with the
// least-squares operations, the Hermitian Cholesky, back substitution and
// the unconjugated products; and their agreement with the double routines
// on complex data with zero imaginary parts.
#include <cmath>
#include <complex>
#include <vector>

#include "golden/complex_golden.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "linear_algebra_test.h"

namespace {

using cplx = std::complex<double>;
using cvec = std::vector<cplx>;

// Runs the z-prefixed routines on column-major complex data and compares their output with stored
// references, or with values small enough to work out by hand. The references are interleaved
// doubles, which unpack turns into complex vectors and expect_close measures against the largest
// reference modulus. Order matters within a test: a factorization overwrites its input, and the
// calls after it read the factor from the same buffer.
class ComplexLinear : public linear_algebra_test::LinearAlgebraTest {};

// Elements 2i and 2i + 1 become the real and imaginary parts of z[i], so {1, 2, 3, 4} gives 1 + 2i
// and 3 + 4i.
cvec unpack(const std::vector<double> &v) {
    cvec z(v.size() / 2);
    for (size_t i = 0; i < z.size(); ++i) z[i] = cplx(v[2 * i], v[2 * i + 1]);
    return z;
}

// One absolute bound serves the whole vector: rtol times the largest reference modulus, or times 1
// if that is smaller. With a largest modulus of 50 and rtol 1e-12, each element may be off by
// 5e-11, even where its reference is 0. A size mismatch returns from this helper only; the calling
// test goes on.
void expect_close(const cvec &got, const cvec &want, double rtol, const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 1;
    for (cplx w : want) scale = std::max(scale, std::abs(w));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), rtol * scale) << what << " [" << i << "]";
}

TEST_F(ComplexLinear, QrAndLeastSquaresMatchNumpy) {
    const complex_qr_case &c = complex_qr;
    int n = c.n, p = c.p, rank = -1, info = -1, one = 1;
    cvec x = unpack(c.x), y = unpack(c.y), qraux(p), work(2 * p);
    std::vector<int> jpvt = {1, 2, 3};
    const double tol = 1e-7;
    zqrdca_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &rank, &tol);
    ASSERT_EQ(rank, 3);
    EXPECT_EQ(jpvt, (std::vector<int>{1, 2, 3}));
    std::vector<double> rmod;
    // The rows of R are determined only up to a factor of modulus 1, so moduli are compared. What
    // the buffer holds below the diagonal is not part of R and is replaced by 0.
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < p; ++i) rmod.push_back(i <= j ? std::abs(x[i + j * n]) : 0.0);
    linear_algebra_test::expect_close(rmod, c.rmod, 1e-12, "|R|");
    cvec out1(n), coef(p), fitted(n), back(n), unused(1);
    // One decimal digit of job picks the operation: 100 the coefficients, 1 the fitted values,
    // 1000 Q^H y and 10000 Q y. Both products arrive in the argument after the count of right-hand
    // sides, the other two in the one after that.
    int job = 100;
    zqrsl1_(x.data(), &n, qraux.data(), &rank, y.data(), &one, out1.data(), coef.data(), &job, &info);
    EXPECT_EQ(info, 0);
    expect_close(coef, unpack(c.coef), 1e-12, "coefficients");
    job = 1;
    zqrsl1_(x.data(), &n, qraux.data(), &rank, y.data(), &one, out1.data(), fitted.data(), &job, &info);
    expect_close(fitted, unpack(c.fitted), 1e-12, "fitted");
    // Q (Q^H y) = y.
    job = 1000;
    zqrsl1_(x.data(), &n, qraux.data(), &rank, y.data(), &one, out1.data(), unused.data(), &job, &info);
    job = 10000;
    zqrsl1_(x.data(), &n, qraux.data(), &rank, out1.data(), &one, back.data(), unused.data(), &job, &info);
    expect_close(back, y, 1e-13, "Q Q^H y");
    job = 7;
    zqrsl1_(x.data(), &n, qraux.data(), &rank, y.data(), &one, out1.data(), unused.data(), &job, &info);
    EXPECT_EQ(info, -1);
}

// Zero imaginary parts: the same rank, column order, R and qraux as the
// double routine, a collinear column moved out in both.
TEST_F(ComplexLinear, RealDataDecomposeAsTheDoubleRoutine) {
    // Column 3 is column 1 minus twice column 2 (first row: 1 - 2 * 2 = -3), hence the rank of 3
    // out of 4 columns.
    std::vector<double> d = {1, 2, 3, 4, 5, 2, 1, 4, 3, 6, -3, 0, -5, -2, -7, 1, 0, 0, 1, 1};
    int n = 5, p = 4, drank, zrank;
    cvec z(d.begin(), d.end()), zqraux(p), zwork(2 * p);
    std::vector<double> dqraux(p), dwork(2 * p);
    std::vector<int> djp = {1, 2, 3, 4}, zjp = djp;
    const double tol = 1e-7;
    dqrdca_(d.data(), &n, &n, &p, dqraux.data(), djp.data(), dwork.data(), &drank, &tol);
    zqrdca_(z.data(), &n, &n, &p, zqraux.data(), zjp.data(), zwork.data(), &zrank, &tol);
    EXPECT_EQ(drank, 3);
    EXPECT_EQ(zrank, drank);
    EXPECT_EQ(zjp, djp);
    for (int i = 0; i < n * p; ++i) {
        EXPECT_NEAR(z[i].real(), d[i], 1e-13) << i;
        EXPECT_EQ(z[i].imag(), 0) << i;
    }
    for (int j = 0; j < p; ++j) EXPECT_NEAR(zqraux[j].real(), dqraux[j], 1e-13) << j;
}

TEST_F(ComplexLinear, HermitianCholeskyAndBackSubstitution) {
    const complex_linear_case &c = complex_linear;
    int n = 4, info = -1, job = 0, nb = 2;
    cvec h = unpack(c.h), work(n);
    std::vector<int> jpvt(n);
    zchol_(h.data(), &n, work.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, n);
    expect_close(h, unpack(c.r), 1e-12, "Cholesky factor");
    cvec b = unpack(c.b);
    // h now holds the factor R, and b is overwritten with the solution.
    zbksl_(h.data(), &n, &n, b.data(), &nb, &info);
    EXPECT_EQ(info, 0);
    expect_close(b, unpack(c.x), 1e-12, "R x = b");

    // a(1,2) = a(2,1) = 1 + 2i is not Hermitian; with a(2,1) = 1 - 2i it is.
    int two = 2;
    cvec a = {6, cplx(1, 2), cplx(1, 2), 6}, w(2);
    zchol_(a.data(), &two, w.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(a[1], cplx(1, 2));
    a = {6, cplx(1, -2), cplx(1, 2), 6};
    zchol_(a.data(), &two, w.data(), jpvt.data(), &job, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(a[1], cplx(0, 0));

    // Only an exact (0, 0) on the diagonal stops the substitution.
    int k = 1, one = 1;
    // The quotient is 1, yet the square of 1e-300 underflows to 0, so a zero test on the squared
    // modulus would stop here.
    cvec tiny = {cplx(0, 1e-300)}, rhs = {cplx(0, 1e-300)};
    zbksl_(tiny.data(), &one, &k, rhs.data(), &one, &info);
    EXPECT_EQ(info, 0);
    // Both diagonal elements are zero. Substitution starts from the last row, so info names 2 and
    // not 1.
    cvec zero = {0, 0, 1, 0}, rhs2 = {1, 1};
    zbksl_(zero.data(), &two, &two, rhs2.data(), &one, &info);
    EXPECT_EQ(info, 2);
}

TEST_F(ComplexLinear, ProductsUseThePlainTranspose) {
    const complex_linear_case &c = complex_linear;
    cvec x = unpack(c.px), y = unpack(c.py), z = unpack(c.pz), xy(6), xtz(8);
    // Each pair is (rows, columns): 3 by 4 times 4 by 2 gives the 6 elements of xy, and the
    // transposed 4 by 3 times 3 by 2 gives the 8 of xtz.
    int dx[2] = {3, 4}, dy[2] = {4, 2}, dz[2] = {3, 2};
    zmatp_(x.data(), dx, y.data(), dy, xy.data());
    expect_close(xy, unpack(c.pxy), 1e-13, "x y");
    zmatpt_(x.data(), dx, z.data(), dz, xtz.data());
    expect_close(xtz, unpack(c.pxtz), 1e-13, "x^T z");
    // (i)^T (i) = -1.
    cvec im = {cplx(0, 1)}, r(1);
    int d1[2] = {1, 1};
    zmatpt_(im.data(), d1, im.data(), d1, r.data());
    EXPECT_EQ(r[0], cplx(-1, 0));
    // A missing entry in row 2 of x leaves row 2 of the product unwritten.
    std::vector<int> xmis(12, 0), ymis(8, 0), rmis(3), cmis(2);
    // Zero-based row 1, column 2 of the 3 by 4 matrix. The fill of 7 + 7i below shows whether an
    // element was written.
    xmis[1 + 3 * 2] = 1;
    cvec part(6, cplx(7, 7));
    zmatpm_(x.data(), dx, xmis.data(), rmis.data(), y.data(), dy, ymis.data(), cmis.data(), part.data());
    const cvec want = unpack(c.pxy);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1) EXPECT_EQ(part[i + 3 * j], cplx(7, 7));
            else EXPECT_LE(std::abs(part[i + 3 * j] - want[i + 3 * j]), 1e-13);
        }
}

}  // namespace
