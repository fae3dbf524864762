// Kernel rules the distribution functions fix exactly (branch points, end
// values, closed forms), the tunables, and the end of every search and
// fraction for arguments the element loops never pass.
#include <gtest/gtest.h>

#include <cmath>

#include "stats/distributions/incomplete.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/normal.h"
#include "layer_fixture.h"

namespace {

using kelb_test::LayerTest;
using kelb_test::warning_of;

// Calls the distribution functions at points where a closed form, a symmetry or a limit gives the
// answer, then at infinite and NaN arguments, and last with changed settings. The first two tests
// need no fixture and share no state. The third changes settings that the kernels keep between
// calls, so it puts each one back before it ends. HUGE_VAL is infinity in IEEE arithmetic and
// serves both as an argument and as an expected result.
const double inf = HUGE_VAL;

TEST(DistribKernels, ExactValuesAndSymmetries) {
    struct {
        const char *what;
        double got, want;
    } cases[] = {
        {"erf(0)", erf(0), 0},
        {"erfc(0)", erfc(0), 1},
        {"erf(30)", erf(30), 1},
        {"erfc(30)", erfc(30), 0},
        {"erf(-1.3)", erf(-1.3), -erf(1.3)},
        {"erfc(-1.3)", erfc(-1.3), 2 - erfc(1.3)},
        {"pnorm(-38)", S_pnorm(-38), 0},
        {"pnorm(8.5)", S_pnorm(8.5), 1},
        {"qnorm(0.5)", S_qnorm(0.5), 0},
        {"pbinom(3, 10, 0)", S_pbinom(3, 10, 0), 1},
        {"pbinom(9.5, 10, 1)", S_pbinom(9.5, 10, 1), 0},
        {"pbinom(10, 10, 1)", S_pbinom(10, 10, 1), 1},
        {"pbinom(12, 10, 0.3)", S_pbinom(12, 10, 0.3), 1},
        {"pt(Inf, 5)", S_pt(inf, 5), 1},
        {"pt(-Inf, 5)", S_pt(-inf, 5), 0},
        {"pt(0, 5)", S_pt(0, 5), 0.5},
        {"pt(1.2, Inf)", S_pt(1.2, inf), normal_cdf(1.2)},
        {"ppois(2.7, 3)", S_ppois(2.7, 3), S_ppois(2, 3)},
        {"pgeom(0, 0.3)", S_pgeom(0, 0.3), 0.3},
        {"pcauchy(0)", S_pcauchy(0), 0.5},
        {"plogis(0)", S_plogis(0), 0.5},
        {"pexp(0)", S_pexp(0), 0},
        {"qpois(ppois(4, 3), 3)", S_qpois(S_ppois(4, 3), 3), 4},
        {"qpois(exp(-3), 3)", S_qpois(std::exp(-3.0), 3), 0},
        {"qbinom(1, 10, 0.3)", S_qbinom(1, 10, 0.3), 10},
        {"qbinom(0.7^10, 10, 0.3)", S_qbinom(std::pow(0.7, 10) * (1 - 1e-12), 10, 0.3), 0},
        {"qgeom(0.5, 0.5)", S_qgeom(0.5, 0.5), 0},
        {"qgeom(0.75, 0.5)", S_qgeom(0.75, 0.5), 1},
        {"qt(0.5, 7)", S_qt(0.5, 7), 0},
        {"qt(0.9, Inf)", S_qt(0.9, inf), S_qnorm(0.9)},
        {"qt(0.2, 7)", S_qt(0.2, 7), -S_qt(0.8, 7)},
        {"qf(0, 3, 4)", S_qf(0, 3, 4), 0},
        {"qbeta(0, 2, 3)", S_qbeta(0, 2, 3), 0},
        {"qbeta(1, 2, 3)", S_qbeta(1, 2, 3), 1},
        {"dbinom(10, 10, 1)", S_dbinom(10, 10, 1), 1},
        {"dbinom(9, 10, 1)", S_dbinom(9, 10, 1), 0},
        {"dbinom(0, 10, 0)", S_dbinom(0, 10, 0), 1},
        {"dnorm(0)", S_dnorm(0), 0.3989422804014327},
        {"dcauchy(0)", S_dcauchy(0), 1 / 3.141592653589793},
        {"dlogis(0)", S_dlogis(0), 0.25},
        {"dgeom(0, 0.3)", S_dgeom(0, 0.3), 0.3},
        // every density vanishes at an infinite point
        {"dchisq(Inf, 3)", S_dchisq(inf, 3), 0},
        {"dgamma(Inf, 2)", S_dgamma(inf, 2), 0},
        {"dgamma(Inf, 1e9)", S_dgamma(inf, 1e9), 0},
        {"df(Inf, 2, 3)", S_df(inf, 2, 3), 0},
        {"dpois(Inf, 2)", S_dpois(inf, 2), 0},
        {"dnbinom(Inf, 3, 0.5)", S_dnbinom(inf, 3, 0.5), 0},
        {"dweibull(Inf, 2)", S_dweibull(inf, 2), 0},
        {"dgeom(Inf, 0.5)", S_dgeom(inf, 0.5), 0},
        {"dt(Inf, 3)", S_dt(inf, 3), 0},
        // the a < 1 recurrence: P(0.5, x) = P(1.5, x) + x^0.5 e^-x / Gamma(1.5)
        {"P(0.5, 2)", incomplete_gamma(2, 0.5),
         incomplete_gamma(2, 1.5) + std::sqrt(2.0) * std::exp(-2.0) / std::tgamma(1.5)},
        // the exchange: I_x(a, b) = 1 - I_{1-x}(b, a)
        {"I_0.9(2, 3)", incomplete_beta(0.9, 2, 3), 1 - incomplete_beta(0.1, 3, 2)},
        {"invigamma(p, 1)", invigamma(0.3, 1), -std::log(0.7)},
    };
    // EXPECT_DOUBLE_EQ allows four units in the last place, so a want of 0 leaves no useful slack:
    // pnorm(-38), truly near 2.9e-316, must come back as 0. The label is printed because the loop
    // hides which row failed.
    for (auto &c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
    EXPECT_NEAR(S_qnorm(0.975), 1.959963984540054, 1e-14);
    // Both sides are near 0.4926, where doubles are about 5.6e-17 apart, so the two functions may
    // differ by one spacing at most.
    EXPECT_NEAR(erf(0.46875), 1 - erfc(0.46875), 1e-16);
    // About 5.7e-296 is still a normal double, so the tail must not be cut to 0 this early, though
    // erfc(30) above is 0.
    EXPECT_GT(erfc(26), 0);
    // Dividing by the reference makes the tolerance relative; an absolute one would accept 0 here.
    EXPECT_NEAR(S_pnorm(-37) / 5.725571222524577e-300, 1, 1e-12);
    // pt at large df keeps the beta form's digits rather than blend in a
    // normal approximation (reference: mpmath at 50 digits)
    EXPECT_NEAR(S_pt(1.5, 50000) / 0.93318964175230747, 1, 1e-14);
}

TEST(DistribKernels, EverySearchAndFractionEnds) {
    // Arguments the loops never pass (by-reference callers do): each returns.
    EXPECT_EQ(S_qpois(1, 3), inf);
    EXPECT_EQ(S_qnbinom(1, 3, 0.4), inf);
    // A NaN makes every ordered comparison false, so a search that waits for the sum to reach p
    // would never stop on one. A probability above 1 is never reached either.
    EXPECT_TRUE(std::isnan(S_qpois(1.5, 3)));
    EXPECT_TRUE(std::isnan(S_qpois(std::nan(""), 3)));
    EXPECT_TRUE(std::isnan(S_qnbinom(-0.5, 3, 0.4)));
    // With infinitely many trials every finite count has probability 0 below it, so the median is
    // infinite.
    EXPECT_EQ(S_qbinom(0.5, inf, 0.3), inf);
    EXPECT_EQ(S_pnbinom(inf, 3, 0.4), 1);
    EXPECT_EQ(S_pnbinom(4, inf, 0.4), 0);
    EXPECT_EQ(S_ppois(inf, 3), 1);
    EXPECT_EQ(S_pgamma(inf, 2), 1);
    EXPECT_EQ(S_pchisq(inf, 2), 1);
    EXPECT_EQ(S_pf(inf, 2, 3), 1);
    EXPECT_TRUE(std::isnan(S_pgamma(std::nan(""), 2)));
    EXPECT_TRUE(std::isnan(S_pbeta(0.5, std::nan(""), 2)));
    EXPECT_TRUE(std::isnan(S_qnorm(std::nan(""))));
    EXPECT_TRUE(std::isnan(S_qgamma(std::nan(""), 2)));
    EXPECT_TRUE(std::isnan(S_qbeta(0.5, std::nan(""), 2)));
    EXPECT_EQ(S_rgamma(inf), inf);
}

class DistribTunables : public LayerTest {};

// Each setter swaps through its pointers: the new value goes in and the previous one comes back in
// the same variable.
TEST_F(DistribTunables, SettersReportAndChange) {
    double v = 0;
    s_set_gamma_normal_approx_min_df(&v);
    EXPECT_EQ(v, 1e8);
    // The call with 0 only read the setting, which is why this second call still gets 1e8 back,
    // not 0. The value 50 does take effect.
    v = 50;
    s_set_gamma_normal_approx_min_df(&v);
    EXPECT_EQ(v, 1e8);
    // from now on shape 60 takes the normal form of the density
    double z = (61 - 60) / std::sqrt(60.0);
    // With z = 1/sqrt(60), about 0.129, the normal density divided by the standard deviation
    // sqrt(60) is about 0.0511.
    EXPECT_DOUBLE_EQ(S_dgamma(61, 60), std::exp(-z * z / 2) / 2.5066282746310007 / std::sqrt(60.0));
    // The threshold outlives this test, so it must go back to 1e8 or later calls in the same
    // process would use the normal form from 50 up.
    v = 1e8;
    s_set_gamma_normal_approx_min_df(&v);

    int32_t b = -1, s = -1, r = -1;
    // Passing -1 in each slot reads the current settings.
    s_set_invibeta_params(&b, &s, &r);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(s, 40);
    EXPECT_EQ(r, 5);
    // Here 0 is a real setting for r, unlike the 0 given to the gamma threshold: it makes the next
    // quantile give up and warn.
    b = 10, s = 40, r = 0;
    s_set_invibeta_params(&b, &s, &r);
    EXPECT_EQ(warning_of(ev, [] { S_qbeta(0.3, 2, 3); }),
              "Nonconvergence in invibeta (p=0.3,df1=2,df2=3)");
    // Only r needs restoring, as b and s were set to the values they already had. The 0 that comes
    // back shows that the earlier call stored it.
    b = -1, s = -1, r = 5;
    s_set_invibeta_params(&b, &s, &r);
    EXPECT_EQ(r, 0);
    // The round trip through the distribution function shows that the quantile converges again
    // with r back at 5.
    EXPECT_NEAR(S_pbeta(S_qbeta(0.3, 2, 3), 2, 3), 0.3, 1e-15);
}

}  // namespace
