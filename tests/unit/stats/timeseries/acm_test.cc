// The ACM filter and smoother: with a psi that never bounds, against the
// Kalman filter and smoother of golden/acm.txt (golden/make_acm.py,
// statsmodels) to single precision; an outlier beyond b ignored; the psi
// kernels and the packed storage by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/timeseries/acm.h"

namespace {

// Checks the robust filter, its smoother and its two-pass average against stored reference series,
// then the psi functions and matrix helpers against small hand-worked cases. The reference reader
// turns each line of the golden file into a key and its numbers, looking under KELB_SOURCE_DIR or,
// without it, the current directory. One filter run fills arrays of states and packed covariances
// per time point; the extraction and smoothing calls read those same arrays, so the filter has to
// come first. Everything is passed by address, with sizes fixed by a state of order 2.
std::map<std::string, std::vector<double>> golden() {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/acm.txt");
    std::map<std::string, std::vector<double>> g;
    std::string line, key, tok;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls >> key;
        while (ls >> tok) g[key].push_back(std::strtod(tok.c_str(), nullptr));
    }
    return g;
}

std::vector<float> floats(const std::vector<double> &v) { return std::vector<float>(v.begin(), v.end()); }

// One filter run over y; the saved output for the extraction and smoother.
struct run {
    // A symmetric p by p matrix packs into p(p+1)/2 numbers, so order 2 needs ld = 3; xhats holds
    // 2 floats per time point, phat and mhat 3 each.
    int32_t n, p = 2, ld = 3;
    std::vector<float> m, work, pf, xpred, xfilt, phim, xhats, phat, mhat;
    run(std::vector<float> &y, const std::vector<float> &phi, const std::vector<float> &p0, float s2,
        float v0, float a, float b)
        : n(static_cast<int32_t>(y.size())), m(4), work(4), pf(4), xpred(2), xfilt(2), phim(4),
          xhats(2 * y.size()), phat(3 * y.size()), mhat(3 * y.size()) {
        // Selects psi type 1, the one that falls back to zero beyond b; the Kernels test works its
        // values out.
        int32_t weight = 1;
        acmflt_(y.data(), &n, phi.data(), &p, &ld, p0.data(), &s2, &v0, &a, &b, &weight, m.data(),
                work.data(), pf.data(), xpred.data(), xfilt.data(), phim.data(), xhats.data(),
                phat.data(), mhat.data());
    }
};

TEST(Acm, UnboundedPsiIsTheKalmanFilterAndSmoother) {
    auto g = golden();
    std::vector<float> y = floats(g["y"]), phi = floats(g["phi"]), p0 = floats(g["P0"]);
    const float s2 = static_cast<float>(g["s2"][0]), v0 = static_cast<float>(g["v0"][0]);
    // With a at a million the scaled residuals stay in the part where psi(u) = u and its slope is
    // 1, so no observation is downweighted and the linear Kalman results apply.
    run r(y, phi, p0, s2, v0, 1e6f, 2e6f);
    std::vector<float> values(r.n), sds(r.n);
    int32_t zero = 0, one = 1;
    acmfsv_(r.xhats.data(), &r.p, &r.n, r.phat.data(), r.mhat.data(), &r.ld, &v0, &zero, &zero,
            values.data(), sds.data());
    for (int32_t t = 0; t < r.n; t++) {
        EXPECT_NEAR(values[t], g["filt"][t], 1e-5) << t;
        EXPECT_NEAR(sds[t], g["filtsd"][t], 1e-5) << t;
    }
    // Scratch space for the smoother: 4 is p * p and 2 is p. The same values and sds are passed
    // again below, so the filter comparisons must be finished before this call.
    std::vector<float> rm(4), za(4), zb(4), rminv(4), pm(4), pn(4), xhatn(2), zv(2), zw(2);
    std::vector<double> xqr(16), sum(2), alpha(2), yy(2);
    std::vector<int32_t> pivot(2);
    // Starts at a value other than 0, so the assertion passes only if the routine itself reports
    // success.
    int32_t status = -1;
    acmsmo_(r.phim.data(), &r.p, r.xhats.data(), &r.n, r.phat.data(), r.mhat.data(), &r.ld, &one,
            rm.data(), za.data(), zb.data(), rminv.data(), pm.data(), pn.data(), xhatn.data(), zv.data(),
            zw.data(), xqr.data(), pivot.data(), sum.data(), alpha.data(), yy.data(), &status,
            values.data(), sds.data());
    ASSERT_EQ(status, 0);
    // The tolerance is ten times wider than for the filter.
    for (int32_t t = 0; t < r.n; t++) {
        EXPECT_NEAR(values[t], g["smooth"][t], 1e-4) << t;
        EXPECT_NEAR(sds[t], g["smoothsd"][t], 1e-4) << t;
    }
}

// The forward-backward average: every variance floored at v0 before the two
// passes are combined by their precisions; at an ignored outlier the two
// prediction variances exceed the floor.  y is left as it was given.
TEST(Acm, ForwardBackwardAverage) {
    auto g = golden();
    std::vector<float> phi = floats(g["phi"]), p0 = floats(g["P0"]);
    const float s2 = static_cast<float>(g["s2"][0]), v0 = static_cast<float>(g["v0"][0]);
    struct pass {
        const char *series, *values, *sds;
        // The thresholds differ by series: y never reaches a, while y2 has finite ones.
        float a, b;
    } passes[] = {{"y", "ave", "avesd", 1e6f, 2e6f}, {"y2", "ave2", "avesd2", 20.0f, 30.0f}};
    for (const pass &c : passes) {
        std::vector<float> y = floats(g[c.series]);
        // The routine receives a writable pointer to y, so a copy is kept to show that the series
        // is unchanged, bit for bit, on return.
        const std::vector<float> given = y;
        int32_t n = static_cast<int32_t>(y.size()), p = 2, ld = 3, weight = 1;
        std::vector<float> m(4), work(4), pf(4), xpred(2), xfilt(2), phim(4), xhats(2 * n), phat(3 * n),
            mhat(3 * n), values(n), sds(n);
        acmave_(y.data(), &n, phi.data(), &p, &ld, p0.data(), &s2, &v0, &c.a, &c.b, &weight, m.data(),
                work.data(), pf.data(), xpred.data(), xfilt.data(), phim.data(), xhats.data(), phat.data(),
                mhat.data(), values.data(), sds.data());
        EXPECT_EQ(y, given) << c.series;
        for (int32_t t = 0; t < n; t++) {
            EXPECT_NEAR(values[t], g[c.values][t], 1e-5) << c.series << " " << t;
            EXPECT_NEAR(sds[t], g[c.sds][t], 1e-5) << c.series << " " << t;
        }
    }
}

TEST(Acm, AGrossOutlierIsIgnored) {
    // The second coefficient is 0, so the predicted first state element is just half the previous
    // one; 40 then lies far more than b = 3 prediction deviations away, where psi is 0.
    std::vector<float> y = {0.5f, -0.2f, 40.0f, 0.1f}, phi = {0.5f, 0.0f}, p0 = {1, 0, 0, 1};
    run r(y, phi, p0, 1.0f, 0.1f, 2.0f, 3.0f);
    // At t = 3 the state is the prediction and P the prediction covariance.
    EXPECT_FLOAT_EQ(r.xhats[2 * 2], 0.5f * r.xhats[2 * 1]);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(r.phat[2 * 3 + k], r.mhat[2 * 3 + k]);
}

TEST(Acm, Kernels) {
    // For a = 2, b = 3, type 1 at u = 2.5 is on the descending piece: a(b - u)/(b - a) = 2 * 0.5 =
    // 1, with slope -a/(b - a) = -2. Type 3 at u = 3 fits u(1 - r)^2 with r = (3/6)^2 = 0.25,
    // giving 3 * 0.5625, and slope (1 - r)(1 - 5r) = 0.75 * (1 - 1.25). The negative inputs check
    // that psi is odd while its slope is even.
    struct row {
        float u;
        int32_t type;
        float psi, prime;
    } rows[] = {
        {1.0f, 1, 1.0f, 1.0f},   {2.5f, 1, 1.0f, -2.0f}, {-2.5f, 1, -1.0f, -2.0f},
        {4.0f, 1, 0.0f, 0.0f},   {7.0f, 2, 6.0f, 0.0f},  {-1.0f, 2, -1.0f, 1.0f},
        {3.0f, 3, 3.0f * 0.5625f, 0.75f * (1 - 1.25f)}, {7.0f, 3, 0.0f, 0.0f}, {5.0f, 4, 5.0f, 0.0f},
    };
    const float a = 2, b = 3;
    for (const row &r : rows) {
        EXPECT_FLOAT_EQ(psi_(&r.u, &a, &b, &r.type), r.psi) << r.u << " " << r.type;
        EXPECT_FLOAT_EQ(psiprm_(&r.u, &a, &b, &r.type), r.prime) << r.u << " " << r.type;
    }
    float s[9] = {1, 2, 4, 2, 3, 5, 4, 5, 6}, packed[6], back[9];
    int32_t n = 3;
    putsym_(s, &n, packed);
    // The diagonal 1, 3, 6 comes first, then the off-diagonal elements (2,1), (3,1), (3,2). For
    // order 2 this puts the two variances at 0 and 1 and the covariance at 2.
    EXPECT_EQ(std::vector<float>(packed, packed + 6), (std::vector<float>{1, 3, 6, 2, 4, 5}));
    getsym_(back, &n, packed);
    EXPECT_EQ(std::vector<float>(back, back + 9), std::vector<float>(s, s + 9));

    // The determinant is 4 * 3 - 1 * 2 = 10, so the inverse is 3, -1, -2, 4 over 10 in the same
    // storage order.
    float m[4] = {4, 1, 2, 3}, inv[4];
    int32_t two = 2, piv[2], status = -1, zero = 0;
    double dwork[4], d1[2], d2[2], de[2];
    ihouse_(m, &two, dwork, piv, d1, d2, de, &status, inv);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(inv[0], 0.3f, 1e-6);
    EXPECT_NEAR(inv[1], -0.1f, 1e-6);
    EXPECT_NEAR(inv[2], -0.2f, 1e-6);
    EXPECT_NEAR(inv[3], 0.4f, 1e-6);
    // A column of zeros is refused before any reflection, and the inverse
    // is left as it was.
    float sing[4] = {1, 2, 0, 0}, kept[4] = {inv[0], inv[1], inv[2], inv[3]};
    ihouse_(sing, &two, dwork, piv, d1, d2, de, &status, inv);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::vector<float>(inv, inv + 4), std::vector<float>(kept, kept + 4));
    // An order of 0 has its own code, -1, distinct from the 1 given for a singular matrix.
    ihouse_(sing, &zero, dwork, piv, d1, d2, de, &status, inv);
    EXPECT_EQ(status, -1);
}

}  // namespace
