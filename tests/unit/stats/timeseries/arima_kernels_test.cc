// The ARIMA numerical library's by-reference helpers, the by-value vector
// routines, the filters and the Kalman steps, the polar form of roots, the
// guards of the band Cholesky factor, and the Kalman path's start past a
// missing conditioning value; every case worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine_fixture.h"
#include "stats/timeseries/arima.h"
#include "stats/timeseries/arima_entry.h"
#include "stats/timeseries/arima_utils.h"

namespace {

using kelb_test::error_of;

class ArimaKernels : public kelb_test::EngineTest {};

TEST_F(ArimaKernels, MatrixHelpers) {
    // diniti_ on 3 by 2: ones at (1,1) and (2,2) only.
    std::vector<double> a(6, 7.0);
    int32_t ld = 3, n = 2;
    diniti_(&ld, &n, a.data());
    EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 0, 1, 0}));

    // mulphi_ with p = 0 shifts each row right and clears column 1; with
    // phi = (0.5, 0.2) the new first column is A(i,1) 0.5 + A(i,2) 0.2.
    std::vector<double> m = {1, 2, 3, 4};  // [[1, 3], [2, 4]]
    int32_t two = 2, zero = 0;
    mulphi_(&two, &two, m.data(), &zero, nullptr);
    EXPECT_EQ(m, (std::vector<double>{0, 0, 1, 2}));
    m = {1, 2, 3, 4};
    const double phi[2] = {0.5, 0.2};
    mulphi_(&two, &two, m.data(), &two, phi);
    EXPECT_EQ(m, (std::vector<double>{1 * 0.5 + 3 * 0.2, 2 * 0.5 + 4 * 0.2, 1, 2}));

    // mulr_: the first q columns times theta.
    const double A[6] = {1, 2, 3, 4, 5, 6}, theta[2] = {1, -1};
    double out[2];
    int32_t q = 2;
    mulr_(&two, &two, A, &q, theta, out);
    EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{-2, -2}));

    const int32_t iv[3] = {3, -9, 4};
    int32_t three = 3, one = 1;
    EXPECT_EQ(iamax_(&three, iv), 9);
    EXPECT_EQ(iamax_(&one, iv), 3);
}

TEST_F(ArimaKernels, ByValueVectorRoutines) {
    EXPECT_EQ(max0(-3, 2), 2);
    EXPECT_EQ(min0(-3, 2), -3);
    // (1, -0.5) times (1, 0, 0, 0, -1).
    const double a[] = {1, -0.5}, b[] = {1, 0, 0, 0, -1};
    const double *c = m2poly(a, 2, b, 5);
    EXPECT_EQ(std::vector<double>(c, c + 6), (std::vector<double>{1, -0.5, 0, 0, -1, 0.5}));

    std::vector<double> x{1, 2, 4}, y{8, 8, 8};
    EXPECT_EQ(in_prod(x.data(), y.data(), 3), 56);
    EXPECT_EQ(in_prod(x.data(), y.data(), 0), 0);
    // Each routine with its result, applied in turn to a fresh y or v; the
    // second vector is the one changed, and a count of 0 changes nothing.
    const struct {
        const char *what;
        void (*two)(const double *, double *, int32_t);
        void (*one)(double *, int32_t, double);
        std::vector<double> want;
    } cases[] = {
        {"vecPvec", vecPvec, nullptr, {9, 10, 12}}, {"vecMvec", vecMvec, nullptr, {7, 6, 4}},
        {"vecTvec", vecTvec, nullptr, {8, 16, 32}}, {"vecDvec", vecDvec, nullptr, {8, 4, 2}},
        {"vecPa", nullptr, vecPa, {10, 10, 10}},    {"vecMa", nullptr, vecMa, {6, 6, 6}},
        {"vecTa", nullptr, vecTa, {16, 16, 16}},    {"vecDa", nullptr, vecDa, {4, 4, 4}},
        {"vec_a", nullptr, vec_a, {2, 2, 2}},
    };
    for (const auto &k : cases) {
        std::vector<double> v{8, 8, 8};
        if (k.two) k.two(x.data(), v.data(), 3); else k.one(v.data(), 3, 2);
        EXPECT_EQ(v, k.want) << k.what;
        std::vector<double> w{8, 8, 8};
        if (k.two) k.two(x.data(), w.data(), 0); else k.one(w.data(), -1, 2);
        EXPECT_EQ(w, (std::vector<double>{8, 8, 8})) << k.what << " with no elements";
    }

    std::vector<double> out(4, -1);
    const double u[] = {1, 2}, t[] = {3, 5};
    out_prod(u, 2, t, 2, out.data());
    EXPECT_EQ(out, (std::vector<double>{3, 5, 6, 10}));
    out_prod(u, 2, t, 1, out.data());  // unequal lengths: left as it was
    EXPECT_EQ(out, (std::vector<double>{3, 5, 6, 10}));

    std::vector<double> r{1, 2, 3, 4, 5};
    nreverse(r.data(), 5);
    EXPECT_EQ(r, (std::vector<double>{5, 4, 3, 2, 1}));
    nreverse(r.data(), 2);
    EXPECT_EQ(r, (std::vector<double>{4, 5, 3, 2, 1}));

    // x'Ax reads only the lower positions i*n + j, j <= i: 99 above is ignored.
    const double A[] = {2, 99, 1, 3}, z[] = {1, 2};
    EXPECT_EQ(quad_norm_sym(A, z, 2), 2 + 4 * 3 + 2 * 1 * 1 * 2);
}

TEST_F(ArimaKernels, FiltersUseTheStoredPolynomials) {
    // AR polynomial 1 - 0.5 B, one difference 1 - B.
    double ar[] = {1, -0.5}, ma[] = {1}, diff[] = {1, -1};
    arimamod mod{ar, 2, ma, 1, diff, 2};
    const double x[] = {1, 3, 6, 10};
    std::vector<double> o(3, 0);
    ar_filt(x, 4, &mod, o.data());
    EXPECT_EQ(o, (std::vector<double>{2.5, 4.5, 7}));
    std::fill(o.begin(), o.end(), 0);
    diff_filt(x, 4, &mod, o.data());
    EXPECT_EQ(o, (std::vector<double>{2, 3, 4}));
    // The product 1 - 1.5 B + 0.5 B^2: x(t) - 1.5 x(t-1) + 0.5 x(t-2).
    std::vector<double> p(2, 0);
    ar_diff_filt(x, 4, &mod, p.data());
    EXPECT_EQ(p, (std::vector<double>{2, 2.5}));
}

TEST_F(ArimaKernels, KalmanStepsTakeEveryArgumentByAddress) {
    // AR(1) with phi 0.5 and MA weight 0.4: r = 2, q1 = 2, state (x, 0.4 e).
    const int32_t p = 1, q1 = 2, r = 2, n = 3, ncol = 0, flag1 = 1;
    const double phi[] = {0.5}, m[] = {1, 0.4}, x[] = {2, 1, 0}, scale = 2;
    std::vector<double> S(2, -1), P(4, -1), w(2);
    condinit_(&p, phi, &q1, m, &n, x, nullptr, &scale, &r, &r, &ncol, S.data(), P.data());
    EXPECT_EQ(S, (std::vector<double>{2, 0}));
    EXPECT_EQ(P, (std::vector<double>{0, 0, 0, 2 * (0.4 * 0.4)}));
    predst_(&r, S.data(), &p, phi);
    EXPECT_EQ(S, (std::vector<double>{1, 0}));
    // With flag 1: P := T P T' + m m' for T = [[0.5, 1], [0, 0]].
    const double one = 1;
    predcov_(&r, &r, P.data(), &p, phi, &q1, m, &one, &flag1, w.data());
    EXPECT_NEAR(P[0], 0.32 + 1, 1e-15);
    EXPECT_NEAR(P[2], 0.4, 1e-15);
    EXPECT_EQ(P[1], P[2]);
    EXPECT_NEAR(P[3], 0.16, 1e-15);
    // The update after observing 1.5: the first element becomes the value.
    const double sd = std::sqrt(P[0]), e[] = {(1.5 - S[0]) / sd};
    const int32_t flag0 = 0;
    kalup_(&r, &ncol, S.data(), P.data(), e, &sd, &flag0, w.data());
    EXPECT_NEAR(S[0], 1.5, 1e-15);
    EXPECT_EQ(P[0], 0);
    EXPECT_EQ(P[1], 0);
}

TEST_F(ArimaKernels, PolarForm) {
    struct row {
        double x, y, modulus, angle;
    } rows[] = {
        {0, -2, 2, 270}, {-1, 0, 1, 180}, {-1, 1, std::sqrt(2.0), 135},
        {-1, -1, std::sqrt(2.0), -135}, {0, 3, 3, 90}, {2, 0, 2, 0},
    };
    std::vector<double> re, im;
    for (const row &r : rows) {
        re.push_back(r.x);
        im.push_back(r.y);
    }
    const int32_t n = static_cast<int32_t>(re.size()), forward = 1, back = 0;
    polarc_(re.data(), im.data(), &n, &forward);
    for (int32_t k = 0; k < n; k++) {
        EXPECT_NEAR(re[k], rows[k].modulus, 1e-15) << k;
        EXPECT_NEAR(im[k], rows[k].angle, 1e-12) << k;
    }
    // Back to Cartesian form, every element.
    polarc_(re.data(), im.data(), &n, &back);
    for (int32_t k = 0; k < n; k++) {
        EXPECT_NEAR(re[k], rows[k].x, 1e-14) << k;
        EXPECT_NEAR(im[k], rows[k].y, 1e-14) << k;
    }
}

TEST_F(ArimaKernels, InversePolynomialWritesOnlyTheWeightsAskedFor) {
    // 1/(1 - 0.5 B - 0.2 B^2): 0.5, 0.45, 0.325, 0.2525; with m = 1 only
    // psi(1) is written even though n = 2.
    const double a[2] = {0.5, 0.2};
    double psi[4] = {9, 9, 9, 9};
    int32_t n = 2, m = 4;
    invpoly_(a, &n, psi, &m, nullptr);
    EXPECT_NEAR(psi[1], 0.45, 1e-15);
    EXPECT_NEAR(psi[2], 0.325, 1e-15);
    EXPECT_NEAR(psi[3], 0.2525, 1e-15);
    double one[2] = {9, 9};
    m = 1;
    invpoly_(a, &n, one, &m, nullptr);
    EXPECT_EQ(one[0], 0.5);
    EXPECT_EQ(one[1], 9);
}

// The criterion of x under one MA(1) model by the band path.
std::string band_error(evaluator_record *ev, double theta) {
    std::vector<double> x = {0.3, -1.2, 0.8, 0.1, 1.5, -0.4}, resid(6);
    std::vector<int32_t> orders = {0, 0, 1}, periods = {1};
    std::vector<double> coef = {theta};
    int32_t n = 6, nreg = 0, ncomp = 1, method = 0, want = 0, used = 0, cond = 0, qr = 0;
    double missing = -1e300, m2 = 0, s2 = 0;
    return error_of(ev, [&] {
        S_arimalik(x.data(), &n, nullptr, &nreg, orders.data(), &ncomp, periods.data(), coef.data(),
                   &method, &missing, &want, &m2, nullptr, resid.data(), &s2, &used, &cond, &qr);
    });
}

TEST_F(ArimaKernels, BandFactorRefusesABadPivot) {
    // A NaN coefficient used to come back as a NaN criterion.
    EXPECT_EQ(band_error(ev, std::numeric_limits<double>::quiet_NaN()),
              "pivot 1 of the band Cholesky factor is not positive: the moving-average polynomial "
              "is not invertible");
    // A unit root is still a definite band matrix of finite order.
    EXPECT_EQ(band_error(ev, 1.0), "(no error)");
}

TEST_F(ArimaKernels, FilterStartsAfterAMissingConditioningValue) {
    // AR(1) with phi 0.5: x(1) is missing, so the state starts from x(2)
    // and the first prediction is 0.5 x(2); the conditioning is 2.
    const double na = -1e300;
    std::vector<double> x = {na, 2.0, 4.0, 1.0, 3.0, 5.0};
    std::vector<int32_t> orders = {1, 0, 0}, periods = {1};
    std::vector<double> coef = {0.5}, pred(6), pv(6), filt(6), fv(6);
    int32_t n = 6, ncomp = 1, used = 0, cond = 0;
    double m2 = 0, s2 = 0, missing = na;
    S_arimaflt(x.data(), &n, orders.data(), &ncomp, periods.data(), coef.data(), &missing, &m2, &s2,
               &used, &cond, pred.data(), pv.data(), filt.data(), fv.data());
    EXPECT_EQ(cond, 2);
    EXPECT_EQ(used, 4);
    for (int t = 0; t < 2; t++) EXPECT_EQ(pred[t], na) << t;
    EXPECT_EQ(std::vector<double>(pred.begin() + 2, pred.end()), (std::vector<double>{1.0, 2.0, 0.5, 1.5}));
    EXPECT_EQ(std::vector<double>(pv.begin() + 2, pv.end()), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_NEAR(s2, (9 + 1 + 6.25 + 12.25) / 4, 1e-15);

    // No run of observed conditioning values: nothing is used.
    std::vector<double> y = {na, 1.0, na, 2.0};
    n = 4;
    orders = {2, 0, 0};
    coef = {0.5, 0.1};
    S_arimaflt(y.data(), &n, orders.data(), &ncomp, periods.data(), coef.data(), &missing, &m2, &s2,
               &used, &cond, pred.data(), pv.data(), filt.data(), fv.data());
    EXPECT_EQ(used, 0);
    EXPECT_EQ(cond, 4);
}

}  // namespace
