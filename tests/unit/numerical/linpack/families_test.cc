// The band, tridiagonal, packed positive definite and symmetric indefinite
// families against numpy/scipy (golden/families_golden.h) on both paths of
// the BLAS switch, each case put into the family's storage, with the edge
// cases of their pivot choices and info codes.
#include <cmath>
#include <limits>
#include <vector>

#include "linpack_fixture.h"
#include "golden/families_golden.h"
#include "numerical/linpack/linpack.h"

namespace {

using linpack_test::expect_close;
using linpack_test::set_switch;
using dvec = std::vector<double>;
using ivec = std::vector<int>;
const double nan = std::numeric_limits<double>::quiet_NaN();

// Takes 1-based row and column, as in the LINPACK formulas, and reads the column-major array: with
// n = 3, el(c, 1, 2) is a[3].
double el(const family_case &c, int i, int j) { return c.a[(i - 1) + (j - 1) * c.n]; }

// General band storage with lda = 2 ml + mu + 1; every position outside the
// band is NaN, which shows it is never read.
dvec to_band(const family_case &c, int ml, int mu, int *lda) {
    // Row m of abd, counted from 1, holds the main diagonal. The ml rows on top belong to no
    // element of A: they take the fill-in that row interchanges push above the mu superdiagonals.
    // With ml = mu = 1, lda is 4, m is 3 and a(1, 2) lands at abd[5].
    int m = ml + mu + 1;
    *lda = 2 * ml + mu + 1;
    dvec abd(*lda * c.n, nan);
    for (int j = 1; j <= c.n; j++)
        for (int i = std::max(1, j - mu); i <= std::min(c.n, j + ml); i++)
            abd[(i - j + m - 1) + (j - 1) * *lda] = el(c, i, j);
    return abd;
}

// The upper band of m superdiagonals (lda = m + 1), NaN outside it.
dvec to_upper_band(const family_case &c, int m) {
    // The diagonal sits in the last row of each column. With m = 1, a(1, 2) goes to abd[2] and
    // a(2, 2) to abd[3], while abd[0] stays NaN.
    dvec abd((m + 1) * c.n, nan);
    for (int j = 1; j <= c.n; j++)
        for (int i = std::max(1, j - m); i <= j; i++)
            abd[(m + i - j) + (j - 1) * (m + 1)] = el(c, i, j);
    return abd;
}

// Appends the upper triangle column by column, so the 0-based element (i, j) ends at i + j (j + 1)
// / 2 and n = 3 gives 6 values. The strict lower triangle of a is not read, so callers may leave
// markers there.
dvec to_packed(const dvec &a, int n) {
    dvec ap;
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) ap.push_back(a[i + j * n]);
    return ap;
}

// The error allowed grows with the condition number: 1e4 gives 1e-11, and below 100 the floor of
// 1e-13 applies.
double tolerance(const family_case &c) { return std::max(1e-13, c.cond[0] * 1e-15); }

// The estimator works from a lower bound for the norm of the inverse, so its rcond can exceed the
// true reciprocal but falls below it by no more than rounding. Hence the tight lower limit and the
// loose factor of 10 above.
void expect_rcond(double rcond, const family_case &c) {
    EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-9));
    EXPECT_LE(rcond, c.rcond[0] * 10);
}

// A determinant is det[0] * 10^det[1] with 1 <= |det[0]| < 10, or det[0] = 0. The mantissa may be
// off by rounding, so its absolute tolerance is scaled by 10; the exponent is a whole number and
// must match exactly.
void expect_det(const dvec &det, const family_case &c, double rtol) {
    EXPECT_NEAR(det[0], c.det[0], 10 * rtol + 1e-12);
    EXPECT_EQ(det[1], c.det[1]);
}

class Families : public linpack_test::SwitchTest {};

TEST_F(Families, GeneralBandMatchesTheReferenceAndTheDenseFamily) {
    for (const family_case &c : family_cases)
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, ml = c.ml, mu = c.mu, lda, job = 0;
            // -1 can't be a reciprocal condition number, so a routine that fails to write its
            // result is caught by the lower limit in expect_rcond.
            double rtol = tolerance(c), rcond = -1, rcond_dense = -1;
            dvec abd = to_band(c, ml, mu, &lda), z(n), b = c.b, det(2);
            ivec ipvt(n), ipvt_dense(n);
            // Leaves the factors in abd and the interchanges in ipvt. The two solves and the
            // determinant below all read these, so this call has to come first.
            dgbco_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &rcond, z.data());
            expect_rcond(rcond, c);
            dvec a = c.a;
            dgeco_(a.data(), &n, &n, ipvt_dense.data(), &rcond_dense, z.data());
            // Partial pivoting sees the same candidates in band and in dense storage, as what lies
            // below the band is zero. The pivot rows must therefore be identical, while rcond may
            // differ by rounding.
            EXPECT_EQ(ipvt, ipvt_dense);
            EXPECT_NEAR(rcond, rcond_dense, 1e-12 * rcond_dense);
            dgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
            expect_close(b, c.solve, rtol, "A x = b");
            // The solve replaced b by x, so the right side is loaded again. The factors in abd are
            // still usable for the transposed system, which a nonzero job selects.
            b = c.b;
            job = 1;
            dgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
            expect_close(b, c.solve_trans, rtol, "A' x = b");
            dgbdi_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), det.data());
            expect_det(det, c, rtol);
        }
}

TEST_F(Families, GeneralBandTridiagonalExample) {
    // Rows (1, 1, 0), (2, 1, 1), (0, 2, 1), ml = mu = 1, lda 4.
    int n = 3, ml = 1, mu = 1, lda = 4, info = -1;
    // One column of four per matrix column: fill-in, superdiagonal, diagonal, subdiagonal.
    // Positions 0, 4 and 8 are the fill-in row.
    dvec abd = {nan, nan, 1, 2, nan, 1, 1, 2, nan, 1, 1, nan}, z(3);
    ivec ipvt(3);
    double rcond = -1;
    dgbco_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &rcond, z.data());
    EXPECT_EQ(ipvt, (ivec{2, 3, 3}));
    // A has 1-norm 4 and its inverse 7/3, so the exact reciprocal is 3/28. The estimate 5/28 lies
    // above it, within the factor that expect_rcond allows.
    EXPECT_NEAR(rcond, 5.0 / 28, 1e-15);
    // U rows (2, 1, 1), (0, 2, 1), (0, 0, -0.75); multipliers -0.5, -0.25.
    EXPECT_EQ(abd[3], -0.5);
    // After the first step row 2 is (0.5, -0.5) against (2, 1) in row 3, so the rows interchange.
    // The multiplier is -0.5 / 2, and the last pivot becomes -0.5 - 0.25 * 1 = -0.75.
    EXPECT_EQ(abd[4 + 3], -0.25);
    // This is u(1, 3), fill-in from interchanging rows 1 and 2. The position held NaN on entry, so
    // the factorization must clear it before use.
    EXPECT_EQ(abd[8 + 0], 1);
    EXPECT_EQ(abd[8 + 2], -0.75);
    dvec zero(12, 0);
    // A zero pivot does not stop the elimination, and info keeps the last one found: all three are
    // zero here, so it is 3.
    dgbfa_(zero.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
    EXPECT_EQ(info, 3);
    dgbco_(zero.data(), &lda, &n, &ml, &mu, ipvt.data(), &rcond, z.data());
    EXPECT_EQ(rcond, 0);
}

TEST_F(Families, TridiagonalSolves) {
    for (const family_case &c : family_cases) {
        if (c.ml > 1 || c.mu > 1) continue;
        SCOPED_TRACE(c.name);
        int n = c.n, info = -1;
        dvec sub(n), d(n), sup(n), b = c.b;
        // sub(1) and sup(n) have no matrix element and keep their 0: the subdiagonal starts at
        // index 2 and the superdiagonal ends at n - 1.
        for (int k = 1; k <= n; k++) {
            d[k - 1] = el(c, k, k);
            if (k > 1) sub[k - 1] = el(c, k, k - 1);
            if (k < n) sup[k - 1] = el(c, k, k + 1);
        }
        // dgtsl overwrites the diagonals and the right side, so the second solver gets copies
        // taken before the call. By symmetry it needs one off-diagonal, here the superdiagonal.
        dvec d2 = d, e2 = sup, b2 = b;
        dgtsl_(&n, sub.data(), d.data(), sup.data(), b.data(), &info);
        EXPECT_EQ(info, 0);
        expect_close(b, c.solve, tolerance(c), "general");
        if (!c.posdef) continue;
        dptsl_(&n, d2.data(), e2.data(), b2.data());
        expect_close(b2, c.solve, tolerance(c), "positive definite");
    }
    // Equal magnitudes interchange; the last pivot is then exactly 0.
    int n = 2, info = -1;
    // Rows (1, 1) and (1, 1): elimination leaves 1 - 1 = 0 as second pivot, so info is 2.
    dvec c = {0, 1}, d = {1, 1}, e = {1, 0}, b = {3, 4};
    dgtsl_(&n, c.data(), d.data(), e.data(), b.data(), &info);
    EXPECT_EQ(info, 2);
    // Rows (1, 1) and (2, 1): the larger 2 moves up, the second equation becomes 0.5 x(2) = 3 - 2,
    // so x(2) = 2 and x(1) = (4 - 2) / 2 = 1. These steps are exact in binary, so the test
    // compares for equality.
    c = {0, 2}, d = {1, 1}, e = {1, 0}, b = {3, 4};
    dgtsl_(&n, c.data(), d.data(), e.data(), b.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(b, (dvec{1, 2}));
    // Both ends meet in the middle: d(3) is reduced from both sides.
    n = 4;
    // e(4) lies outside the matrix, and its 7 would spoil the solution if it were read. The sweeps
    // give d(2) = 2 - 1/2 = 1.5 from the top and d(3) = 2 - 1/2 from the bottom, then d(3) loses
    // another 1/1.5 and ends at 5/6. The end pivots d(1) and d(4) stay 2.
    d = {2, 2, 2, 2}, e = {1, 1, 1, 7}, b = {3, 4, 4, 3};
    dptsl_(&n, d.data(), e.data(), b.data());
    expect_close(b, {1, 1, 1, 1}, 1e-15, "x");
    EXPECT_EQ(d[1], 1.5);
    EXPECT_NEAR(d[2], 5.0 / 6, 1e-15);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[3], 2);
}

TEST_F(Families, PackedAndBandPositiveDefinite) {
    for (const family_case &c : family_cases) {
        if (!c.posdef) continue;
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            int n = c.n, m = c.mu, lda = m + 1, info = -1, job = 11;
            double rtol = tolerance(c), rcond = -1;
            dvec ap = to_packed(c.a, n), z(n), b = c.b, det(2);
            dppco_(ap.data(), &n, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            expect_rcond(rcond, c);
            dppsl_(ap.data(), &n, b.data());
            expect_close(b, c.solve, rtol, "packed solve");
            // job 11 asks for determinant and inverse. The inverse replaces the factor in ap, so
            // the solve has to be done before this call.
            dppdi_(ap.data(), &n, det.data(), &job);
            expect_det(det, c, rtol);
            expect_close(ap, to_packed(c.inverse, n), rtol, "packed inverse");

            dvec abd = to_upper_band(c, m);
            b = c.b;
            // Reset so that the band routine can't pass on the value the packed one left.
            rcond = -1;
            dpbco_(abd.data(), &lda, &n, &m, &rcond, z.data(), &info);
            EXPECT_EQ(info, 0);
            expect_rcond(rcond, c);
            dpbsl_(abd.data(), &lda, &n, &m, b.data());
            expect_close(b, c.solve, rtol, "band solve");
            // There is no inverse to compare here: the inverse of a band matrix is in general full
            // and would not fit into abd.
            dpbdi_(abd.data(), &lda, &n, &m, det.data());
            expect_det(det, c, rtol);
        }
    }
    // A failing minor: info names it and the diagonal there is left alone.
    int n = 2, info = -1;
    // Rows (1, 2) and (2, 1): the first minor is 1, the second 1 - 4 = -3, so the factorization
    // stops at column 2. r(1, 2) is 2 / 1, the value already stored, which is why the whole array
    // compares equal.
    dvec ap = {1, 2, 1};
    dppfa_(ap.data(), &n, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(ap, (dvec{1, 2, 1}));
    int m = 1, lda = 2;
    // Here a(1, 1) = -1 already fails, so info is 1.
    dvec abd = {nan, -1, 0, 1};
    dpbfa_(abd.data(), &lda, &n, &m, &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(abd[1], -1);
}

TEST_F(Families, SymmetricIndefiniteFullAndPackedAgree) {
    for (const family_case &c : family_cases) {
        if (!c.symmetric) continue;
        for (int path : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", path " << path);
            set_switch(path);
            // The three digits of job ask, from the left, for inertia, determinant and inverse.
            int n = c.n, job = 111;
            double rtol = tolerance(c) * 10, rcond = -1, prcond = -1;
            // A marker in the strict lower triangle shows it is never touched.
            dvec a = c.a, z(n), b = c.b, det(2), work(n);
            for (int j = 0; j < n; j++)
                for (int i = j + 1; i < n; i++) a[i + j * n] = -99;
            ivec kpvt(n), inert(3);
            dsico_(a.data(), &n, &n, kpvt.data(), &rcond, z.data());
            expect_rcond(rcond, c);
            dvec ap = to_packed(c.a, n), pz(n), pb = c.b, pdet(2);
            ivec pkpvt(n), pinert(3);
            dspco_(ap.data(), &n, pkpvt.data(), &prcond, pz.data());
            // Full and packed storage hold the same elements and go through the same arithmetic,
            // so pivots, rcond, factors and solutions are compared exactly, without tolerance.
            EXPECT_EQ(kpvt, pkpvt);
            EXPECT_EQ(rcond, prcond);
            EXPECT_EQ(ap, to_packed(a, n));
            dsisl_(a.data(), &n, &n, kpvt.data(), b.data());
            expect_close(b, c.solve, rtol, "solve");
            dspsl_(ap.data(), &n, pkpvt.data(), pb.data());
            EXPECT_EQ(b, pb);
            // Both calls overwrite the factors with the inverse, so they must follow the solves.
            // Only the upper triangle of the inverse is stored, hence the packed comparison.
            dsidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
            dspdi_(ap.data(), &n, pkpvt.data(), pdet.data(), pinert.data(), work.data(), &job);
            expect_det(det, c, rtol);
            EXPECT_EQ(inert, c.inertia);
            EXPECT_EQ(det, pdet);
            EXPECT_EQ(inert, pinert);
            expect_close(to_packed(a, n), to_packed(c.inverse, n), rtol, "inverse");
            EXPECT_EQ(ap, to_packed(a, n));
            for (int j = 0; j < n; j++)
                for (int i = j + 1; i < n; i++) EXPECT_EQ(a[i + j * n], -99);
        }
    }
}

TEST_F(Families, SymmetricIndefinitePivotChoices) {
    struct example {
        int n;
        dvec a;  // upper triangle used
        // A positive entry k marks a 1 by 1 block whose row was interchanged with row k. Two equal
        // negative entries mark a 2 by 2 block.
        ivec kpvt;
        int info;
        dvec det;
        // The numbers of positive, negative and zero eigenvalues.
        ivec inert;
    };
    // In the first example a(3, 3) = 1 is too small beside the 4 above it, so rows 2 and 3 form a
    // block with determinant 1 - 16 = -15, one eigenvalue of each sign. The remaining 1 by 1 pivot
    // is 20 / -15, also negative, which gives inertia (1, 2, 0). Columns are reduced from the last
    // to the first, so for the zero matrix info ends at 1, not at n.
    const example examples[] = {
        {3, {1, 2, 3, 2, 1, 4, 3, 4, 1}, {1, -2, -2}, 0, {2, 1}, {1, 2, 0}},
        {2, {4, 1, 1, 0}, {1, 1}, 0, {-1, 0}, {1, 1, 0}},
        {3, {0, 0, 1, 0, 1, 0, 1, 0, 0}, {1, -1, -1}, 0, {-1, 0}, {2, 1, 0}},
        {2, {0, 0, 0, 0}, {1, 2}, 1, {0, 0}, {0, 0, 2}},
        {2, {1, 0, 0, 0}, {1, 2}, 2, {0, 0}, {1, 0, 1}},
        {2, {0, 1, 1, 0}, {-1, -1}, 0, {-1, 0}, {1, 1, 0}},
        {2, {2, 0, 0, 50}, {1, 2}, 0, {1, 2}, {2, 0, 0}},
    };
    for (const example &x : examples) {
        SCOPED_TRACE(testing::Message() << "n " << x.n << ", a(1, 1) " << x.a[0]);
        // job 110 leaves out the inverse, which would divide by the zero pivots of the singular
        // examples.
        int n = x.n, info = -1, job = 110;
        dvec a = x.a, det(2), work(n);
        ivec kpvt(n), inert(3);
        dsifa_(a.data(), &n, &n, kpvt.data(), &info);
        EXPECT_EQ(kpvt, x.kpvt);
        EXPECT_EQ(info, x.info);
        dsidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
        EXPECT_NEAR(det[0], x.det[0], 1e-15);
        EXPECT_EQ(det[1], x.det[1]);
        EXPECT_EQ(inert, x.inert);
    }
    // Rows (4, 1), (1, 0): a 1 by 1 block after an interchange.
    int n = 2, info = -1, job = 111;
    dvec a = {4, 1, 1, 0}, det(2), work(2);
    ivec kpvt(2), inert(3);
    dsifa_(a.data(), &n, &n, kpvt.data(), &info);
    // The interchange brings 4 to a(2, 2). The multiplier is -1/4, and a(1, 1) becomes 0 - 1 * 1/4
    // = -0.25.
    EXPECT_EQ(a[0], -0.25);
    EXPECT_EQ(a[2], -0.25);
    EXPECT_EQ(a[3], 4);
    dsidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
    // The upper triangle of the inverse, rows (0, 1) and (1, -4), back in the original row order.
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[2], 1);
    EXPECT_EQ(a[3], -4);
    // The singular matrix of ones: rcond 0 and z an approximate null vector.
    a = {1, 1, 1, 1};
    dvec z(2);
    double rcond = -1;
    dsico_(a.data(), &n, &n, kpvt.data(), &rcond, z.data());
    EXPECT_EQ(rcond, 0);
    EXPECT_EQ(z, (dvec{0.5, -0.5}));
}

TEST_F(Families, DeterminantsOfNonFiniteFactorsEndWithNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    int n = 2, ml = 0, mu = 0, lda = 1, m = 0, job = 10;
    // These arrays are passed as finished factors, without a factoring call. Dividing infinity by
    // 10 gives infinity again, so scaling the mantissa below 10 can't succeed; the routine has to
    // stop and report NaN.
    dvec abd = {inf, 2}, det(2), work(2);
    ivec ipvt = {1, 2}, kpvt = {1, 2}, inert(3);
    dgbdi_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), det.data());
    EXPECT_TRUE(std::isnan(det[0]));
    dpbdi_(abd.data(), &lda, &n, &m, det.data());
    EXPECT_TRUE(std::isnan(det[0]));
    dvec a = {nan, 0, 0, 3};
    dsidi_(a.data(), &n, &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
    EXPECT_TRUE(std::isnan(det[0]));
    dvec ap = {inf, 0, 3};
    dppdi_(ap.data(), &n, det.data(), &job);
    EXPECT_TRUE(std::isnan(det[0]));
}

TEST_F(Families, SingleMembersMatchToSinglePrecision) {
    // Cases are picked by position, so the order of the golden table matters: this one must be
    // positive definite for sppco and spbco, and entry 8 below must be tridiagonal.
    const family_case &c = family_cases[0];  // positive definite, full band
    int n = c.n, ml = c.ml, mu = c.mu, lda, job = 0, info = -1;
    auto f = [](const dvec &v) { return std::vector<float>(v.begin(), v.end()); };
    auto d = [](const std::vector<float> &v) { return dvec(v.begin(), v.end()); };
    dvec band = to_band(c, ml, mu, &lda);
    std::vector<float> abd = f(band), z(n), b = f(c.b), det(2), work(n);
    ivec ipvt(n), kpvt(n), inert(3);
    float rcond = -1;
    sgbco_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &rcond, z.data());
    EXPECT_GE(rcond, c.rcond[0] * (1 - 1e-4));
    sgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
    expect_close(d(b), c.solve, 1e-4, "band");
    std::vector<float> ap = f(to_packed(c.a, n));
    b = f(c.b);
    sppco_(ap.data(), &n, &rcond, z.data(), &info);
    sppsl_(ap.data(), &n, b.data());
    expect_close(d(b), c.solve, 1e-4, "packed");
    int m = mu, ldb = m + 1;
    std::vector<float> pb = f(to_upper_band(c, m));
    b = f(c.b);
    spbco_(pb.data(), &ldb, &n, &m, &rcond, z.data(), &info);
    spbsl_(pb.data(), &ldb, &n, &m, b.data());
    expect_close(d(b), c.solve, 1e-4, "positive definite band");
    std::vector<float> a = f(c.a);
    b = f(c.b);
    ssico_(a.data(), &n, &n, kpvt.data(), &rcond, z.data());
    ssisl_(a.data(), &n, &n, kpvt.data(), b.data());
    expect_close(d(b), c.solve, 1e-4, "indefinite");
    // ap still holds the positive definite factor, so the matrix is packed again before the
    // indefinite routine.
    ap = f(to_packed(c.a, n));
    b = f(c.b);
    sspco_(ap.data(), &n, kpvt.data(), &rcond, z.data());
    sspsl_(ap.data(), &n, kpvt.data(), b.data());
    expect_close(d(b), c.solve, 1e-4, "packed indefinite");
    job = 110;
    sspdi_(ap.data(), &n, kpvt.data(), det.data(), inert.data(), work.data(), &job);
    EXPECT_EQ(inert, c.inertia);
    const family_case &t = family_cases[8];  // positive definite tridiagonal
    n = t.n;
    std::vector<float> sub(n), diag(n), sup(n), tb = f(t.b);
    for (int k = 1; k <= n; k++) {
        diag[k - 1] = float(el(t, k, k));
        if (k > 1) sub[k - 1] = float(el(t, k, k - 1));
        if (k < n) sup[k - 1] = float(el(t, k, k + 1));
    }
    std::vector<float> pd = diag, pe = sup, pbv = tb;
    sgtsl_(&n, sub.data(), diag.data(), sup.data(), tb.data(), &info);
    expect_close(d(tb), t.solve, 1e-5, "general tridiagonal");
    sptsl_(&n, pd.data(), pe.data(), pbv.data());
    expect_close(d(pbv), t.solve, 1e-5, "positive definite tridiagonal");
}

TEST_F(Families, BandWidthsZero) {
    // A diagonal matrix in one row of abd: no interchange, the product of
    // the diagonal as determinant, each b(k) divided by a(k, k).
    int n = 3, zero = 0, lda = 1, info = -1, job = 0;
    dvec abd = {4, -0.5, 25}, b = {8, 1, 5}, det(2);
    std::vector<int> ipvt(3);
    dgbfa_(abd.data(), &lda, &n, &zero, &zero, ipvt.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ipvt, (std::vector<int>{1, 2, 3}));
    dgbsl_(abd.data(), &lda, &n, &zero, &zero, ipvt.data(), b.data(), &job);
    EXPECT_EQ(b, (dvec{2, -2, 0.2}));
    dgbdi_(abd.data(), &lda, &n, &zero, &zero, ipvt.data(), det.data());
    EXPECT_EQ(det, (dvec{-5, 1}));
    // The factor holds the square roots 2, 0.5 and 5. Each b(k) is divided by its root twice: 8 /
    // 2 / 2 = 2, 1 / 0.5 / 0.5 = 4 and 5 / 5 / 5 = 0.2.
    abd = {4, 0.25, 25}, b = {8, 1, 5};
    dpbfa_(abd.data(), &lda, &n, &zero, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(abd, (dvec{2, 0.5, 5}));
    dpbsl_(abd.data(), &lda, &n, &zero, b.data());
    EXPECT_EQ(b, (dvec{2, 4, 0.2}));
}

}  // namespace
