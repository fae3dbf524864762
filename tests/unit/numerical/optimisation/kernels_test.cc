// The PORT kernels on the small cases where each one's own decision shows:
// the underflow guards of the dot product and the norm, the triangular
// solves and products in place, the Cholesky rows and their failure
// report, the singular-value estimates, reflections, the column move, the
// secant update and the in-place permutations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "golden/kernels_golden.h"
#include "numerical/optimisation/port/port.h"

namespace {

using vec = std::vector<double>;

TEST(PortVectors, GuardedDotProductDropsUnderflowingTerms) {
    struct row {
        double x, y, expect;
    } rows[] = {{1e-200, 1e-200, 0.0}, {2.0, 1e-300, 2e-300}, {1e-160, 1.0, 1e-160}, {3, -4, -12}};
    for (auto &r : rows) {
        int32_t one = 1;
        EXPECT_EQ(dd7tpr_(&one, &r.x, &r.y), r.expect) << r.x << " " << r.y;
    }
    int32_t zero = 0;
    double a = 1;
    EXPECT_EQ(dd7tpr_(&zero, &a, &a), 0.0);
}

TEST(PortVectors, ScaledNormAndRelativeDistance) {
    struct row {
        vec x;
        double expect;
    } rows[] = {{{0, 0, 3, 4}, 5.0}, {{0, 0}, 0.0}, {{1e-200, 1e200}, 1e200}, {{0, -7.25}, 7.25},
                {{1e300, 1e300}, std::sqrt(2.0) * 1e300}};
    for (auto &r : rows) {
        int32_t n = static_cast<int32_t>(r.x.size());
        EXPECT_DOUBLE_EQ(dv2nrm_(&n, r.x.data()), r.expect);
    }
    int32_t n = 2;
    double d[2] = {1, 2}, x[2] = {0, 0}, x0[2] = {0, 0}, x1[2] = {1, 3}, x2[2] = {1, 2};
    EXPECT_EQ(drldst_(&n, d, x, x0), 0.0);
    // max |d (x - x0)| = 2, max d (|x| + |x0|) = 10
    EXPECT_DOUBLE_EQ(drldst_(&n, d, x1, x2), 0.2);
}

// L = [[2, 0, 0], [1, 3, 0], [-1, 2, 4]] packed by rows.
const vec L3 = {2, 1, 3, -1, 2, 4};

TEST(PortTriangles, SolvesAndProductsAgreeInPlace) {
    int32_t n = 3;
    vec y = {0, 0, 5}, x(3);
    vec eye = {1, 0, 1, 0, 0, 1};
    dl7ivm_(&n, x.data(), eye.data(), y.data());
    EXPECT_EQ(x, (vec{0, 0, 5}));
    const vec b = {2, -1, 7};
    // L x = b, L^T x = b, then multiplying back gives b; each in place.
    vec s = b;
    dl7ivm_(&n, s.data(), L3.data(), s.data());
    vec back(3);
    dl7vml_(&n, back.data(), L3.data(), s.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], b[i], 1e-15);
    s = b;
    dl7itv_(&n, s.data(), L3.data(), s.data());
    dl7tvm_(&n, s.data(), L3.data(), s.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], b[i], 1e-15);
    // L^T b and L b by hand.
    vec t(3);
    dl7tvm_(&n, t.data(), L3.data(), b.data());
    EXPECT_EQ(t, (vec{2 * 2 - 1 - 7, 3 * -1 + 2 * 7, 28}));
    dl7vml_(&n, t.data(), L3.data(), b.data());
    EXPECT_EQ(t, (vec{4, 2 - 3, -2 - 2 + 28}));
    // y = S x for the packed symmetric S = L.
    ds7lvm_(&n, t.data(), L3.data(), b.data());
    EXPECT_EQ(t, (vec{2 * 2 + 1 * -1 + -1 * 7, 1 * 2 + 3 * -1 + 2 * 7, -1 * 2 + 2 * -1 + 4 * 7}));
}

TEST(PortTriangles, CholeskyRowsAndFailure) {
    int32_t n = 2, r1 = 1, r2 = 2, f = -1;
    vec a = {4, 2, 5}, l(3);
    dl7srt_(&r1, &n, l.data(), a.data(), &f);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(l, (vec{2, 1, 2}));
    vec b = {1, 2, 1};
    dl7srt_(&r1, &n, l.data(), b.data(), &f);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(l, (vec{1, 2, -3}));
    // Row 2 only, from a given first row.
    l = {2, 99, 99};
    dl7srt_(&r2, &n, l.data(), a.data(), &f);
    EXPECT_EQ(l, (vec{2, 1, 2}));
    // In place: the factor overwrites the matrix.
    dl7srt_(&r1, &n, a.data(), a.data(), &f);
    EXPECT_EQ(a, (vec{2, 1, 2}));
}

TEST(PortTriangles, InverseAndProductsInPlace) {
    int32_t n = 2;
    const vec l = {2, 1, 4};
    struct row {
        void (*fn)(const int32_t *, double *, const double *);
        vec expect;
    } rows[] = {{dl7nvr_, {0.5, -0.125, 0.25}}, {dl7tsq_, {5, 4, 16}}, {dl7sqr_, {4, 2, 17}}};
    for (auto &r : rows) {
        vec out(3, 0.0);
        if (r.fn == dl7tsq_) out.assign(3, 0.0);
        r.fn(&n, out.data(), l.data());
        EXPECT_EQ(out, r.expect);
        vec same = l;
        r.fn(&n, same.data(), same.data());
        EXPECT_EQ(same, r.expect);
    }
    // L^-1 L = I for the 3-by-3 factor.
    int32_t n3 = 3;
    vec inv(6);
    dl7nvr_(&n3, inv.data(), L3.data());
    vec col = {0, 1, 0}, x(3);
    dl7vml_(&n3, x.data(), L3.data(), col.data());
    dl7vml_(&n3, x.data(), inv.data(), x.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], col[i], 1e-15);
}

TEST(PortTriangles, SingularValueEstimates) {
    int32_t one = 1, n = 3, two = 2;
    double c = -3, x[3], y[3];
    EXPECT_EQ(dl7svn_(&one, &c, x, y), 3.0);
    EXPECT_EQ(dl7svx_(&one, &c, x, y), 3.0);
    // A diagonal triangle: bounds of its extreme elements.
    vec diag = {2, 0, 5, 0, 0, 0.5};
    double dlo = dl7svn_(&n, diag.data(), x, y), dhi = dl7svx_(&n, diag.data(), x, y);
    EXPECT_TRUE(dlo >= 0.5 && dlo < 0.6) << dlo;
    EXPECT_TRUE(dhi <= 5.0 && dhi > 4.5) << dhi;
    // Zero diagonal: 0 at once.
    vec sing = {1, 2, 0};
    EXPECT_EQ(dl7svn_(&two, sing.data(), x, y), 0.0);
    vec sing1 = {0, 2, 1};
    EXPECT_EQ(dl7svn_(&two, sing1.data(), x, y), 0.0);
    // Bounds of the true extremes, within a small factor; the same value
    // on a second call.
    const double smin = optim_golden::l3_smallest_singular, smax = optim_golden::l3_largest_singular;
    double lo = dl7svn_(&n, L3.data(), x, y), hi = dl7svx_(&n, L3.data(), x, y);
    EXPECT_GE(lo, smin * (1 - 1e-14));
    EXPECT_LE(hi, smax * (1 + 1e-14));
    EXPECT_LT(lo / smin, 2.0);
    EXPECT_GT(hi / smax, 0.5);
    EXPECT_EQ(dl7svn_(&n, L3.data(), x, y), lo);
    EXPECT_NEAR(dv2nrm_(&n, x), 1.0, 1e-15);
}

TEST(PortReflections, ReflectionMapsPairToAxis) {
    double a = 3, b = 4, x, y, z;
    EXPECT_DOUBLE_EQ(dh2rfg_(&a, &b, &x, &y, &z), -5.0);
    EXPECT_DOUBLE_EQ(x, -1.6);
    EXPECT_DOUBLE_EQ(y, -0.8);
    EXPECT_DOUBLE_EQ(z, 0.5);
    int32_t one = 1;
    dh2rfa_(&one, &a, &b, &x, &y, &z);
    EXPECT_DOUBLE_EQ(a, -5.0);
    EXPECT_NEAR(b, 0.0, 1e-15);
    double a0 = 0, b2 = 2, a7 = 7, b0 = 0;
    EXPECT_EQ(dh2rfg_(&a0, &b2, &x, &y, &z), 2.0);
    EXPECT_EQ(dh2rfg_(&a7, &b0, &x, &y, &z), 7.0);
    EXPECT_EQ(x + y + z, 0.0);
}

TEST(PortReflections, ColumnMovedToTheEndStaysTriangular) {
    // R = [[1, 2], [0, 3]] by columns; k = 1 exchanges its columns.
    int32_t k = 1, p = 2, yes = -1;
    vec r = {1, 2, 3}, u = {1, 1}, w(2);
    dq7rsh_(&k, &p, &yes, u.data(), r.data(), w.data());
    EXPECT_NEAR(std::fabs(r[0]), std::sqrt(13.0), 1e-14);
    // R^T R of the permuted matrix [[2, 1], [3, 0]]: [[13, 2], [2, 1]].
    EXPECT_NEAR(r[0] * r[0], 13, 1e-13);
    EXPECT_NEAR(r[0] * r[1], 2, 1e-13);
    EXPECT_NEAR(r[1] * r[1] + r[2] * r[2], 1, 1e-13);
    // The same reflection applied to u keeps its length.
    EXPECT_NEAR(u[0] * u[0] + u[1] * u[1], 2.0, 1e-14);
    vec before = r;
    k = 2;
    dq7rsh_(&k, &p, &yes, u.data(), r.data(), w.data());
    EXPECT_EQ(r, before);
}

TEST(PortReflections, HouseholderApplicationCounts) {
    // Two columns holding unit Householder vectors times sqrt(2).
    int32_t ld = 3, n = 3, p = 2;
    const double s = std::sqrt(2.0);
    vec a = {s, 0, 0, 0, s / std::sqrt(2.0) * 1.0, s / std::sqrt(2.0) * 1.0};
    vec r = {1, 2, 3};
    int32_t kf1 = 1, kfm3 = -3, kf0 = 0;
    vec r1 = r;
    dq7apl_(&ld, &n, &p, a.data(), r1.data(), &kf1);
    EXPECT_EQ(r1, r);
    vec r2 = r, r3 = r;
    dq7apl_(&ld, &n, &p, a.data(), r2.data(), &kfm3);
    dq7apl_(&ld, &n, &p, a.data(), r3.data(), &kf0);
    EXPECT_EQ(r2, r3);
    // I - u u^T with u = (sqrt 2, 0, 0) flips r(1); then (0, 1, 1) swaps
    // and negates r(2), r(3).
    EXPECT_NEAR(r2[0], -1, 1e-15);
    EXPECT_NEAR(r2[1], -3, 1e-15);
    EXPECT_NEAR(r2[2], -2, 1e-15);
}

TEST(PortReflections, TriangularProductLeavesTheLastRowsAlone) {
    int32_t n = 2, p = 2;
    vec d = {2, 3}, u = {0, 0, 5, 0}, x = {1, 1}, y = {-9, -9};
    dr7tvm_(&n, &p, y.data(), d.data(), u.data(), x.data());
    EXPECT_EQ(y, (vec{2, -9}));
    n = 3;
    vec u3 = {0, 0, 0, 5, 0, 0}, y3 = {-9, -9, -9};
    dr7tvm_(&n, &p, y3.data(), d.data(), u3.data(), x.data());
    EXPECT_EQ(y3, (vec{2, 3 + 5, -9}));
}

TEST(PortReflections, OuterProductsAndScalings) {
    int32_t l = 2, len = 3, p = 2;
    vec s = {1, 1, 1}, w = {2, 0}, y = {1, 2, 7, 7}, z = {3, 4, 7, 7};
    do7prd_(&l, &len, &p, s.data(), w.data(), y.data(), z.data());
    EXPECT_EQ(s, (vec{1 + 6, 1 + 12, 1 + 16}));
    vec dz = {2, 4}, x(3);
    int32_t kp = 1, km = -1;
    ds7dmp_(&p, x.data(), s.data(), dz.data(), &kp);
    EXPECT_EQ(x, (vec{28, 13 * 8, 17 * 16}));
    ds7dmp_(&p, x.data(), x.data(), dz.data(), &km);
    EXPECT_EQ(x, s);
    dd7mlp_(&p, x.data(), dz.data(), s.data(), &kp);
    EXPECT_EQ(x, (vec{14, 52, 68}));
    dd7mlp_(&p, x.data(), dz.data(), x.data(), &km);
    EXPECT_EQ(x, s);
}

TEST(PortReflections, SecantUpdateMapsStepToGradientChange) {
    int32_t p = 3;
    const vec a0 = {2, 0.5, 3, 0, 1, 4};
    vec a = a0, u(3), w(3), s = {1, -2, 0.5}, y = {0.3, 2, -1};
    double c = 0, f = 1, e = 0;
    ds7lup_(a.data(), &c, &p, &f, s.data(), u.data(), w.data(), s.data(), &e, y.data());
    EXPECT_EQ(e, 1.0);
    vec as(3);
    ds7lvm_(&p, as.data(), a.data(), s.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(as[i], y[i], 1e-14);
    // A direction orthogonal to the step: the update is f a.
    a = a0;
    vec m = {2, 1, 0};
    f = 0.5;
    ds7lup_(a.data(), &c, &p, &f, s.data(), u.data(), w.data(), m.data(), &e, y.data());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], 0.5 * a0[i]);
    EXPECT_EQ(w, (vec{0, 0, 0}));
}

TEST(PortPermutations, CycleWalksRestoreThePermutation) {
    int32_t n = 3;
    int32_t perm[3] = {2, 3, 1};
    vec x = {10, 20, 30};
    dv7ipr_(&n, perm, x.data());
    EXPECT_EQ(x, (vec{20, 30, 10}));
    EXPECT_EQ(std::vector<int32_t>(perm, perm + 3), (std::vector<int32_t>{2, 3, 1}));
    x = {10, 20, 30};
    dv7prm_(&n, perm, x.data());
    EXPECT_EQ(x, (vec{30, 10, 20}));
    EXPECT_EQ(std::vector<int32_t>(perm, perm + 3), (std::vector<int32_t>{2, 3, 1}));
    int32_t two = 2, p2[2] = {2, 1};
    vec h = {1, 2, 3};
    ds7ipr_(&two, p2, h.data());
    EXPECT_EQ(h, (vec{3, 2, 1}));
    // A 4-cycle on a full symmetric matrix against the definition.
    int32_t four = 4, p4[4] = {3, 1, 4, 2};
    vec h4(10);
    for (int i = 0; i < 10; ++i) h4[i] = i + 1;
    auto at = [](const vec &m, int i, int j) {
        if (j > i) std::swap(i, j);
        return m[i * (i - 1) / 2 + j - 1];
    };
    vec old = h4;
    ds7ipr_(&four, p4, h4.data());
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= i; ++j) EXPECT_EQ(at(h4, i, j), at(old, p4[i - 1], p4[j - 1]));
    int32_t inv[3], y[3] = {3, 1, 2};
    i7pnvr_(&n, inv, y);
    EXPECT_EQ(std::vector<int32_t>(inv, inv + 3), (std::vector<int32_t>{2, 3, 1}));
}

TEST(PortPermutations, ShiftsAndCopies) {
    int32_t n = 4, k1 = 1, k4 = 4, k2 = 2;
    vec x = {1, 2, 3, 4};
    dv7shf_(&n, &k4, x.data());
    EXPECT_EQ(x, (vec{1, 2, 3, 4}));
    dv7shf_(&n, &k1, x.data());
    EXPECT_EQ(x, (vec{2, 3, 4, 1}));
    int32_t ix[4] = {1, 2, 3, 4}, iy[4];
    i7shft_(&n, &k2, ix);
    EXPECT_EQ(std::vector<int32_t>(ix, ix + 4), (std::vector<int32_t>{1, 3, 4, 2}));
    i7copy_(&n, iy, ix);
    EXPECT_EQ(std::vector<int32_t>(iy, iy + 4), (std::vector<int32_t>{1, 3, 4, 2}));
}

}  // namespace
