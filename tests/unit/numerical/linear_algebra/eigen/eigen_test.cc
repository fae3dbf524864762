// The eigenvalue routines and the FFT against numpy's golden tables: values
// to 1e-12 of the largest modulus, vectors by their residuals, transforms
// and round trips, and the bounded error exits on non-finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "golden/eigen_golden.h"
#include "golden/fft_long_golden.h"
#include "numerical/linear_algebra/eigen.h"

namespace {

using cplx = std::complex<double>;

// Runs eigenvalue, Fourier transform and polynomial zero routines on stored inputs and checks what
// they leave in the caller's buffers. The routines take scalars by pointer and matrices column by
// column, so element (i, j) of an n by n matrix is a[i + j * n]. They work in place, so a test
// hands over a copy and keeps the table's input for the residuals. The eigenvalue tests sort the
// values through sorted and expect_values, then put each vector through residual with the value of
// the same column. Polynomials list their coefficients from the highest power down and are
// evaluated by Horner's rule.
double max_abs(const std::vector<double> &a) {
    double m = 0;
    for (double v : a) m = std::max(m, std::fabs(v));
    return m;
}

// Sorted as the golden tables sort them: by real part to 9 decimals, then
// imaginary part.
std::vector<cplx> sorted(std::vector<cplx> w) {
    std::sort(w.begin(), w.end(), [](cplx a, cplx b) {
        // Rounding makes real parts that differ only by rounding error compare equal, so the
        // imaginary part decides. With 1 + 2i and (1 + 1e-13) - 2i both real parts round to 1e9,
        // and the member with -2 comes first however the errors fell.
        double ra = std::round(a.real() * 1e9), rb = std::round(b.real() * 1e9);
        return ra != rb ? ra < rb : a.imag() < b.imag();
    });
    return w;
}

// Compares position by position, so the table must already stand in the order sorted gives and
// hold at least as many values as got. The copy leaves the caller's order alone, which the vector
// checks still need.
void expect_values(const eigen_case &c, const std::vector<cplx> &got) {
    std::vector<cplx> g = sorted(got);
    double scale = 0;
    // One scale serves all values of a case: a tiny eigenvalue beside a large one is held to the
    // error of the large one, not to its own relative error.
    for (size_t i = 0; i < c.re.size(); ++i) scale = std::max(scale, std::abs(cplx(c.re[i], c.im[i])));
    for (size_t i = 0; i < g.size(); ++i) {
        // A defective eigenvalue is only determined to the cube root of the
        // precision; its tolerance says so.
        double tol = std::string(c.name).find("defective") != std::string::npos ? 1e-4 : 1e-12;
        // For a zero matrix scale is 0 and the floor of 1e-300 leaves a tolerance near 1e-312, so
        // the values must be zero for all practical purposes.
        EXPECT_LE(std::abs(g[i] - cplx(c.re[i], c.im[i])), tol * std::max(scale, 1e-300))
            << c.name << " value " << i;
    }
}

// ||A v - lambda v|| over ||A||, the 1-norm of the matrix.
double residual(int n, const std::vector<double> &a, const std::vector<cplx> &v, cplx lambda) {
    // The residual is the largest component of A v - lambda v, divided by the largest column sum
    // of A and the largest component of v, so the length of v does not matter.
    double anorm = 0, r = 0, vn = 0;
    for (int j = 0; j < n; ++j) {
        double col = 0;
        for (int i = 0; i < n; ++i) col += std::fabs(a[i + j * n]);
        anorm = std::max(anorm, col);
    }
    for (int i = 0; i < n; ++i) {
        cplx s = 0;
        for (int j = 0; j < n; ++j) s += a[i + j * n] * v[j];
        r = std::max(r, std::abs(s - lambda * v[i]));
        vn = std::max(vn, std::abs(v[i]));
    }
    // A zero matrix would divide by zero, so its residual is returned unscaled. For a nonzero
    // matrix a zero vector gives 0 / 0, a NaN, which fails the caller's comparison instead of
    // passing as a perfect vector.
    return anorm == 0 ? r : r / (anorm * vn);
}

TEST(SymmetricEigen, ValuesAndVectorsMatchNumpy) {
    for (const eigen_case &c : symmetric_cases) {
        const int n = c.n;
        for (int matz : {0, 1}) {
            std::vector<double> a = c.a, w(n), z(n * n), fv1(n), fv2(n);
            // Starting from -1 makes a call that never stores its error code fail the check for 0.
            int ierr = -1;
            rs_(&n, &n, a.data(), w.data(), &matz, z.data(), fv1.data(), fv2.data(), &ierr);
            ASSERT_EQ(ierr, 0) << c.name;
            EXPECT_TRUE(std::is_sorted(w.begin(), w.end())) << c.name;
            std::vector<cplx> got(w.begin(), w.end());
            expect_values(c, got);
            if (!matz) continue;
            for (int j = 0; j < n; ++j) {
                // Column j of z belongs to w[j]. The real column is widened to complex so that
                // residual serves symmetric and general matrices alike.
                std::vector<cplx> v(z.begin() + j * n, z.begin() + (j + 1) * n);
                EXPECT_LE(residual(n, c.a, v, w[j]), 1e-12) << c.name << " vector " << j;
                // The dot product is symmetric, so k up to j covers each pair once. The vectors
                // must be orthonormal even where eigenvalues repeat, which the residual alone
                // would not show.
                for (int k = 0; k <= j; ++k) {
                    double dot = 0;
                    for (int i = 0; i < n; ++i) dot += z[i + j * n] * z[i + k * n];
                    EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-13) << c.name;
                }
            }
        }
    }
}

TEST(SymmetricEigen, RationalQlAgreesWithGolden) {
    for (const eigen_case &c : symmetric_cases) {
        const int n = c.n;
        std::vector<double> a = c.a, d(n), e(n), e2(n);
        int ierr = -1;
        // tred1_ reduces the matrix to tridiagonal form, with the diagonal in d and the squares of
        // the subdiagonal in e2. tqlrat_ needs just those two and replaces d by the eigenvalues; e
        // is not passed on.
        tred1_(&n, &n, a.data(), d.data(), e.data(), e2.data());
        tqlrat_(&n, d.data(), e2.data(), &ierr);
        ASSERT_EQ(ierr, 0) << c.name;
        expect_values(c, std::vector<cplx>(d.begin(), d.end()));
    }
}

TEST(SymmetricEigen, EqualDiagonalOrderAndDimensionRefusal) {
    // Diagonal (2, 2, 1): the selection sort gives columns e3, e2, e1.
    const int n = 3, one = 1;
    std::vector<double> a = {2, 0, 0, 0, 2, 0, 0, 0, 1}, w(3), z(9), f1(3), f2(3);
    int ierr;
    rs_(&n, &n, a.data(), w.data(), &one, z.data(), f1.data(), f2.data(), &ierr);
    EXPECT_EQ(w, (std::vector<double>{1, 2, 2}));
    // A single exchange of the first and last places turns (2, 2, 1) into (1, 2, 2) and the unit
    // columns into e3, e2, e1. The two equal 2s are not exchanged afterwards, and the exact
    // comparison pins that order.
    EXPECT_EQ(z, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
    // n > nm: the code 10 n and nothing written.
    const int nm = 2;
    // The 7s are markers: a store into the values before the refusal would show in the comparison
    // below.
    std::vector<double> w0(3, 7.0);
    rs_(&nm, &n, a.data(), w0.data(), &one, z.data(), f1.data(), f2.data(), &ierr);
    EXPECT_EQ(ierr, 30);
    EXPECT_EQ(w0, std::vector<double>(3, 7.0));
}

TEST(GeneralEigen, ValuesAndVectorsMatchNumpy) {
    for (const eigen_case &c : general_cases) {
        const int n = c.n;
        for (int matz : {0, 1}) {
            std::vector<double> a = c.a, wr(n), wi(n), z(n * n), fv1(n);
            std::vector<int> iv1(n);
            int ierr = -1;
            rg_(&n, &n, a.data(), wr.data(), wi.data(), &matz, z.data(), iv1.data(), fv1.data(), &ierr);
            ASSERT_EQ(ierr, 0) << c.name;
            std::vector<cplx> got;
            // got keeps the routine's order, so got[j] stays paired with column j of z;
            // expect_values sorts a copy.
            for (int j = 0; j < n; ++j) got.emplace_back(wr[j], wi[j]);
            expect_values(c, got);
            if (!matz) continue;
            for (int j = 0; j < n; ++j) {
                std::vector<cplx> v(n);
                for (int i = 0; i < n; ++i) {
                    // A real eigenvalue has one column; a conjugate pair shares two, real parts
                    // then imaginary parts. With wi = (0, 2, -2), columns 1 and 2 give the vector
                    // for +2 as col1 + i col2 and for -2 as col1 - i col2. The positive member
                    // must come first, or j + 1 and j - 1 would reach into the wrong columns.
                    if (wi[j] == 0) v[i] = z[i + j * n];
                    else if (wi[j] > 0) v[i] = cplx(z[i + j * n], z[i + (j + 1) * n]);
                    else v[i] = cplx(z[i + (j - 1) * n], -z[i + j * n]);
                }
                // A defective eigenvalue may be off by far more than rounding while its pair still
                // nearly satisfies A v = lambda v, so the residual is held to 1e-10 where the
                // value is allowed 1e-4.
                double tol = std::string(c.name).find("defective") != std::string::npos ? 1e-10 : 1e-12;
                EXPECT_LE(residual(n, c.a, v, got[j]), tol) << c.name << " vector " << j;
            }
        }
    }
}

TEST(GeneralEigen, SmallCasesOfTheIteration) {
    // The rotation by a quarter turn: 0 +- i, first the positive member.
    const int n = 2, zero = 0;
    // Stored by columns, so the rows are (0, -1) and (1, 0). The vectors are not asked for.
    std::vector<double> a = {0, 1, -1, 0}, wr(2), wi(2), z(4), fv1(2);
    std::vector<int> iv1(2);
    int ierr;
    rg_(&n, &n, a.data(), wr.data(), wi.data(), &zero, z.data(), iv1.data(), fv1.data(), &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(wr, (std::vector<double>{0, 0}));
    EXPECT_EQ(wi, (std::vector<double>{1, -1}));
    double cr, ci, one = 1, nil = 0, two = 2, four = 4;
    // The arguments are the dividend's two parts, the divisor's two parts, then the quotient's: 1
    // / i = -i here, and (2 + 4i) / 2 = 1 + 2i below. Both are exact, hence the equality checks.
    cdiv_(&one, &nil, &nil, &one, &cr, &ci);
    EXPECT_EQ(cr, 0);
    EXPECT_EQ(ci, -1);
    cdiv_(&two, &four, &two, &nil, &cr, &ci);
    EXPECT_EQ(cr, 1);
    EXPECT_EQ(ci, 2);
}

// Not-a-number and infinite entries end through the iteration limits with
// the index of the eigenvalue sought, in every path.
TEST(EigenErrors, NonFiniteEntriesEndWithTheErrorCode) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf}) {
        const int n = 4;
        for (int matz : {0, 1}) {
            std::vector<double> g = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 8};
            // Index 6 is row 2, column 1 counted from zero, below the diagonal and away from the
            // corners.
            g[6] = bad;
            std::vector<double> wr(n), wi(n), z(n * n), fv1(n), fv2(n);
            std::vector<int> iv1(n);
            // Here the start is 0, the code for success, so a routine that leaves ierr alone fails
            // the check for at least 1.
            int ierr = 0;
            rg_(&n, &n, g.data(), wr.data(), wi.data(), &matz, z.data(), iv1.data(), fv1.data(), &ierr);
            EXPECT_GE(ierr, 1);
            EXPECT_LE(ierr, n);
            std::vector<double> s = {4, 1, 2, 0, 1, 3, 0, 1, 2, 0, 2, 1, 0, 1, 1, 1};
            // Indices 6 and 9 are the places (2, 1) and (1, 2), so the matrix stays symmetric.
            s[6] = s[9] = bad;
            ierr = 0;
            rs_(&n, &n, s.data(), wr.data(), &matz, z.data(), fv1.data(), fv2.data(), &ierr);
            EXPECT_GE(ierr, 1) << "matz " << matz;
        }
    }
}

class Fft : public kelb_test::LayerTest {};

TEST_F(Fft, MatchesNumpyAndRoundTrips) {
    for (const fft_case &c : fft_cases) {
        std::vector<double> x = c.x;
        const int one = 1, minus = -1;
        // The vector holds real and imaginary parts in turn, 2 n doubles for n complex elements.
        // For a single series the total length, the transform length and the span are all n.
        fft(reinterpret_cast<s_complex *>(x.data()), &c.n, &c.n, &c.n, &one);
        // The floor of 1 keeps a usable absolute tolerance when the expected transform is zero or
        // small.
        double scale = std::max(max_abs(c.y), 1.0);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], c.y[i], 1e-13 * scale) << "n " << c.n << " " << i;
        fft(reinterpret_cast<s_complex *>(x.data()), &c.n, &c.n, &c.n, &minus);
        // The two directions carry no factor, so going there and back multiplies the series by n,
        // which the division removes.
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i] / c.n, c.x[i], 1e-13) << "n " << c.n;
    }
}

TEST_F(Fft, ArrayAlongEachDimension) {
    std::vector<double> x = fft_array_3x4.x;
    const int ntot = 12, one = 1, n1 = 3, n2 = 4;
    // The span over the length is the step between the elements of one transform: 3 / 3 = 1 runs
    // down the columns, and 12 / 4 = 3 in the next call runs along the rows. Together they make
    // the two-dimensional transform.
    fft(reinterpret_cast<s_complex *>(x.data()), &ntot, &n1, &n1, &one);
    fft(reinterpret_cast<s_complex *>(x.data()), &ntot, &n2, &ntot, &one);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], fft_array_3x4.y[i], 1e-13 * max_abs(fft_array_3x4.y));
}

// Element j is sin(j + 1) + i cos(3 (j + 1)), so long inputs need no stored table. The golden
// transforms belong to exactly this formula; changing it invalidates them.
std::vector<double> long_series(int n) {
    std::vector<double> x(2 * static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        x[2 * j] = std::sin(j + 1.0);
        x[2 * j + 1] = std::cos(3 * (j + 1.0));
    }
    return x;
}

// Large prime factors (one, two distinct, squared) by chirp convolution;
// the second transform of a length takes the tables the first kept, and
// gives the same values.
TEST_F(Fft, LongLengthsMatchNumpy) {
    for (const fft_long_case &c : fft_long_cases) {
        std::vector<double> x = long_series(c.n), again = x;
        const int one = 1;
        fft(reinterpret_cast<s_complex *>(x.data()), &c.n, &c.n, &c.n, &one);
        fft(reinterpret_cast<s_complex *>(again.data()), &c.n, &c.n, &c.n, &one);
        EXPECT_EQ(again, x) << "n " << c.n;
        double scale = std::max(max_abs(c.re), max_abs(c.im));
        // The table keeps selected frequencies only: c.k[i] is the place in the transform that
        // c.re[i] and c.im[i] describe.
        for (size_t i = 0; i < c.k.size(); ++i) {
            EXPECT_NEAR(x[2 * c.k[i]], c.re[i], 1e-12 * scale) << "n " << c.n << " k " << c.k[i];
            EXPECT_NEAR(x[2 * c.k[i] + 1], c.im[i], 1e-12 * scale) << "n " << c.n << " k " << c.k[i];
        }
    }
}

// The chirp convolution and the direct butterfly agree on the lengths both
// can do, in both directions, and along a dimension of an array.
TEST_F(Fft, ChirpAgreesWithDirectButterfly) {
    struct shape { int ntot, n, nspan; };
    // The last shape is a 3 by 257 by 2 array transformed along its middle dimension: elements lie
    // 771 / 257 = 3 apart, and 1542 / 771 = 2 blocks follow each other.
    const shape shapes[] = {{67, 67, 67}, {2 * 1009, 2 * 1009, 2 * 1009}, {4 * 67 * 67, 4 * 67 * 67, 4 * 67 * 67},
                            {3 * 5 * 211, 3 * 5 * 211, 3 * 5 * 211}, {3 * 257 * 2, 257, 3 * 257}};
    // The call returns the limit in force, kept here to be put back, since the setting carries
    // over from call to call.
    const long saved = fft_direct_limit(0);
    for (const shape &sh : shapes)
        for (int isn : {1, -1}) {
            std::vector<double> direct = long_series(sh.ntot), chirp = direct;
            // 2^30 exceeds every length in the list, so no factor is too large for the direct
            // butterfly. The saved limit returns before the comparison, because a failed ASSERT
            // leaves the test at once.
            fft_direct_limit(1L << 30);
            fft(reinterpret_cast<s_complex *>(direct.data()), &sh.ntot, &sh.n, &sh.nspan, &isn);
            fft_direct_limit(saved);
            fft(reinterpret_cast<s_complex *>(chirp.data()), &sh.ntot, &sh.n, &sh.nspan, &isn);
            double scale = max_abs(direct);
            for (size_t i = 0; i < direct.size(); ++i)
                ASSERT_NEAR(chirp[i], direct[i], 1e-12 * scale) << "n " << sh.n << " isn " << isn << " " << i;
        }
    fft_direct_limit(saved);
}

TEST_F(Fft, UnitImpulsesExactly) {
    const int n = 4, one = 1, minus = -1;
    std::vector<double> a = {0, 0, 1, 0, 0, 0, 0, 0};
    fft(reinterpret_cast<s_complex *>(a.data()), &n, &n, &n, &one);
    // An impulse at place 1 gives the powers of -i: 1, -i, -1, i. The other direction gives their
    // conjugates, 1, i, -1, -i, so this pair of checks fixes the sign convention of the direction
    // argument.
    EXPECT_EQ(a, (std::vector<double>{1, 0, 0, -1, -1, 0, 0, 1}));
    std::vector<double> b = {0, 0, 1, 0, 0, 0, 0, 0};
    fft(reinterpret_cast<s_complex *>(b.data()), &n, &n, &n, &minus);
    EXPECT_EQ(b, (std::vector<double>{1, 0, 0, 1, -1, 0, 0, -1}));
}

}  // namespace

namespace {

// Each numpy zero is matched by a zero of ours, and every zero of ours has a
// small residual relative to the sum of |a_k| |z|^k.
TEST(Cpoly, ZerosMatchNumpyWithSmallResiduals) {
    for (const poly_case &c : poly_cases) {
        const int deg = static_cast<int>(c.re.size()) - 1;
        std::vector<double> zr(deg), zi(deg);
        int fail = -1;
        cpoly_(c.re.data(), c.im.data(), &deg, zr.data(), zi.data(), &fail);
        ASSERT_EQ(fail, 0) << c.name;
        for (int k = 0; k < deg; ++k) {
            cplx z(zr[k], zi[k]), p = 0;
            double s = 0;
            for (int i = 0; i <= deg; ++i) {
                // p is the value at z and s the same recurrence on moduli. Their ratio measures
                // the error against the size of the terms, so cancellation near a zero is not
                // counted against it.
                p = p * z + cplx(c.re[i], c.im[i]);
                s = s * std::abs(z) + std::abs(cplx(c.re[i], c.im[i]));
            }
            // Deflation error grows with the degree.
            EXPECT_LE(std::abs(p), (deg > 20 ? 1e-10 : 1e-12) * s) << c.name << " zero " << k;
            // The zeros come in the order the search finds them, so each numpy zero looks for its
            // nearest partner instead of comparing by index. The tolerance is relative above
            // modulus 1 and absolute below.
            double best = 1e300;
            cplx w(c.zre[k], c.zim[k]);
            for (int j = 0; j < deg; ++j) best = std::min(best, std::abs(cplx(zr[j], zi[j]) - w));
            EXPECT_LE(best, 1e-8 * std::max(1.0, std::abs(w))) << c.name << " numpy zero " << k;
        }
    }
}

TEST(Cpoly, ResultCodes) {
    const double nil[4] = {0, 0, 0, 0};
    double zr[3] = {7, 7, 7}, zi[3] = {7, 7, 7};
    int fail, deg = 2;
    const double lead0[3] = {0, 1, 1};
    // A zero leading coefficient is refused with code 1, and the marker 7 shows that no zero was
    // stored.
    cpoly_(lead0, nil, &deg, zr, zi, &fail);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(zr[0], 7);
    const double zz[3] = {1, 1, 0};  // z^2 + z
    // z^2 + z = z (z + 1): the vanishing constant term gives the zero 0 first, then -1 follows.
    // Both are delivered although the code is 3, so a nonzero code does not by itself mean empty
    // results.
    cpoly_(zz, nil, &deg, zr, zi, &fail);
    EXPECT_EQ(fail, 3);
    EXPECT_EQ(zr[0], 0);
    EXPECT_EQ(zr[1], -1);
    const double lin[2] = {2, -4};
    deg = 1;
    cpoly_(lin, nil, &deg, zr, zi, &fail);
    EXPECT_EQ(fail, 0);
    EXPECT_EQ(zr[0], 2);
}

}  // namespace

namespace {

TEST(HermitianEigen, ValuesAndUnitaryVectors) {
    for (const hermitian_case &c : hermitian_cases) {
        const int n = c.n;
        for (int matz : {0, 1}) {
            std::vector<double> ar = c.ar, ai = c.ai, w(n), zr(n * n), zi(n * n), fv1(n), fv2(n), fm1(2 * n);
            int ierr = -1;
            ch_(&n, &n, ar.data(), ai.data(), w.data(), &matz, zr.data(), zi.data(), fv1.data(), fv2.data(),
                fm1.data(), &ierr);
            ASSERT_EQ(ierr, 0) << c.name;
            double scale = max_abs(c.w);
            // The values are compared without sorting, so their order is checked too.
            for (int j = 0; j < n; ++j) EXPECT_NEAR(w[j], c.w[j], 1e-12 * scale) << c.name;
            if (!matz) continue;
            double anorm = 0;
            for (int j = 0; j < n; ++j) {
                double col = 0;
                for (int i = 0; i < n; ++i) col += std::abs(cplx(c.ar[i + j * n], c.ai[i + j * n]));
                anorm = std::max(anorm, col);
            }
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    cplx s = 0;
                    for (int k = 0; k < n; ++k)
                        s += cplx(c.ar[i + k * n], c.ai[i + k * n]) * cplx(zr[k + j * n], zi[k + j * n]);
                    // The residual is not divided by the vector's length; the unit norm checked
                    // below stops a short vector from passing.
                    EXPECT_LE(std::abs(s - w[j] * cplx(zr[i + j * n], zi[i + j * n])), 1e-12 * anorm) << c.name;
                }
                cplx dot = 0;
                for (int i = 0; i < n; ++i) dot += std::norm(cplx(zr[i + j * n], zi[i + j * n]));
                EXPECT_NEAR(dot.real(), 1.0, 1e-13) << c.name;
            }
        }
    }
}

}  // namespace

namespace {

TEST(CpolyFamily, ScalarHelpers) {
    struct {
        double r, i, mod;
    } mods[] = {{3, 4, 5}, {-4, 3, 5}, {2, -2, 2 * std::sqrt(2.0)}, {0, 0, 0}, {0, -7, 7}};
    // The tolerance is relative, so the modulus of 0 must come out exactly 0.
    for (auto &m : mods) EXPECT_NEAR(polycmod_(&m.r, &m.i), m.mod, 1e-15 * m.mod) << m.r << " " << m.i;
    struct {
        double ar, ai, br, bi, cr, ci;
    } quotients[] = {{1, 2, 3, 4, 11.0 / 25, 2.0 / 25}, {1, 0, 0, 2, 0, -0.5}, {-4, 0, 2, 0, -2, 0},
                     {1, 1, 0, 0, 1e38, 1e38}};
    // By hand, (1 + 2i) / (3 + 4i) = (1 + 2i)(3 - 4i) / 25 = (11 + 2i) / 25. Division by zero
    // gives 1e38 in both parts, the value mcon_ reports as infin, instead of an infinity or NaN.
    for (auto &q : quotients) {
        double cr, ci;
        cdivid_(&q.ar, &q.ai, &q.br, &q.bi, &cr, &ci);
        EXPECT_NEAR(cr, q.cr, 1e-15 * std::fabs(q.cr));
        EXPECT_NEAR(ci, q.ci, 1e-15 * std::fabs(q.ci));
    }
    double eta, infin, smalno, base;
    mcon_(&eta, &infin, &smalno, &base);
    EXPECT_EQ(eta, 1e-16);
    EXPECT_EQ(infin, 1e38);
    EXPECT_EQ(smalno, 1e-38);
    EXPECT_EQ(base, 2);
    // Horner at s = 1 + i of z^2 - 3z + 2: partial sums 1, -2 + i, -1 - i.
    const int nn = 3;
    const double pr[] = {1, -3, 2}, pi[] = {0, 0, 0}, sr = 1, si = 1;
    double qr[3], qi[3], vr, vi;
    polyev_(&nn, &sr, &si, pr, pi, qr, qi, &vr, &vi);
    EXPECT_EQ(std::vector<double>(qr, qr + 3), (std::vector<double>{1, -2, -1}));
    EXPECT_EQ(std::vector<double>(qi, qi + 3), (std::vector<double>{0, 1, -1}));
    // The last partial sum is the value itself, so vr and vi repeat qr[2] and qi[2].
    EXPECT_EQ(vr, -1);
    EXPECT_EQ(vi, -1);
}

// The Cauchy bound is the positive root of |a_0| x^n + ... + |a_{n-1}| x -
// |a_n| (found here by bisection) to half a percent, so it lies below every
// zero's modulus.
TEST(CpolyFamily, CauchyBoundIsTheRootOfTheModulusPolynomial) {
    for (const poly_case &c : poly_cases) {
        const int nn = static_cast<int>(c.re.size());
        std::vector<double> pt(nn), q(nn);
        for (int i = 0; i < nn; ++i) pt[i] = std::abs(cplx(c.re[i], c.im[i]));
        std::vector<double> moduli = pt;
        // With a zero constant term the bound would be 0. Skipping it also ensures f(0) < 0, which
        // the bisection needs.
        if (moduli[nn - 1] == 0) continue;
        // cauchy_ changes the sign of the last modulus in pt, so f works from the copy in moduli.
        double bound = cauchy_(&nn, pt.data(), q.data());
        EXPECT_EQ(pt[nn - 1], -moduli[nn - 1]) << c.name;
        auto f = [&](double x) {
            double v = moduli[0];
            for (int i = 1; i < nn - 1; ++i) v = v * x + moduli[i];
            return v * x - moduli[nn - 1];
        };
        // f rises for positive x, so doubling hi brackets its one root, and each halving keeps
        // f(lo) < 0 <= f(hi). For z^2 - 3z + 2 it solves x^2 + 3x - 2 = 0, giving about 0.56,
        // below the smaller zero 1.
        double lo = 0, hi = 1;
        while (f(hi) < 0) hi *= 2;
        for (int it = 0; it < 200; ++it) (f((lo + hi) / 2) < 0 ? lo : hi) = (lo + hi) / 2;
        EXPECT_NEAR(bound, lo, 0.005 * lo) << c.name;
        double smallest = 1e300;
        for (size_t k = 0; k < c.zre.size(); ++k) smallest = std::min(smallest, std::abs(cplx(c.zre[k], c.zim[k])));
        EXPECT_LE(bound, smallest * 1.005) << c.name;
    }
}

// Coefficients past sqrt(1e38) are scaled by a power of 2 before the search:
// for 1e25 (z^2 - 3z + 2) the scale is 2 to the power trunc(log2(1 /
// (sqrt(3e25) sqrt(1e25))) + 0.5) = 2^-83.  Scaled or not, the zeros are 1
// then 2, the smaller first.
TEST(CpolyFamily, ScalingKeepsTheZeros) {
    const int nn = 3;
    double eta = 1e-16, infin = 1e38, smalno = 1e-38, base = 2;
    // polyscale_ takes the moduli of the coefficients, so the 3 has no sign here, unlike in p
    // below.
    const double plain[] = {1, 3, 2}, huge[] = {1e25, 3e25, 2e25};
    EXPECT_EQ(polyscale_(&nn, plain, &eta, &infin, &smalno, &base), 1);
    EXPECT_EQ(polyscale_(&nn, huge, &eta, &infin, &smalno, &base), std::ldexp(1.0, -83));
    const double nil[3] = {0, 0, 0};
    for (double scale : {1.0, 1e25, 1e-30}) {
        const double p[3] = {scale, -3 * scale, 2 * scale};
        double zr[2], zi[2];
        int deg = 2, fail = -1;
        cpoly_(p, nil, &deg, zr, zi, &fail);
        EXPECT_EQ(fail, 0);
        EXPECT_NEAR(zr[0], 1, 1e-14) << scale;
        EXPECT_NEAR(zr[1], 2, 1e-14) << scale;
        EXPECT_LT(std::fabs(zi[0]) + std::fabs(zi[1]), 1e-15) << scale;
    }
}

// Past the 50 static coefficients cpoly_ sizes its work for the call and
// finds what cpolyscr_ finds with the caller's arrays, zeros with small
// residuals relative to the sum of |a_k| |z|^k.
TEST(CpolyFamily, LargeDegreeWithCallerWorkArrays) {
    const int deg = 60;
    std::vector<double> re(deg + 1), im(deg + 1);
    unsigned long seed = 12345;
    // A fixed generator gives the same polynomial on every run. The top 53 bits over 2^53 lie in
    // [0, 1), so the results lie in [-0.5, 0.5).
    auto uniform = [&seed] {
        seed = (seed * 6364136223846793005UL + 1442695040888963407UL);
        return static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
    };
    // The comma fixes the order of the draws, real part before imaginary part.
    for (int i = 0; i <= deg; ++i) re[i] = uniform(), im[i] = uniform();
    std::vector<double> zr(deg), zi(deg), wr(deg), wi(deg);
    std::vector<std::vector<double>> work(10, std::vector<double>(deg + 1));
    int fail = -1, fail2 = -1;
    cpolyscr_(re.data(), im.data(), &deg, zr.data(), zi.data(), &fail, work[0].data(), work[1].data(),
              work[2].data(), work[3].data(), work[4].data(), work[5].data(), work[6].data(), work[7].data(),
              work[8].data(), work[9].data());
    cpoly_(re.data(), im.data(), &deg, wr.data(), wi.data(), &fail2);
    ASSERT_EQ(fail, 0);
    ASSERT_EQ(fail2, 0);
    // Equality is exact: where the work arrays come from must not alter a single step of the
    // search.
    EXPECT_EQ(zr, wr);
    EXPECT_EQ(zi, wi);
    for (int k = 0; k < deg; ++k) {
        cplx z(zr[k], zi[k]), p = 0;
        double s = 0;
        for (int i = 0; i <= deg; ++i) {
            p = p * z + cplx(re[i], im[i]);
            s = s * std::abs(z) + std::abs(cplx(re[i], im[i]));
        }
        EXPECT_LE(std::abs(p), 1e-10 * s) << "zero " << k;
    }
}

}  // namespace
