// The factor-analysis routines at their edges: the fixed messages, the
// start taken as given, the sweep counts of the rotations, zero rows under
// normalisation and the transformation the oblique rotation keeps.  The
// fitted values themselves are checked against statsmodels in
// tests/S/stats/robust/factanal.S.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"
#include "layer_fixture.h"
#include "stats/robust/factor_analysis.h"

namespace {

using kelb_test::error_of;

class FactorAnalysis : public kelb_test::LayerTest {};

// The 3-variable correlation matrix with r = 0.5 everywhere, inverted and packed.
std::vector<double> equicorrelated_inverse() {
    // inverse of (1 - r) I + r J with r = 0.5: (I - r J/(1 + 2r)) / (1 - r) = 2 I - J/2
    const double a = 1.5, b = -0.5;
    return {a, b, b, a, b, a};
}

struct fit_out {
    std::vector<double> s, values, vectors;
    double fmin = 0;
    std::vector<int32_t> iter;
};

fit_out fit(std::vector<double> c, int32_t p, int32_t k, std::vector<double> starts, int32_t maxit) {
    fit_out o{std::vector<double>(p), std::vector<double>(p), std::vector<double>(p * p), 0, {maxit, 10, 5}};
    std::vector<int32_t> ifail(p);
    std::vector<double> bounds;
    for (int i = 0; i < p; i++) bounds.insert(bounds.end(), {std::sqrt(0.005), 1.0});
    const int32_t nstart = static_cast<int32_t>(starts.size() / p);
    const double tol[4] = {0, 0.001, 1e-12, 1e-14};
    S_factor_mle(c.data(), &p, &k, o.s.data(), o.values.data(), o.vectors.data(), ifail.data(), starts.data(),
                 &o.fmin, bounds.data(), &nstart, o.iter.data(), tol);
    return o;
}

TEST_F(FactorAnalysis, OneFactorOfEquicorrelatedVariables) {
    // Exact fit: loadings sqrt(0.5), uniquenesses 0.5, f = 0.  The second
    // start is the better one and is taken even though it lies outside the
    // bounds (judged inside them).
    fit_out o = fit(equicorrelated_inverse(), 3, 1, {0.2, 0.2, 0.2, 0.7, 0.7, 1.5}, 100);
    for (double s : o.s) EXPECT_NEAR(s * s, 0.5, 1e-8);
    EXPECT_NEAR(o.fmin, 0, 1e-12);
    EXPECT_LT(o.iter[0], 100);
    // A = psi^(1/2) C psi^(1/2): eigenvalues 0.25 (the factor) and 1, 1.
    EXPECT_NEAR(o.values[0], 0.25, 1e-8);
    EXPECT_NEAR(o.values[2], 1, 1e-8);
    // No iteration: the chosen start comes back as it was given.
    fit_out none = fit(equicorrelated_inverse(), 3, 1, {0.2, 0.2, 0.2, 0.7, 0.7, 1.5}, 0);
    EXPECT_EQ(none.s, (std::vector<double>{0.7, 0.7, 1.5}));
    EXPECT_EQ(none.iter[0], 0);
}

TEST_F(FactorAnalysis, BadInputIsAnErrorBeforeAnyEigenCall) {
    EXPECT_EQ(error_of(ev, [&] { fit(equicorrelated_inverse(), 3, 3, {0.5, 0.5, 0.5}, 10); }),
              "S_factor_mle: 3 factors need more than 3 variables");
    EXPECT_EQ(error_of(ev, [&] { fit(equicorrelated_inverse(), 3, 0, {0.5, 0.5, 0.5}, 10); }),
              "S_factor_mle: 0 factors need more than 3 variables");
    std::vector<double> c = equicorrelated_inverse();
    c[4] = dNaN;
    EXPECT_EQ(error_of(ev, [&] { fit(c, 3, 1, {0.5, 0.5, 0.5}, 10); }),
              "S_factor_mle: the inverse covariance has a value that is not finite");
    c[4] = dPosInf;
    EXPECT_EQ(error_of(ev, [&] { fit(c, 3, 1, {0.5, 0.5, 0.5}, 10); }),
              "S_factor_mle: the inverse covariance has a value that is not finite");
}

TEST_F(FactorAnalysis, OrthomaxSweepsAndZeroRows) {
    struct { int32_t k, maxit, normalize, sweeps; } cases[] = {
        {2, 0, 0, 1},   // maxit 0: exactly one sweep
        {1, 50, 0, 1},  // no pairs: one sweep changes nothing
        {2, 50, 1, -1}, // converges; a zero row stays zero under normalisation
    };
    for (auto &c : cases) {
        std::vector<double> x = {0.8, 0.6, 0.0, 0.3, 0.2, 0.7, 0.0, 0.6};  // 4 by 2, row 3 zero
        const int32_t p = 4;
        const double gamma = 1, tol = 1e-12;
        int32_t maxit = c.maxit;
        std::vector<double> before = x;
        S_orthomax(&p, &c.k, x.data(), &gamma, &tol, &c.normalize, &maxit);
        if (c.sweeps >= 0) {
            EXPECT_EQ(maxit, c.sweeps) << c.k << " " << c.maxit;
        } else {
            EXPECT_LT(maxit, 50);
        }
        if (c.k == 1) {
            EXPECT_EQ(x, before);
        }
        EXPECT_EQ(x[2], 0);
        EXPECT_EQ(x[6], 0);
        // An orthogonal rotation keeps every row's length.
        for (int i = 0; i < p; i++) {
            double a = 0, b = 0;
            for (int j = 0; j < c.k; j++) {
                a += before[i + j * p] * before[i + j * p];
                b += x[i + j * p] * x[i + j * p];
            }
            EXPECT_NEAR(a, b, 1e-14);
        }
    }
}

TEST_F(FactorAnalysis, ObliqueRotationKeepsItsTransformation) {
    // Quartimin-like weights (0, 1, 0, -1) over 5 by 2 loadings: L ends as
    // L0 T, and the criterion does not grow.
    const int32_t p = 5, k = 2, normalize = 0;
    const std::vector<double> L0 = {0.7, 0.6, 0.5, 0.2, 0.1, 0.3, 0.2, 0.4, 0.7, 0.6};
    std::vector<double> L = L0, Phi = {1, 0, 0, 1}, T = {1, 0, 0, 1};
    const double w[4] = {0, 1, 0, -1}, tol = 1e-12;
    auto criterion = [&](const std::vector<double> &m) {
        double q = 0;
        for (int i = 0; i < p; i++) {
            double r = 0, s4 = 0;
            for (int j = 0; j < k; j++) {
                r += m[i + j * p] * m[i + j * p];
                s4 += std::pow(m[i + j * p], 4);
            }
            q += r * r - s4;
        }
        return q;
    };
    int32_t maxit = 200;
    S_crawFerg(&p, &k, L.data(), Phi.data(), T.data(), w, &tol, &normalize, &maxit);
    EXPECT_LT(maxit, 200);
    EXPECT_LE(criterion(L), criterion(L0) + 1e-12);
    for (int i = 0; i < p; i++)
        for (int j = 0; j < k; j++) {
            double v = 0;
            for (int m = 0; m < k; m++) v += L0[i + m * p] * T[m + j * k];
            EXPECT_NEAR(L[i + j * p], v, 1e-12);
        }
    EXPECT_EQ(Phi[1], Phi[2]);  // stays symmetric
    // One factor: no pairs, the counter stays 0.
    std::vector<double> one = {0.5, 0.4, 0.3, 0.2, 0.1}, phi1 = {1}, t1 = {1};
    const int32_t k1 = 1;
    maxit = 10;
    S_crawFerg(&p, &k1, one.data(), phi1.data(), t1.data(), w, &tol, &normalize, &maxit);
    EXPECT_EQ(maxit, 0);
}

}  // namespace
