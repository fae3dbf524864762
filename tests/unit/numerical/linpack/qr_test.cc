// The QR family against numpy/scipy least-squares results (golden/), on
// both paths of the BLAS switch, and its edge cases: pivot classes, zero
// columns, the sign of R, the one-element path and shared outputs.
#include <cmath>
#include <vector>

#include "golden/qr_golden.h"
#include "linpack_fixture.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::expect_close;
using linpack_test::set_switch;

// Runs the factorization dqrdc_ and then the solver dqrsl_ on its output, the order each
// least-squares check here needs: dqrdc_ overwrites x with R on and above the diagonal and the
// Householder data below it, with the rest in qraux, and dqrsl_ reads both. Matrices are
// column-major with leading dimension n, so R(i, i) is x[i + i * n] counting from 0, while jpvt
// counts columns from 1.
class Qr : public linpack_test::SwitchTest {};

TEST_F(Qr, PivotedLeastSquaresMatchTheReference) {
    for (const qr_case &c : qr_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, p = c.p, job = 1;
            std::vector<double> x = c.x, qraux(p), work(p);
            // Zeros mark every column as free, so the routine alone picks the order. On return
            // jpvt[i] is the 1-based original index of the column now at position i.
            std::vector<int> jpvt(p, 0);
            dqrdc_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &job);
            // The numerical rank is the length of the leading run of diagonal elements above 1e-12
            // times the first. Stopping at the first small one is enough because pivoting on the
            // largest remaining norm pushes negligible columns to the end.
            int k = 0;
            while (k < std::min(n, p) && std::fabs(x[k + k * n]) > 1e-12 * std::fabs(x[0])) k++;
            EXPECT_EQ(k, c.rank);
            std::vector<double> diag;
            for (int i = 0; i < k; i++) diag.push_back(std::fabs(x[i + i * n]));
            expect_close(diag, c.abs_diag, 1e-9, "|diag R|");
            if (!c.pivot.empty()) {
                EXPECT_EQ(jpvt, c.pivot);
            }

            // b keeps at least one element because with k = 0 dqrsl_ still writes b[0], as the
            // one-element test below shows.
            std::vector<double> y = c.y, qty(n), b(std::max(k, 1)), rsd(n), xb(n), dummy(1);
            std::vector<double> before = x;
            // The digits of 111 ask for the coefficients b, the residuals and the fitted values,
            // in that order. Q y is not requested, so dummy can stand in for it.
            int info = -1, sljob = 111;
            dqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), dummy.data(), qty.data(), b.data(),
                   rsd.data(), xb.data(), &sljob, &info);
            EXPECT_EQ(info, 0);
            // Exact equality: a factor must survive a solve unchanged so that it can serve further
            // right-hand sides.
            EXPECT_EQ(x, before) << "x changed";
            expect_close(xb, c.fitted, 1e-9, "fitted");
            expect_close(rsd, c.residuals, 1e-9, "residuals");
            if (!c.coef.empty()) {
                std::vector<double> coef(p);
                // b follows the pivoted column order, so each entry goes back to its original
                // column: with jpvt = {3, 1, 2}, b[0] lands in coef[2]. Reading p entries is valid
                // because a full-rank case has k = p.
                for (int i = 0; i < p; i++) coef[jpvt[i] - 1] = b[i];
                // The Hilbert matrix has condition 1.5e10.
                expect_close(coef, c.coef, n == 8 ? 1e-4 : 1e-10, "coefficients");
            }
        }
}

TEST_F(Qr, SingleMembersMatchTheReferenceToSinglePrecision) {
    const qr_case &c = qr_cases[0];
    // k is set to p without counting the rank, which relies on the first golden case having full
    // rank. Job 110 leaves out the fitted values, so dummy also fills that argument.
    int n = c.n, p = c.p, job = 1, k = p, sljob = 110, info = -1;
    std::vector<float> x(c.x.begin(), c.x.end()), y(c.y.begin(), c.y.end()), qraux(p), work(p),
        qty(n), b(p), rsd(n), dummy(1);
    std::vector<int> jpvt(p, 0);
    sqrdc_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &job);
    EXPECT_EQ(jpvt, c.pivot);
    sqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), dummy.data(), qty.data(), b.data(),
           rsd.data(), dummy.data(), &sljob, &info);
    EXPECT_EQ(info, 0);
    std::vector<double> coef(p), res(rsd.begin(), rsd.end());
    for (int i = 0; i < p; i++) coef[jpvt[i] - 1] = b[i];
    expect_close(coef, c.coef, 1e-4, "coefficients");
    expect_close(res, c.residuals, 1e-4, "residuals");
}

TEST_F(Qr, PivotClassesAndTies) {
    const struct {
        std::vector<int> in, out;
        std::vector<double> x;  // 2 by 4, by columns
    } cases[] = {
        // Initial columns 2 and 4 to the front, 3 to the back, 1 free.
        {{0, 5, -1, 2}, {2, 4, 1, 3}, {1, 2, 3, 4, 5, 6, 7, 8}},
        // Two free columns of equal largest norm: the lower index wins.
        {{0, 0, 0, 0}, {2, 3, 1, 4}, {1, 0, 0, 3, 3, 0, 0, 1}},
        // All norms zero: nothing moves.
        {{0, 0, 0, 0}, {1, 2, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        int n = 2, p = 4, job = 1;
        std::vector<double> x = c.x, qraux(p), work(p);
        std::vector<int> jpvt = c.in;
        // In the first case only the signs in jpvt matter: 5 and 2 both mean "front", and those
        // columns keep their index order. In the second the norms are 1, 3, 3, 1; once column 2 is
        // eliminated the remaining norms of columns 1, 3 and 4 are 1, 3 and 0, so column 3 changes
        // places with column 1.
        dqrdc_(x.data(), &n, &n, &p, qraux.data(), jpvt.data(), work.data(), &job);
        EXPECT_EQ(jpvt, c.out);
    }
}

TEST_F(Qr, NoPivotingEqualsAllInitialAndLeavesJpvtAlone) {
    const qr_case &c = qr_cases[0];
    int n = c.n, p = c.p, zero = 0, one = 1;
    std::vector<double> x0 = c.x, x1 = c.x, q0(p), q1(p), w0(p, 7.0), w1(p);
    // The 9s are markers that job 0 must not overwrite, like the 7.0s in w0. The 1s in j1 pin
    // every column to the front, which leaves job 1 nothing to exchange and makes bitwise equal
    // results a fair demand.
    std::vector<int> j0(p, 9), j1(p, 1);
    dqrdc_(x0.data(), &n, &n, &p, q0.data(), j0.data(), w0.data(), &zero);
    dqrdc_(x1.data(), &n, &n, &p, q1.data(), j1.data(), w1.data(), &one);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(q0, q1);
    EXPECT_EQ(j0, std::vector<int>(p, 9));
    EXPECT_EQ(w0, std::vector<double>(p, 7.0));
    EXPECT_EQ(j1, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Qr, ZeroColumnAndSignOfR) {
    // Columns: positive lead, zero column, negative lead, zero lead.
    int n = 4, p = 4, job = 0, k = 4, sljob = 100, info = -1;
    std::vector<double> x = {2, 1, 1, 1, 0, 0, 0, 0, -3, 1, 2, 1, 1, 5, 0, 1};
    std::vector<double> qraux(p), y = {1, 2, 3, 4}, qty(n), b(p), dummy(1);
    // Null jpvt and work are allowed because job 0 uses neither.
    dqrdc_(x.data(), &n, &n, &p, qraux.data(), nullptr, nullptr, &job);
    // R(1, 1) takes the sign opposite to the leading element, here -sqrt(7) for the column (2, 1,
    // 1, 1).
    EXPECT_LT(x[0], 0);
    EXPECT_EQ(qraux[1], 0.0);
    EXPECT_EQ(x[1 + 1 * n], 0.0);
    EXPECT_EQ(qraux[3], 0.0);  // l = n: no transformation
    // For a transformed column qraux is 1 + |lead| / norm, hence between 1 and 2; the first column
    // gives 1 + 2 / sqrt(7), about 1.76.
    for (int l : {0, 2}) EXPECT_TRUE(qraux[l] >= 1 && qraux[l] <= 2) << l;
    dqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), dummy.data(), qty.data(), b.data(),
           dummy.data(), dummy.data(), &sljob, &info);
    // Back substitution cannot divide by R(2, 2) = 0, and info gives its 1-based index.
    EXPECT_EQ(info, 2);
}

TEST_F(Qr, OneElementPathAndQTimesQTranspose) {
    // k = 0 touches only the first element of each output.
    int n = 3, k = 0, job = 11111, info = -1;
    std::vector<double> x = {2, 1, 1}, qraux = {1.5}, y = {4, 5, 6};
    // The 9s show which elements were written. With no transformation to apply, Q y, Q' y and the
    // fit are y[0] = 4, the residual is 0 and b is y[0] / x[0] = 4 / 2.
    std::vector<double> qy(3, 9), qty(3, 9), b(1, 9), rsd(3, 9), xb(3, 9);
    dqrsl_(x.data(), &n, &n, &k, qraux.data(), y.data(), qy.data(), qty.data(), b.data(),
           rsd.data(), xb.data(), &job, &info);
    EXPECT_EQ(qy, (std::vector<double>{4, 9, 9}));
    EXPECT_EQ(qty, (std::vector<double>{4, 9, 9}));
    EXPECT_EQ(xb, (std::vector<double>{4, 9, 9}));
    EXPECT_EQ(rsd, (std::vector<double>{0, 9, 9}));
    EXPECT_EQ(b[0], 2.0);
    EXPECT_EQ(info, 0);

    // Digits above 1 count as 1: job 22000 gives Q y and Q' y, and
    // Q (Q' y) = y.  One array may stand for y and qty (the results group).
    const qr_case &c = qr_cases[0];
    int m = c.n, p = c.p, zero = 0, kk = p, both = 22000, qonly = 10000;
    std::vector<double> f = c.x, qa(p), v = c.y, qyv(m), back(m), unused(1);
    dqrdc_(f.data(), &m, &m, &p, qa.data(), nullptr, nullptr, &zero);
    // v is passed as both y and qty, so after this call it holds Q' y and the original vector
    // survives only in c.y.
    dqrsl_(f.data(), &m, &m, &kk, qa.data(), v.data(), qyv.data(), v.data(), unused.data(),
           unused.data(), unused.data(), &both, &info);
    // Applying Q to the Q' y left in v must return the original y, which checks both directions
    // against each other without a golden Q.
    dqrsl_(f.data(), &m, &m, &kk, qa.data(), v.data(), back.data(), unused.data(), unused.data(),
           unused.data(), unused.data(), &qonly, &info);
    expect_close(back, c.y, 1e-14, "Q Q' y");
}

}  // namespace
