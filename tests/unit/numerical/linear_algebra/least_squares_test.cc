// The limited-pivoting QR and the least-squares road: rank and column order
// with collinear and zero columns, fits against numpy, the eight-element
// result of s_dqrls and its checks of the dimensions.
#include <cmath>
#include <vector>

#include "layer_fixture.h"
#include "golden/linear_algebra_golden.h"
#include "golden/pivoting_qr_golden.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "linear_algebra_test.h"
#include "storage/storage.h"

namespace {

using linear_algebra_test::expect_close;

// The S entry takes S objects: storage and the classes are up.
class LeastSquares : public kelb_test::LayerTest {};

struct qr_result {
    std::vector<double> x, qraux, work;
    std::vector<int> jpvt;
    int rank = -1;
};

qr_result decompose(std::vector<double> x, int n, int p, double tol) {
    qr_result r{std::move(x), std::vector<double>(p), std::vector<double>(2 * p),
                std::vector<int>(p)};
    for (int j = 0; j < p; j++) r.jpvt[j] = j + 1;
    dqrdca_(r.x.data(), &n, &n, &p, r.qraux.data(), r.jpvt.data(), r.work.data(), &r.rank, &tol);
    return r;
}

TEST_F(LeastSquares, CollinearMiddleColumnMovesLastAndTheFitMatchesNumpy) {
    int n = ls_x_rows, p = ls_x_cols;
    qr_result r = decompose(ls_x, n, p, 1e-7);
    EXPECT_EQ(r.rank, 3);
    EXPECT_EQ(r.jpvt, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(r.qraux[3], 0);
    std::vector<double> y = ls_y, qty(n), b(p), rsd(n), xb(n);
    int job = 111, info = -1;
    dqrsl_(r.x.data(), &n, &n, &r.rank, r.qraux.data(), y.data(), nullptr, qty.data(), b.data(),
           rsd.data(), xb.data(), &job, &info);
    EXPECT_EQ(info, 0);
    expect_close(xb, ls_fitted, 1e-12, "fitted");
    b.resize(3);
    expect_close(b, ls_coef_kept, 1e-12, "coefficients");
}

TEST_F(LeastSquares, NegligibleColumnsEdgeCases) {
    // All zero: every column moves out, the last moved standing first.
    qr_result zero = decompose(std::vector<double>(12, 0.0), 4, 3, 0.0);
    EXPECT_EQ(zero.rank, 0);
    EXPECT_EQ(zero.jpvt, (std::vector<int>{3, 2, 1}));
    // A zero first column goes out whatever tol; a square full-rank matrix
    // makes no reflection for its last row.
    qr_result z1 = decompose({0, 0, 0, 1, 2, 3, 4, 1, 0, 2, 2, 2}, 3, 4, -1.0);
    EXPECT_EQ(z1.rank, 3);
    EXPECT_EQ(z1.jpvt, (std::vector<int>{2, 3, 4, 1}));
    qr_result sq = decompose({2, 1, 1, 3}, 2, 2, 1e-7);
    EXPECT_EQ(sq.rank, 2);
    EXPECT_EQ(sq.qraux[1], 0);
    // One row: the first column that passes stands first, rank 1.
    qr_result row = decompose({0, 5, 7}, 1, 3, 1e-7);
    EXPECT_EQ(row.rank, 1);
    EXPECT_EQ(row.jpvt, (std::vector<int>{2, 3, 1}));
    // A ratio equal to tol keeps the column; a NaN column is never moved.
    EXPECT_EQ(decompose({1, 0, 0, 1}, 2, 2, 1.0).rank, 2);
    EXPECT_EQ(decompose({1, 0, 0, 1}, 2, 2, 1.0000001).rank, 0);
    qr_result with_nan = decompose({std::nan(""), 1, 1, 2}, 2, 2, 1e-7);
    EXPECT_EQ(with_nan.jpvt[0], 1);
    // Empty matrices: rank 0 and nothing else touched.
    qr_result empty = decompose({}, 0, 0, 1e-7);
    EXPECT_EQ(empty.rank, 0);
}

// Matrices of the size that the decomposition makes in panels, against the
// column-by-column steps: collinear and zero columns inside a panel, at its
// last place and last of all, a wide matrix whose columns beyond the rank
// keep downdated norms, and near-collinear columns whose downdated norms
// are recomputed.  The near-collinear columns' reflections are determined
// only to about eps / 1e-8, which the later columns inherit.
TEST_F(LeastSquares, LargerMatricesMatchTheColumnByColumnSteps) {
    for (const pivoting_qr_case &c : pivoting_qr_cases) {
        SCOPED_TRACE(c.name);
        const double rtol = c.tol < 1e-9 ? 1e-6 : 1e-12;
        qr_result r = decompose(c.a, c.n, c.p, c.tol);
        EXPECT_EQ(r.rank, c.rank);
        EXPECT_EQ(r.jpvt, c.jpvt);
        expect_close(r.x, c.x, rtol, "x");
        expect_close(r.qraux, c.qraux, rtol, "qraux");
        expect_close(r.work, c.work, rtol, "work");
        // Columns moved out get no reflection after their move, and their
        // qraux is 0.
        for (int j = c.rank; j < c.p; j++)
            if (c.qraux[j] == 0) {
                EXPECT_EQ(r.qraux[j], 0) << j;
            }
    }
}

// A matrix large enough for the wide panels and the threads of the
// trailing products, against the column-by-column steps: the pivots and
// rank exactly, the norms and R's diagonal to rounding.
TEST_F(LeastSquares, WidePanelsMatchTheColumnByColumnSteps) {
    const large_pivoting_qr_case &c = large_pivoting_qr;
    std::vector<double> a(static_cast<size_t>(c.n) * c.p);
    auto at = [&](int i, int j) -> double & { return a[static_cast<size_t>(j - 1) * c.n + (i - 1)]; };
    for (long j = 1; j <= c.p; j++)
        for (long i = 1; i <= c.n; i++)
            at(i, j) = ((37 * i + 11 * j * j + 5 * i * j + 3 * i * i * j) % 1009) / 500.0 - 1.0;
    for (int i = 1; i <= c.n; i++) {
        at(i, 32) = at(i, 1) + at(i, 2);
        at(i, 65) = at(i, 4);
        at(i, 201) = 0;
        at(i, 540) = at(i, 101) - at(i, 301);
    }
    qr_result r = decompose(a, c.n, c.p, c.tol);
    EXPECT_EQ(r.rank, c.rank);
    EXPECT_EQ(r.jpvt, c.jpvt);
    expect_close(r.qraux, c.qraux, 1e-11, "qraux");
    expect_close(r.work, c.work, 1e-11, "work");
    std::vector<double> diagonal(c.p);
    for (int j = 0; j < c.p; j++) diagonal[j] = r.x[static_cast<size_t>(j) * c.n + j];
    expect_close(diagonal, c.diagonal, 1e-11, "diagonal of R");
}

TEST_F(LeastSquares, RepeatedColumnGivesZeroCoefficientLast) {
    int n = 4, p = 3, ny = 1, rank = 0;
    std::vector<double> x = {1, 2, 3, 4, 1, 1, 1, 1, 1, 2, 3, 4}, y = {1, 3, 2, 5};
    std::vector<double> qraux(p), b(p, 9), rsd(n), qty(n), work(2 * p);
    std::vector<int> jpvt = {1, 2, 3};
    int dx[2] = {n, p}, dy[2] = {n, ny};
    double tol = 1e-7;
    dqrls_(x.data(), dx, jpvt.data(), qraux.data(), y.data(), dy, b.data(), rsd.data(), qty.data(),
           &tol, work.data(), &rank);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(jpvt, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b[2], 9);  // beyond the rank: left as it was
    // The plain fit of y on x: slope 1.1, intercept 0.
    EXPECT_NEAR(b[0], 1.1, 1e-13);
    EXPECT_NEAR(b[1], 0.0, 1e-13);
}

TEST_F(LeastSquares, Dqrsl1JobsAndUnknownJob) {
    int n = ls_x_rows, p = ls_x_cols;
    qr_result r = decompose(ls_x, n, p, 1e-7);
    std::vector<double> y = ls_y, fit(n), qty(n);
    int job = 1, info = -5, ny = 1;
    dqrsl1_(r.x.data(), &n, r.qraux.data(), &r.rank, y.data(), &ny, qty.data(), fit.data(), &job,
            &info);
    expect_close(fit, ls_fitted, 1e-12, "fitted through dqrsl1_");
    std::vector<double> untouched(n, 7.0), out = untouched;
    job = 11;
    dqrsl1_(r.x.data(), &n, r.qraux.data(), &r.rank, y.data(), &ny, out.data(), out.data(), &job,
            &info);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(out, untouched);
}

TEST_F(LeastSquares, CallEntryResultAndDimensionChecks) {
    s_object *x = alcvec(S_MODE_DOUBLE, 4, ev), *y = alcvec(S_MODE_DOUBLE, 4, ev);
    s_object *tol = alcvec(S_MODE_INT, 1, ev);
    const double xv[] = {1, 2, 3, 4}, yv[] = {2, 4, 6, 8};
    for (int i = 0; i < 4; i++) x->value.Double[i] = xv[i], y->value.Double[i] = yv[i];
    tol->value.Long[0] = 0;
    s_object *z = s_dqrls(x, y, tol);
    ASSERT_EQ(z->length, 8);
    EXPECT_EQ(z->value.tree[6], tol);  // the argument itself
    EXPECT_EQ(z->value.tree[7]->value.Long[0], 1);
    EXPECT_NEAR(z->value.tree[3]->value.Double[0], 2.0, 1e-14);
    s_object *short_y = alcvec(S_MODE_DOUBLE, 3, ev);
    EXPECT_EQ(kelb_test::error_of(ev, [&] { s_dqrls(x, short_y, tol); }),
              "y has 3 rows and x 4 in .Call('s_dqrls')");
    s_object *no_tol = alcvec(S_MODE_DOUBLE, 0, ev);
    EXPECT_EQ(kelb_test::error_of(ev, [&] { s_dqrls(x, y, no_tol); }),
              "tol has no value in .Call('s_dqrls')");
    s_object *text = alcvec(S_MODE_CHAR, 1, ev);
    EXPECT_EQ(kelb_test::error_of(ev, [&] { s_dqrls(text, y, tol); }),
              "x not numeric in .Call('s_dqrls')");
}

}  // namespace
