// The fit of fractional noise without truncation against the exact
// maximum-likelihood d of golden/fracdiff_fit.txt (golden/make_fracdiff_fit.py:
// dense exact likelihood, GLS mean, profiled variance); the set-up's
// tolerances and term count; the short workspace; an ARMA(1) part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/fracdiff_covariance.h"
#include "stats/timeseries/fracdiff_fit.h"
#include "stats/timeseries/timeseries_state.h"

namespace {

class FracdiffFit : public kelb_test::LayerTest {
  protected:
    void TearDown() override {
        timeseries_st().fracdiff = fracdiff_common{};
        LayerTest::TearDown();
    }
};

struct fit {
    double d = 0.2, loglik = 0, tol = 0;
    std::vector<double> ar, ma, w;
    int32_t info = -1, nterm;
    fit(const std::vector<float> &x, int32_t p, int32_t q, int32_t terms, long lenw = 0, double dlo = 0,
        double dhi = 0.5, double start = 0.2)
        : d(start), ar(p, 0.0), ma(q, 0.0), nterm(terms) {
        const int32_t n = static_cast<int32_t>(x.size());
        const long need = (p + q) + 3L * n + 2L * std::max<int32_t>(terms, 100) + 50L * n * (p + q + 1) + 100;
        w.assign(lenw ? lenw : need, 0.0);
        const int32_t length = static_cast<int32_t>(w.size()), div = 1;
        const double dlim[2] = {dlo, dhi}, eps = std::numeric_limits<double>::epsilon(),
                     lo = std::numeric_limits<double>::min(), hi = std::numeric_limits<double>::max();
        fracdf_(x.data(), &n, &nterm, &p, &q, &tol, dlim, &loglik, &d, ar.data(), ma.data(), w.data(), &length,
                &eps, &lo, &hi, &div, &info);
    }
};

std::vector<std::pair<double, std::vector<float>>> series() {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/fracdiff_fit.txt");
    std::vector<std::pair<double, std::vector<float>>> out;
    std::string line, key, k2;
    while (std::getline(in, line)) {
        if (line.rfind("lik", 0) == 0) break;
        std::istringstream head(line);
        double d, estimate;
        head >> key >> d >> k2 >> estimate;
        std::getline(in, line);
        std::istringstream xs(line);
        xs >> key;
        std::vector<float> x;
        double v;
        while (xs >> v) x.push_back(static_cast<float>(v));
        out.push_back({estimate, x});
    }
    return out;
}

TEST_F(FracdiffFit, ExactLikelihoodEstimateOfFractionalNoise) {
    auto cases = series();
    ASSERT_EQ(cases.size(), 3u);
    for (auto &[estimate, x] : cases) {
        fit f(x, 0, 0, 400);
        EXPECT_EQ(f.info, 0);
        EXPECT_NEAR(f.d, estimate, 5e-4);
        EXPECT_EQ(timeseries_st().fracdiff.lm_info, -1);
        EXPECT_NEAR(f.tol, std::pow(0x1p-52, 0.25), 1e-12);
    }
    // The search stays within its interval.
    fit narrow(cases[0].second, 0, 0, 400, 0, 0.2, 0.3);
    EXPECT_GE(narrow.d, 0.2);
    EXPECT_LE(narrow.d, 0.2 + 1e-3);
}

TEST_F(FracdiffFit, SetUpAndShortWorkspace) {
    auto cases = series();
    const std::vector<float> &x = cases[1].second;
    fit f(x, 0, 0, 0);
    EXPECT_EQ(f.nterm, 100);
    // A workspace two short of what is needed: status 1, nothing else done.
    fracdiff_common probe;
    {
        fit sized(x, 1, 1, 100);
        probe = timeseries_st().fracdiff;
    }
    fit short_one(x, 1, 1, 100, probe.lenw_needed - 3);
    EXPECT_EQ(short_one.info, 1);
    EXPECT_EQ(short_one.d, 0.2);
}

// Starting at d = 0.5 the filter meets gamma(0): the fit stops with status
// 2 and the outputs that say so.
TEST_F(FracdiffFit, AGammaErrorStopsTheFit) {
    auto cases = series();
    fit f(cases[0].second, 1, 0, 100, 0, 0, 1, 0.5);
    EXPECT_EQ(f.info, 2);
    EXPECT_EQ(f.d, std::numeric_limits<double>::max());
    EXPECT_EQ(f.ar[0], std::numeric_limits<double>::max());
    EXPECT_FALSE(timeseries_st().fracdiff.busy);
}

// The row for d by second differences: forward at 0.05, central at 0.25,
// backward at 0.45, against the exact likelihood at the same points.
TEST_F(FracdiffFit, SecondDifferencesInD) {
    auto cases = series();
    const std::vector<float> &x = cases[0].second;
    fit f(x, 0, 0, 400);
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/fracdiff_fit.txt");
    std::string line, key;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.rfind("lik", 0) != 0) continue;
        std::istringstream ls(line);
        double d, f0, f1, f2;
        ls >> key >> d >> f0 >> f1 >> f2;
        const int32_t n = static_cast<int32_t>(x.size()), zero = 0, div = 1;
        const double eps = std::numeric_limits<double>::epsilon(), lo = std::numeric_limits<double>::min(),
                     hi = std::numeric_limits<double>::max();
        fdcom_(&n, &f.nterm, &zero, &zero, &f0, &eps, &lo, &hi, &div);
        double delta = 0.1, hd = 0;
        hesdpq_(x.data(), &d, &delta, &hd, f.w.data());
        const double want = d == 0.25 ? (f1 + f2 - 2 * f0) / 0.01 : (f0 - 2 * f1 + f2) / 0.01;
        EXPECT_NEAR(hd, want, 1e-7 * std::fabs(want)) << d;
        rows++;
    }
    EXPECT_EQ(rows, 3);
}

// Restoring a problem sets the record whether or not a fit ran before;
// the routines that then read a workspace refuse one the record does not
// fit.
TEST_F(FracdiffFit, RestoringNeedsNoFit) {
    const int32_t n = 120, nterm = 100, p = 1, q = 2, div = 1;
    const double loglik = -3.5, eps = std::numeric_limits<double>::epsilon(),
                 lo = std::numeric_limits<double>::min(), hi = std::numeric_limits<double>::max();
    EXPECT_EQ(kelb_test::error_of(ev, [&] { fdcom_(&n, &nterm, &p, &q, &loglik, &eps, &lo, &hi, &div); }),
              "(no error)");
    const fracdiff_common &c = timeseries_st().fracdiff;
    EXPECT_EQ(c.n_obs, n);
    EXPECT_EQ(c.n_ar, p);
    EXPECT_EQ(c.n_ma, q);
    EXPECT_EQ(c.n_par, p + q + 1);
    EXPECT_EQ(c.loglik, loglik);
    std::vector<double> h(16), w(10);
    const int32_t ldh = 4;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { fdhpq_(h.data(), &ldh, w.data()); }),
              "fdhpq: the workspace of the fit does not hold this model");
}

TEST_F(FracdiffFit, ArmaPartAtTheReturnedD) {
    auto cases = series();
    fit f(cases[0].second, 1, 0, 100);
    EXPECT_TRUE(f.info == 0 || f.info == 5) << f.info;
    EXPECT_LT(std::fabs(f.ar[0]), 0.5);
    // The coefficients, likelihood and workspace belong to the returned d.
    EXPECT_EQ(timeseries_st().fracdiff.last_d, f.d);
    EXPECT_EQ(f.ar[0], f.w[0]);
}

}  // namespace
