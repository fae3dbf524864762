// The positive definite family against numpy/scipy (golden/), on both paths
// of the BLAS switch, and its edge cases: failing minors, empty and 1 by 1
// matrices, determinants of diagonal matrices, the untouched lower triangle.
#include <cmath>
#include <vector>

#include "golden/positive_definite_golden.h"
#include "linpack_fixture.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::set_switch;

// Compares the upper triangle of got (n by n) with want; the strict lower
// triangle of got must still be the marker.
void expect_upper(const std::vector<double> &got, const std::vector<double> &want, int n,
                  double rtol, const char *what) {
    double scale = 0;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            if (i <= j)
                EXPECT_NEAR(got[i + j * n], want[i + j * n], rtol * scale) << what << i << j;
            else
                EXPECT_EQ(got[i + j * n], -99.0) << what << " lower " << i << j;
        }
}

class PositiveDefinite : public linpack_test::SwitchTest {};

TEST_F(PositiveDefinite, FactorSolveInverseAndConditionMatchTheReference) {
    for (const positive_definite_case &c : positive_definite_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, info = -1, job = 11;
            double rtol = std::max(1e-13, c.cond[0] * 1e-15), rcond = -1;
            // A marker in the strict lower triangle shows it is never read.
            std::vector<double> a = c.a, z(n), b = c.b, det(2);
            for (int j = 0; j < n; j++)
                for (int i = j + 1; i < n; i++) a[i + j * n] = -99;
            dpoco_(a.data(), &n, &n, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-9));
            EXPECT_LE(rcond, c.rcond[0] * 10);
            expect_upper(a, c.factor, n, std::max(1e-14, c.cond[0] * 1e-16), "R");
            dposl_(a.data(), &n, &n, b.data());
            double scale = 0;
            for (double w : c.solve) scale = std::max(scale, std::fabs(w));
            for (int i = 0; i < n; i++) EXPECT_NEAR(b[i], c.solve[i], rtol * scale) << i;
            dpodi_(a.data(), &n, &n, det.data(), &job);
            EXPECT_NEAR(det[0], c.det[0], 1e-12 * 10 + rtol);
            EXPECT_EQ(det[1], c.det[1]);
            expect_upper(a, c.inverse, n, rtol, "inverse");
        }
}

TEST_F(PositiveDefinite, SingleMembersMatchToSinglePrecision) {
    const positive_definite_case &c = positive_definite_cases[0];
    int n = c.n, info = -1, job = 10;
    float rcond = -1;
    std::vector<float> a(c.a.begin(), c.a.end()), b(c.b.begin(), c.b.end()), z(n), det(2);
    spoco_(a.data(), &n, &n, &rcond, z.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-4));
    EXPECT_LE(rcond, c.rcond[0] * 10);
    sposl_(a.data(), &n, &n, b.data());
    for (int i = 0; i < n; i++) EXPECT_NEAR(b[i], c.solve[i], 1e-4 * 3) << i;
    spodi_(a.data(), &n, &n, det.data(), &job);
    EXPECT_NEAR(det[0], c.det[0], 1e-4 * 10);
    EXPECT_EQ(det[1], c.det[1]);
}

TEST_F(PositiveDefinite, FailingMinorsAndSmallCases) {
    // a(1,1) = 1, a(1,2) = 2, a(2,2) = 1: the second minor fails.
    int n = 2, info = -1;
    std::vector<double> a = {1, 0, 2, 1};
    dpofa_(a.data(), &n, &n, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(a, (std::vector<double>{1, 0, 2, 1}));
    // 1 by 1: R is the square root, rcond 1; a non-positive element fails
    // and is left alone, and dpoco_ then sets no rcond.
    for (double v : {2.25, 0.0, -4.0}) {
        int one = 1;
        double x = v, rcond = -5, z = 0;
        dpoco_(&x, &one, &one, &rcond, &z, &info);
        EXPECT_EQ(info, v > 0 ? 0 : 1) << v;
        EXPECT_EQ(x, v > 0 ? 1.5 : v) << v;
        EXPECT_DOUBLE_EQ(rcond, v > 0 ? 1.0 : -5.0) << v;
    }
    // n = 0.
    int zero = 0, job = 10;
    double rcond = -1, det[2] = {7, 7}, dummy[1] = {3};
    dpofa_(dummy, &n, &zero, &info);
    EXPECT_EQ(info, 0);
    dpoco_(dummy, &n, &zero, &rcond, dummy, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(rcond, 0.0);
    dpodi_(dummy, &n, &zero, det, &job);
    EXPECT_EQ(det[0], 1.0);
    EXPECT_EQ(det[1], 0.0);
    EXPECT_EQ(dummy[0], 3.0);
    // Determinants of diagonal matrices; job 10 leaves a alone.
    const struct {
        std::vector<double> diag;
        double det1, det2;
    } cases[] = {{{4, 0.25}, 1, 0}, {{16, 16, 16}, 4.096, 3}, {{1, 1, 1}, 1, 0}};
    for (const auto &c : cases) {
        int m = static_cast<int>(c.diag.size());
        std::vector<double> d(m * m, 0);
        for (int i = 0; i < m; i++) d[i * (m + 1)] = c.diag[i];
        dpofa_(d.data(), &m, &m, &info);
        std::vector<double> factor = d;
        dpodi_(d.data(), &m, &m, det, &job);
        EXPECT_NEAR(det[0], c.det1, 1e-14) << c.diag[0];
        EXPECT_EQ(det[1], c.det2) << c.diag[0];
        EXPECT_EQ(d, factor);
    }
}

}  // namespace
