// The ARIMA entries against golden/arima.txt (golden/make_arima.py: numpy,
// statsmodels SARIMAX, scipy lfilter): the criterion and regression at fixed
// coefficients under both methods, filter predictions with missing values,
// simulation from given innovations; and the polynomial, transformation and
// stationary-covariance cases worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/arima.h"
#include "stats/timeseries/arima_entry.h"
#include "stats/timeseries/arima_utils.h"

namespace {

using kelb_test::error_of;

class Arima : public kelb_test::LayerTest {};

// One block of the golden file: its kind, name and keyed lines.
struct block {
    // The kind decides which test reads the block: case, filter or sim. The name only labels
    // failures.
    std::string kind, name;
    // Each key holds the numbers of one line, and a key with nothing after it maps to an empty
    // vector. The tests look keys up with at(), so a key absent from a block throws instead of
    // reading as zero.
    std::map<std::string, std::vector<double>> v;
    std::vector<int32_t> ints(const std::string &k) const {
        std::vector<int32_t> out;
        for (double d : v.at(k)) out.push_back(static_cast<int32_t>(d));
        return out;
    }
};

// Parses the file afresh on each call. A header line starts a new block, keyed lines fill it and
// "end" stores it, so a block without its "end" line is dropped. KELB_SOURCE_DIR gives the root of
// the tree, with the current directory as fallback. A file that cannot be opened yields no blocks.
std::vector<block> golden() {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/arima.txt");
    std::vector<block> out;
    std::string line;
    block b;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "case" || key == "filter" || key == "sim") {
            b = block{key, "", {}};
            ls >> b.name;
        } else if (key == "end") {
            out.push_back(b);
        } else {
            // Values are read as words and converted one by one, because extracting a double from
            // a stream does not accept "nan", which marks a missing value.
            std::vector<double> vals;
            std::string tok;
            while (ls >> tok) vals.push_back(tok == "nan" ? NAN : std::strtod(tok.c_str(), nullptr));
            b.v[key] = vals;
        }
    }
    return out;
}

// Evaluates each case once at its given coefficients, with no optimisation, so a mismatch points
// at the criterion or the regression and not at a search.
TEST_F(Arima, CriterionAtFixedCoefficients) {
    int cases = 0;
    for (const block &b : golden()) {
        if (b.kind != "case") continue;
        cases++;
        std::vector<double> x = b.v.at("x"), coef = b.v.at("coef");
        std::vector<int32_t> orders = b.ints("orders"), periods = b.ints("periods");
        int32_t n = static_cast<int32_t>(x.size()), nreg = static_cast<int32_t>(b.v.at("nreg")[0]);
        // The xreg key is looked up only when there are regressors, so a block without them may
        // omit it.
        std::vector<double> xreg = nreg ? b.v.at("xreg") : std::vector<double>{};
        int32_t ncomp = static_cast<int32_t>(periods.size()), method = static_cast<int32_t>(b.v.at("method")[0]);
        // qr starts at -1, a value that fails the check for 0 below, so the call has to write the
        // flag itself.
        int32_t want = 1, n_used = 0, n_cond = static_cast<int32_t>(b.v.at("ncond")[0]), qr = -1;
        double missing = -1e300, m2ll = 0, sigma2 = 0;
        std::vector<double> beta(nreg), resid(n);
        S_arimalik(x.data(), &n, xreg.data(), &nreg, orders.data(), &ncomp, periods.data(), coef.data(),
                   &method, &missing, &want, &m2ll, beta.data(), resid.data(), &sigma2, &n_used, &n_cond,
                   &qr);
        // The tolerance is relative for large criteria and absolute for small ones: a value of 250
        // allows 2.5e-8, a value of 0.3 allows 1e-10.
        const double want_m2 = b.v.at("m2loglik")[0];
        EXPECT_NEAR(m2ll, want_m2, 1e-10 * std::max(1.0, std::fabs(want_m2))) << b.name;
        EXPECT_NEAR(sigma2, b.v.at("sigma2")[0], 1e-10) << b.name;
        EXPECT_EQ(qr, 0) << b.name;
        for (int32_t j = 0; j < nreg; j++) EXPECT_NEAR(beta[j], b.v.at("beta")[j], 1e-9) << b.name;
        // The variance must be the mean square of the residuals that count. Summing from index 0
        // to n_used also requires those residuals to sit at the front of resid.
        double ss = 0;
        for (int32_t i = 0; i < n_used; i++) ss += resid[i] * resid[i];
        EXPECT_NEAR(ss / n_used, sigma2, 1e-12) << b.name;
    }
    // Guards against a golden file that was not found or was cut short, where the loop would
    // compare too little and still pass.
    EXPECT_EQ(cases, 14);
}

TEST_F(Arima, FilterWithMissingValues) {
    for (const block &b : golden()) {
        if (b.kind != "filter") continue;
        std::vector<double> x = b.v.at("x"), coef = b.v.at("coef");
        std::vector<int32_t> orders = b.ints("orders"), periods = b.ints("periods");
        int32_t n = static_cast<int32_t>(x.size()), ncomp = 1, n_used = 0, n_cond = 0;
        // The marker stands for NA; a NaN observation is missing too.
        double missing = -1e300, m2ll = 0, sigma2 = 0;
        std::vector<double> y = x;
        // Of the NaN observations, those at even positions become the marker and those at odd
        // positions stay NaN, so the filter has to recognise both forms.
        for (size_t i = 0; i < y.size(); i += 2)
            if (std::isnan(y[i])) y[i] = missing;
        std::vector<double> pred(n), var(n), filt(n), fvar(n);
        S_arimaflt(y.data(), &n, orders.data(), &ncomp, periods.data(), coef.data(), &missing, &m2ll,
                   &sigma2, &n_used, &n_cond, pred.data(), var.data(), filt.data(), fvar.data());
        // n_cond is read after the call. Past those leading places, the filter blocks are expected
        // to have four missing observations each, and these do not count as used.
        EXPECT_EQ(n_used, n - n_cond - 4) << b.name;
        for (int32_t t = n_cond; t < n; t++) {
            EXPECT_NEAR(pred[t], b.v.at("pred")[t], 1e-10) << b.name << " " << t;
            EXPECT_NEAR(var[t], b.v.at("var")[t], 1e-10) << b.name << " " << t;
            // With nothing observed there is no update, so the filtered value and variance must
            // equal the predicted ones exactly.
            if (std::isnan(x[t])) {
                EXPECT_EQ(filt[t], pred[t]);
                EXPECT_EQ(fvar[t], var[t]);
            } else {
                // The model has no measurement noise: once a value is observed the filter returns
                // it, with variance zero up to rounding.
                EXPECT_NEAR(filt[t], x[t], 1e-12);
                EXPECT_NEAR(fvar[t], 0, 1e-12);
            }
        }
        // The leading conditioning places have no prediction and carry the marker instead.
        for (int32_t t = 0; t < n_cond; t++) EXPECT_EQ(pred[t], missing);
    }
}

TEST_F(Arima, SimulationOfDifferencedModels) {
    for (const block &b : golden()) {
        if (b.kind != "sim") continue;
        std::vector<double> start = b.v.at("start"), innov = b.v.at("innov"), coef = b.v.at("coef");
        std::vector<int32_t> orders = b.ints("orders"), periods = b.ints("periods");
        int32_t ns = static_cast<int32_t>(start.size()), n = static_cast<int32_t>(innov.size());
        int32_t ncomp = static_cast<int32_t>(periods.size());
        std::vector<double> out(n);
        S_arimasim(start.data(), &ns, innov.data(), &n, orders.data(), &ncomp, periods.data(), coef.data(),
                   out.data());
        // The tolerance grows with the simulated value, since differenced models sum their past
        // and can move far from zero, carrying rounding error along.
        for (int32_t t = 0; t < n; t++)
            EXPECT_NEAR(out[t], b.v.at("out")[t], 1e-12 * std::max(1.0, std::fabs(out[t]))) << b.name << t;
    }
}

// Polynomials are stored by ascending lag with the leading 1 included, and coefficients enter with
// a minus sign. In the third row (1 - 0.5B)(1 - 0.25B^12) gives -0.5 at lag 1, -0.25 at lag 12 and
// the cross term 0.125 at lag 13. In the last row differencing twice gives 1 - 2B + B^2.
TEST_F(Arima, ModelPolynomials) {
    struct row {
        std::vector<int32_t> orders, periods;
        std::vector<double> coef;
        std::vector<double> ar, ma, diff;
    } rows[] = {
        {{}, {}, {}, {1}, {1}, {1}},
        {{1, 1, 1}, {12}, {0.5, 0.25}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.5},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.25}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}},
        {{1, 0, 0, 1, 0, 0}, {1, 12}, {0.5, 0.25},
         {1, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.25, 0.125}, {1}, {1}},
        {{0, 2, 0, 0, 0, 2}, {1, 1}, {0.1, 0.2}, {1}, {1, -0.1, -0.2}, {1, -2, 1}},
    };
    for (const row &r : rows) {
        arimamod mod{};
        arimamod_bld(&mod, r.orders.data(), static_cast<int32_t>(r.periods.size()), r.periods.data(),
                     r.coef.data());
        EXPECT_EQ(std::vector<double>(mod.ar, mod.ar + mod.n_ar), r.ar);
        EXPECT_EQ(std::vector<double>(mod.ma, mod.ma + mod.n_ma), r.ma);
        EXPECT_EQ(std::vector<double>(mod.diff, mod.diff + mod.n_diff), r.diff);
    }
    // The messages count orders and components from 1, so the -1 at index 1 is reported as order 2
    // of component 1.
    int32_t bad[3] = {1, -1, 0}, period = 1, zero = 0, good[3] = {1, 0, 0};
    double c[1] = {0.5};
    arimamod mod{};
    EXPECT_EQ(error_of(ev, [&] { arimamod_bld(&mod, bad, 1, &period, c); }),
              "order 2 of component 1 is negative");
    EXPECT_EQ(error_of(ev, [&] { arimamod_bld(&mod, good, 1, &zero, c); }),
              "the period of component 1 must be at least 1");
}

TEST_F(Arima, CoefficientTransformation) {
    // Two components: AR(2) then MA(1); AR(60) exercises a part longer than
    // any fixed scratch.
    std::vector<int32_t> orders = {2, 0, 0, 0, 0, 1};
    int32_t ncomp = 2, result = -1, unused = 0;
    std::vector<double> coef = {0.5, 0.2, 0.3}, u(3), back(3);
    // Direction flags: -1 maps coefficients to the transformed scale, 1 maps them back and 0
    // copies them unchanged.
    std::vector<int32_t> to = {-1, -1, -1, -1}, from = {1, 1, 1, 1}, copy = {0, 0, 0, 0};
    S_arima_trans(orders.data(), &ncomp, &unused, to.data(), coef.data(), u.data(), &result);
    EXPECT_EQ(result, 0);
    // A part with a single coefficient c maps to log((1 + c)/(1 - c)), so 0.3 becomes about 0.619.
    // It lands at index 2, after the two AR coefficients of the first component.
    EXPECT_NEAR(u[2], std::log(1.3 / 0.7), 1e-15);
    S_arima_trans(orders.data(), &ncomp, &unused, from.data(), u.data(), back.data(), &result);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], coef[i], 1e-14);
    S_arima_trans(orders.data(), &ncomp, &unused, copy.data(), coef.data(), back.data(), &result);
    EXPECT_EQ(back, coef);

    // A coefficient of exactly 1 lies on the boundary, where log(2/0) has no finite value, so the
    // call must report it through result.
    std::vector<double> one = {1.0}, o(1);
    std::vector<int32_t> o1 = {1, 0, 0};
    int32_t nc1 = 1;
    S_arima_trans(o1.data(), &nc1, &unused, to.data(), one.data(), o.data(), &result);
    EXPECT_EQ(result, 1);

    // The round trip starts on the transformed side: sixty values of 0.1 become coefficients and
    // must come back with status 0. The tolerance is wider than for the short parts because
    // rounding builds up over sixty orders.
    std::vector<int32_t> o60 = {60, 0, 0};
    std::vector<double> big(60), bu(60, 0.1), bc(60), bb(60);
    S_arima_trans(o60.data(), &nc1, &unused, from.data(), bu.data(), bc.data(), &result);
    S_arima_trans(o60.data(), &nc1, &unused, to.data(), bc.data(), big.data(), &result);
    EXPECT_EQ(result, 0);
    for (int i = 0; i < 60; i++) EXPECT_NEAR(big[i], 0.1, 1e-9);
}

// The innovation variance is taken as 1. For the AR(1), C = 1/(1 - 0.25) = 4/3. For the MA(1), the
// state is x and -0.4e, so its variances are 1 + 0.16 and 0.16 and its covariance is -0.4.
TEST_F(Arima, StationaryStateCovariance) {
    struct row {
        std::vector<int32_t> orders;
        std::vector<double> coef;
        std::vector<double> cov;
    } rows[] = {
        {{1, 0, 0}, {0.5}, {1 / 0.75}},
        {{0, 0, 1}, {0.4}, {1.16, -0.4, -0.4, 0.16}},
    };
    for (const row &r : rows) {
        arimamod mod{};
        int32_t period = 1;
        arimamod_bld(&mod, r.orders.data(), 1, &period, r.coef.data());
        const double *c = cov_arma_state(&mod);
        for (size_t i = 0; i < r.cov.size(); i++) EXPECT_NEAR(c[i], r.cov[i], 1e-14);
    }
    // A non-stationary AR start is an error naming the failing minor.
    std::vector<int32_t> orders = {1, 0, 0};
    std::vector<double> coef = {1.0}, start = {1.0}, innov = {0, 0}, out(2);
    int32_t ns = 1, n = 2, ncomp = 1, period = 1;
    // With phi = 1 the variance 1/(1 - phi^2) does not exist. Only the first 16 characters are
    // compared, which leaves the rest of the message free.
    EXPECT_EQ(error_of(ev, [&] {
                  S_arimasim(start.data(), &ns, innov.data(), &n, orders.data(), &ncomp, &period,
                             coef.data(), out.data());
              }).substr(0, 16),
              "Condition number");
    // AR(1) from its stationary start: the first value is phi sqrt(C) z.
    coef = {0.5};
    S_arimasim(start.data(), &ns, innov.data(), &n, orders.data(), &ncomp, &period, coef.data(),
               out.data());
    // Both innovations are zero, so the start alone drives the series: 0.5 * 1.1547 = 0.5774, then
    // half of that at the second step.
    EXPECT_NEAR(out[0], 0.5 * std::sqrt(1 / 0.75), 1e-15);
    EXPECT_NEAR(out[1], 0.25 * std::sqrt(1 / 0.75), 1e-15);
}

}  // namespace

namespace {

TEST_F(Arima, SingularRegressionIsFlagged) {
    // Two equal regressors: rounding leaves a tiny diagonal of R, not
    // an exact zero, which must still count as singular.  A method other than 0
    // and 1 is an error.
    std::vector<double> x = {1.0, 2.5, 0.3, 1.7, 2.2, 0.9, 1.4, 3.1}, X(16);
    // X is held by columns, entries 0 to 7 for the first regressor and 8 to 15 for the second, so
    // the matrix has rank one.
    for (int i = 0; i < 8; i++) {
        X[i] = 0.1 * (i + 1);
        X[8 + i] = X[i];
    }
    std::vector<int32_t> orders = {1, 0, 0}, periods = {1};
    std::vector<double> coef = {0.3}, beta(2), resid(8);
    int32_t n = 8, nreg = 2, ncomp = 1, method = 0, want = 0, used = 0, cond = 0, qr = -1;
    double missing = -1e300, m2 = 0, s2 = 0;
    S_arimalik(x.data(), &n, X.data(), &nreg, orders.data(), &ncomp, periods.data(), coef.data(), &method,
               &missing, &want, &m2, beta.data(), resid.data(), &s2, &used, &cond, &qr);
    EXPECT_EQ(qr, 1);
    method = 2;
    EXPECT_EQ(error_of(ev, [&] {
                  S_arimalik(x.data(), &n, X.data(), &nreg, orders.data(), &ncomp, periods.data(),
                             coef.data(), &method, &missing, &want, &m2, beta.data(), resid.data(), &s2,
                             &used, &cond, &qr);
              }),
              "Unknown fitting method 2");
}

}  // namespace

namespace {

// Each row gives the state size n, the AR and MA weights and the expected covariance. With n = 1
// and phi = 0.5 the powers sum as 1 + 0.25 + 0.0625 + ... = 4/3. With phi = 1 the sum diverges:
// ier must be 1, and the empty cov means no entries are compared.
TEST_F(Arima, StateCovarianceByTransitionPowers) {
    const double t = 0.4, phi1 = 0.6;
    struct row {
        int32_t n, p, q;
        std::vector<double> phi, theta, cov;
        int32_t ier;
    } rows[] = {
        {1, 1, 1, {0.5}, {1}, {4.0 / 3}, 0},
        {2, 1, 1, {0.5, 0}, {1, 0}, {4.0 / 3, 0, 0, 0}, 0},
        {2, 0, 2, {0, 0}, {1, -t}, {1 + t * t, -t, -t, t * t}, 0},
        // ARMA(1,1): Var x = (1 + t^2 - 2 phi t)/(1 - phi^2), Cov(x, -t e) = -t.
        {2, 1, 2, {phi1, 0}, {1, -t}, {(1 + t * t - 2 * phi1 * t) / (1 - phi1 * phi1), -t, -t, t * t}, 0},
        {1, 1, 1, {1}, {1}, {}, 1},
        // q beyond n: the weights are taken as zero-padded to n.
        {1, 1, 5, {0.5}, {1}, {4.0 / 3}, 0},
    };
    for (const row &r : rows) {
        std::vector<double> c(r.n * r.n), w1(r.n * r.n), w2(r.n * r.n), work(2 * r.n);
        int32_t ier = -1;
        icov_(c.data(), &r.n, r.phi.data(), &r.p, r.theta.data(), &r.q, w1.data(), w2.data(), work.data(),
              &ier);
        EXPECT_EQ(ier, r.ier);
        for (size_t i = 0; i < r.cov.size(); i++) EXPECT_NEAR(c[i], r.cov[i], 1e-14) << r.n << " " << i;
    }
    // The covariance that starts a simulation agrees with the closed form.
    arimamod mod{};
    int32_t orders[3] = {1, 0, 1}, period = 1;
    // AR coefficients come before MA ones. The MA coefficient is given as +0.4 here, while the
    // weights in the table above already carry the minus sign.
    double coef[2] = {phi1, t};
    arimamod_bld(&mod, orders, 1, &period, coef);
    const double *c = cov_arma_state(&mod);
    // With phi1 = 0.6 and t = 0.4 this is (1 + 0.16 - 0.48)/0.64 = 1.0625.
    EXPECT_NEAR(c[0], (1 + t * t - 2 * phi1 * t) / (1 - phi1 * phi1), 1e-14);
    EXPECT_NEAR(c[1], -t, 1e-14);
    EXPECT_NEAR(c[3], t * t, 1e-14);

    double a[1] = {0.5}, psi[3];
    int32_t n = 1, m = 3;
    // Expands 1/(1 - 0.5B) to three terms, leaving out the leading 1. Powers of one half are exact
    // in binary, so the comparison needs no tolerance.
    invpoly_(a, &n, psi, &m, nullptr);
    EXPECT_EQ(std::vector<double>(psi, psi + 3), (std::vector<double>{0.5, 0.25, 0.125}));
}

}  // namespace
