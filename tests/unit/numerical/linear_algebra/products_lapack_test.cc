// Products against numpy, with the entries touched by missing values left
// out; precision copies; non-negative least squares against scipy, its
// codes and its step bound; the QR rank routines; the LAPACK wrappers and
// where the dense factorisations come from.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "golden/linear_algebra_golden.h"
#include "numerical/linear_algebra/lapack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "linear_algebra_test.h"

#ifndef KELB_MULTIARCH
// Must be a string literal, because check_fast_routines joins it to the text on either side at
// compile time to form a path.
#define KELB_MULTIARCH "x86_64-linux-gnu"
#endif

namespace {

using linear_algebra_test::expect_close;

class Products : public linear_algebra_test::LinearAlgebraTest {};

TEST_F(Products, ProductsMatchNumpy) {
    std::vector<double> x = prod_x, y = prod_y, z = prod_z;
    int dx[2] = {prod_x_rows, prod_x_cols}, dy[2] = {prod_y_rows, prod_y_cols};
    int dz[2] = {prod_z_rows, prod_z_cols};
    // Matrices are stored by columns. x is 4 by 3, y 3 by 2 and z 4 by 2, so xy needs 4 * 2 = 8
    // elements, x'z 3 * 2 = 6 and x'x 3 * 3 = 9.
    std::vector<double> xy(8), xy3(8), xtz(6), xtz3(6), xtx(9);
    dmatp_(x.data(), dx, y.data(), dy, xy.data());
    dmatmult_(x.data(), dx, y.data(), dy, xy3.data());
    dmatpt_(x.data(), dx, z.data(), dz, xtz.data());
    dcrossp2_(x.data(), dx, z.data(), dz, xtz3.data());
    dcrossp1_(x.data(), &dx[0], xtx.data(), &dx[1]);
    expect_close(xy, prod_xy, 1e-14, "dmatp_");
    expect_close(xy3, prod_xy, 1e-14, "dmatmult_");
    expect_close(xtz, prod_xtz, 1e-14, "dmatpt_");
    expect_close(xtz3, prod_xtz, 1e-14, "dcrossp2_");
    expect_close(xtx, prod_xtx, 1e-14, "dcrossp1_");
    // The norm takes the matrix as one long vector, so n has to be 4 * 3 = 12, the same elements
    // the loop below sums.
    double norm = 0;
    int n = 12;
    d2norm_(&n, x.data(), &norm);
    double want = 0;
    for (double v : prod_x) want += v * v;
    EXPECT_NEAR(norm, std::sqrt(want), 1e-14);
    // An empty inner dimension gives zeros.
    int da0[2] = {2, 0}, db0[2] = {0, 2};
    // Filled with 7 so that the zeros can only come from the routine.
    std::vector<double> c(4, 7.0);
    dmatmult_(nullptr, da0, nullptr, db0, c.data());
    EXPECT_EQ(c, std::vector<double>(4, 0.0));
}

TEST_F(Products, MissingRowsAndColumnsLeftOut) {
    std::vector<double> x = prod_x, y = prod_y, z = prod_z;
    int dx[2] = {4, 3}, dy[2] = {3, 2}, dz[2] = {4, 2};
    // x has three columns but y and z have two, so the column flags of x need a vector of their
    // own.
    std::vector<int> xmis(12, 0), ymis(6, 0), zmis(8, 0), rmis(4), cmis(2), cmisx(3);
    xmis[1 + 2 * 4] = -1;  // row 2 of x: any non-zero marks
    // 99 shows which elements the routine leaves unwritten.
    std::vector<double> xy(8, 99.0);
    matpm_(x.data(), dx, xmis.data(), rmis.data(), y.data(), dy, ymis.data(), cmis.data(),
           xy.data());
    // The mark was -1, but the row flag comes back as 1.
    EXPECT_EQ(rmis, (std::vector<int>{0, 1, 0, 0}));
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 2; j++) {
            double want = i == 1 ? 99.0 : prod_xy[i + 4 * j];
            EXPECT_NEAR(xy[i + 4 * j], want, 1e-14);
        }
    zmis[3] = 1;  // column 1 of z
    std::vector<double> xtz(6, 99.0);
    // In x'z a missing value costs a whole column of its operand: the mark still set in x drops
    // row 3 of the result, and the one in z drops column 1.
    matptm_(x.data(), dx, xmis.data(), cmisx.data(), z.data(), dz, zmis.data(), cmis.data(),
            xtz.data());
    EXPECT_EQ(cmisx, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(cmis, (std::vector<int>{1, 0}));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(xtz[i], 99.0);
        // The second column of the result starts at index 3; only its row 3, from the marked
        // column of x, keeps the 99.
        double want = i == 2 ? 99.0 : prod_xtz[i + 3];
        EXPECT_NEAR(xtz[i + 3], want, 1e-14);
    }
    // Both numbers are exact in single precision, so the copies can be compared for equality.
    std::vector<float> r = {1.5f, -2.25f};
    std::vector<double> d(2);
    int two = 2;
    rtod_(r.data(), d.data(), &two);
    EXPECT_EQ(d, (std::vector<double>{1.5, -2.25}));
    std::vector<double> third = {1.0 / 3};
    int one = 1;
    dtor_(third.data(), r.data(), &one);
    EXPECT_EQ(r[0], 1.0f / 3);
}

// What nnls_ hands back. info starts at -1 so that a call that fails to set it cannot pass for
// success.
struct nnls_run {
    std::vector<double> x, r, w, tol;
    std::vector<int> index;
    int info = -1;
};

// Runs nnls_ on an unweighted m by n problem. a and b come by value, so the routine may overwrite
// them without harm to the golden vectors. w starts as zeros, which leaves the weights off, and
// has at least m elements even when lwork claims fewer.
nnls_run nnls(std::vector<double> a, std::vector<double> b, int m, int n,
              std::vector<double> tol, int lwork) {
    nnls_run run{std::vector<double>(n), std::vector<double>(m),
                 std::vector<double>(std::max(lwork, m)), tol, std::vector<int>(n)};
    std::vector<double> R(m * n), tau(n);
    std::vector<int> mask(n);
    nnls_(&m, &n, a.data(), &m, b.data(), R.data(), &m, tau.data(), run.x.data(), run.r.data(),
          run.w.data(), &lwork, mask.data(), run.index.data(), run.tol.data(), &run.info);
    return run;
}

TEST_F(Products, NonNegativeLeastSquaresMatchesScipy) {
    const int m = nnls_a_rows, n = nnls_a_cols;
    nnls_run run = nnls(nnls_a, nnls_b, m, n, {1e-12, 1e-12}, 3 * n);
    EXPECT_EQ(run.info, 0);
    expect_close(run.x, nnls_x, 1e-12, "solution");
    double rn = 0;
    for (double v : run.r) rn += v * v;
    EXPECT_NEAR(std::sqrt(rn), nnls_rnorm[0], 1e-12);
    int zeros = 0;
    for (int j = 0; j < n; j++) {
        // At the optimum a coefficient held at zero has a gradient a_j'(b - ax) that is not
        // positive, or raising it would still reduce the residual. w is read as that gradient,
        // with 1e-12 allowed for rounding.
        if (nnls_x[j] == 0) {
            zeros++;
            EXPECT_LE(run.w[j], 1e-12) << j;
        }
    }
    EXPECT_GT(zeros, 0);  // the problem has active constraints
    EXPECT_GT(run.tol[0], 0);
    EXPECT_LE(run.tol[1], run.tol[0]);
}

TEST_F(Products, NonNegativeLeastSquaresCodes) {
    const double big = std::numeric_limits<double>::max();
    // Work too short: nothing computed.
    nnls_run shortw = nnls({1, 1}, {1, 1}, 2, 1, {0, 0}, 2);
    EXPECT_EQ(shortw.info, 2);
    // tol is output as well as input: the zeros passed in come back as the largest double when no
    // factorisation was made.
    EXPECT_EQ(shortw.tol, (std::vector<double>{big, big}));
    // b = 0: x = 0 at once, no factorisation made.
    nnls_run zero = nnls({1, 2}, {0, 0}, 2, 1, {0, 0}, 3);
    EXPECT_EQ(zero.info, 0);
    EXPECT_EQ(zero.x[0], 0);
    EXPECT_EQ(zero.tol, (std::vector<double>{big, big}));
    // One column: x = a'b / a'a; with a'b / a'a below tol(2) code 9.
    nnls_run one = nnls({1, 1}, {1, 3}, 2, 1, {0, 0}, 3);
    EXPECT_EQ(one.info, 0);
    // a'b = 1 + 3 = 4 and a'a = 2, so x = 2 and the residual b - ax is (1 - 2, 3 - 2).
    EXPECT_DOUBLE_EQ(one.x[0], 2);
    expect_close(one.r, {-1, 1}, 1e-15, "residual");
    // Here a'b / a'a = 20 / 200 = 0.1, under the bound of 0.5.
    nnls_run nine = nnls({10, 10}, {1, 1}, 2, 1, {0, 0.5}, 3);
    EXPECT_EQ(nine.info, 9);
    // Weights scale the rows when w(1) is not 0.
    {
        // Called directly, since the helper passes zero weights. The first two elements of w are
        // the weights 1 and 3; the third only brings the array up to lwork.
        int m = 2, n = 1, lwork = 3, info = -1;
        std::vector<double> a = {1, 1}, b = {1, 3}, R(2), tau(1), x(1), r(2), w = {1, 3, 0};
        std::vector<double> tol = {0, 0};
        std::vector<int> mask(1), index(1);
        nnls_(&m, &n, a.data(), &m, b.data(), R.data(), &m, tau.data(), x.data(), r.data(),
              w.data(), &lwork, mask.data(), index.data(), tol.data(), &info);
        EXPECT_EQ(info, 0);
        // The scaled rows are a = (1, 3) and b = (1, 9), which gives (1 * 1 + 3 * 9) / (1 + 9) =
        // 2.8.
        EXPECT_DOUBLE_EQ(x[0], (1 + 27) / 10.0);
    }
}

TEST_F(Products, QrRankAndNullCheck) {
    // Columns 1, 2 and their sum: rank 2 by the condition estimates.
    std::vector<double> x = {1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 2};
    int job = 0, n = 4, p = 3, rank = 0;
    double tol = 1e-7;
    std::vector<double> qraux(3), work(3), rcond(2);
    std::vector<int> jpvt(3);
    qrx_(&job, &n, &p, x.data(), &tol, qraux.data(), work.data(), jpvt.data(), &rank,
         rcond.data());
    EXPECT_EQ(rank, 2);
    EXPECT_LT(rcond[1], 1e-7);
    // The columns themselves lie inside the column space, e_1 mostly not.
    std::vector<double> y = {1, 0, 0, 1, 0, 0, 0, 1}, res(2);
    int ncol = 2, k = 2, info = -1;
    // Reads the factorisation that qrx_ left in x and qraux, so it must come after that call; k =
    // 2 is the rank found there.
    nulchk_(&n, &ncol, &k, y.data(), &n, x.data(), &n, qraux.data(), res.data(), &info);
    // The second column of y is zero but for a 1 in its last place. Its fit on the first two
    // columns is (0.4, 0.2, 0.2, 0.6), so 0.4 of its squared length lies outside their span.
    EXPECT_GT(res[1], 0.1);
    EXPECT_LE(res[0], 1);
    ncol = 0;
    nulchk_(&n, &ncol, &k, y.data(), &n, x.data(), &n, qraux.data(), res.data(), &info);
    EXPECT_EQ(res, (std::vector<double>{1, 0}));
}

TEST_F(Products, LapackWrappers) {
    const int n = eig_a_rows;
    // Packs the lower triangle by columns, n(n + 1) / 2 elements: order 3 gives a11, a21, a31,
    // a22, a32, a33.
    auto packed_lower = [](const std::vector<double> &a, int order) {
        std::vector<double> ap;
        for (int j = 0; j < order; j++)
            for (int i = j; i < order; i++) ap.push_back(a[i + j * order]);
        return ap;
    };
    std::vector<double> ap = packed_lower(eig_a, n), w(n), z(n * n), work(8 * n);
    std::vector<int> iwork(5 * n), ifail(n);
    double vl = 0, vu = 0, abstol = 0;
    int il = 1, iu = n, m = 0, info = -1;
    eigvva_(&n, ap.data(), &vl, &vu, &il, &iu, &abstol, &m, w.data(), z.data(), &n, work.data(),
            iwork.data(), ifail.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(m, n);
    expect_close(w, eig_values, 1e-13, "eigenvalues");
    // Packed afresh, so that the second call does not depend on what the first left in ap.
    ap = packed_lower(eig_a, n);
    // il and iu count eigenvalues from 1; with both at 1 only the first is asked for, and m must
    // come back as 1.
    iu = 1;
    eigvni_(&n, ap.data(), &vl, &vu, &il, &iu, &abstol, &m, w.data(), z.data(), &n, work.data(),
            iwork.data(), ifail.data(), &info);
    EXPECT_EQ(m, 1);
    EXPECT_NEAR(w[0], eig_values[0], 1e-13);

    const int order = pd_a_rows, nrhs = pd_b_cols;
    std::vector<double> pap = packed_lower(pd_a, order), afp(pap.size()), s(order), b = pd_b;
    std::vector<double> x(order * nrhs), ferr(nrhs), berr(nrhs), pwork(3 * order);
    std::vector<int> piwork(order);
    double rcond = 0;
    solpak_(&order, &nrhs, pap.data(), afp.data(), s.data(), b.data(), &order, x.data(), &order,
            &rcond, ferr.data(), berr.data(), pwork.data(), piwork.data(), &info);
    EXPECT_EQ(info, 0);
    expect_close(x, pd_x, 1e-12, "positive definite solve");
}

// With the switch on, the factorisations are the optimised library's and
// the reference LAPACK is not even opened (opening it cost more than a
// factorisation of order 1000); with it off they are the reference's.  The
// process's exit code says which check failed.
[[noreturn]] void check_fast_routines() {
    const char *reference = "/usr/lib/" KELB_MULTIARCH "/lapack/liblapack.so.3";
    int on = 1, off = 0;
    setmkl_(&on);
    void *vendor = blas_load()->vendor_handle;
    if (!vendor) std::exit(2);
    const lapack::fast all[] = {lapack::fast::dgetrf, lapack::fast::dgetrs, lapack::fast::dgecon,
                                lapack::fast::dpotrf};
    // Each of the four must resolve while the switch is on, and these lookups must not open the
    // reference, which the probe below checks.
    for (lapack::fast id : all)
        if (!lapack::fast_routine(id)) std::exit(3);
    if (lapack::fast_routine(lapack::fast::dgetrf) != dlsym(vendor, "dgetrf_")) std::exit(4);
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so the probe
    // does not load it. It has to run before the switch goes off.
    if (dlopen(reference, RTLD_NOW | RTLD_NOLOAD)) std::exit(5);
    setmkl_(&off);
    // This lookup is what opens the reference, so the second probe has to follow it.
    void *own = lapack::fast_routine(lapack::fast::dgetrf);
    void *opened = dlopen(reference, RTLD_NOW | RTLD_NOLOAD);
    // Success needs the reference open, the routine to be the reference's own and its address to
    // differ from the optimised one.
    std::exit(opened && own == dlsym(opened, "dgetrf_") && own != dlsym(vendor, "dgetrf_") ? 0 : 6);
}

// In a fresh process, since another test may have opened the reference.
TEST(DenseFactorisations, ReferenceLapackOpenedOnlyWhenUsed) {
    const auto style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the test binary again for the child; a plain fork would inherit
    // the libraries this process has already opened. The old style is put back for the tests that
    // follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_fast_routines(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
