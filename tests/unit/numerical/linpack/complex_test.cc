// The double complex general, triangular, QR and Hermitian positive
// definite members (full and packed)
// against numpy (golden/complex_golden.h) on both paths of the BLAS switch,
// with the edge cases of the magnitude |Re| + |Im| and of complex diagonals.
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "complex_fixture.h"
#include "golden/complex_golden.h"
#include "golden/complex_qr_golden.h"
#include "golden/complex_tridiagonal_golden.h"
#include "golden/complex_triangular_golden.h"
#include "numerical/linpack/linpack.h"

namespace {

using namespace linpack_test;

// The members work in place: a factorisation overwrites its matrix, a solve overwrites its
// right-hand side and an inverse overwrites the factors. The tests therefore run in the order
// factor, solve, determinant or inverse, and unpack the golden data again wherever an input is
// needed a second time. Tests that compare both paths call set_switch before their first member
// call.
class Complex : public linpack_test::SwitchTest {};

TEST_F(Complex, GeneralMatchesTheReference) {
    for (const complex_case &c : complex_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, job = 0;
            // The error of a solve grows as the matrix nears singularity, so the tolerance follows
            // 1 / rcond with a floor of 1e-13. A reference rcond of 0.5 gives 2e-15 and the floor
            // applies; 1e-4 gives 1e-11. The floor holds down to rcond 0.01.
            double rcond = -1, rtol = std::max(1e-13, 1e-15 / c.rcond[0]);
            zvec a = unpack(c.a), z(n), b = unpack(c.b);
            std::vector<int> ipvt(n);
            zgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
            // rcond is an estimate, so it is held to a bracket and not to a value: a reference of
            // 0.3 accepts 0.1 to 3.
            EXPECT_GE(rcond, c.rcond[0] / 3);
            EXPECT_LE(rcond, c.rcond[0] * 10);
            zgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expect_close(pack(b), c.solve, rtol, "A x = b");
            // The first solve left its solution in b, so the right-hand side is loaded afresh. The
            // factors in a and ipvt serve both solves.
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
            // The strict lower triangle gets the marker -99 + 99i. If a member read it, the
            // numbers below would be off; if one wrote it, the check of a[1] at the end would
            // fail.
            for (int j = 0; j < n; j++)
                for (int i = j + 1; i < n; i++) a[i + j * n] = {-99, 99};  // never read
            zpoco_(a.data(), &n, &n, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            EXPECT_GE(rcond, c.rcond[0] / 3);
            EXPECT_LE(rcond, c.rcond[0] * 10);
            // Only the upper triangle is compared; upper() puts zeros where the marker stands.
            expect_close(upper(a, n), c.factor, 1e-14, "R");
            // Exact zero, not a tolerance: the diagonal of R must be stored as a real number,
            // since a rounding residue in the imaginary part would show here.
            for (int k = 0; k < n; k++) EXPECT_EQ(a[k + k * n].imag(), 0);
            // The packed members give the same numbers.
            zvec ap = packed(unpack(c.a), n), pz(n), pb = unpack(c.b);
            double prcond = -1;
            zppco_(ap.data(), &n, &prcond, pz.data(), &info);
            EXPECT_EQ(info, 0);
            // Full and packed are compared for bitwise equality, here and below, so the two must
            // perform the same operations in the same order. Reordering a sum in just one of them
            // can break this although both stay accurate.
            EXPECT_EQ(prcond, rcond);
            EXPECT_EQ(ap, packed(a, n));
            zposl_(a.data(), &n, &n, b.data());
            expect_close(pack(b), c.solve, rtol, "A x = b");
            zppsl_(ap.data(), &n, pb.data());
            EXPECT_EQ(pb, b);
            dvec det(2), pdet(2);
            // Job 11 asks for the determinant (tens digit) and the inverse (ones digit). The
            // inverse replaces the factor, so both solves have to come before this call.
            zpodi_(a.data(), &n, &n, det.data(), &job);
            // The determinant is det[0] times 10 to the power det[1]. The mantissa carries
            // rounding error, while the exponent is a whole number and must match exactly.
            EXPECT_NEAR(det[0], c.det[0], 1e-12);
            EXPECT_EQ(det[1], c.det[1]);
            expect_close(upper(a, n), upper(unpack(c.inverse), n), rtol, "inverse");
            // a[1] is the element (2,1), the first one below the diagonal, and must still hold the
            // marker after factoring, solving and inverting.
            EXPECT_EQ(a[1], std::complex<double>(-99, 99));
            zppdi_(ap.data(), &n, pdet.data(), &job);
            EXPECT_EQ(pdet, det);
            EXPECT_EQ(ap, packed(a, n));
        }
    }
}

TEST_F(Complex, MagnitudeAndDiagonalEdgeCases) {
    // The pivot is chosen by |Re| + |Im|: 2 + 2i (4) wins against 3.
    int n = 2, info = -1, job = 0;
    // Stored by columns, so the first column is (3, 2 + 2i). By modulus 3 would win, as |2 + 2i|
    // is about 2.83; only the sum 2 + 2 = 4 puts row 2 first. ipvt counts rows from 1.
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
    // The second pivot is 9 - |(1 + i) / 2|^2 = 8.5, comfortably positive, so nothing but the
    // imaginary part 1e-300 can make the minor of order 2 fail. The comparison with zero has to be
    // exact, without a threshold.
    zvec h = {{4, 0}, {0, 0}, {1, 1}, {9, 1e-300}};
    zpofa_(h.data(), &n, &n, &info);
    EXPECT_EQ(info, 2);
    // A complex zero pivot is found by its magnitude.
    zvec zero = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    zgefa_(zero.data(), &n, &n, ipvt.data(), &info);
    // Elimination goes on past a zero pivot and info keeps the last one found: step 1 records 1,
    // then the check of the final diagonal element replaces it with 2.
    EXPECT_EQ(info, 2);
}

TEST_F(Complex, BandMembersAgreeWithTheDenseOnes) {
    for (const complex_case &c : complex_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            // The whole matrix as a band of widths n - 1.
            int n = c.n, ml = n - 1, mu = n - 1, m = ml + mu + 1, lda = 2 * ml + mu + 1, job = 1;
            double rtol = std::max(1e-13, 1e-15 / c.rcond[0]), rcond = -1, dense_rcond = -1;
            zvec a = unpack(c.a), abd(lda * n), z(n), b = unpack(c.b);
            for (int j = 1; j <= n; j++)
                for (int i = 1; i <= n; i++) abd[(i - j + m - 1) + (j - 1) * lda] = a[(i - 1) + (j - 1) * n];
            std::vector<int> ipvt(n), dense_ipvt(n);
            zgbco_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &rcond, z.data());
            zgeco_(a.data(), &n, &n, dense_ipvt.data(), &dense_rcond, z.data());
            // With the full bandwidth both routines see the same candidates in a column, so they
            // must choose the same pivots.
            EXPECT_EQ(ipvt, dense_ipvt);
            EXPECT_NEAR(rcond, dense_rcond, 1e-12 * dense_rcond);
            zgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
            expect_close(pack(b), c.solve_conj, rtol, "A^H x = b");
            zvec det(2);
            zgbdi_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), det.data());
            // The mantissa is normalised by |Re| + |Im| to lie in [1, 10), not by its modulus. The
            // power of ten is returned as a complex number whose imaginary part is zero.
            EXPECT_GE(std::abs(det[0].real()) + std::abs(det[0].imag()), 1);
            EXPECT_LT(std::abs(det[0].real()) + std::abs(det[0].imag()), 10);
            EXPECT_EQ(det[1].imag(), 0);
            if (!c.posdef) continue;
            // The positive definite band form stores just the upper triangle and needs no room for
            // fill-in, so mm + 1 = n rows suffice. For n = 3 the diagonal is in the last row and
            // a(1,3) in the first row of column 3.
            int mm = n - 1, ldb = n, info = -1;
            zvec pb(ldb * n);
            // zgeco_ has replaced a with its factors, so the matrix is unpacked again before its
            // band is copied.
            a = unpack(c.a);
            for (int j = 1; j <= n; j++)
                for (int i = 1; i <= j; i++) pb[(mm + i - j) + (j - 1) * ldb] = a[(i - 1) + (j - 1) * n];
            b = unpack(c.b);
            zpbco_(pb.data(), &ldb, &n, &mm, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            EXPECT_GE(rcond, c.rcond[0] / 3);
            zpbsl_(pb.data(), &ldb, &n, &mm, b.data());
            expect_close(pack(b), c.solve, rtol, "positive definite band");
            dvec rdet(2);
            zpbdi_(pb.data(), &ldb, &n, &mm, rdet.data());
            EXPECT_NEAR(rdet[0], c.det[0], 1e-12);
            EXPECT_EQ(rdet[1], c.det[1]);
        }
    // zgtsl_ chooses rows by |Re| + |Im|: 2 + 2i (4) against 3 interchanges.
    int n = 2, info = -1;
    // The subdiagonal starts at the second element of sub, and the superdiagonal ends at the one
    // before last of sup. The matrix is [[3, 1], [2 + 2i, 1]], and b = (4, 3 + 2i) is its product
    // with (1, 1).
    zvec sub = {{0, 0}, {2, 2}}, d = {{3, 0}, {1, 0}}, sup = {{1, 0}, {0, 0}},
         b = {{4, 0}, {3, 2}};
    zgtsl_(&n, sub.data(), d.data(), sup.data(), b.data(), &info);
    EXPECT_EQ(info, 0);
    // The routine uses sub for the pivots. Its first element is 2 + 2i only if the rows were
    // interchanged; without that it would be 3.
    EXPECT_EQ(sub[0], std::complex<double>(2, 2));
    EXPECT_NEAR(std::abs(b[0] - 1.0), 0, 1e-15);
    EXPECT_NEAR(std::abs(b[1] - 1.0), 0, 1e-15);
}

TEST_F(Complex, PivotedCholeskyOfAHermitianMatrix) {
    // The index relies on the order of the golden table: the entry at position 1 must stay a
    // positive definite one.
    const complex_case &c = complex_cases[1];  // Hermitian positive definite
    int n = c.n, job = 1, info = -1;
    zvec a = unpack(c.a), work(n);
    // Zeros in jpvt mark the columns as free, so pivoting may move them all. On return jpvt[i] is
    // the original 1-based number of the column now at position i.
    std::vector<int> jpvt(n, 0);
    zchdc_(a.data(), &n, &n, work.data(), jpvt.data(), &job, &info);
    // For zchdc_ info is the number of positive diagonal elements of the factor, so success is n
    // and not 0.
    EXPECT_EQ(info, n);
    // R^H R is A with rows and columns in the order jpvt.
    zvec full = unpack(c.a);
    double scale = 0;
    for (auto x : full) scale = std::max(scale, std::abs(x));
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(a[i + i * n].imag(), 0);
        for (int j = i; j < n; j++) {
            std::complex<double> sum = 0;
            // R is upper triangular, so with i <= j the terms beyond l = i vanish and are left
            // out; the elements below the diagonal are not read.
            for (int l = 0; l <= i; l++) sum += std::conj(a[l + i * n]) * a[l + j * n];
            auto want = full[(jpvt[i] - 1) + (jpvt[j] - 1) * n];
            EXPECT_NEAR(std::abs(sum - want), 0, 1e-13 * scale) << i << " " << j;
        }
    }
    // Imaginary parts on the diagonal never enter the arithmetic.
    zvec b = unpack(c.a), work2(n);
    for (int k = 0; k < n; k++) b[k + k * n] += std::complex<double>(0, 5);
    std::vector<int> jpvt2(n, 0);
    int info2 = -1;
    zchdc_(b.data(), &n, &n, work2.data(), jpvt2.data(), &job, &info2);
    EXPECT_EQ(info2, info);
    EXPECT_EQ(jpvt2, jpvt);
    // Exact equality, and for the upper triangle alone: the added 5i must be dropped before any
    // arithmetic, not cancel out later.
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) EXPECT_EQ(b[i + j * n], a[i + j * n]);
}

TEST_F(Complex, HermitianIndefiniteFullAndPackedAgree) {
    for (const complex_case &c : complex_cases) {
        if (!c.hermitian) continue;
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            // The digits of job ask for the inertia (hundreds), the determinant (tens) and the
            // inverse (ones). The example further down uses 110, which leaves the factors in
            // place.
            int n = c.n, job = 111;
            double rtol = std::max(1e-13, 1e-15 / c.rcond[0]);
            auto [a, ap, b, kpvt] = factor_and_solve(
                {zhico_, zhpco_, zhisl_, zhpsl_}, n, c.a, c.b, c.solve, c.rcond[0], rtol);
            zvec work(n);
            std::vector<int> inert(3), pinert(3);
            dvec det(2), pdet(2);
            zhidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
            zhpdi_(ap.data(), &n, kpvt.data(), pdet.data(), pinert.data(), work.data(), &job);
            // The determinant is a product of pivots that inherit the factorisation's error, so
            // its tolerance widens with rtol: 2e-12 at the floor, about 1e-10 when rcond is 1e-4.
            EXPECT_NEAR(det[0], c.det[0], 1e-12 + 10 * rtol);
            EXPECT_EQ(det[1], c.det[1]);
            EXPECT_EQ(inert, c.inertia);
            EXPECT_EQ(det, pdet);
            EXPECT_EQ(inert, pinert);
            expect_close(upper(a, n), upper(unpack(c.inverse), n), rtol, "inverse");
            EXPECT_EQ(ap, packed(a, n));
            for (int k = 0; k < n; k++) EXPECT_EQ(a[k + k * n].imag(), 0);
            // The marker was set by factor_and_solve; it has to survive the inversion too.
            EXPECT_EQ(a[1], std::complex<double>(-99, 99));
        }
    }
    // [[0, i], [-i, 0]]: one 2 by 2 block, one positive and one negative.
    int n = 2, info = -1, job = 110;
    // Only the upper triangle matters, so a(2,1) stays 0 instead of -i. Equal negative entries in
    // kpvt denote a 2 by 2 block. Its determinant is 0 * 0 - |i|^2 = -1, its eigenvalues are 1 and
    // -1, and inert lists the positive, negative and zero counts as 1, 1, 0.
    zvec a = {{0, 0}, {0, 0}, {0, 1}, {0, 0}}, work(2);
    std::vector<int> kpvt(2), inert(3);
    dvec det(2);
    zhifa_(a.data(), &n, &n, kpvt.data(), &info);
    EXPECT_EQ(kpvt, (std::vector<int>{-1, -1}));
    EXPECT_EQ(info, 0);
    zhidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
    EXPECT_EQ(inert, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(det, (dvec{-1, 0}));
    // diag(2, -3, 0): the zero column is column 3.
    n = 3;
    zvec d = {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {-3, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    std::vector<int> kp3(3);
    zhifa_(d.data(), &n, &n, kp3.data(), &info);
    EXPECT_EQ(info, 3);
    zvec w3(3);
    zhidi_(d.data(), &n, &n, kp3.data(), det.data(), inert.data(), w3.data(), &job);
    EXPECT_EQ(inert, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(det[0], 0);
}

// R^H R of the upper triangle of r (n by n).
zvec rhr(const zvec &r, int n) {
    // The sums accumulate into c, which starts as zeros. The inner index ends at min(i, j), so
    // whatever r holds below its diagonal has no effect.
    zvec c(n * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int l = 0; l <= std::min(i, j); l++)
                c[i + j * n] += std::conj(r[l + i * n]) * r[l + j * n];
    return c;
}

TEST_F(Complex, UpdateDowndateAndExchangeKeepTheProduct) {
    const complex_case &c = complex_cases[1];  // Hermitian positive definite
    int n = c.n, info = -1, nz = 1, none = 0;
    for (int path : {0, 1}) {
        SCOPED_TRACE(path);
        set_switch(path);
        zvec r = unpack(c.a);
        zpofa_(r.data(), &n, &n, &info);
        // A failed factorisation would make the rest of the test meaningless, so this one ends it
        // instead of continuing.
        ASSERT_EQ(info, 0);
        for (int j = 0; j < n; j++)
            for (int i = j + 1; i < n; i++) r[i + j * n] = 0;
        zvec before = rhr(r, n);
        // The new row x has five elements, and the order list below five entries as well, so the
        // chosen case must have n = 5.
        zvec x = {{0.5, 1}, {-1, 0}, {0.25, -2}, {2, 0.5}, {0, 1}}, z(n, {1, 1}), y = {{3, -1}},
             s(n);
        dvec rho = {4}, cs(n);
        zchud_(r.data(), &n, &n, x.data(), z.data(), &n, &nz, y.data(), rho.data(), cs.data(),
               s.data());
        // Appending the row x to the data adds conj(x[i]) * x[j] to the product. For the element
        // (1,2) that is conj(0.5 + i) * (-1) = -0.5 + i.
        zvec added = unpack(c.a);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) added[i + j * n] += std::conj(x[i]) * x[j];
        expect_close(pack(rhr(r, n)), pack(added), 1e-13, "updated");
        // rho is a residual norm, and one more observation cannot make it smaller.
        EXPECT_GE(rho[0], 4);
        // Taking away the very row that was added must restore R, z and rho, so x and y have to
        // reach this call unchanged.
        zchdd_(r.data(), &n, &n, x.data(), z.data(), &n, &nz, y.data(), rho.data(), cs.data(),
               s.data(), &info);
        EXPECT_EQ(info, 0);
        expect_close(pack(rhr(r, n)), pack(before), 1e-13, "downdated");
        EXPECT_NEAR(rho[0], 4, 1e-13);
        expect_close(pack(z), pack(zvec(n, {1, 1})), 1e-13, "z");
        int k = 2, l = 4, right = 0, left = 2;
        zchex_(r.data(), &n, &n, &k, &l, z.data(), &n, &none, cs.data(), s.data(), &right);
        // The right shift moves column 4 to position 2 and pushes columns 2 and 3 one place up.
        // Thus shifted(2,3) is before(4,2). The left shift then takes position 2 back to 4 and
        // restores the order.
        const std::vector<int> order = {1, 4, 2, 3, 5};
        zvec shifted(n * n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                shifted[i + j * n] = before[(order[i] - 1) + (order[j] - 1) * n];
        expect_close(pack(rhr(r, n)), pack(shifted), 1e-13, "right shift");
        zchex_(r.data(), &n, &n, &k, &l, z.data(), &n, &none, cs.data(), s.data(), &left);
        expect_close(pack(rhr(r, n)), pack(before), 1e-13, "left shift back");
    }
}

TEST_F(Complex, TriangularMatchesTheReference) {
    for (const complex_triangular_case &c : complex_triangular_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            // The ones digit of job selects the upper triangle. Adding 10 below turns the same
            // choice into the conjugate-transposed system: 1 becomes 11, 0 becomes 10.
            int n = c.n, info = -1, job = c.upper ? 1 : 0;
            double rtol = std::max(1e-13, 1e-15 / c.rcond[0]), rcond = -1;
            zvec t = unpack(c.t), b = unpack(c.b), z(n);
            ztrsl_(t.data(), &n, &n, b.data(), &job, &info);
            EXPECT_EQ(info, 0);
            expect_close(pack(b), c.solve, rtol, "T x = b");
            b = unpack(c.b);
            job += 10;
            ztrsl_(t.data(), &n, &n, b.data(), &job, &info);
            expect_close(pack(b), c.solve_conj, rtol, "T^H x = b");
            job = c.upper ? 1 : 0;
            ztrco_(t.data(), &n, &n, &rcond, z.data(), &job);
            // |Re| + |Im| norms are within a factor sqrt 2 of the modulus ones.
            EXPECT_GE(rcond, c.rcond[0] / 3);
            EXPECT_LE(rcond, c.rcond[0] * 10);
            double zsum = 0;
            for (auto x : z) zsum += std::fabs(x.real()) + std::fabs(x.imag());
            // The approximate null vector is returned scaled so that its |Re| + |Im| sum is 1.
            EXPECT_NEAR(zsum, 1, 1e-14);
            zvec det(2);
            // Determinant, inverse and triangle, in that order of digits. The inverse overwrites
            // t, so the solves and the estimate come first.
            job = c.upper ? 111 : 110;
            ztrdi_(t.data(), &n, &n, det.data(), &job, &info);
            EXPECT_EQ(info, 0);
            expect_close(pack(det), c.det, 1e-12, "det");
            expect_close(pack(t), c.inverse, rtol, "inverse");
        }
}

TEST_F(Complex, TriangularJobsAndZeroDiagonals) {
    using cx = std::complex<double>;
    // The conjugate transpose of a lower T: T^H = ((1, -i), (0, 1)).
    int n = 2, job = 10, info = -1;
    zvec t = {1, cx(0, 1), 0, 1}, b = {0, 1};
    ztrsl_(t.data(), &n, &n, b.data(), &job, &info);
    EXPECT_EQ(info, 0);
    // Back substitution gives x2 = 1 and x1 = 0 - (-i) * 1 = i. Without the conjugation x1 would
    // be -i.
    EXPECT_EQ(b, (zvec{cx(0, 1), 1}));
    // Zero t(2,2) and t(4,4): the first is reported and b is left alone.
    n = 4;
    t = zvec(16);
    for (int i = 0; i < 4; i++) t[i + 4 * i] = i % 2 ? cx(0) : cx(1, 1);
    b = {1, 2, 3, 4};
    // The diagonal is examined from the top before any solving starts. Even the jobs that
    // substitute from the bottom up, where t(4,4) comes first, must therefore report 2 and leave x
    // as it was.
    for (int j : {0, 1, 10, 11}) {
        zvec x = b;
        ztrsl_(t.data(), &n, &n, x.data(), &j, &info);
        EXPECT_EQ(info, 2);
        EXPECT_EQ(x, b);
    }
    double rcond = -1;
    zvec z(4);
    job = 1;
    ztrco_(t.data(), &n, &n, &rcond, z.data(), &job);
    EXPECT_EQ(rcond, 0);
    n = 0;
    ztrco_(t.data(), &n, &n, &rcond, z.data(), &job);
    EXPECT_EQ(rcond, 0);
    n = 3;
    zvec id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ztrco_(id.data(), &n, &n, &rcond, z.data(), &job);
    EXPECT_DOUBLE_EQ(rcond, 1);

    // Upper 4 by 4 with a zero t(3,3): the inversion stops there.
    n = 4;
    t = zvec(16, cx(1, -1));
    t[2 + 4 * 2] = 0;
    // Job 11 asks for no determinant, so the 7 + 7i in det must still be there afterwards.
    zvec det(2, cx(7, 7)), before = t;
    job = 11;
    ztrdi_(t.data(), &n, &n, det.data(), &job, &info);
    EXPECT_EQ(info, 3);
    EXPECT_EQ(det, zvec(2, cx(7, 7)));
    // Column 1 was already inverted when the zero at column 3 was met: 1 / (1 - i) = 0.5 + 0.5i.
    // After a nonzero info, t is thus a mixture of old and new columns, which is why the next step
    // reloads it.
    EXPECT_EQ(t[0], cx(0.5, 0.5));
    // Determinant only: t and info untouched; a zero diagonal gives 0.
    t = before;
    job = 100;
    info = -5;
    ztrdi_(t.data(), &n, &n, det.data(), &job, &info);
    EXPECT_EQ(info, -5);
    EXPECT_EQ(t, before);
    EXPECT_EQ(det[0], cx(0));

    // diag(2i, 50i): the product -100 is -1 times 10^2.
    n = 2;
    t = {cx(0, 2), 0, 0, cx(0, 50)};
    ztrdi_(t.data(), &n, &n, det.data(), &job, &info);
    EXPECT_EQ(det[0], cx(-1, 0));
    EXPECT_EQ(det[1], cx(2, 0));
    // An infinite diagonal ends the product as NaN instead of scaling forever.
    t[0] = std::numeric_limits<double>::infinity();
    ztrdi_(t.data(), &n, &n, det.data(), &job, &info);
    EXPECT_TRUE(std::isnan(det[0].real()) && std::isnan(det[0].imag()));
}

TEST_F(Complex, PivotedQrLeastSquaresMatchTheReference) {
    for (const complex_qr_case &c : complex_qr_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, p = c.p, job = 1;
            zvec x = unpack(c.x), qraux(p), work(p);
            std::vector<int> jpvt(p, 0);
            zqrdc_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &job);
            // Pivoting brings the column with the largest remaining norm forward, so the diagonal
            // of R does not grow and the first negligible element, relative to R(1,1), ends the
            // count. k is then the rank used in the solves.
            int k = 0;
            while (k < std::min(n, p) && std::abs(x[k + k * n]) > 1e-12 * std::abs(x[0])) k++;
            EXPECT_EQ(k, c.rank);
            dvec diag;
            // The moduli are compared because the phase of a diagonal element depends on the
            // reflection that made it.
            for (int i = 0; i < k; i++) diag.push_back(std::abs(x[i + i * n]));
            expect_close(diag, c.abs_diag, 1e-9, "|diag R|");
            if (!c.pivot.empty()) {
                EXPECT_EQ(jpvt, c.pivot);
            }
            // The first Householder components are real, in [1, 2].
            for (int i = 0; i < std::min(n - 1, k); i++) {
                EXPECT_GE(qraux[i].real(), 1);
                EXPECT_LE(qraux[i].real(), 2);
                EXPECT_NEAR(qraux[i].imag(), 0, 1e-14);
            }

            // b has k coefficients but keeps at least one element, so that a zero rank still gives
            // it storage.
            zvec y = unpack(c.y), qy(n), qty(n), b(std::max(k, 1)), rsd(n), xb(n), back(n);
            zvec before = x;
            // The five digits of the job ask for qy, qty, b, rsd and xb. 1111 requests all but qy;
            // 10000 further down requests qy alone, so the outputs not wanted may be null.
            int info = -1, sljob = 1111;
            zqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), qy.data(), qty.data(), b.data(),
                   rsd.data(), xb.data(), &sljob, &info);
            EXPECT_EQ(info, 0);
            EXPECT_EQ(x, before) << "x changed";
            expect_close(pack(xb), c.fitted, 1e-9, "fitted");
            expect_close(pack(rsd), c.residuals, 1e-9, "residuals");
            if (!c.coef.empty()) {
                zvec coef(p);
                // b follows the pivoted columns, and jpvt leads back to the original ones: with
                // jpvt = (3, 1, 2), b[0] is the coefficient of column 3. The loop reads p elements
                // of b, so the golden data may give coefficients only where the rank is p.
                for (int i = 0; i < p; i++) coef[jpvt[i] - 1] = b[i];
                expect_close(pack(coef), c.coef, 1e-7, "coefficients");
            }
            // Q (Q^H y) = y.
            sljob = 10000;
            zqrsl_(x.data(), &n, &n, &k, qraux.data(), qty.data(), back.data(), nullptr, nullptr,
                   nullptr, nullptr, &sljob, &info);
            expect_close(pack(back), c.y, 1e-13, "Q Q^H y");
        }
}

TEST_F(Complex, QrZeroColumnsAndZeroDiagonal) {
    using cx = std::complex<double>;
    // A zero second column gets no reflection; a zero R(2,2) stops the
    // coefficients at j = 2 after b(3) is final.
    int n = 4, p = 3, job = 0, k = 3, info = -1;
    zvec x = {cx(1, 1), 2, 0, cx(0, -1), 0, 0, 0, 0, 1, cx(2, 1), 3, cx(0, 4)}, qraux(p), work(p);
    std::vector<int> jpvt = {7, 8, 9};
    // With job 0 there is no pivoting and jpvt is not used, so 7, 8, 9, which are no columns of x,
    // must come back untouched.
    zqrdc_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &job);
    EXPECT_EQ(jpvt, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(qraux[1], cx(0));
    EXPECT_EQ(x[1 + 1 * n], cx(0));
    // R(1,1) has the phase opposite to x(1,1).
    EXPECT_NEAR(std::arg(-x[0]), std::arg(cx(1, 1)), 1e-15);
    zvec y = {1, 2, 3, 4}, qty(4), b(3);
    int sljob = 100;
    zqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), nullptr, qty.data(), b.data(), nullptr,
           nullptr, &sljob, &info);
    EXPECT_EQ(info, 2);
    // n = 1: the one-element path; a zero x(1,1) with b asked is info 1.
    n = p = k = 1;
    zvec one = {0}, q1(1), b1(1), y1 = {cx(2, 3)}, qy1(1), qty1(1);
    zqrdc_(one.data(), &n, &n, &p, q1.data(), nullptr, nullptr, &job);
    EXPECT_EQ(q1[0], cx(0));
    sljob = 10100;
    zqrsl_(one.data(), &n, &n, &k, q1.data(), y1.data(), qy1.data(), qty1.data(), b1.data(),
           nullptr, nullptr, &sljob, &info);
    EXPECT_EQ(info, 1);
    // With a single row there is no reflection to apply, so Q is the identity and qy equals y
    // exactly, even though the zero diagonal stopped the coefficients.
    EXPECT_EQ(qy1[0], y1[0]);
}

TEST_F(Complex, HermitianTridiagonalMatchesTheReference) {
    for (const complex_tridiagonal_case &c : complex_tridiagonal_cases) {
        SCOPED_TRACE(c.name);
        int n = c.n;
        zvec d = unpack(c.d), e = unpack(c.e), b = unpack(c.b);
        // d and b are overwritten, d as workspace and b with the solution. e is an input only,
        // hence the exact comparison below.
        zptsl_(&n, d.data(), e.data(), b.data());
        expect_close(pack(b), c.solve, 1e-13, "A x = b");
        EXPECT_EQ(pack(e), c.e) << "e changed";
    }
}

}  // namespace
