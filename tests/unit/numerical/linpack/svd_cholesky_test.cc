// The singular value decomposition and the pivoted Cholesky family against
// numpy (golden/), on both paths of the BLAS switch: singular values,
// orthogonal factors that rebuild the matrix, the job digits; the ranks
// that pivoting finds, the pinned elements, and updates, downdates and
// column exchanges checked through R'R.
#include <cmath>
#include <vector>

#include "linpack_fixture.h"
#include "golden/cholesky_golden.h"
#include "golden/svd_golden.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::expect_close;
using linpack_test::set_switch;
using dvec = std::vector<double>;
using ivec = std::vector<int>;

// a (n by k) times b' (m by k), both column-major: n by m.
dvec times_transpose(const dvec &a, const dvec &b, int n, int m, int k) {
    // The zero fill matters because the loops accumulate. b is passed untransposed, and element
    // (i, j) is the sum over l of a(i, l) * b(j, l).
    dvec c(n * m, 0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            for (int l = 0; l < k; l++) c[i + j * n] += a[i + l * n] * b[j + l * m];
    return c;
}

// R'R of the leading rows 1..rows of the upper triangle of r (p by p).
dvec rtr(const dvec &r, int p, int rows, int ld) {
    // The bound l <= min(i, j) keeps the sum inside the upper triangle, so whatever a routine
    // leaves below the diagonal of r has no effect. For R = (2 1; 0 3), element (2, 2) is 1 + 9 =
    // 10 with rows = 2 but 1 with rows = 1. ld is the leading dimension of r; the result is always
    // p by p.
    dvec c(p * p, 0);
    for (int i = 0; i < p; i++)
        for (int j = 0; j < p; j++)
            for (int l = 0; l < rows && l <= std::min(i, j); l++)
                c[i + j * p] += r[l + i * ld] * r[l + j * ld];
    return c;
}

// Singular vectors are not unique (a pair may change sign together), so the golden records hold
// singular values only and the vectors are judged by orthogonality and by the product they
// rebuild.
class Svd : public linpack_test::SwitchTest {};

TEST_F(Svd, ValuesAndVectorsMatchTheReference) {
    for (const svd_case &c : svd_cases)
        for (int path : {0, 1})
            for (int job : {11, 21}) {
                SCOPED_TRACE(testing::Message() << c.name << ", path " << path << ", job " << job);
                set_switch(path);
                // Job 11 asks for all n left vectors, job 21 for the first min(n, p) only, and the
                // units digit asks for V in both. ncu is therefore the number of columns that u
                // must have room for.
                int n = c.n, p = c.p, k = std::min(n, p), ncu = job == 11 ? n : k, info = -1;
                // s needs min(n + 1, p) elements, one more than there are singular values when the
                // matrix is wide: a 3 by 5 matrix has k = 3 but an s of length 4. That is why only
                // the first k are compared below.
                dvec x = c.x, s(std::min(n + 1, p)), e(p), u(n * ncu), v(p * p), work(n);
                dsvdc_(x.data(), &n, &n, &p, s.data(), e.data(), u.data(), &n, v.data(), &p,
                       work.data(), &job, &info);
                EXPECT_EQ(info, 0);
                expect_close(dvec(s.begin(), s.begin() + k), c.d, 1e-14, "d");
                for (int i = 0; i + 1 < k; i++) EXPECT_GE(s[i], s[i + 1]);
                // On convergence the superdiagonal of the reduced bidiagonal matrix is exactly
                // zero, not merely small.
                for (int i = 0; i < std::min(n + 1, p); i++) EXPECT_EQ(e[i], 0);
                // U' U = I and V' V = I; U S V' = X over the first k columns.
                dvec ut(ncu * n), vt(p * p);
                // times_transpose forms a b', so U' U needs the transposes as its arguments. With
                // job 21 and a tall matrix only U' U is the identity, U U' is not.
                for (int i = 0; i < n; i++)
                    for (int j = 0; j < ncu; j++) ut[j + i * ncu] = u[i + j * n];
                for (int i = 0; i < p; i++)
                    for (int j = 0; j < p; j++) vt[j + i * p] = v[i + j * p];
                dvec utu = times_transpose(ut, ut, ncu, ncu, n), vtv = times_transpose(vt, vt, p, p, p);
                dvec eye_u(ncu * ncu, 0), eye_v(p * p, 0);
                for (int i = 0; i < ncu; i++) eye_u[i + i * ncu] = 1;
                for (int i = 0; i < p; i++) eye_v[i + i * p] = 1;
                expect_close(utu, eye_u, 1e-14, "U'U");
                expect_close(vtv, eye_v, 1e-14, "V'V");
                dvec us(n * k);
                for (int j = 0; j < k; j++)
                    for (int i = 0; i < n; i++) us[i + j * n] = u[i + j * n] * s[j];
                // Storage by columns makes the first p * k elements exactly the first k columns of
                // V.
                dvec vk(v.begin(), v.begin() + p * k);
                expect_close(times_transpose(us, vk, n, p, k), c.x, 1e-14, "U S V'");
            }
}

TEST_F(Svd, JobDigitsChooseWhatIsComputed) {
    const svd_case &c = svd_cases[0];
    int n = c.n, p = c.p, info = -1;
    // The tens digit selects U and the units digit V, and a hundreds digit is ignored: 111 acts as
    // 11.
    for (int job : {0, 1, 10, 111}) {
        SCOPED_TRACE(job);
        dvec x = c.x, s(std::min(n + 1, p)), e(p), u(n * n, 7), v(p * p, 7), work(n);
        // Taking p values from s assumes that the first golden case has no more columns than rows.
        dsvdc_(x.data(), &n, &n, &p, s.data(), e.data(), u.data(), &n, v.data(), &p, work.data(),
               &job, &info);
        expect_close(dvec(s.begin(), s.begin() + p), c.d, 1e-14, "d");
        bool left = (job % 100) / 10 != 0, right = job % 10 != 0;
        // An array still full of 7s was never written, so equality with the filler must hold
        // exactly when its digit is 0. For job 10, u must have changed and v must not.
        EXPECT_EQ(u == dvec(n * n, 7), !left);
        EXPECT_EQ(v == dvec(p * p, 7), !right);
    }
}

TEST_F(Svd, SingleMembersAndTheEpsilonThreshold) {
    const svd_case &c = svd_cases[2];  // Hilbert 8 by 8
    int n = c.n, p = c.p, job = 0, info = -1;
    // One element is enough for u and v because job 0 computes no vectors, although leading
    // dimensions are still passed.
    std::vector<float> x(c.x.begin(), c.x.end()), s(p), e(p), u(1), v(1), work(n);
    ssvdc_(x.data(), &n, &n, &p, s.data(), e.data(), u.data(), &n, v.data(), &p, work.data(),
           &job, &info);
    EXPECT_EQ(info, 0);
    // The tolerance is relative to the largest singular value. The smallest ones of this matrix
    // lie far below single precision and cannot be matched digit for digit.
    expect_close(dvec(s.begin(), s.end()), c.d, 1e-6, "single d");
    // The second column differs from its projection on the first by 1e-7,
    // below eps * (1 + 1).
    n = 3, p = 2;
    // The columns are (1, 0, 0) and (1, 1e-7, 0), which makes the second singular value about
    // 7e-8. Single precision eps is about 1.2e-7, so the threshold is about 2.4e-7: ssvdcs_ must
    // treat the remainder 1e-7 as zero, while ssvdc_ keeps it.
    const std::vector<float> cols = {1, 0, 0, 1, 1e-7f, 0};
    for (int thresholded : {0, 1}) {
        // The routines overwrite their input, so each variant starts from a fresh copy.
        std::vector<float> y = cols, t(2), te(2), tw(3);
        (thresholded ? ssvdcs_ : ssvdc_)(y.data(), &n, &n, &p, t.data(), te.data(), u.data(), &n,
                                         v.data(), &p, tw.data(), &job, &info);
        EXPECT_EQ(info, 0);
        if (thresholded)
            EXPECT_EQ(t[1], 0);
        else
            EXPECT_GT(t[1], 0);
    }
}

class Cholesky : public linpack_test::SwitchTest {};

TEST_F(Cholesky, PivotingFindsTheRankAndFactorsThePermutedMatrix) {
    for (const cholesky_case &c : cholesky_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int p = c.n, job = 1, info = -1;
            dvec a = c.a, work(p);
            ivec jpvt(p, 0);
            dchdc_(a.data(), &p, &p, work.data(), jpvt.data(), &job, &info);
            // With pivoting, info is the number of positive pivots found, which is the rank for a
            // semidefinite matrix.
            EXPECT_EQ(info, c.rank);
            dvec permuted(p * p);
            for (int i = 0; i < p; i++)
                for (int j = 0; j < p; j++)
                    permuted[i + j * p] = c.a[(jpvt[i] - 1) + (jpvt[j] - 1) * p];
            // Only the first info rows of R are finished, so the product leaves out the rest.
            dvec got = rtr(a, p, info, p);
            if (info == p) {
                expect_close(got, permuted, 1e-10, "R'R");
            } else {
                // Semidefinite: the leading block is exact, the rest is left over.
                for (int i = 0; i < info; i++)
                    for (int j = 0; j < p; j++)
                        EXPECT_NEAR(got[i + j * p], permuted[i + j * p], 1e-12) << i << j;
            }
            // The first info entries of work are the diagonal of R. Taking the largest remaining
            // pivot each time makes them non-increasing, up to rounding.
            for (int k = 0; k + 1 < info; k++) EXPECT_GE(work[k], work[k + 1] * (1 - 1e-12));
        }
}

TEST_F(Cholesky, PinnedElementsAndTies) {
    struct example {
        dvec a;
        // On input a positive entry pins the element to the front, a negative one to the back, and
        // zero leaves it free. On output the entries are 1-based original indices.
        ivec jpvt_in, jpvt_out;
        int info;
    };
    const example examples[] = {
        {{1, 0, 0, 4}, {0, 0}, {2, 1}, 2},
        {{3, 0, 0, 3}, {0, 0}, {1, 2}, 2},
        {{1, 0, 0, 0, 4, 0, 0, 0, 2}, {0, 0, 5}, {3, 2, 1}, 3},
        {{1, 0, 0, 0, 4, 0, 0, 0, 2}, {-1, 0, 0}, {2, 3, 1}, 3},
        {{9, 0, 0, 0, 4, 0, 0, 0, 1}, {1, 1, 1}, {1, 2, 3}, 3},
        {{1, 0, 0, 0, 4, 0, 0, 0, 9}, {-1, -1, -1}, {1, 2, 3}, 3},
    };
    for (const example &x : examples) {
        int p = static_cast<int>(x.jpvt_in.size()), job = 1, info = -1;
        dvec a = x.a, work(p);
        ivec jpvt = x.jpvt_in;
        // The matrices are diagonal, so elimination changes no later pivot and the order can be
        // read off. With diagonal 1, 4, 2 and the third pinned to the front, 4 beats 1 among the
        // free ones: {3, 2, 1}. With the first pinned to the back, 4 comes before 2: {2, 3, 1}.
        // When all are pinned the order stays, even for 1, 4, 9.
        dchdc_(a.data(), &p, &p, work.data(), jpvt.data(), &job, &info);
        EXPECT_EQ(jpvt, x.jpvt_out);
        EXPECT_EQ(info, x.info);
    }
    // Without pivoting jpvt is untouched; all ones stop at the second pivot.
    int p = 2, job = 0, info = -1;
    dvec a = {1, 1, 1, 1}, work(2);
    ivec jpvt = {7, -7};
    dchdc_(a.data(), &p, &p, work.data(), jpvt.data(), &job, &info);
    // The first step gives R(1, 1) = R(1, 2) = 1 and leaves 1 - 1 * 1 = 0 as the second pivot.
    // Elements a[0] and a[2] are that finished first row.
    EXPECT_EQ(info, 1);
    EXPECT_EQ(jpvt, (ivec{7, -7}));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], 1);
}

TEST_F(Cholesky, UpdateDowndateAndExchangeKeepTheProduct) {
    const cholesky_case &c = cholesky_cases[1];  // positive definite 6 by 6
    int p = c.n, job = 0, info = -1, nz = 1;
    for (int path : {0, 1}) {
        SCOPED_TRACE(path);
        set_switch(path);
        dvec r = c.a, work(p);
        ivec jpvt(p);
        dchdc_(r.data(), &p, &p, work.data(), jpvt.data(), &job, &info);
        // Everything below works on a complete factor, so a failure here ends the test.
        ASSERT_EQ(info, p);
        dvec before = rtr(r, p, p, p);
        // x is a row to add to the least-squares problem, y its right-hand side, z the transformed
        // right-hand side and rho the residual norm.
        dvec x = {0.5, -1, 0.25, 2, 0, 1}, z(p, 1), y = {3}, rho = {4}, cs(p), sn(p);
        dchud_(r.data(), &p, &p, x.data(), z.data(), &p, &nz, y.data(), rho.data(), cs.data(),
               sn.data());
        dvec added = c.a;
        // Adding the row x to the data turns R'R into A + x x'.
        for (int i = 0; i < p; i++)
            for (int j = 0; j < p; j++) added[i + j * p] += x[i] * x[j];
        expect_close(rtr(r, p, p, p), added, 1e-13, "updated");
        // Removing the same row with the same y has to undo the update, so z returns to ones and
        // rho to 4. This works only directly after dchud_, on the values it left in r, z and rho.
        dchdd_(r.data(), &p, &p, x.data(), z.data(), &p, &nz, y.data(), rho.data(), cs.data(),
               sn.data(), &info);
        EXPECT_EQ(info, 0);
        expect_close(rtr(r, p, p, p), before, 1e-13, "downdated");
        EXPECT_NEAR(rho[0], 4, 1e-13);
        expect_close(z, dvec(p, 1), 1e-13, "z");
        // Right shift of columns 2..5 then left shift back.
        int k = 2, l = 5, right = 1, left = 2, none = 0;
        // nz is 0 here, so z takes no part in the exchange and only the factor is checked.
        dchex_(r.data(), &p, &p, &k, &l, z.data(), &p, &none, cs.data(), sn.data(), &right);
        // A right shift of 2..5 brings column 5 to position 2 and moves 2, 3 and 4 one place on.
        // The left shift then takes position 2 back to position 5, which restores 1 to 6.
        const ivec order = {1, 5, 2, 3, 4, 6};
        dvec shifted(p * p);
        for (int i = 0; i < p; i++)
            for (int j = 0; j < p; j++)
                shifted[i + j * p] = before[(order[i] - 1) + (order[j] - 1) * p];
        expect_close(rtr(r, p, p, p), shifted, 1e-13, "right shift");
        dchex_(r.data(), &p, &p, &k, &l, z.data(), &p, &none, cs.data(), sn.data(), &left);
        expect_close(rtr(r, p, p, p), before, 1e-13, "left shift back");
    }
    // The examples with known rotations and norms.
    int one = 1, zero = 0;
    dvec r = {3}, x = {4}, z = {0}, y = {0}, rho = {0}, cs(1), sn(1);
    // Appending 4 to the factor 3 gives sqrt(9 + 16) = 5, with cosine 3 / 5 and sine 4 / 5.
    dchud_(r.data(), &one, &one, x.data(), z.data(), &one, &zero, y.data(), rho.data(),
           cs.data(), sn.data());
    EXPECT_NEAR(r[0], 5, 1e-15);
    EXPECT_NEAR(cs[0], 0.6, 1e-16);
    EXPECT_NEAR(sn[0], 0.8, 1e-16);
    r = {1}, x = {1};
    // Removing 1 from a factor of 1 would leave 1 - 1 = 0, which is no longer positive definite:
    // info is -1 and r stays as it was. sn holds the solution of R' s = x, here 1.
    dchdd_(r.data(), &one, &one, x.data(), z.data(), &one, &zero, y.data(), rho.data(),
           cs.data(), sn.data(), &info);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(sn[0], 1);
    y = {4}, rho = {3};
    // The order p is 0, so just the residual norm is downdated. A norm of 3 cannot contain a
    // component of 4, which is reported as info 1 and rho = -1; with rho = 5 the remainder is
    // sqrt(25 - 16) = 3.
    dchdd_(r.data(), &one, &zero, x.data(), z.data(), &one, &one, y.data(), rho.data(),
           cs.data(), sn.data(), &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(rho[0], -1);
    rho = {5};
    dchdd_(r.data(), &one, &zero, x.data(), z.data(), &one, &one, y.data(), rho.data(),
           cs.data(), sn.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(rho[0], 3, 1e-15);
}

}  // namespace
