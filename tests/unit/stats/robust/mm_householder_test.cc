// The Householder kernels of MM regression: an exactly consistent system
// solved from its pivoted factors, the pseudorank of dependent columns,
// the order kept without interchanges, and the strided and packed helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/robust/mm_householder.h"

namespace {

struct factors {
    int32_t n, np, mdx, k = -1;
    std::vector<double> x, sf, sg, sh;
    std::vector<int32_t> ip;
    factors(int32_t n_, int32_t np_, std::vector<double> x_)
        : n(n_), np(np_), mdx(n_), x(std::move(x_)), sf(np_), sg(np_), sh(np_), ip(np_) {}
    void triangularise(int32_t intch, double tau) {
        s_rmtrmm_(x.data(), &n, &np, &mdx, &intch, &tau, &k, sf.data(), sg.data(), sh.data(), ip.data());
    }
};

// Six observations of three columns of rather different norms.
const std::vector<double> design = {1, 1, 1, 1, 1, 1, 0.5, -1, 2, 3, -2, 1, 10, 20, -5, 7, 3, 1};

TEST(MmHouseholder, ConsistentSystemIsSolvedExactly) {
    const std::vector<double> theta = {1, -2, 0.5};
    std::vector<double> y(6);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 3; j++) y[i] += design[i + 6 * j] * theta[j];
    factors f(6, 3, design);
    f.triangularise(1, 1e-10);
    EXPECT_EQ(f.k, 3);
    EXPECT_EQ(f.ip[0], 3);  // the largest column first
    std::vector<double> got(6);
    s_riclmm_(f.x.data(), y.data(), &f.n, &f.np, &f.mdx, got.data(), f.sh.data(), f.ip.data());
    for (int j = 0; j < 3; j++) EXPECT_NEAR(got[j], theta[j], 1e-12);
    // The residuals of the solution.
    std::vector<double> rs(6), y2(6);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 3; j++) y2[i] += design[i + 6 * j] * theta[j];
    s_resdmm_(design.data(), y2.data(), got.data(), &f.n, &f.np, &f.mdx, rs.data());
    for (double r : rs) EXPECT_NEAR(r, 0, 1e-12);
}

TEST(MmHouseholder, PseudorankAndOrder) {
    // Column 3 = column 1 + column 2: rank 2, the diagonal kept in sf.
    std::vector<double> x = design;
    for (int i = 0; i < 6; i++) x[i + 12] = x[i] + x[i + 6];
    factors f(6, 3, x);
    f.triangularise(1, 1e-9);
    EXPECT_EQ(f.k, 2);
    EXPECT_NE(f.sf[0], 0);
    factors g(6, 3, design);
    g.triangularise(0, 1e-10);
    EXPECT_EQ(g.ip, (std::vector<int32_t>{1, 2, 3}));
    // Fewer rows than columns: the rank is at most n.
    factors w(2, 3, {1, 0, 0, 1, 1, 1});
    w.triangularise(1, 1e-10);
    EXPECT_EQ(w.k, 2);
}

TEST(MmHouseholder, NoTransformationOutsideItsRange) {
    std::vector<double> u = {3, 4, 5}, c = {1, 2, 3};
    const std::vector<double> u0 = u, c0 = c;
    double up = 7;
    const int32_t mode = 1, one = 1;
    struct range_case {
        int32_t lpivot, l1, m;
    };
    for (const auto &r : std::vector<range_case>{{1, 4, 3}, {0, 2, 3}, {2, 2, 3}}) {
        s_h12mm_(&mode, &r.lpivot, &r.l1, &r.m, u.data(), &one, &up, c.data(), &one, &one, &one, nullptr);
        EXPECT_EQ(u, u0);
        EXPECT_EQ(c, c0);
        EXPECT_EQ(up, 7);
    }
}

TEST(MmHouseholder, StridedAndPackedHelpers) {
    std::vector<double> x = {1, 2, 3, 4}, y = {10, 20, 30, 40};
    const int32_t n = 2, two = 2, minus_one = -1, four = 4;
    double r = 0;
    s_dotpmm_(x.data(), y.data(), &n, &two, &minus_one, nullptr, nullptr, &r);
    EXPECT_EQ(r, 1 * 20 + 3 * 10);  // a negative stride starts from the far end
    const double a = -2;
    s_scalmm_(x.data(), &a, &n, &two, nullptr);
    EXPECT_EQ(x, (std::vector<double>{-2, 2, -6, 4}));
    s_swapmm_(x.data(), y.data(), &n, &two, &minus_one, nullptr, nullptr);
    EXPECT_EQ(x, (std::vector<double>{20, 2, 10, 4}));
    EXPECT_EQ(y, (std::vector<double>{-6, -2, 30, 40}));
    s_dotpmm_(x.data(), y.data(), &minus_one, &two, &two, nullptr, nullptr, &r);
    EXPECT_EQ(r, 0);
    // x' S y with S packed by rows: e_i' S e_i is element i(i+1)/2.
    const std::vector<double> s = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 1; i <= 4; i++) {
        std::vector<double> e(4, 0);
        e[i - 1] = 1;
        s_xsymm_(e.data(), e.data(), s.data(), &four, nullptr, &r);
        EXPECT_EQ(r, s[i * (i + 1) / 2 - 1]);
    }
    const std::vector<double> e1 = {1, 0, 0, 0}, e3 = {0, 0, 1, 0};
    s_xsymm_(e1.data(), e3.data(), s.data(), &four, nullptr, &r);
    EXPECT_EQ(r, 4);  // (3, 1) at 3 * 2 / 2 + 1
}

}  // namespace
