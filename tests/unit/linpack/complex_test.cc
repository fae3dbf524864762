// The double complex general and Hermitian positive definite members
// against numpy (golden/complex_golden.h) on both paths of the BLAS switch,
// with the edge cases of the magnitude |Re| + |Im| and of complex diagonals.
#include <complex>
#include <vector>

#include "linpack_fixture.h"
#include "golden/complex_golden.h"
#include "linpack/linpack.h"

namespace {

using linpack_test::expect_close;
using linpack_test::set_switch;
using zvec = std::vector<std::complex<double>>;
using dvec = std::vector<double>;

zvec unpack(const dvec &v) {
    zvec z(v.size() / 2);
    for (size_t i = 0; i < z.size(); i++) z[i] = {v[2 * i], v[2 * i + 1]};
    return z;
}

dvec pack(const zvec &z) {
    dvec v;
    for (auto x : z) v.push_back(x.real()), v.push_back(x.imag());
    return v;
}

// The upper triangle of an n by n matrix, interleaved, zeros below.
dvec upper(const zvec &a, int n) {
    zvec u(a.size());
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) u[i + j * n] = a[i + j * n];
    return pack(u);
}

class Complex : public linpack_test::SwitchTest {};

TEST_F(Complex, GeneralMatchesTheReference) {
    for (const complex_case &c : complex_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, job = 0;
            double rcond = -1, rtol = std::max(1e-13, 1e-15 / c.rcond[0]);
            zvec a = unpack(c.a), z(n), b = unpack(c.b);
            std::vector<int> ipvt(n);
            zgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
            EXPECT_GE(rcond, c.rcond[0] / 3);
            EXPECT_LE(rcond, c.rcond[0] * 10);
            zgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expect_close(pack(b), c.solve, rtol, "A x = b");
            b = unpack(c.b);
            job = 1;
            zgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expect_close(pack(b), c.solve_conj, rtol, "A^H x = b");
        }
}

TEST_F(Complex, HermitianPositiveDefiniteMatchesTheReference) {
    for (const complex_case &c : complex_cases) {
        if (!c.posdef) continue;
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, info = -1, job = 11;
            double rcond = -1, rtol = std::max(1e-13, 1e-15 / c.rcond[0]);
            zvec a = unpack(c.a), z(n), b = unpack(c.b);
            for (int j = 0; j < n; j++)
                for (int i = j + 1; i < n; i++) a[i + j * n] = {-99, 99};  // never read
            zpoco_(a.data(), &n, &n, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            EXPECT_GE(rcond, c.rcond[0] / 3);
            EXPECT_LE(rcond, c.rcond[0] * 10);
            expect_close(upper(a, n), c.factor, 1e-14, "R");
            for (int k = 0; k < n; k++) EXPECT_EQ(a[k + k * n].imag(), 0);
            zposl_(a.data(), &n, &n, b.data());
            expect_close(pack(b), c.solve, rtol, "A x = b");
            dvec det(2);
            zpodi_(a.data(), &n, &n, det.data(), &job);
            EXPECT_NEAR(det[0], c.det[0], 1e-12);
            EXPECT_EQ(det[1], c.det[1]);
            expect_close(upper(a, n), upper(unpack(c.inverse), n), rtol, "inverse");
            EXPECT_EQ(a[1], std::complex<double>(-99, 99));
        }
    }
}

TEST_F(Complex, MagnitudeAndDiagonalEdgeCases) {
    // The pivot is chosen by |Re| + |Im|: 2 + 2i (4) wins against 3.
    int n = 2, info = -1, job = 0;
    zvec a = {{3, 0}, {2, 2}, {1, 0}, {1, 0}}, z(2);
    std::vector<int> ipvt(2);
    zgefa_(a.data(), &n, &n, ipvt.data(), &info);
    EXPECT_EQ(ipvt[0], 2);
    // (i) x = 1 gives -i; the conjugate-transposed system gives i.
    n = 1;
    zvec one = {{0, 1}}, b = {{1, 0}};
    double rcond = -1;
    zgeco_(one.data(), &n, &n, ipvt.data(), &rcond, z.data());
    EXPECT_EQ(rcond, 1);
    zgesl_(one.data(), &n, &n, ipvt.data(), b.data(), &job);
    EXPECT_EQ(b[0], std::complex<double>(0, -1));
    b = {{1, 0}};
    job = 1;
    zgesl_(one.data(), &n, &n, ipvt.data(), b.data(), &job);
    EXPECT_EQ(b[0], std::complex<double>(0, 1));
    // A diagonal with an imaginary part, however small, fails its minor.
    n = 2;
    zvec h = {{4, 0}, {0, 0}, {1, 1}, {9, 1e-300}};
    zpofa_(h.data(), &n, &n, &info);
    EXPECT_EQ(info, 2);
    // A complex zero pivot is found by its magnitude.
    zvec zero = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    zgefa_(zero.data(), &n, &n, ipvt.data(), &info);
    EXPECT_EQ(info, 2);
}

}  // namespace
