// The ARIMA numerical library's by-reference helpers, the by-value vector
// routines, the filters and the Kalman steps, the polar form of roots, the
// guards of the band Cholesky factor, the Kalman path's start past a
// missing conditioning value, and the entries of the Kalman path, the band
// path and the stationary start called on their own; every case worked by
// hand or from closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/arima.h"
#include "stats/timeseries/arima_entry.h"
#include "stats/timeseries/arima_utils.h"

namespace {

using kelb_test::error_of;

class ArimaKernels : public kelb_test::LayerTest {};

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

TEST_F(ArimaKernels, KalmanPathEntries) {
    // kalpr against the dense T P T' + scale m m' for AR(2) phi (0.6, -0.2)
    // and MA weights (1, 0.3, 0.1): r = 3, T(i,1) = phi(i), T(i,i+1) = 1.
    const int32_t r = 3, p = 2, q1 = 3, ncol = 1;
    const double phi[] = {0.6, -0.2}, m[] = {1, 0.3, 0.1}, scale = 2;
    const double P0[9] = {1.0, 0.2, 0.1, 0.2, 0.8, 0.05, 0.1, 0.05, 0.5};
    const double T[9] = {0.6, -0.2, 0, 1, 0, 0, 0, 1, 0};  // column-major
    double want[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double v = scale * m[i] * m[j];
            for (int k = 0; k < 3; k++)
                for (int l = 0; l < 3; l++) v += T[i + 3 * k] * P0[k + 3 * l] * T[j + 3 * l];
            want[i + 3 * j] = v;
        }
    std::vector<double> P(P0, P0 + 9), S = {1, 2, 3, -1, 0.5, 4}, pred(2), w(3);
    double F = 0;
    kalpr(r, ncol, p, phi, q1, m, 0.25, S.data(), P.data(), scale, 1, pred.data(), &F, w.data());
    for (int k = 0; k < 9; k++) EXPECT_NEAR(P[k], want[k], 1e-15) << k;
    EXPECT_NEAR(F, want[0] + 0.25, 1e-15);  // obsvar added
    // Each column moved on: (2 + 0.6, 3 - 0.2, 0) and (0.5 - 0.6, 4 + 0.2, 0).
    EXPECT_NEAR(pred[0], 2.6, 1e-15);
    EXPECT_NEAR(pred[1], -0.1, 1e-15);
    EXPECT_NEAR(S[1], 2.8, 1e-15);
    EXPECT_EQ(S[2], 0);

    // arima_kal on AR(1) phi 0.5 over (1, 2, 0.5, NA, 1) from start 1: the
    // errors of t = 1, 2 are x(t) - 0.5 x(t-1) with variance 1; after the
    // gap the prediction is 0.25 x(2) with variance 1 + 0.25.
    const double na = -99, x[] = {1, 2, 0.5, na, 1}, ph[] = {0.5}, one[] = {1};
    std::vector<double> S1(1), P1(1), out(3), pr(5), pv(5), fl(5), fv(5);
    arima_flt_store store{pr.data(), pv.data(), fl.data(), fv.data()};
    const double logdet = arima_kal(1, 1, ph, 1, one, S1.data(), P1.data(), 0.0, 5, x, 0, nullptr, 3,
                                    out.data(), &store, 1, na, 1);
    EXPECT_NEAR(logdet, std::log(1.25), 1e-15);
    EXPECT_NEAR(out[0], 1.5, 1e-15);
    EXPECT_NEAR(out[1], -0.5, 1e-15);
    EXPECT_NEAR(out[2], (1 - 0.125) / std::sqrt(1.25), 1e-15);
    EXPECT_EQ(pr[0], na);  // the conditioning value
    // At the gap the filtered value is the prediction; at an observed value
    // it is the observation with variance 0.
    EXPECT_EQ(fl[3], pr[3]);
    EXPECT_EQ(fv[3], pv[3]);
    EXPECT_NEAR(pv[4], 1.25, 1e-15);
    EXPECT_EQ(fl[4], 1);
    EXPECT_EQ(fv[4], 0);

    // The same series through the record: arima_cond_miss in its work block.
    double ar[] = {1, -0.5}, ma[] = {1}, diff[] = {1};
    arimamod mod{ar, 2, ma, 1, diff, 1};
    std::vector<double> xs(x, x + 5);
    arima_series ser{xs.data(), 5, na};
    arima_reg reg{nullptr, 0, 5};
    arima a{&mod, &ser, &reg, 1};
    arima_cond c{};
    int32_t n_cond = 0;
    arima_cond_miss(&a, &c, nullptr, 0, arima_c_miss_alloc(&a), &n_cond);
    EXPECT_EQ(n_cond, 1);
    ASSERT_EQ(c.n_used, 3);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(c.resid[k], out[k], 1e-15) << k;
    EXPECT_NEAR(c.logdet, logdet, 1e-15);
}

TEST_F(ArimaKernels, BandPathEntries) {
    // MA(1) with theta 0.6 (polynomial 1 - 0.6 B): the band holds 1.36 on
    // the diagonal and -0.6 below it from row 1 on.
    double ar[] = {1}, ma[] = {1, -0.6}, diff[] = {1};
    arimamod mod{ar, 1, ma, 2, diff, 1};
    const int32_t N = 5;
    std::vector<double> band(2 * N, 0);
    bldmacov(&mod, band.data(), N);
    for (int i = 0; i < N; i++) {
        EXPECT_NEAR(band[2 * i + 1], 1.36, 1e-15) << i;
        EXPECT_EQ(band[2 * i], i == 0 ? 0 : -0.6) << i;
    }
    // ma_like: the log determinant of the tridiagonal covariance is
    // log((1 - theta^(2(N+1))) / (1 - theta^2)); and for N = 2 the whitened
    // values give y' inverse(Sigma) y with Sigma = [[1.36, -0.6], [-0.6, 1.36]].
    std::vector<double> y = {1, 2, 0, -1, 0.5}, b2(2 * N, 0);
    const double det = (1 - std::pow(0.6, 2 * (N + 1))) / (1 - 0.36);
    EXPECT_NEAR(ma_like(y.data(), N, 0, &mod, b2.data(), 0), std::log(det), 1e-14);
    std::vector<double> y2 = {1, 2}, b3(4, 0);
    const double ld2 = ma_like(y2.data(), 2, 0, &mod, b3.data(), 0);
    const double d2 = 1.36 * 1.36 - 0.36;
    EXPECT_NEAR(ld2, std::log(d2), 1e-15);
    EXPECT_NEAR(y2[0] * y2[0] + y2[1] * y2[1], (1.36 * 1 + 1.36 * 4 + 2 * 0.6 * 2) / d2, 1e-14);
    // skip 1 leaves out the first row of the log determinant: 2 log L(1,1).
    std::vector<double> y3 = {1, 2}, b4(4, 0);
    EXPECT_NEAR(ma_like(y3.data(), 2, 0, &mod, b4.data(), 1), std::log(d2 / 1.36), 1e-15);

    // arima_cond_no_miss with AR(1) 0.5 and n_cond = p + 3: the first three
    // filtered values are dropped, the rest are x(t) - 0.5 x(t-1).
    double ar1[] = {1, -0.5}, ma1[] = {1};
    arimamod m1{ar1, 2, ma1, 1, diff, 1};
    std::vector<double> xs = {1, 3, 2, 4, 6, 5};
    arima_series ser{xs.data(), 6, -1e300};
    arima_reg reg{nullptr, 0, 6};
    arima a{&m1, &ser, &reg, 0};
    arima_cond c{};
    int32_t n_cond = 4;
    arima_cond_no_miss(&a, &c, arima_c_no_miss_alloc(&a), &n_cond);
    EXPECT_EQ(n_cond, 4);
    ASSERT_EQ(c.n_used, 2);
    EXPECT_EQ(c.resid[0], 6 - 2);
    EXPECT_EQ(c.resid[1], 5 - 3);
    EXPECT_EQ(c.logdet, 0);
}

TEST_F(ArimaKernels, StationaryStartEntries) {
    // ARMA(1,1) x(t) = 0.5 x(t-1) + e(t) + 0.4 e(t-1) (polynomials 1 - 0.5 B
    // and 1 + 0.4 B): psi = (1, 0.9); gamma(0) = (1 + 2 phi m + m^2) / (1 -
    // phi^2), gamma(1) = (1 + phi m)(phi + m) / (1 - phi^2).
    double ar[] = {1, -0.5}, ma[] = {1, 0.4}, diff[] = {1};
    arimamod mod{ar, 2, ma, 2, diff, 1};
    const double *psi = cross_cov_arma(&mod);
    EXPECT_EQ(psi[0], 1);
    EXPECT_NEAR(psi[1], 0.9, 1e-15);
    const double *g = cov_arma(&mod, psi);
    EXPECT_NEAR(g[0], (1 + 0.4 + 0.16) / 0.75, 1e-14);
    EXPECT_NEAR(g[1], 1.2 * 0.9 / 0.75, 1e-14);
    // v = (x(t-1), e(t), e(t-1)): M = [[g0, 0, psi0], [0, 1, 0], [psi0, 0, 1]].
    const double *M = arma_cov_mat(&mod, psi, g);
    const double wantM[9] = {g[0], 0, 1, 0, 1, 0, 1, 0, 1};
    for (int k = 0; k < 9; k++) EXPECT_EQ(M[k], wantM[k]) << k;
    // The state (x(t), 0.4 e(t)) = B v with B = [[0.5, 1, 0.4], [0, 0.4, 0]].
    const double *B = arma_coef_mat(&mod);
    const double wantB[6] = {0.5, 0, 1, 0.4, 0.4, 0};
    for (int k = 0; k < 6; k++) EXPECT_EQ(B[k], wantB[k]) << k;
    // C(1,1) is gamma(0); C(2,2) = 0.16; C(1,2) = E[x(t) 0.4 e(t)] = 0.4.
    const double *C = cov_arma_state(&mod);
    EXPECT_NEAR(C[0], g[0], 1e-14);
    EXPECT_NEAR(C[1], 0.4, 1e-15);
    EXPECT_NEAR(C[2], 0.4, 1e-15);
    EXPECT_NEAR(C[3], 0.16, 1e-15);
    // muvphi_ is the transition with its arguments in another order.
    std::vector<double> a = {1, 2}, b = {1, 2};
    const int32_t p = 1, r = 2;
    const double phi[] = {0.5};
    muvphi_(&p, phi, &r, a.data());
    predst_(&r, b.data(), &p, phi);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, (std::vector<double>{2.5, 0}));
}

}  // namespace
