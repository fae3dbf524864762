// The general-matrix family against numpy (golden/), on both paths of the
// BLAS switch, and its edge cases: zero pivots, ties, the identity, the 2 by
// 2 example with known estimate.
#include <cmath>
#include <vector>

#include "golden/general_golden.h"
#include "linpack_fixture.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::set_switch;

// The tolerance is relative to the largest reference element, not to each one: for want = {100,
// 0.001} both may be off by 100 * rtol. An all-zero reference demands exact zeros.
void expect_close(const std::vector<double> &got, const std::vector<double> &want, double rtol,
                  const char *what) {
    // A size mismatch leaves this helper before the loop could index past the end of want.
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 0;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], rtol * scale) << what << " [" << i << "]";
}

class General : public linpack_test::SwitchTest {};

TEST_F(General, FactorSolveInverseAndConditionMatchTheReference) {
    for (const general_case &c : general_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, info = -1;
            double rtol = std::max(1e-13, c.cond[0] * 1e-15), rcond = -1;
            std::vector<double> a = c.a, z(n), b = c.b, work(n), det(2);
            std::vector<int> ipvt(n);
            dgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
            // The estimate may exceed the true reciprocal but not fall below it beyond rounding,
            // so the two limits are uneven.
            EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-9));
            EXPECT_LE(rcond, c.rcond[0] * 10);
            std::vector<double> factors = a;
            std::vector<int> ipvt2(n);
            // dgeco overwrote a with the factors, so the matrix is restored and factored by dgefa
            // alone. Both must give the same bits and pivots, as the estimate is computed on top
            // of the same factorization.
            a = c.a;
            dgefa_(a.data(), &n, &n, ipvt2.data(), &info);
            EXPECT_EQ(info, 0);
            EXPECT_EQ(a, factors);
            EXPECT_EQ(ipvt, ipvt2);
            int job = 0;
            dgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expect_close(b, c.solve, rtol, "A x = b");
            b = c.b;
            job = 1;
            dgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
            expect_close(b, c.solve_trans, rtol, "A' x = b");
            // job 10 computes the determinant alone and must leave the factors intact, since the
            // job 1 call after it builds the inverse from them and overwrites a.
            job = 10;
            dgedi_(a.data(), &n, &n, ipvt.data(), det.data(), work.data(), &job);
            EXPECT_EQ(a, factors) << "job 10 changed a";
            EXPECT_NEAR(det[0], c.det[0], rtol * 10);
            EXPECT_EQ(det[1], c.det[1]);
            job = 1;
            dgedi_(a.data(), &n, &n, ipvt.data(), det.data(), work.data(), &job);
            expect_close(a, c.inverse, rtol, "inverse");
        }
}

TEST_F(General, SingleMembersMatchToSinglePrecision) {
    const general_case &c = general_cases[0];
    int n = c.n, job = 0;
    float rcond = -1;
    std::vector<float> a(c.a.begin(), c.a.end()), b(c.b.begin(), c.b.end()), z(n), work(n),
        det(2);
    std::vector<int> ipvt(n);
    sgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
    EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-4));
    EXPECT_LE(rcond, c.rcond[0] * 10);
    sgesl_(a.data(), &n, &n, ipvt.data(), b.data(), &job);
    expect_close(std::vector<double>(b.begin(), b.end()), c.solve, 1e-4, "A x = b");
    // job 11 gives determinant and inverse in one call. It comes after the solve, which still
    // needs the factors in a.
    job = 11;
    sgedi_(a.data(), &n, &n, ipvt.data(), det.data(), work.data(), &job);
    EXPECT_NEAR(det[0], c.det[0], 1e-4 * 10);
    EXPECT_EQ(det[1], c.det[1]);
    expect_close(std::vector<double>(a.begin(), a.end()), c.inverse, 1e-4, "inverse");
}

TEST_F(General, PivotsInfoCodesAndKnownEstimates) {
    const struct {
        const char *name;
        int n;
        std::vector<double> a;  // by columns
        // The last entry is n whatever happens, as the last step has no row to choose from. With
        // rows (1, 2) and (3, 4) the pivot 3 comes from row 2, giving {2, 2}.
        std::vector<int> ipvt;
        // The index of the last zero pivot, or 0. Elimination continues past a zero, so the 2 by 2
        // zero matrix reports 2, not 1.
        int info;
        double rcond;  // negative: not checked
    } cases[] = {
        {"zero 1 by 1", 1, {0}, {1}, 1, 0},
        {"rows (1, 2), (3, 4)", 2, {1, 3, 2, 4}, {2, 2}, 0, 5.0 / 87},
        {"zero 2 by 2", 2, {0, 0, 0, 0}, {1, 2}, 2, 0},
        {"rows (1, 2), (2, 4)", 2, {1, 2, 2, 4}, {2, 2}, 2, 0},
        {"tie keeps the upper row", 2, {1, -1, 1, 1}, {1, 2}, 0, -1},
        {"identity 3", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, 0, 1},
    };
    for (const auto &c : cases) {
        int n = c.n, info = -1;
        std::vector<double> a = c.a, z(n);
        std::vector<int> ipvt(n);
        dgefa_(a.data(), &n, &n, ipvt.data(), &info);
        EXPECT_EQ(ipvt, c.ipvt) << c.name;
        EXPECT_EQ(info, c.info) << c.name;
        if (c.rcond < 0) continue;
        double rcond = -1;
        // dgefa left its factors in a, and dgeco needs the matrix itself.
        a = c.a;
        dgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
        EXPECT_NEAR(rcond, c.rcond, 1e-15) << c.name;
    }
    // z of the 2 by 2 example, and of the identity (every element 1/n).
    int n = 2;
    double rcond;
    std::vector<double> a = {1, 3, 2, 4}, z(2);
    std::vector<int> ipvt(2);
    dgeco_(a.data(), &n, &n, ipvt.data(), &rcond, z.data());
    // z has absolute sum 1, and A z = (-7/29, 3/29) has absolute sum 10/29. Divided by the 1-norm
    // 6 of A, this is the 5/87 expected in the table; the exact reciprocal is 1/21, a little
    // smaller.
    EXPECT_NEAR(z[0], 17.0 / 29, 1e-15);
    EXPECT_NEAR(z[1], -12.0 / 29, 1e-15);
    n = 3;
    std::vector<double> id = {1, 0, 0, 0, 1, 0, 0, 0, 1}, z3(3), det(2), work(3);
    std::vector<int> p3(3);
    dgeco_(id.data(), &n, &n, p3.data(), &rcond, z3.data());
    for (double v : z3) EXPECT_DOUBLE_EQ(v, 1.0 / 3);
    int job = 10;
    dgedi_(id.data(), &n, &n, p3.data(), det.data(), work.data(), &job);
    EXPECT_EQ(det, (std::vector<double>{1, 0}));
    // job 1 leaves det alone.
    det = {7, 7};
    job = 1;
    dgedi_(id.data(), &n, &n, p3.data(), det.data(), work.data(), &job);
    EXPECT_EQ(det, (std::vector<double>{7, 7}));
}

}  // namespace
