// The loess engine's steps called by reference on their own: selection,
// the bounding box, the split and its rebuild, the leaf searches, one local
// fit against a weighted least-squares line computed here, the refit from
// the stored influence values, and the approximation formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/loess.h"

namespace {

using dvec = std::vector<double>;
using ivec = std::vector<int32_t>;

class LoessSteps : public kelb_test::LayerTest {};

TEST_F(LoessSteps, SelectionPutsTheKthSmallestInPlace) {
    const dvec p = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0, 3};
    const int32_t n = static_cast<int32_t>(p.size()), nk = 1;
    struct range {
        int32_t il, ir, k;
    };
    for (const range r : {range{1, n, 1}, range{1, n, 6}, range{1, n, n}, range{3, 9, 5},
                          range{4, 4, 4}}) {
        ivec pi(n);
        for (int i = 0; i < n; i++) pi[i] = i + 1;
        ehg106_(&r.il, &r.ir, &r.k, &nk, p.data(), pi.data(), &n);
        dvec part;
        for (int i = r.il; i <= r.ir; i++) part.push_back(p[pi[i - 1] - 1]);
        dvec sorted = part;
        std::sort(sorted.begin(), sorted.end());
        const double kth = p[pi[r.k - 1] - 1];
        EXPECT_EQ(kth, sorted[r.k - r.il]) << r.il << ".." << r.ir << " k " << r.k;
        for (int i = r.il; i < r.k; i++) EXPECT_LE(p[pi[i - 1] - 1], kth);
        for (int i = r.k + 1; i <= r.ir; i++) EXPECT_GE(p[pi[i - 1] - 1], kth);
        for (int i = 1; i < r.il; i++) EXPECT_EQ(pi[i - 1], i);  // outside the range untouched
    }
}

// Two predictors, the second constant: the box margin there is
// 0.005 (1e-10 |value| + 1e-30); the corners take lower and upper values by
// the bits of their number.
TEST_F(LoessSteps, BoundingBoxAndCorners) {
    const int32_t d = 2, n = 4, vc = 4, nvmax = 6;
    const dvec x = {0, 1, 3, 2, 7, 7, 7, 7};
    dvec v(nvmax * d, -1.0);
    ehg126_(&d, &n, &vc, x.data(), v.data(), &nvmax);
    const double mu1 = 0.005 * 3, mu2 = 0.005 * (1e-10 * 7 + 1e-30);
    const double lo1 = 0 - mu1, hi1 = 3 + mu1, lo2 = 7 - mu2, hi2 = 7 + mu2;
    const dvec want1 = {lo1, hi1, lo1, hi1}, want2 = {lo2, lo2, hi2, hi2};
    for (int i = 0; i < vc; i++) {
        EXPECT_EQ(v[i], want1[i]) << "vertex " << i + 1;
        EXPECT_EQ(v[nvmax + i], want2[i]) << "vertex " << i + 1;
    }
}

// A built tree, then its rebuild from the box, a and xi alone into fresh
// tables: the same cells and the same vertex coordinates, bit for bit.
struct built_tree {
    static constexpr int32_t d = 2, vc = 4, nvmax = 60, ncmax = 60;
    int32_t n = 0, nv = 0, nc = 1;
    dvec x, v = dvec(nvmax * d), xi = dvec(ncmax);
    ivec pi, a = ivec(ncmax), lo = ivec(ncmax), hi = ivec(ncmax), c = ivec(vc * ncmax),
             vhit = ivec(nvmax);
    built_tree() {
        for (int i = 0; i < 40; i++) x.push_back(std::fmod(i * 0.37, 1.0));
        for (int i = 0; i < 40; i++) x.push_back(std::fmod(i * 0.61 + 0.2, 1.3));
        n = 40;
        pi.resize(n);
        for (int i = 0; i < n; i++) pi[i] = i + 1;
        ehg126_(&d, &n, &vc, x.data(), v.data(), &nvmax);
        nv = vc;
        for (int j = 0; j < vc; j++) c[j] = j + 1;
        const int32_t first = 1, fc = 5, dd = 2;
        const double fd = 0;
        ehg124_(&first, &n, &d, &n, &nv, &nc, &ncmax, &vc, x.data(), pi.data(), a.data(), xi.data(),
                lo.data(), hi.data(), c.data(), v.data(), vhit.data(), &nvmax, &fc, &fd, &dd);
    }
};

TEST_F(LoessSteps, SplitAndRebuildAgree) {
    built_tree t;
    ASSERT_GT(t.nc, 1);
    int leaves = 0;
    for (int p = 0; p < t.nc; p++) leaves += t.a[p] == 0;
    EXPECT_EQ(2 * leaves - 1, t.nc);
    dvec v(t.nvmax * t.d, 0.0);
    for (int k = 0; k < t.d; k++) {
        v[k * t.nvmax] = t.v[k * t.nvmax];
        v[k * t.nvmax + t.vc - 1] = t.v[k * t.nvmax + t.vc - 1];
    }
    ivec c(t.vc * t.ncmax), lo(t.ncmax), hi(t.ncmax);
    ehg169_(&t.d, &t.vc, &t.nc, &t.ncmax, &t.nv, &t.nvmax, v.data(), t.a.data(), t.xi.data(),
            c.data(), hi.data(), lo.data());
    for (int i = 0; i < t.nvmax * t.d; i++) EXPECT_EQ(v[i], t.v[i]) << i;
    for (int i = 0; i < t.vc * t.nc; i++) EXPECT_EQ(c[i], t.c[i]) << i;
    for (int p = 0; p < t.nc; p++) {
        if (t.a[p] != 0) {
            EXPECT_EQ(lo[p], t.lo[p]) << p;
        }
    }
    // A rebuild that claims one vertex too many is a corrupt summary.
    const int32_t nv1 = t.nv + 1;
    EXPECT_EQ(kelb_test::error_of(ev, [&] {
                  ehg169_(&t.d, &t.vc, &t.nc, &t.ncmax, &nv1, &t.nvmax, v.data(), t.a.data(),
                          t.xi.data(), c.data(), hi.data(), lo.data());
              }),
              "workspace in loread appears to be corrupted");
}

// A point on the root's cut lies in leaves on both sides; the single
// descent stops at the root, whose cut passes through it.
TEST_F(LoessSteps, LeafSearchesOnACutPlane) {
    built_tree t;
    ASSERT_NE(t.a[0], 0);
    double z[2] = {0.5, 0.5};
    z[t.a[0] - 1] = t.xi[0];
    ivec leaf(256);
    int32_t nleaf = 0;
    const int32_t kappa = 0, root = 1;
    ehg137_(z, &kappa, leaf.data(), &nleaf, &t.d, &t.nv, &t.nvmax, &t.ncmax, &t.vc, t.a.data(),
            t.xi.data(), t.lo.data(), t.hi.data(), t.c.data(), t.v.data());
    ASSERT_GE(nleaf, 2);
    bool low = false, high = false;
    for (int i = 0; i < nleaf; i++) {
        const int p = leaf[i];
        EXPECT_EQ(t.a[p - 1], 0);
        const int32_t *cp = &t.c[(p - 1) * t.vc];
        for (int k = 0; k < t.d; k++) {
            EXPECT_LE(t.v[k * t.nvmax + cp[0] - 1], z[k]);
            EXPECT_GE(t.v[k * t.nvmax + cp[t.vc - 1] - 1], z[k]);
        }
        const int k = t.a[0] - 1;
        low = low || t.v[k * t.nvmax + cp[t.vc - 1] - 1] == z[k];
        high = high || t.v[k * t.nvmax + cp[0] - 1] == z[k];
    }
    EXPECT_TRUE(low && high);
    EXPECT_EQ(ehg138_(&root, z, t.a.data(), t.xi.data(), t.lo.data(), t.hi.data(), &t.ncmax), 1);
    z[t.a[0] - 1] = t.xi[0] + 1e-9;
    const int32_t below = ehg138_(&root, z, t.a.data(), t.xi.data(), t.lo.data(), t.hi.data(),
                                  &t.ncmax);
    EXPECT_NE(below, 1);
}

// One local line at q with tricube weights on all n points (f = 2), against
// the weighted least-squares line solved here from its normal equations.
TEST_F(LoessSteps, LocalFitIsTheWeightedLine) {
    const dvec x = {0.1, 0.4, 0.45, 0.9, 1.3, 1.35, 2.0, 2.6};
    const dvec y = {1.0, 0.2, 0.7, 1.9, 1.1, 2.5, 2.2, 3.9};
    const int32_t n = 8, d = 1, nf = 8, kernel = 1, nout = 1, dd = 1, tdeg = 1;
    const ivec cdeg(8, 1);
    const double f = 2, q = 1.1;
    int32_t k = 2, sing = 0;
    ivec psi(n);
    for (int i = 0; i < n; i++) psi[i] = i + 1;
    const dvec rw(n, 1.0);
    dvec dist(n), eta(nf), b(nf * 2), w(nf), sigma(15), u(225), e(225), g(15), qr(15), work(15),
        s(2);
    double rcond = 1, tol = 0;
    ehg127_(&q, &n, &d, &nf, &f, x.data(), psi.data(), y.data(), rw.data(), &kernel, &k, dist.data(),
            eta.data(), b.data(), &nout, w.data(), &rcond, &sing, sigma.data(), u.data(), e.data(),
            g.data(), qr.data(), work.data(), &tol, &dd, &tdeg, cdeg.data(), s.data());
    double rho = 0;
    for (double xi : x) rho = std::max(rho, (xi - q) * (xi - q));
    rho *= f;
    double s0 = 0, s1 = 0, s2 = 0, t0 = 0, t1 = 0;
    for (int i = 0; i < n; i++) {
        const double t = x[i] - q, uu = std::sqrt(t * t / rho), c = 1 - uu * uu * uu;
        const double wi = c * c * c;
        s0 += wi, s1 += wi * t, s2 += wi * t * t, t0 += wi * y[i], t1 += wi * t * y[i];
    }
    const double det = s0 * s2 - s1 * s1;
    EXPECT_NEAR(s[0], (s2 * t0 - s1 * t1) / det, 1e-12);
    EXPECT_NEAR(s[1], (s0 * t1 - s1 * t0) / det, 1e-12);
    EXPECT_EQ(sing, 0);
    EXPECT_GT(sigma[0], sigma[1]);
    EXPECT_DOUBLE_EQ(tol, 100 * std::numeric_limits<double>::epsilon() * sigma[0]);
}

// A built surface refitted with its own responses keeps its vertex values.
TEST_F(LoessSteps, RefitWithTheBuildResponses) {
    const int32_t version = 106, d = 1, n = 30, ideg = 2, nvmax = 200, setLf = 1;
    const double f = 0.5;
    ivec iv(20000);
    dvec v(100000);
    const int32_t liv = static_cast<int32_t>(iv.size()), lv = static_cast<int32_t>(v.size());
    lowesd_(&version, iv.data(), &liv, &lv, v.data(), &d, &n, &f, &ideg, &nvmax, &setLf);
    dvec x(n), y(n), w(n, 1.0);
    for (int i = 0; i < n; i++) {
        x[i] = i / 10.0;
        y[i] = std::sin(x[i]) + 0.1 * ((i * 7) % 5);
    }
    const int32_t infl = 0;
    lowesb_(x.data(), y.data(), w.data(), nullptr, &infl, iv.data(), &liv, &lv, v.data());
    const int32_t nv = iv[5], nf = iv[18];
    double *vval = v.data() + iv[12] - 1;
    const dvec built(vval, vval + (d + 1) * nv);
    ehg192_(y.data(), &d, &n, &nf, &nv, &nvmax, vval, v.data() + iv[33] - 1, iv.data() + iv[24] - 1);
    for (int i = 0; i < (d + 1) * nv; i++) EXPECT_NEAR(vval[i], built[i], 1e-12) << i;
}

TEST_F(LoessSteps, ApproximationFormulas) {
    // The correction curve passes through its knots.
    const double knots[][2] = {{-0.005, -0.090572}, {0.2017, 0.026152}, {0.4536, -0.06417},
                               {0.8751, 0.040172},  {1.005, -0.010856}};
    for (const auto &kv : knots) EXPECT_NEAR(ehg176_(&kv[0]), kv[1], 1e-15) << kv[0];
    // The trace for one degree: g1 in single precision.
    const int32_t one = 1, two = 2, tau = 0;
    double dk = 0, trl = 0;
    const double f1 = 1;
    int32_t d = 1;
    ehg197_(&one, &tau, &d, &f1, &dk, &trl);
    EXPECT_EQ(dk, 2);
    EXPECT_EQ(trl, 2 * 1.0987499952316284);
    d = 2;
    ehg197_(&two, &tau, &d, &f1, &dk, &trl);
    EXPECT_EQ(dk, 6);
    EXPECT_EQ(trl, 6);
    // op_trace = k gives z = 1 and deltas n - op_trace.
    const double trk = 3;
    const int32_t n = 50, k = 3;
    double d1 = 0, d2 = 0;
    ehg141_(&trk, &n, &one, &k, &d, nullptr, &dk, &d1, &d2);
    EXPECT_EQ(dk, 3);
    EXPECT_DOUBLE_EQ(d1, 47);
    EXPECT_DOUBLE_EQ(d2, 47);
}

TEST_F(LoessSteps, SmallRoutines) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sign_cases[][3] = {{2, 1, -2}, {-2, 0, -2}, {2, -1, 2}, {-3, -0.5, 3}, {4, nan, 4}};
    for (const auto &c : sign_cases) EXPECT_EQ(dsign_(&c[0], &c[1]), c[2]) << c[0] << " " << c[1];
    const double floor_cases[][2] = {{2.7, 2}, {-2.5, -3}, {1e300, 2147483647}};
    for (const auto &c : floor_cases) EXPECT_EQ(ifloor_(&c[0]), c[1]) << c[0];
    ivec iw = {0, 0, 0};
    const int32_t i = 2, j = 9;
    ehg140_(iw.data(), &i, &j);
    EXPECT_EQ(iw, (ivec{0, 9, 0}));
}

}  // namespace
