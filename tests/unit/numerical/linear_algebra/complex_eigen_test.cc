// The complex general eigenproblem against numpy: values to 1e-12 of the
// largest modulus, vectors by their residuals; the balancing and reduction
// stages on small cases whose results are known exactly; the bounded exits
// on non-finite entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "golden/complex_golden.h"
#include "numerical/linear_algebra/eigen.h"

namespace {

using cplx = std::complex<double>;

std::vector<cplx> unpack(const std::vector<double> &v) {
    std::vector<cplx> z(v.size() / 2);
    for (size_t i = 0; i < z.size(); ++i) z[i] = cplx(v[2 * i], v[2 * i + 1]);
    return z;
}

struct eigen_result {
    std::vector<double> wr, wi, zr, zi;
    int ierr = -1;
};

eigen_result cg(int n, const std::vector<cplx> &a, int matz) {
    std::vector<double> ar(n * n), ai(n * n), fv1(n), fv2(n), fv3(n);
    for (int i = 0; i < n * n; ++i) {
        ar[i] = a[i].real();
        ai[i] = a[i].imag();
    }
    eigen_result r{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n * n),
                   std::vector<double>(n * n)};
    cg_(&n, &n, ar.data(), ai.data(), r.wr.data(), r.wi.data(), &matz, r.zr.data(), r.zi.data(), fv1.data(),
        fv2.data(), fv3.data(), &r.ierr);
    return r;
}

TEST(ComplexEigen, ValuesAndVectorsMatchNumpy) {
    for (const complex_eigen_case &c : complex_eigen_cases) {
        const int n = c.n;
        const std::vector<cplx> a = unpack(c.a), want = unpack(c.w);
        const bool defective = std::string(c.name).find("defective") != std::string::npos;
        double anorm = 0, scale = 0;
        for (int j = 0; j < n; ++j) {
            double col = 0;
            for (int i = 0; i < n; ++i) col += std::abs(a[i + j * n]);
            anorm = std::max(anorm, col);
        }
        for (cplx w : want) scale = std::max(scale, std::abs(w));
        for (int matz : {0, 1}) {
            eigen_result r = cg(n, a, matz);
            ASSERT_EQ(r.ierr, 0) << c.name;
            std::vector<cplx> got;
            for (int j = 0; j < n; ++j) got.emplace_back(r.wr[j], r.wi[j]);
            // Each numpy value is matched by one of ours not yet taken.
            std::vector<bool> taken(n);
            for (cplx w : want) {
                int best = -1;
                for (int j = 0; j < n; ++j)
                    if (!taken[j] && (best < 0 || std::abs(got[j] - w) < std::abs(got[best] - w))) best = j;
                taken[best] = true;
                // A triple defective value is determined to the cube root of
                // the precision only.
                EXPECT_LE(std::abs(got[best] - w), (defective ? 1e-4 : 1e-12) * scale) << c.name << " matz " << matz;
            }
            if (!matz) continue;
            for (int j = 0; j < n; ++j) {
                double res = 0, vn = 0;
                for (int i = 0; i < n; ++i) {
                    cplx s = 0;
                    for (int k = 0; k < n; ++k) s += a[i + k * n] * cplx(r.zr[k + j * n], r.zi[k + j * n]);
                    res = std::max(res, std::abs(s - got[j] * cplx(r.zr[i + j * n], r.zi[i + j * n])));
                    vn = std::max(vn, std::abs(cplx(r.zr[i + j * n], r.zi[i + j * n])));
                }
                ASSERT_GT(vn, 0) << c.name;
                EXPECT_LE(res, (defective ? 1e-10 : 1e-12) * anorm * vn) << c.name << " vector " << j;
            }
        }
    }
}

TEST(ComplexEigen, SmallMatricesAndTheDimensionCheck) {
    // One element: its value, the vector 1.
    eigen_result one = cg(1, {cplx(2, -5)}, 1);
    EXPECT_EQ(one.ierr, 0);
    EXPECT_EQ(one.wr, std::vector<double>{2});
    EXPECT_EQ(one.wi, std::vector<double>{-5});
    EXPECT_EQ(one.zr, std::vector<double>{1});
    EXPECT_EQ(one.zi, std::vector<double>{0});
    // Rows (0, 1) and (0, 1): values 0 and 1 in place, vectors (1, 0) and
    // (1, 1); the value 0 still has a nonzero vector.
    eigen_result tri = cg(2, {0, 0, 1, 1}, 1);
    EXPECT_EQ(tri.ierr, 0);
    EXPECT_EQ(tri.wr, (std::vector<double>{0, 1}));
    EXPECT_EQ(tri.zr, (std::vector<double>{1, 0, 1, 1}));
    EXPECT_EQ(tri.zi, (std::vector<double>{0, 0, 0, 0}));
    // A double value: the zero divisor becomes 0.01^8 (norm 1), and the
    // vector is rescaled to (1, about 1e-16).
    eigen_result jordan = cg(2, {1, 0, 1, 1}, 1);
    EXPECT_EQ(jordan.ierr, 0);
    EXPECT_EQ(jordan.zr[2], 1);
    EXPECT_GT(jordan.zr[3], 0.5e-16);
    EXPECT_LT(jordan.zr[3], 2e-16);
    // n > nm: 10 n and nothing else written.
    const int nm = 2, n = 3, matz = 1;
    std::vector<double> ar(9, 1), ai(9, 0), w(3, 7), z(9), f(3);
    int ierr = 0;
    cg_(&nm, &n, ar.data(), ai.data(), w.data(), w.data(), &matz, z.data(), z.data(), f.data(), f.data(),
        f.data(), &ierr);
    EXPECT_EQ(ierr, 30);
    EXPECT_EQ(w, std::vector<double>(3, 7));
    EXPECT_EQ(ar, std::vector<double>(9, 1));
}

TEST(ComplexBalancing, IsolationAndScaling) {
    const int n3 = 3, n2 = 2;
    int low, igh;
    std::vector<double> scale(3);
    // Upper triangular: every row isolated in place, nothing changed.
    std::vector<double> ar = {1, 0, 0, 2, 3, 0, 4, 5, 6}, ai = {0, 0, 0, 1, 0, 0, 0, 1, 2};
    const std::vector<double> ar0 = ar, ai0 = ai;
    cbal_(&n3, &n3, ar.data(), ai.data(), &low, &igh, scale.data());
    EXPECT_EQ(low, 1);
    EXPECT_EQ(igh, 1);
    EXPECT_EQ(scale, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ar, ar0);
    EXPECT_EQ(ai, ai0);
    // Row 2 alone has a zero off-diagonal part: it swaps with row 3.
    ar = {1, 0, 1, 1, 5, 1, 1, 0, 1};
    ai = std::vector<double>(9, 0);
    cbal_(&n3, &n3, ar.data(), ai.data(), &low, &igh, scale.data());
    EXPECT_EQ(scale[2], 2);
    EXPECT_EQ(igh, 2);
    EXPECT_EQ(ar[8], 5);
    // Row sum 256 times the column sum: row divided by 16, column times 16.
    std::vector<double> br = {1, 1, 256, 1}, bi(4, 0), s2(2);
    cbal_(&n2, &n2, br.data(), bi.data(), &low, &igh, s2.data());
    EXPECT_EQ(low, 1);
    EXPECT_EQ(igh, 2);
    EXPECT_EQ(s2, (std::vector<double>{16, 1}));
    EXPECT_EQ(br, (std::vector<double>{1, 16, 16, 1}));
    // The back transformation scales rows by it and undoes the interchange.
    std::vector<double> zr = {1, 1, 1, 1}, zi = {0, 2, 0, 2};
    const int m = 2;
    cbabk2_(&n2, &n2, &low, &igh, s2.data(), &m, zr.data(), zi.data());
    EXPECT_EQ(zr, (std::vector<double>{16, 1, 16, 1}));
    EXPECT_EQ(zi, (std::vector<double>{0, 2, 0, 2}));
}

TEST(ComplexBalancing, ReductionWithAZeroSubdiagonal) {
    // Column 1 is (1, 0, 3 + 4i): the reflection takes the real first
    // component and the new subdiagonal element is -5, real.
    const int n = 3, low = 1, igh = 3;
    std::vector<double> ar = {1, 0, 3, 2, 1, 0, 1, 1, 1}, ai = {0, 0, 4, 0, 0, 1, 0, 0, 0}, ortr(3), orti(3);
    corth_(&n, &n, &low, &igh, ar.data(), ai.data(), ortr.data(), orti.data());
    EXPECT_NEAR(ar[1], -5, 1e-15);
    EXPECT_EQ(ai[1], 0);
    EXPECT_GT(ortr[1], 0);
    EXPECT_EQ(orti[1], 0);
    // igh - low < 2: nothing touched.
    const int two = 2;
    std::vector<double> br = {1, 2, 3, 4}, bi = {0, 0, 0, 0}, o(2, 9);
    corth_(&two, &two, &low, &two, br.data(), bi.data(), o.data(), o.data());
    EXPECT_EQ(br, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(o, (std::vector<double>{9, 9}));
}

// Not-a-number and infinite entries end through the step budget with the
// index of the eigenvalue sought, with and without vectors.
TEST(ComplexEigen, NonFiniteEntriesEndWithTheErrorCode) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf})
        for (bool imaginary : {false, true})
            for (int matz : {0, 1}) {
                std::vector<cplx> a = {1, 2, cplx(0, 3), 4, 5, 6, 7, cplx(8, 1), 9, 1, 2, 3, 4, 5, 6, 8};
                a[6] = imaginary ? cplx(1, bad) : cplx(bad, 0);
                eigen_result r = cg(4, a, matz);
                EXPECT_GE(r.ierr, 1) << bad << " matz " << matz;
                EXPECT_LE(r.ierr, 4);
            }
}

}  // namespace
