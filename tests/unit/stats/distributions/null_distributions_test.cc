// The null distributions of the classic tests against independent reference
// values (golden/make_tests.py writes golden/tests.txt): noncentral chi-square
// and beta, the Kolmogorov-Smirnov distributions, rank-sum counts and
// signed-rank probabilities; and their bounds and edge values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/distributions/kernels.h"
#include "layer_fixture.h"

extern "C" {
// Runs C and Fortran style routines, which take each argument by pointer, against a table of
// reference values and then at their edges. Rows are read into golden records, evaluate picks the
// routine by the row's name and builds its work arrays, and GoldenValues judges the result by a
// tolerance for that name. The noncentral routines need starting terms from the central kernels,
// which two helpers prepare. The later tests call the routines directly to pin return codes, NaN
// results, error messages and calls that must write nothing.
void S_ncbeta_prob(int32_t *k0, double *I0, double *g0, double *w0, double *x, double *lam,
                   double *eps, double *out, int32_t *n, double *a, double *b);
void S_ncchisq_prob(int32_t *k0, double *I0, double *g0, double *w0, double *x, double *lam,
                    double *eps, double *out, int32_t *n, double *df);
void S_birnTing(int32_t *n, double *d, double *p);
void S_conover(int32_t *n, double *f, int32_t *m, double *p);
void S_smirnov(double *x, double *p);
// u is work space for n + 1 doubles, which the caller provides.
void ks2exact_(int32_t *m, int32_t *n, double *d, double *u, double *p);
double pks2_(int32_t *n, double *d);
// Writes one count for each value from kmin to kmax, so out needs kmax - kmin + 1 places.
void mw(int32_t *m, int32_t *n, double *out, int32_t *kmin, int32_t *kmax);
void fwilcox(int32_t *q, int32_t *len, int32_t *m, int32_t *n, double *out);
void psignrank(int32_t *n, double *p);
// w is read as well as written: a negative value means that -w is the statistic and only its
// p-value is wanted, while 0 has W computed from x, which must be in ascending order.
void vexalshapiro_(double *x, int32_t *n, double *a, int32_t *ncoef, double *w, double *pw,
                   int32_t *ifault);
double vexalfunpbivnorm_(double *h, double *k, double *r);
void vexalpbivnorm_(int32_t *n, double *h, double *k, double *r, double *out);
}

namespace {

using kelb_test::LayerTest;
using kelb_test::error_of;

// For the shapiro rows a holds the whole sample; for the others it holds the routine's arguments
// in order.
struct golden {
    std::string name;
    std::vector<double> a;
    double value;
};

// Each line is a name, a count, that many arguments and the expected value. Blank or comment lines
// are not skipped, so the table must hold rows only. A file that cannot be opened gives an empty
// vector, which the caller's size check turns into a failure.
std::vector<golden> read_tests() {
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/distributions/golden/tests.txt");
    std::vector<golden> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        golden g;
        int count = 0;
        fields >> g.name >> count;
        std::string v;
        // The comma makes the read and the conversion one loop body. strtod also takes inf and
        // nan, which stream extraction into a double does not reliably do.
        for (int i = 0; i < count; i++) fields >> v, g.a.push_back(std::strtod(v.c_str(), nullptr));
        fields >> v;
        g.value = std::strtod(v.c_str(), nullptr);
        cases.push_back(g);
    }
    return cases;
}

// The starting terms the S library passes: the Poisson mode k0 of mean
// ncp/2, its weight, and the central probability and difference there.
double ncchisq(double x, double df, double ncp) {
    double lam = ncp / 2, eps = 1e-15, out;
    int32_t k0 = static_cast<int32_t>(std::floor(lam)), n = 1;
    // At lam = 0 all the Poisson weight lies on the term 0, so the weight is 1 without a call to
    // S_dpois.
    double w0 = lam > 0 ? S_dpois(k0, lam) : 1;
    // g0 is the drop in the central probability over the last step of two degrees of freedom, as
    // F(v - 2) - F(v) = 2 f(v) at the same x. For df = 3 and ncp = 40, k0 is 20 and both terms are
    // taken at v = 43.
    double I0 = S_pchisq(x, df + 2.0 * k0), g0 = 2 * S_dchisq(x, df + 2.0 * k0);
    S_ncchisq_prob(&k0, &I0, &g0, &w0, &x, &lam, &eps, &out, &n, &df);
    return out;
}

double ncbeta(double x, double a, double b, double ncp) {
    double lam = ncp / 2, eps = 1e-15, out;
    int32_t k0 = static_cast<int32_t>(std::floor(lam)), n = 1;
    double w0 = lam > 0 ? S_dpois(k0, lam) : 1;
    // Here the difference runs the other way from the chi-square one: it is I_x(a + k0, b) - I_x(a
    // + k0 + 1, b), the step up from the mode.
    double I0 = S_pbeta(x, a + k0, b), g0 = x * (1 - x) / (a + k0) * S_dbeta(x, a + k0, b);
    S_ncbeta_prob(&k0, &I0, &g0, &w0, &x, &lam, &eps, &out, &n, &a, &b);
    return out;
}

double evaluate(const golden &g) {
    const std::vector<double> &a = g.a;
    if (g.name == "ncchisq") return ncchisq(a[0], a[1], a[2]);
    if (g.name == "ncbeta") return ncbeta(a[0], a[1], a[2], a[3]);
    if (g.name == "bivnorm") {
        double h = a[0], k = a[1], r = a[2];
        return vexalfunpbivnorm_(&h, &k, &r);
    }
    // For smirnov and the shapiro rows a[0] is not a count, and n goes unused.
    int32_t n = static_cast<int32_t>(a[0]);
    // A name that matches no branch leaves p as NaN, which fails the comparison in GoldenValues.
    double p = NAN;
    if (g.name == "birnTing") {
        double d = a[1];
        S_birnTing(&n, &d, &p);
    } else if (g.name == "pks2") {
        double d = a[1];
        p = pks2_(&n, &d);
    } else if (g.name == "smirnov") {
        double x = a[0];
        S_smirnov(&x, &p);
    } else if (g.name == "ks2exact") {
        int32_t m = n, nn = static_cast<int32_t>(a[1]);
        double d = a[2];
        std::vector<double> u(nn + 1);
        ks2exact_(&m, &nn, &d, u.data(), &p);
    } else if (g.name == "mw") {
        int32_t nn = static_cast<int32_t>(a[1]), k = static_cast<int32_t>(a[2]);
        // Passing k as both ends asks for a single count, so the scalar p is enough room.
        mw(&n, &nn, &p, &k, &k);
    } else if (g.name == "shapiro_w" || g.name == "shapiro_p") {
        std::vector<double> x = a, coef(a.size() / 2 + 1);
        // The sort works on a copy, since g is const and the routine needs ascending data.
        std::sort(x.begin(), x.end());
        int32_t size = static_cast<int32_t>(x.size()), ncoef = size / 2, ifault = -1;
        double w = 0, pw = -1;
        vexalshapiro_(x.data(), &size, coef.data(), &ncoef, &w, &pw, &ifault);
        // ifault starts at -1, so 0 proves that the routine set it. ASSERT_EQ cannot be used in a
        // function that returns a value.
        EXPECT_EQ(ifault, 0);
        p = g.name == "shapiro_w" ? w : pw;
    } else if (g.name == "psignrank") {
        // The signed-rank sum runs from 0 to n(n + 1)/2, so n = 4 needs 11 places, and the sum
        // itself is the index.
        std::vector<double> cdf(n * (n + 1) / 2 + 1, 0.0);
        psignrank(&n, cdf.data());
        p = cdf[static_cast<size_t>(a[1])];
    }
    return p;
}

// Relative tolerances: 1e-10 except where the routine's own constants
// bound it.  The exact one-sample recursion rounds n d to single precision
// (about 1e-5 relative far down the lower tail); the limiting distribution
// uses pi^2/8 and sqrt(2 pi) to seven digits, so it is held to an absolute
// 5e-7 (its relative error grows without bound in the upper tail).
const std::map<std::string, double> tolerance = {
    {"ncchisq", 1e-10}, {"ncbeta", 1e-10}, {"birnTing", 1e-10}, {"pks2", 1e-5},
    {"ks2exact", 1e-12}, {"mw", 0}, {"psignrank", 1e-15}, {"shapiro_w", 1e-12}, {"shapiro_p", 1e-10},
    {"bivnorm", 1e-10},
};

TEST(DistribNull, GoldenValues) {
    std::vector<golden> cases = read_tests();
    ASSERT_GT(cases.size(), 90u);
    for (const golden &g : cases) {
        if (g.name == "qtukey" || g.name == "qdun1") continue;  // quadrature_test.cc holds these
        double got = evaluate(g);
        // Dividing by 5e-7 turns the absolute bound for smirnov into a limit of 1. An expected 0
        // is compared absolutely because the ratio would divide by zero.
        double err = g.name == "smirnov" ? std::fabs(got - g.value) / 5e-7
                     : g.value == 0   ? std::fabs(got)
                                      : std::fabs(got / g.value - 1);
        std::ostringstream args;
        for (double v : g.a) args << v << ' ';
        if (std::getenv("KELB_SHOW_ERRORS")) std::printf("%s %s%.3g\n", g.name.c_str(), args.str().c_str(), err);
        // smirnov has no entry in the map, so the conditional must come before at(), which throws
        // for a missing name.
        EXPECT_LE(err, g.name == "smirnov" ? 1 : tolerance.at(g.name)) << g.name << ' ' << args.str() << "got " << got
                                             << " want " << g.value;
    }
}

TEST(DistribNull, NoncentralEdges) {
    double x0 = 0, x1 = 1.5, lam0 = 0, eps = 1e-12, out[2] = {-1, -1};
    int32_t k0 = 0, one = 1;
    // I0 and g0 are arbitrary here; 0.25 is simply easy to recognise when it comes back unchanged.
    double I0 = 0.25, g0 = 0.1, w1 = 1, a = 2, b = 3;
    S_ncbeta_prob(&k0, &I0, &g0, &w1, &x0, &lam0, &eps, out, &one, &a, &b);
    EXPECT_EQ(out[0], 0);
    // A beta variable cannot exceed 1, so x = 1.5 has probability 1.
    S_ncbeta_prob(&k0, &I0, &g0, &w1, &x1, &lam0, &eps, out, &one, &a, &b);
    EXPECT_EQ(out[0], 1);
    S_ncchisq_prob(&k0, &I0, &g0, &w1, &x0, &lam0, &eps, out, &one, &a);
    EXPECT_EQ(out[0], 0);
    // With no noncentrality the result is the central probability passed.
    double x = 0.4;
    S_ncbeta_prob(&k0, &I0, &g0, &w1, &x, &lam0, &eps, out, &one, &a, &b);
    EXPECT_EQ(out[0], 0.25);
    // n = 0 writes nothing.
    int32_t none = 0;
    out[0] = -1;
    S_ncchisq_prob(&k0, &I0, &g0, &w1, &x, &lam0, &eps, out, &none, &a);
    EXPECT_EQ(out[0], -1);
    // eps = 0 cannot be reached by the weights' rounded sum; the pass ends.
    double lam = 20, zero = 0, df = 3;
    int32_t k = 20;
    // These are the terms ncchisq(30, 3, 40) builds for itself: lam = 20, mode 20 and 3 + 2 * 20 =
    // 43 degrees of freedom. The two results differ only through eps.
    double w0 = S_dpois(20, 20), xi = 30, Ik = S_pchisq(xi, 43), gk = 2 * S_dchisq(xi, 43);
    S_ncchisq_prob(&k, &Ik, &gk, &w0, &xi, &lam, &zero, out, &one, &df);
    EXPECT_NEAR(out[0], ncchisq(30, 3, 40), 1e-14);
}

TEST(DistribNull, KolmogorovEdges) {
    int32_t n = 10;
    double d = 0.001, p = 0;
    S_birnTing(&n, &d, &p);
    EXPECT_EQ(p, 1);
    d = 0.0011;
    S_birnTing(&n, &d, &p);
    EXPECT_LT(p, 1);
    double x = 1;
    S_smirnov(&x, &p);
    // The series 2(e^-2 - e^-8 + ...) is 0.2699997. The value pinned here is the routine's own,
    // within the 5e-7 allowed above.
    EXPECT_NEAR(p, 0.2700001, 1e-7);
    x = 2;
    S_smirnov(&x, &p);
    EXPECT_NEAR(p, 0.00067, 1e-5);
    int32_t m1 = 1, n1 = 1;
    double u[2], one = 1, small = 0.4;
    // Two samples of one distinct value each are always a distance 1 apart, so the probability of
    // at most d is 1 at d = 1 and 0 at d = 0.4.
    ks2exact_(&m1, &n1, &one, u, &p);
    EXPECT_EQ(p, 1);
    ks2exact_(&m1, &n1, &small, u, &p);
    EXPECT_EQ(p, 0);
    int32_t n2 = 1;
    double d75 = 0.75, tiny = 0.04, big = 1.5;
    // With one observation the distance is max(U, 1 - U), so P(D <= 0.75) = 2 * 0.75 - 1 = 0.5.
    EXPECT_EQ(pks2_(&n2, &d75), 0.5);
    // The distance is never below 1/(2n), which is 0.05 for n = 10, so 0.04 has probability 0.
    EXPECT_EQ(pks2_(&n, &tiny), 0);
    EXPECT_NEAR(pks2_(&n, &big), 1, 1e-14);
    // Beyond its tables the exact recursion gives NaN rather than writing past them.
    int32_t n141 = 141;
    EXPECT_TRUE(std::isnan(pks2_(&n141, &small)));
    // Only f[0] counts when every later f is 0 or below.
    double f[4] = {0.3, 0, -0.1, 0};
    int32_t four = 4, five = 5;
    S_conover(&five, f, &four, &p);
    EXPECT_DOUBLE_EQ(p, std::pow(0.3, 5));
}

TEST(DistribNull, ShapiroWilkCodesAndEdges) {
    std::vector<double> x = {1, 2, 4}, a(5), coef(5);
    int32_t n = 3, ncoef = 1, ifault = -1;
    double w = 0, pw = 0;
    vexalshapiro_(x.data(), &n, a.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_EQ(a[0], 0.70711);
    // For three values the p-value has a closed form in W. Here W is about 0.964 and p about
    // 0.637.
    EXPECT_NEAR(pw, (std::asin(std::sqrt(w)) - 1.047198) * 1.909859, 1e-15);
    std::vector<double> same(10, 2.5);
    // w must go back to 0 before each call that is to compute W, because it still holds the last
    // result.
    n = 10, ncoef = 5, w = 0;
    vexalshapiro_(same.data(), &n, a.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(ifault, 6);
    EXPECT_EQ(pw, 1);
    EXPECT_EQ(w, 1);
    // Only the p-value of a given W: x is not looked at.
    n = 10, w = -0.9;
    vexalshapiro_(nullptr, &n, coef.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_DOUBLE_EQ(w, 0.9);
    EXPECT_GT(pw, 0);
    EXPECT_LT(pw, 1);
    // A W so small that log(1 - W) reaches the bound gives 1e-19.
    n = 4, ncoef = 2, w = -0.3;
    vexalshapiro_(nullptr, &n, coef.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(pw, 1e-19);
    n = 2, w = 0;
    vexalshapiro_(x.data(), &n, a.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(ifault, 1);
    n = 10, ncoef = 4, w = 0;
    // Ten values need n / 2 = 5 coefficients. The data are also constant, yet the code is 3, so
    // this check comes before the one that gives 6.
    vexalshapiro_(same.data(), &n, a.data(), &ncoef, &w, &pw, &ifault);
    EXPECT_EQ(ifault, 3);
    std::vector<double> big(5001), bigcoef(2500);
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<double>(i) * i;
    n = 5001, ncoef = 2500, w = 0;
    vexalshapiro_(big.data(), &n, bigcoef.data(), &ncoef, &w, &pw, &ifault);
    // Code 2 for a sample above 5000 is a caution only: W and its p-value are still filled in.
    EXPECT_EQ(ifault, 2);
    EXPECT_LT(w, 1);
    EXPECT_LT(pw, 1e-3);
}

TEST(DistribNull, BivariateNormalEdges) {
    // The lambda takes its arguments by value so that literals have addresses to pass.
    auto b = [](double h, double k, double r) { return vexalfunpbivnorm_(&h, &k, &r); };
    auto q = [](double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); };
    // The chance that both variables are positive is 1/4 + asin(r)/(2 pi), about 0.2985 for r =
    // 0.3.
    EXPECT_NEAR(b(0, 0, 0.3), 0.25 + std::asin(0.3) / (2 * M_PI), 1e-15);
    EXPECT_EQ(b(0, 0, 0), 0.25);
    EXPECT_NEAR(b(0.4, -1.1, 0), q(0.4) * q(-1.1), 1e-15);
    // At r = 1 the two variables are equal, so both exceed their limits when the larger limit is
    // exceeded.
    EXPECT_NEAR(b(0.4, 1.1, 1), q(1.1), 1e-15);
    // At r = -1 the second variable is minus the first, which must then lie between 0.4 and 1.1:
    // 0.3446 + 0.8643 - 1 is about 0.209. The max covers limits that leave no such interval.
    EXPECT_NEAR(b(0.4, -1.1, -1), std::max(0.0, q(0.4) + q(-1.1) - 1), 1e-15);
    // A correlation just past 1 must give exactly the result for 1; the tolerance is 0.
    EXPECT_NEAR(b(0.4, -1.1, 1.0000001), b(0.4, -1.1, 1), 0);
    EXPECT_NEAR(b(-0.4, -1.1, -1.0000001), b(-0.4, -1.1, -1), 0);
    EXPECT_EQ(b(0, 0.7, 0.4), b(0.7, 0, 0.4));
    int32_t none = 0;
    double out = -1, h = 1, k = 1, r = 0.5;
    vexalpbivnorm_(&none, &h, &k, &r, &out);
    EXPECT_EQ(out, -1);
}

// Large samples: the path products are formed in 64 bits.
TEST(DistribNull, TwoSampleLargeSizesDoNotOverflow) {
    int32_t m = 3, n = 1000000;
    double d = 1, p = -1;
    std::vector<double> u(n + 1);
    ks2exact_(&m, &n, &d, u.data(), &p);
    EXPECT_NEAR(p, 1, 1e-9);
    int32_t negative = -2;
    ks2exact_(&m, &negative, &d, u.data(), &p);
    EXPECT_TRUE(std::isnan(p));
}

class DistribRanks : public LayerTest {};

TEST_F(DistribRanks, CountsSumToTheBinomialAndRefuseOutsideTheTable) {
    for (int32_t m : {0, 1, 4, 9, 49})
        for (int32_t n : {0, 2, 7, 49}) {
            // The statistic is the rank sum of the sample of size n. For m = 4 and n = 2 it runs
            // from 3 to 11, and the nine counts add up to C(6, 2) = 15. An empty sample leaves one
            // value with count 1.
            int32_t lo = n * (n + 1) / 2, hi = lo + m * n;
            std::vector<double> out(hi - lo + 1);
            mw(&m, &n, out.data(), &lo, &hi);
            double sum = 0;
            for (double c : out) sum += c;
            // Rounding removes the error of the logarithms while the binomial is small. For 49 and
            // 49 it is near 2.5e28, beyond exact integers in a double, hence the relative
            // comparison.
            double want = std::round(std::exp(std::lgamma(m + n + 1.0) - std::lgamma(m + 1.0) - std::lgamma(n + 1.0)));
            EXPECT_NEAR(sum / want, 1, 1e-13) << m << ' ' << n;
            // The second table gives the same counts.
            int32_t k = lo + m * n / 3, len = 1;
            double c = -1;
            fwilcox(&k, &len, &m, &n, &c);
            EXPECT_EQ(c, out[k - lo]);
        }
    double out[3] = {-1, -1, -1};
    int32_t m2 = 2, n2 = 2, k3 = 3, k7 = 7, k2 = 2, fifty = 50, minus = -1;
    EXPECT_EQ(error_of(ev, [&] { mw(&fifty, &n2, out, &k3, &k7); }), "Error in mw");
    EXPECT_EQ(error_of(ev, [&] { mw(&minus, &n2, out, &k3, &k7); }), "Error in mw");
    // The sizes are valid here; it is the negative kmin that is refused.
    EXPECT_EQ(error_of(ev, [&] { mw(&m2, &n2, out, &minus, &k7); }), "Error in mw");
    mw(&m2, &n2, out, &k3, &k2);  // an empty range writes nothing
    EXPECT_EQ(out[0], -1);
    int32_t len = 1;
    EXPECT_EQ(error_of(ev, [&] { fwilcox(&k3, &len, &fifty, &n2, out); }),
              "Error in fwilcox: sample sizes must be 0 to 49");
    // Outside the statistic's range a count is 0.
    int32_t k100 = 100;
    // Two samples of size 2 give rank sums from 3 to 7, so 100 is a valid request with no
    // arrangements.
    mw(&m2, &n2, out, &k100, &k100);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
