// The M-scale of MM regression against golden/make_mm_scale.py (the root
// of the scale equation by scipy's brentq), the median start, and the
// refusals: no degrees of freedom, a zero divisor, a collapsing scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_tables.h"
#include "stats/robust/mm_scale.h"

namespace {

struct scale_call {
    std::vector<double> rs, wgt, sw, sz;
    int32_t n, np = 0, itype = 1, isigma = 1, maxis = 1000, nit = -7, ipsi = 2;
    double sigmai = 1, tol = 1e-15, sigmaf = -3, c = 1.5476, b = 0.5, bet0 = 0.6745;
    explicit scale_call(std::vector<double> r)
        : rs(std::move(r)), wgt(rs.size(), 1), sw(rs.size()), sz(rs.size()), n(static_cast<int32_t>(rs.size())) {}
    void run() {
        s_rsigmm_(rs.data(), wgt.data(), &sigmai, &n, &np, &tol, &itype, &isigma, &maxis, &nit, &sigmaf, sw.data(),
                  sz.data(), &ipsi, &c, &b, &bet0);
    }
};

TEST(MmScale, RootOfTheScaleEquation) {
    const std::string path = kelb_test::golden_path("tests/unit/stats/robust/golden/mm_scale.txt");
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "golden table " << path << " cannot be read";
    std::string line;
    std::getline(in, line);
    std::istringstream rl(line);
    std::vector<double> r;
    for (double v; rl >> v;) r.push_back(v);
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        scale_call s(r);
        f >> s.ipsi >> s.c >> s.b >> s.np;
        double want;
        f >> want;
        s.sigmai = 1;
        s.run();
        EXPECT_NEAR(s.sigmaf, want, 1e-12 * want) << "family " << s.ipsi << " c " << s.c;
        EXPECT_GT(s.nit, 1);
        cases++;
    }
    EXPECT_EQ(cases, 3);
}

TEST(MmScale, WeightsMultiplyTheLoss) {
    // Weight 2 on a residual counts it twice; weight 0 leaves it out.
    scale_call w({-4, 1, 3, -2, 50});
    w.wgt = {2, 1, 1, 1, 0};
    w.itype = 2;
    w.n = 5;
    w.np = 1;
    w.run();
    scale_call r({-4, -4, 1, 3, -2});
    r.np = 1;
    r.run();
    EXPECT_NEAR(w.sigmaf, r.sigmaf, 1e-13 * r.sigmaf);
    EXPECT_EQ(w.sw[4], -1);
}

TEST(MmScale, MedianStartAndRefusals) {
    // The median start: of 4 values the 3rd smallest, over bet0.
    scale_call m({-4, 1, 3, -2});
    m.isigma = 2;
    m.run();
    EXPECT_DOUBLE_EQ(m.sigmaf, 3 / 0.6745);
    EXPECT_EQ(m.nit, -7);  // not set by the median start
    struct refusal {
        int32_t np, isigma;
        double bet0, b;
    };
    for (const auto &k : std::vector<refusal>{{4, 1, 0.6745, 0.5}, {5, 1, 0.6745, 0.5}, {0, 2, 0, 0.5}, {0, 1, 1, 0}}) {
        scale_call s({-4, 1, 3, -2});
        s.np = k.np;
        s.isigma = k.isigma;
        s.bet0 = k.bet0;
        s.b = k.b;
        s.run();
        EXPECT_EQ(s.nit, MM_SCALE_REFUSED) << k.np << " " << k.bet0 << " " << k.b;
        EXPECT_EQ(s.sigmaf, -3);
    }
    // All residuals zero: the scale collapses and sigmaf keeps its value.
    scale_call z({0, 0, 0, 0});
    z.run();
    EXPECT_EQ(z.sigmaf, -3);
    EXPECT_EQ(z.nit, 1);
    // maxis = 1 takes the first step; the convergence test is absolute below 1.
    scale_call one({-4, 1, 3, -2});
    one.maxis = 1;
    one.run();
    EXPECT_EQ(one.nit, 1);
    EXPECT_GT(one.sigmaf, 0);
    const double a = 0.5, b = 0.5 + 1e-9, tol = 1e-8, big = 1000, big2 = 1000 + 1e-6;
    EXPECT_EQ(s_isigmm_(&a, &b, &tol), 1);
    EXPECT_EQ(s_isigmm_(&big, &big2, &tol), 1);  // relative above 1
    const double tight = 1e-10;
    EXPECT_EQ(s_isigmm_(&big, &big2, &tight), 0);
}

}  // namespace
