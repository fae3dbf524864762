// Triangular solves, condition estimates, determinants and inverses against
// numpy/scipy (golden/), on both paths of the BLAS switch, and the edge
// cases of the job codes, zero diagonals and empty matrices.
#include <cmath>
#include <limits>
#include <vector>

#include "golden/triangular_golden.h"
#include "linpack_fixture.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::expect_close;
using linpack_test::set_switch;

// The solves and the condition estimate leave T as it was, whereas dtrdi_ with the inverse digit
// overwrites it. Tests that share one copy of T therefore call dtrdi_ last.
class Triangular : public linpack_test::SwitchTest {};

TEST_F(Triangular, SolvesDeterminantInverseAndConditionMatchTheReference) {
    for (const triangular_case &c : triangular_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, info = -1;
            // The allowed error grows with the condition number, since rounding errors are
            // amplified by about that much: a condition of 1e6 raises the tolerance to 1e-9, and
            // below 100 the floor of 1e-13 applies.
            double rtol = std::max(1e-13, c.cond[0] * 1e-15);
            std::vector<double> t = c.t, b = c.b;
            // In dtrsl_ the units digit selects the upper triangle and the tens digit the
            // transposed system, so adding 10 below changes only the system solved.
            int job = c.upper ? 1 : 0;
            dtrsl_(t.data(), &n, &n, b.data(), &job, &info);
            EXPECT_EQ(info, 0);
            expect_close(b, c.solve, rtol, "T x = b");
            // dtrsl_ returns the solution in b, so the right-hand side has to be loaded again.
            b = c.b;
            job += 10;
            dtrsl_(t.data(), &n, &n, b.data(), &job, &info);
            expect_close(b, c.solve_trans, rtol, "T' x = b");

            double rcond = -1;
            std::vector<double> z(n);
            job = c.upper ? 1 : 0;
            dtrco_(t.data(), &n, &n, &rcond, z.data(), &job);
            // The estimate of norm1(inverse) never exceeds the norm itself
            // and, on these matrices, is within a factor 10 of it.
            EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-9));
            EXPECT_LE(rcond, c.rcond[0] * 10);

            std::vector<double> det(2);
            // The hundreds digit asks for the determinant, the tens digit for the inverse, and the
            // units digit marks T as upper.
            job = c.upper ? 111 : 110;
            info = -1;
            dtrdi_(t.data(), &n, &n, det.data(), &job, &info);
            EXPECT_EQ(info, 0);
            // The mantissa is below 10 in magnitude, hence the factor 10 on the relative 1e-12.
            // The power of ten is a whole number and must match exactly.
            EXPECT_NEAR(det[0], c.det[0], 1e-12 * 10);
            EXPECT_EQ(det[1], c.det[1]);
            // The other triangle is never written: compare it to the input.
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++)
                    if (c.upper ? i > j : i < j) {
                        ASSERT_EQ(t[i + j * n], c.t[i + j * n]);
                        // Once checked, the element is cleared, because the comparison with the
                        // golden inverse below covers the full square.
                        t[i + j * n] = 0;
                    }
            expect_close(t, c.inverse, rtol, "inverse");
        }
}

TEST_F(Triangular, SingleMembersMatchToSinglePrecision) {
    const triangular_case &c = triangular_cases[0];
    // Job 11 is the transposed solve with an upper T, so the first golden case has to be upper, as
    // the jobs 1 and 111 below also assume.
    int n = c.n, job = 11, info = -1;
    std::vector<float> t(c.t.begin(), c.t.end()), b(c.b.begin(), c.b.end()), det(2), z(n);
    strsl_(t.data(), &n, &n, b.data(), &job, &info);
    expect_close(std::vector<double>(b.begin(), b.end()), c.solve_trans, 1e-5, "T' x = b");
    float rcond = -1;
    job = 1;
    strco_(t.data(), &n, &n, &rcond, z.data(), &job);
    EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-5));
    EXPECT_LE(rcond, c.rcond[0] * 10);
    job = 111;
    strdi_(t.data(), &n, &n, det.data(), &job, &info);
    EXPECT_NEAR(det[0], c.det[0], 1e-5 * 10);
    EXPECT_EQ(det[1], c.det[1]);
}

TEST_F(Triangular, JobDigitsAndZeroDiagonal) {
    // Digits above 1 count as 1 and only the lower two count.
    const struct {
        int job, as;
    } same[] = {{2, 1}, {20, 10}, {111, 11}, {100, 0}};
    const triangular_case &u = triangular_cases[0];
    int n = u.n, info;
    for (const auto &s : same) {
        std::vector<double> t = u.t, a = u.b, b = u.b;
        dtrsl_(t.data(), &n, &n, a.data(), &s.job, &info);
        // Both jobs must take the same path through the solver, so the results are compared
        // exactly and not within a tolerance.
        dtrsl_(t.data(), &n, &n, b.data(), &s.as, &info);
        EXPECT_EQ(a, b) << s.job;
    }
    // Zero t(3, 3) and t(5, 5): info 3 and b untouched, for every job.
    std::vector<double> t = u.t;
    // Back substitution with job 1 starts at the last row and would meet t(5, 5) first. Reporting
    // 3 with b unchanged shows that the whole diagonal is checked before any solving.
    t[2 + 2 * n] = t[4 + 4 * n] = 0;
    for (int job : {0, 1, 10, 11}) {
        std::vector<double> b = u.b;
        info = -1;
        dtrsl_(t.data(), &n, &n, b.data(), &job, &info);
        EXPECT_EQ(info, 3) << job;
        EXPECT_EQ(b, u.b) << job;
    }
    // dtrco_ job 10 is upper.
    double r1, r2;
    std::vector<double> z(n);
    int ten = 10, one = 1;
    std::vector<double> tu = u.t;
    // dtrco_ tests the whole job for nonzero, unlike dtrsl_, where 10 means a lower triangle,
    // transposed.
    dtrco_(tu.data(), &n, &n, &r1, z.data(), &ten);
    dtrco_(tu.data(), &n, &n, &r2, z.data(), &one);
    EXPECT_EQ(r1, r2);
}

TEST_F(Triangular, EmptyOneByOneAndIdentity) {
    int zero = 0, n1 = 1, job = 1, info = -1;
    double t[16] = {0}, b[1] = {7}, z[4] = {5, 5, 5, 5}, rcond = -1, det[2] = {9, 9};
    // The leading dimension stays 1 although the order is 0. An empty system leaves b and z alone,
    // and the empty determinant is 1 * 10^0.
    dtrsl_(t, &n1, &zero, b, &job, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(b[0], 7.0);
    dtrco_(t, &n1, &zero, &rcond, z, &job);
    EXPECT_EQ(rcond, 0.0);
    EXPECT_EQ(z[0], 5.0);
    int j111 = 111;
    dtrdi_(t, &n1, &zero, det, &j111, &info);
    EXPECT_EQ(det[0], 1.0);
    EXPECT_EQ(det[1], 0.0);
    EXPECT_EQ(info, 0);
    // For a nonzero scalar |v| * |1 / v| is 1, so even 1e-300 counts as perfectly conditioned.
    // Only an exact zero gives 0.
    for (double v : {-3.0, 1e-300, 0.0}) {
        t[0] = v;
        dtrco_(t, &n1, &n1, &rcond, z, &job);
        EXPECT_EQ(rcond, v == 0 ? 0.0 : 1.0) << v;
    }
    int n4 = 4;
    // In 4 by 4 storage the indices 0, 5, 10 and 15 are the diagonal, so this builds the identity,
    // which is valid as either triangle.
    for (int i = 0; i < 16; i++) t[i] = i % 5 == 0;
    for (int j : {0, 1}) {
        dtrco_(t, &n4, &n4, &rcond, z, &j);
        EXPECT_DOUBLE_EQ(rcond, 1.0);
    }
}

TEST_F(Triangular, DeterminantAndInverseEdgeCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> diag;
        double det1, det2;  // NaN det1: not finite
    } cases[] = {
        {{2, 5, 30}, 3, 2},
        {{20, 0, 3}, 0, 1},
        {{1e200, 1e200, 1e-300}, 1, 100},
        // Infinite or NaN elements end the normalisation with a NaN det(1).
        {{inf, 2, 3}, nan, 0},
        {{2, nan, 3}, nan, 0},
    };
    for (const auto &c : cases) {
        int n = 3, job = 100, info = -7;
        std::vector<double> t(9, 0);
        for (int i = 0; i < 3; i++) t[i * 4] = c.diag[i];
        std::vector<double> before = t;
        double det[2];
        // The product is scaled after each factor: 2 * 5 * 30 = 300 becomes 3 and 2, and 1e200 *
        // 1e200 * 1e-300 gives 1 and 100 without overflowing on the way. In {20, 0, 3} the first
        // factor gives 2 and 1; the zero then ends the loop and the exponent stays 1.
        dtrdi_(t.data(), &n, &n, det, &job, &info);
        if (std::isnan(c.det1)) {
            EXPECT_TRUE(std::isnan(det[0])) << c.diag[0];
        } else {
            EXPECT_NEAR(det[0], c.det1, 1e-12) << c.diag[0];
            EXPECT_EQ(det[1], c.det2) << c.diag[0];
        }
        // Job 100 asks for no inverse, so info keeps its starting value and T is not written.
        EXPECT_EQ(info, -7);
        EXPECT_EQ(t.size(), before.size());
        // NaN never equals itself, so such elements are left out of the comparison.
        for (size_t i = 0; i < t.size(); i++)
            if (!std::isnan(before[i])) {
                EXPECT_EQ(t[i], before[i]);
            }
    }
    // Zero second diagonal: upper stops at 2 after column 1; lower at 2
    // after columns 3 down.
    int n = 3, info = -1, j111 = 111, j110 = 110;
    double det[2];
    // By columns the diagonal is 4, 0, 2. The upper inverse runs forward and has replaced only the
    // 4 by 0.25 when it meets the zero.
    std::vector<double> up = {4, 0, 0, 1, 0, 0, 1, 1, 2};
    dtrdi_(up.data(), &n, &n, det, &j111, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(up[0], 0.25);
    // The diagonal is again 4, 0, 2, but the lower inverse runs backward: the 2 has become 0.5 and
    // the 4 is not reached.
    std::vector<double> lo = {4, 1, 1, 0, 0, 1, 0, 0, 2};
    dtrdi_(lo.data(), &n, &n, det, &j110, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(lo[8], 0.5);
    EXPECT_EQ(lo[0], 4.0);
    // Inverting twice gives T back.
    const triangular_case &c = triangular_cases[0];
    std::vector<double> t = c.t;
    // The value is decimal 11: the inverse of an upper T without a determinant, so det is not
    // computed here.
    int m = c.n, j011 = 11;
    dtrdi_(t.data(), &m, &m, det, &j011, &info);
    dtrdi_(t.data(), &m, &m, det, &j011, &info);
    expect_close(t, c.t, 1e-13, "inverse of the inverse");
}

}  // namespace
