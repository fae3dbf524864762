// The fractional differencing filter without truncation against the exact
// treatment of fractional noise in golden/fracdiff_filter.txt
// (golden/make_fracdiff_filter.py: GLS mean, Cholesky innovations, log
// determinant); its truncated tail beside the exact part; the gamma error
// at d = 0.5; the ARMA residuals by hand and their Jacobian against central
// differences; the workspace layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/fracdiff_filter.h"
#include "stats/timeseries/timeseries_state.h"

namespace {

class Fracdiff : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        timeseries_st().fracdiff = fracdiff_common{};
    }
    void TearDown() override {
        timeseries_st().fracdiff = fracdiff_common{};
        LayerTest::TearDown();
    }
};

struct filtered {
    std::vector<double> y, pred, mcoef, pvar, phi, piw;
    double slogv = 0;
};

filtered run_filter(const std::vector<float> &x, double d, int32_t terms, int32_t arma = 0) {
    fracdiff_common &c = timeseries_st().fracdiff;
    c.n_obs = static_cast<int32_t>(x.size()), c.n_terms = terms, c.n_arma = arma;
    const size_t n = x.size(), m = std::max<size_t>(terms, 2);
    filtered f{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(m),
               std::vector<double>(m), std::vector<double>(m)};
    fdfilt_(x.data(), &d, f.y.data(), &f.slogv, f.pred.data(), f.mcoef.data(), f.pvar.data(), f.phi.data(),
            f.piw.data());
    return f;
}

TEST_F(Fracdiff, FilterIsTheExactTreatmentOfFractionalNoise) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/fracdiff_filter.txt");
    std::string line, key;
    std::getline(in, line);
    std::istringstream xs(line);
    xs >> key;
    std::vector<float> x;
    double v;
    while (xs >> v) x.push_back(static_cast<float>(v));
    ASSERT_EQ(x.size(), 60u);
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string kd, kmu, ks;
        double d, mu, slogv;
        head >> kd >> d >> kmu >> mu >> ks >> slogv;
        std::getline(in, line);
        std::istringstream ys(line);
        ys >> key;
        std::vector<double> want;
        while (ys >> v) want.push_back(v);
        filtered f = run_filter(x, d, 100);
        EXPECT_NEAR(timeseries_st().fracdiff.mu_hat, mu, 1e-12) << d;
        EXPECT_NEAR(f.slogv, slogv, 1e-11) << d;
        for (size_t t = 0; t < x.size(); t++) EXPECT_NEAR(f.y[t], want[t], 1e-10) << d << " " << t;
        cases++;
    }
    EXPECT_EQ(cases, 4);
    EXPECT_EQ(timeseries_st().fracdiff.err_gamma, 0);

    // Truncated after 30 terms: the first 30 errors are the exact ones
    // (up to the mean), the rest close to them.
    filtered exact = run_filter(x, 0.2, 100), cut = run_filter(x, 0.2, 30);
    for (int t = 0; t < 30; t++) EXPECT_NEAR(cut.pred[t], exact.pred[t], 1e-12) << t;
    for (int t = 30; t < 60; t++) EXPECT_NEAR(cut.y[t], exact.y[t], 0.05) << t;

    // With ARMA terms the errors are centred.
    filtered centred = run_filter(x, 0.2, 100, 1);
    double sum = 0;
    for (double e : centred.y) sum += e;
    EXPECT_NEAR(sum, 0, 1e-12);
}

TEST_F(Fracdiff, AGammaErrorStopsTheFilter) {
    std::vector<float> x = {1, 2, 3, 4};
    filtered f = run_filter(x, 0.5, 100);
    EXPECT_EQ(timeseries_st().fracdiff.err_gamma, 11);  // gamma(1 - 2d) = gamma(0)
    EXPECT_EQ(f.slogv, 0);
}

TEST_F(Fracdiff, ResidualsAndJacobian) {
    fracdiff_common &c = timeseries_st().fracdiff;
    fracdiff_layout(c, 4, 100, 1, 1);
    c.big = 1e300;
    const double y[] = {1, 2, 3, 4};
    double beta[] = {0.3, 0.5}, a[3], jac[6];  // theta, then phi
    const int32_t ld = 3;
    int32_t one = 1, two = 2, zero = 0;
    ajqp_(beta, a, jac, &ld, &one, y);
    EXPECT_DOUBLE_EQ(a[0], 1.5);
    EXPECT_DOUBLE_EQ(a[1], 2.45);
    EXPECT_DOUBLE_EQ(a[2], 3.235);
    ajqp_(beta, a, jac, &ld, &two, y);
    for (int m = 0; m < 2; m++) {
        double up[2] = {beta[0], beta[1]}, down[2] = {beta[0], beta[1]}, au[3], ad[3];
        const double h = 1e-6;
        up[m] += h, down[m] -= h;
        ajqp_(up, au, jac + 6, &ld, &one, y);  // jac + 6 is never written on a residual pass
        ajqp_(down, ad, jac + 6, &ld, &one, y);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(jac[i + 3 * m], (au[i] - ad[i]) / (2 * h), 1e-8) << m << i;
    }
    EXPECT_EQ(jac[0], 0);  // theta's column is zero in its first row
    EXPECT_EQ(c.n_resid_calls, 5);
    EXPECT_EQ(c.n_jac_calls, 1);
    double before = a[0];
    ajqp_(beta, a, jac, &ld, &zero, y);
    EXPECT_EQ(a[0], before);

    // A residual beyond big is stored as big, and the next ones use it.
    c.big = 1;
    ajqp_(beta, a, jac, &ld, &one, y);
    EXPECT_EQ(a[0], 1);
    EXPECT_DOUBLE_EQ(a[1], 1);  // 3 - 1 + 0.3 = 2.3, capped
}

TEST_F(Fracdiff, WorkspaceLayout) {
    fracdiff_common c;
    fracdiff_layout(c, 100, 30, 2, 1);
    EXPECT_EQ(c.n_resid, 98);
    EXPECT_EQ(c.off_y, 4);
    EXPECT_EQ(c.off_resid, 104);
    EXPECT_EQ(c.off_phi, 204);
    EXPECT_EQ(c.off_pvar, 234);
    EXPECT_EQ(c.off_jac, 203);
    EXPECT_EQ(c.off_ipvt, 203 + 294);
    EXPECT_EQ(c.off_wa4, 203 + 294 + 4 + 5 * 3);  // ipvt, then diag, qtf, wa1 .. wa3
    EXPECT_EQ(c.lenw_needed, std::max(234 + 30, c.off_wa4 + 99));
}

}  // namespace
