// The double complex packed Hermitian positive definite members, the
// complex symmetric indefinite members (full and packed) and the complex
// singular value decomposition, against numpy on both paths of the BLAS
// switch, with the edge cases of the pivot measure |Re| + |Im|.
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "complex_fixture.h"
#include "golden/complex_svd_golden.h"
#include "golden/complex_symmetric_golden.h"
#include "numerical/linpack/linpack.h"

namespace {

using namespace linpack_test;
using cx = std::complex<double>;

class ComplexFamilies : public linpack_test::SwitchTest {};

TEST_F(ComplexFamilies, PackedHermitianEdgeCases) {
    int n = 1, info = -1;
    // The diagonal must be real, however small its imaginary part.
    zvec ap = {cx(4, 1e-300)};
    zppfa_(ap.data(), &n, &info);
    EXPECT_EQ(info, 1);
    ap = {cx(4, 0)};
    zppfa_(ap.data(), &n, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ap[0], cx(2, 0));
    ap = {cx(0, 0)};
    zppfa_(ap.data(), &n, &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ap[0], cx(0, 0));
    n = 2;
    ap = {cx(4, 0), cx(2, 2), cx(6, 0)};
    zppfa_(ap.data(), &n, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ap, (zvec{cx(2, 0), cx(1, 1), cx(2, 0)}));
    // The identity is perfectly conditioned.
    n = 3;
    double rcond = -1;
    zvec eye = {1, 0, 1, 0, 0, 1}, z(3);
    zppco_(eye.data(), &n, &rcond, z.data(), &info);
    EXPECT_EQ(rcond, 1);
    // A zero on the diagonal of the factor stops the determinant at 0 with
    // the power reached after the first element; job 10 leaves ap alone.
    zvec f = {cx(40, 0), cx(1, 1), cx(0, 0), cx(2, 0), cx(3, 0), cx(5, 0)}, f0 = f;
    dvec det = {-7, -7};
    int job = 10;
    zppdi_(f.data(), &n, det.data(), &job);
    EXPECT_EQ(det, (dvec{0, 3}));
    EXPECT_EQ(f, f0);
    // job 1 leaves det alone.
    job = 1;
    det = {-7, -7};
    zppfa_(eye.data(), &n, &info);
    zppdi_(eye.data(), &n, det.data(), &job);
    EXPECT_EQ(det, (dvec{-7, -7}));
    EXPECT_EQ(eye, (zvec{1, 0, 1, 0, 0, 1}));
    // n = 0: nothing factored, rcond 0, det (1, 0).
    n = 0;
    info = -1;
    zppco_(nullptr, &n, &rcond, nullptr, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(rcond, 0);
    job = 10;
    zppdi_(nullptr, &n, det.data(), &job);
    EXPECT_EQ(det, (dvec{1, 0}));
}

// The symmetric matrix of the upper triangle: A(i, j) = A(j, i), unconjugated.
zvec mirrored(const zvec &a, int n) {
    zvec s(a);
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) s[i + j * n] = a[j + i * n];
    return s;
}

TEST_F(ComplexFamilies, ComplexSymmetricFullAndPackedAgree) {
    for (const complex_symmetric_case &c : complex_symmetric_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, job = 11;
            double rtol = std::max(1e-13, 1e-15 / c.rcond[0]);
            auto [a, ap, b, kpvt] = factor_and_solve(
                {zsico_, zspco_, zsisl_, zspsl_}, n, c.a, c.b, c.solve, c.rcond[0], rtol);
            zvec work(n);
            zvec det(2), pdet(2);
            zsidi_(a.data(), &n, &n, kpvt.data(), det.data(), work.data(), &job);
            zspdi_(ap.data(), &n, kpvt.data(), pdet.data(), work.data(), &job);
            EXPECT_NEAR(det[0].real(), c.det[0], 1e-12 + 10 * rtol);
            EXPECT_NEAR(det[0].imag(), c.det[1], 1e-12 + 10 * rtol);
            EXPECT_EQ(det[1], cx(c.det[2], 0));
            EXPECT_EQ(det, pdet);
            expect_close(upper(a, n), upper(unpack(c.inverse), n), rtol, "inverse");
            EXPECT_EQ(ap, packed(a, n));
            EXPECT_EQ(a[1], cx(-99, 99));
            if (n == 3) {
                EXPECT_EQ(kpvt, (std::vector<int>{1, -1, -1}));
            }
            // The inverse is symmetric, not Hermitian: the full matrix
            // times A is the identity.
            zvec inv = mirrored(a, n), s = unpack(c.a);
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++) {
                    cx sum = 0;
                    for (int l = 0; l < n; l++) sum += inv[i + l * n] * s[l + j * n];
                    EXPECT_NEAR(std::abs(sum - cx(i == j)), 0, 100 * rtol);
                }
        }
}

TEST_F(ComplexFamilies, ComplexSymmetricPivotsAndDeterminants) {
    // |Re| + |Im| measures: a(1,2) = 1 + i counts 2, so the step takes a
    // 2 by 2 block without interchange and leaves a as it was.
    int n = 2, info = -1;
    zvec a = {cx(0), cx(-99, 99), cx(1, 1), cx(1)}, a0 = a;
    std::vector<int> kpvt(2);
    zsifa_(a.data(), &n, &n, kpvt.data(), &info);
    EXPECT_EQ(kpvt, (std::vector<int>{-1, -1}));
    EXPECT_EQ(info, 0);
    EXPECT_EQ(a, a0);
    zvec b = {cx(1), cx(0, 1)};
    zsisl_(a.data(), &n, &n, kpvt.data(), b.data());
    // A x = b with A = [[0, 1 + i], [1 + i, 1]].
    cx d = cx(0) * cx(1) - cx(1, 1) * cx(1, 1);
    cx x1 = (cx(1) * cx(1) - cx(1, 1) * cx(0, 1)) / d, x2 = (cx(0) * cx(0, 1) - cx(1, 1)) / d;
    EXPECT_NEAR(std::abs(b[0] - x1), 0, 1e-15);
    EXPECT_NEAR(std::abs(b[1] - x2), 0, 1e-15);
    // The determinant's mantissa is scaled by |Re| + |Im|: 7 + 7i is 0.7 + 0.7i
    // times 10.
    n = 1;
    zvec one = {cx(7, 7)}, det(2), work(1);
    std::vector<int> k1(1);
    zsifa_(one.data(), &n, &n, k1.data(), &info);
    int job = 10;
    zsidi_(one.data(), &n, &n, k1.data(), det.data(), work.data(), &job);
    EXPECT_NEAR(det[0].real(), 0.7, 1e-15);
    EXPECT_NEAR(det[0].imag(), 0.7, 1e-15);
    EXPECT_EQ(det[1], cx(1, 0));
    EXPECT_EQ(one[0], cx(7, 7));
    // A zero matrix: every column a zero pivot, info the smallest, rcond 0.
    n = 3;
    zvec zero(9), z(3);
    std::vector<int> k3(3);
    double rcond = -1;
    zsico_(zero.data(), &n, &n, k3.data(), &rcond, z.data());
    EXPECT_EQ(k3, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rcond, 0);
    zsifa_(zero.data(), &n, &n, k3.data(), &info);
    EXPECT_EQ(info, 1);
    // A product beyond the double range ends as NaN instead of scaling
    // for ever.
    n = 2;
    zvec big = {cx(9), cx(0), cx(0), cx(1.7e308)}, w2(2);
    std::vector<int> k2(2);
    zsifa_(big.data(), &n, &n, k2.data(), &info);
    zsidi_(big.data(), &n, &n, k2.data(), det.data(), w2.data(), &job);
    EXPECT_TRUE(std::isnan(det[0].real()));
    // n = 0: rcond 0 and z untouched, det (1, 0) times 10^0.
    n = 0;
    z = {cx(5)};
    zsico_(nullptr, &n, &n, nullptr, &rcond, z.data());
    EXPECT_EQ(rcond, 0);
    EXPECT_EQ(z[0], cx(5));
    job = 11;
    zsidi_(nullptr, &n, &n, nullptr, det.data(), nullptr, &job);
    EXPECT_EQ(det, (zvec{cx(1), cx(0)}));
    // A negative order is an empty matrix for every member.
    n = -2;
    info = -1;
    rcond = -1;
    zsifa_(nullptr, &n, &n, nullptr, &info);
    EXPECT_EQ(info, 0);
    zsisl_(nullptr, &n, &n, nullptr, z.data());
    EXPECT_EQ(z[0], cx(5));
    zsico_(nullptr, &n, &n, nullptr, &rcond, z.data());
    EXPECT_EQ(rcond, 0);
    zspsl_(nullptr, &n, nullptr, z.data());
    zspco_(nullptr, &n, nullptr, &rcond, z.data());
    EXPECT_EQ(z[0], cx(5));
}

using svd_routine = void (*)(cx *, const int *, const int *, const int *, cx *, cx *, cx *,
                             const int *, cx *, const int *, cx *, const int *, int *);

// The largest modulus of the elements of M^H M - I, M n by k.
double unitary_defect(const zvec &m, int n, int k) {
    double worst = 0;
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            cx sum = 0;
            for (int l = 0; l < n; l++) sum += std::conj(m[l + i * n]) * m[l + j * n];
            worst = std::max(worst, std::abs(sum - cx(i == j)));
        }
    return worst;
}

TEST_F(ComplexFamilies, SvdMatchesTheReferenceAndReconstructs) {
    for (const complex_svd_case &c : complex_svd_cases)
        for (svd_routine svd : {zsvdc_, zsvdcs_})
            for (int job : {11, 21})
                for (int path : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << c.name << ", job " << job << ", path "
                                                    << path << (svd == zsvdc_ ? "" : ", relative"));
                    set_switch(path);
                    int n = c.n, p = c.p, k = std::min(n, p), info = -1;
                    int ncu = job == 21 ? k : n;
                    zvec x = unpack(c.x), s(std::min(n + 1, p)), e(p), u(n * ncu), v(p * p), w(n);
                    svd(x.data(), &n, &n, &p, s.data(), e.data(), u.data(), &n, v.data(), &p,
                        w.data(), &job, &info);
                    EXPECT_EQ(info, 0);
                    dvec d(k);
                    for (int i = 0; i < k; i++) {
                        d[i] = s[i].real();
                        EXPECT_EQ(s[i].imag(), 0);
                    }
                    expect_close(d, c.d, 1e-13, "singular values");
                    EXPECT_LT(unitary_defect(u, n, ncu), 1e-13);
                    EXPECT_LT(unitary_defect(v, p, p), 1e-13);
                    zvec a = unpack(c.x);
                    double scale = std::max(1.0, c.d[0]);
                    for (int i = 0; i < n; i++)
                        for (int j = 0; j < p; j++) {
                            cx sum = 0;
                            for (int l = 0; l < k; l++)
                                sum += u[i + l * n] * d[l] * std::conj(v[j + l * p]);
                            EXPECT_NEAR(std::abs(sum - a[i + j * n]), 0, 1e-13 * scale);
                        }
                }
}

TEST_F(ComplexFamilies, SvdPhasesAndEdgeCases) {
    // The phase of a 1 by 1 matrix moves into U; V stays (1, 0).
    int n = 1, p = 1, info = -1, job = 11;
    for (auto [x0, u0] : {std::pair{cx(0, 2), cx(0, 1)}, std::pair{cx(-3, 0), cx(-1, 0)}}) {
        zvec x = {x0}, s(1), e(1), u(1), v(1), w(1);
        zsvdc_(x.data(), &n, &n, &p, s.data(), e.data(), u.data(), &n, v.data(), &p, w.data(),
               &job, &info);
        EXPECT_EQ(info, 0);
        EXPECT_NEAR(std::abs(s[0] - cx(std::abs(x0))), 0, 1e-15);
        EXPECT_NEAR(std::abs(u[0] - u0), 0, 1e-15);
        EXPECT_EQ(v[0], cx(1, 0));
    }
    // job 0 references neither u nor v; a real matrix keeps real parts
    // only and gives the real routine's singular values.
    n = 4, p = 3, job = 0;
    const complex_svd_case &r = complex_svd_cases[4];  // real as complex 4 by 3
    zvec x = unpack(r.x), s(3), e(3), w(4);
    zsvdc_(x.data(), &n, &n, &p, s.data(), e.data(), nullptr, &n, nullptr, &p, w.data(), &job,
           &info);
    dvec xr, sr(3), er(3), wr(4);
    for (cx z : unpack(r.x)) xr.push_back(z.real());
    dsvdc_(xr.data(), &n, &n, &p, sr.data(), er.data(), nullptr, &n, nullptr, &p, wr.data(), &job,
           &info);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(s[i].real(), sr[i], 1e-14 * sr[0]);
        EXPECT_EQ(s[i].imag(), 0);
    }
    for (cx z : x) EXPECT_EQ(z.imag(), 0);
    // A zero matrix: zero singular values, identity columns.
    n = 2, p = 3, job = 11;
    zvec z0(6), s0(3), e0(3), u0(4), v0(9), w0(2);
    zsvdcs_(z0.data(), &n, &n, &p, s0.data(), e0.data(), u0.data(), &n, v0.data(), &p, w0.data(),
            &job, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(s0, zvec(3));
    EXPECT_EQ(u0, (zvec{1, 0, 0, 1}));
    EXPECT_EQ(v0, (zvec{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

}  // namespace
