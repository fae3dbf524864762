// The projection pursuit steps called by reference on their own: the
// argument and size checks, the starting loadings and the conjugate
// gradients against values worked out here, the tables, and the core fit
// run from its parts, which must give the model the regression entry gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/ppreg.h"
#include "stats/smooth/smooth_state.h"

namespace {

using fvec = std::vector<float>;

class PpregSteps : public kelb_test::LayerTest {};

TEST_F(PpregSteps, ArgumentAndSizeChecks) {
    const fvec w = {1, 2, 1, 1}, ww = {1, 1}, zero_ww = {0, 0}, neg_w = {1, -1, 1, 1};
    struct check_case {
        int32_t kind, m, mu, p, q, n;
        const fvec *w, *ww;
        int32_t flag;
    };
    const check_case cases[] = {
        {0, 2, 1, 3, 2, 4, &w, &ww, 0},      {0, 0, 1, 3, 2, 4, &w, &ww, 1},
        {0, 2, 3, 3, 2, 4, &w, &ww, 1},      {0, 2, 1, 0, 2, 4, &w, &ww, 1},
        {0, 2, 1, 3, 2, 4, &w, &zero_ww, 1}, {1, 2, 1, 3, 2, 4, &w, &zero_ww, 0},
        {0, 2, 1, 3, 2, 4, &neg_w, &ww, 1},
    };
    for (const auto &c : cases) {
        int32_t flag = -1;
        diagr_(&c.kind, &c.m, &c.mu, &c.p, &c.q, &c.n, c.w->data(), c.ww->data(), &flag);
        EXPECT_EQ(flag, c.flag) << "kind " << c.kind << " m " << c.m << " mu " << c.mu;
    }
    const int32_t sizes[][7] = {{10, 10, 5, 5, 3, 3, 0}, {9, 10, 5, 5, 3, 3, 1},
                                {10, 10, 5, 6, 3, 3, 1}, {10, 10, 5, 5, 2, 3, 1}};
    for (const auto &z : sizes) {
        int32_t flag = -1;
        chkmem_(&z[0], &z[1], &z[2], &z[3], &z[4], &z[5], &flag);
        EXPECT_EQ(flag, z[6]);
    }
    // Labels, priors (normalised in place) and costs.
    const fvec labels = {1, 2, 2, 3}, bad_labels = {1, 4, 2, 3};
    const fvec no_costs = {1e20f};
    fvec pri = {2, 1, 1};
    const int32_t q = 3, n = 4;
    int32_t flag = -1;
    diagc_(&q, &n, pri.data(), no_costs.data(), labels.data(), &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(pri, (fvec{0.5f, 0.25f, 0.25f}));
    diagc_(&q, &n, pri.data(), no_costs.data(), bad_labels.data(), &flag);
    EXPECT_EQ(flag, 1);
    const fvec costs = {0, 1, 1, 1, 0.5f, 1, 1, 1, 0};  // cst(2, 2) = 0.5
    diagc_(&q, &n, pri.data(), costs.data(), labels.data(), &flag);
    EXPECT_EQ(flag, 1);
}

// Term 2 of three responses: the sums of the earlier loadings' sizes,
// reflected, then made orthogonal to term 1 in the ww metric.
TEST_F(PpregSteps, StartingLoadings) {
    smooth_st().pp.bigval = 1e20f;  // the weight floor of the flatness test
    const int32_t q = 3, two = 2;
    const fvec ww = {1, 2, 0.5f};
    fvec b = {1, -2, 4, 0, 0, 0};
    newb_(&two, &q, ww.data(), b.data());
    double s[3] = {1, 2, 4}, t = 7;
    double bl[3];
    for (int i = 0; i < 3; i++) bl[i] = ww[i] * (t - s[i]);
    double su = 0, uu = 0;
    for (int i = 0; i < 3; i++) {
        su += ww[i] * bl[i] * b[i];
        uu += ww[i] * b[i] * b[i];
    }
    for (int i = 0; i < 3; i++) EXPECT_NEAR(b[3 + i], bl[i] - su / std::sqrt(uu) * b[i], 1e-5) << i;
    const int32_t one = 1;
    newb_(&one, &q, ww.data(), b.data());
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 3);
}

// A 3 by 3 positive definite system solved exactly (p steps of conjugate
// gradients); the answer here is by Cramer's rule.
TEST_F(PpregSteps, ConjugateGradients) {
    const double G[3][3] = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
    const double c[3] = {1, 2, 3};
    std::vector<double> packed;
    for (int k = 0; k < 3; k++)
        for (int i = 0; i <= k; i++) packed.push_back(G[i][k]);
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double D = det(G);
    std::vector<double> x(3), work(12);
    const int32_t p = 3, passes = 5;
    const double tol = 1e-12;
    ppconjg_(&p, packed.data(), c, x.data(), &tol, &passes, work.data());
    for (int j = 0; j < 3; j++) {
        double m[3][3];
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 3; k++) m[i][k] = k == j ? c[i] : G[i][k];
        EXPECT_NEAR(x[j], det(m) / D, 1e-10) << j;
    }
}

TEST_F(PpregSteps, TermTables) {
    const int32_t lm = 2, n = 4;
    fvec f = {10, 20, 30, 40, 1, 2, 3, 4}, t = {0.3f, -1, 2, 0.1f, 5, 6, 7, 4};
    fvec scratch(2 * n);
    fsort_(&lm, &n, f.data(), t.data(), scratch.data());
    EXPECT_EQ(t, (fvec{-1, 0.1f, 0.3f, 2, 4, 5, 6, 7}));
    EXPECT_EQ(f, (fvec{20, 40, 10, 30, 4, 1, 2, 3}));
}

// The regression entry is its checks followed by the core fit on the parts
// of smod and sp: calling the core on those parts gives the same model.
TEST_F(PpregSteps, CoreFitFromItsParts) {
    const int32_t m = 2, mu = 1, p = 2, q = 1, n = 30;
    fvec w(n, 1), x(p * n), y(n), ww = {1};
    for (int j = 0; j < n; j++) {
        x[p * j] = std::sin(0.7f * j);
        x[p * j + 1] = std::cos(1.3f * j);
        y[j] = (x[p * j] + x[p * j + 1]) * (x[p * j] + x[p * j + 1]) + 0.05f * (j % 3);
    }
    const int32_t nsmod = m * (p + q + 2 * n) + q + 7, nsp = (q + 15) * n + q + 3 * p,
                  ndp = p * (p + 1) / 2 + 6 * p;
    auto fit = [&](bool by_parts) {
        fvec smod(nsmod), sp(nsp), alpha(m * p * m), beta(m * q * m), esq(m), esqrsp(q * m);
        std::vector<double> dp(ndp);
        smartr_(&m, &mu, &p, &q, &n, w.data(), x.data(), y.data(), ww.data(), smod.data(), &nsmod,
                sp.data(), &nsp, dp.data(), &ndp, alpha.data(), &p, beta.data(), &q, esq.data(),
                esqrsp.data());
        if (by_parts) {
            // The same settings and limits as the entry left them.
            std::fill(smod.begin() + 4, smod.end(), 0.0f);
            std::fill(sp.begin(), sp.end(), 0.0f);
            std::fill(dp.begin(), dp.end(), 0.0);
            const int32_t kind = 0;
            float *a = &smod[q + 6], *b = a + p * m, *f = b + q * m, *t = f + n * m;
            const fvec none(1, 1e20f);
            smart1_(&kind, &m, &mu, &p, &q, &n, w.data(), x.data(), y.data(), ww.data(), &smod[5],
                    &smod[5 + q], a, b, f, t, t + n * m, sp.data(), &sp[q * n], &sp[(q + 15) * n],
                    &sp[(q + 15) * n + q], dp.data(), none.data(), none.data(), &smod[4],
                    alpha.data(), &p, beta.data(), &q, esq.data(), esqrsp.data());
        }
        return smod;
    };
    const fvec whole = fit(false), parts = fit(true);
    EXPECT_GE(whole[4], 1);
    for (int i = 0; i < nsmod; i++) EXPECT_EQ(whole[i], parts[i]) << i;
}

}  // namespace
