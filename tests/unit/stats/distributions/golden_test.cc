// The distribution kernels against reference values computed independently
// (mpmath at 50 digits; golden/make_golden.py writes golden/distributions.txt).
// Each kernel has the relative error its algorithm really achieves as its
// tolerance; quantiles whose search stops on |F(x) - p| are held to that.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <map>
#include <string>
#include <vector>

#include "golden_tables.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/normal.h"

namespace {

struct golden_case {
    std::string name;
    double a[3];
    double value;
    double density;  // for a continuous quantile: the density at the value, else 0
};

std::vector<golden_case> read_golden(const char *file = "distributions.txt") {
    std::vector<golden_case> cases;
    for (const auto &v : kelb_test::golden_lines(std::string("tests/unit/stats/distributions/golden/") + file)) {
        // A field left out (the density of the tails) reads as 0.
        auto at = [&](size_t i) { return i < v.size() ? std::strtod(v[i].c_str(), nullptr) : 0.0; };
        golden_case c;
        c.name = v[0];
        for (int i = 0; i < 3; i++) c.a[i] = at(i + 1);
        c.value = at(4);
        c.density = at(5);
        cases.push_back(c);
    }
    return cases;
}

using kernel = std::function<double(const double *)>;

// A case passes when |got - want| <= rel |want| + abs, or, for a quantile
// whose search stops on the probability, when density * |got - want| <= prob.
struct kernel_spec {
    kernel fn;
    double rel;
    double abs = 0;
    double prob = 0;
};

// Tolerances are the measured worst errors rounded up; see the comment of
// each where it is far from the double epsilon.
const std::map<std::string, kernel_spec> &kernels() {
    static const std::map<std::string, kernel_spec> table = {
        {"erf", {[](const double *a) { return erf(a[0]); }, 3e-15}},
        {"erfc", {[](const double *a) { return erfc(a[0]); }, 1e-15}},
        {"pnorm", {[](const double *a) { return S_pnorm(a[0]); }, 2e-13}},
        {"dnorm", {[](const double *a) { return S_dnorm(a[0]); }, 1e-15}},
        {"qnorm", {[](const double *a) { return S_qnorm(a[0]); }, 1e-13, 0, 1e-15}},
        {"pgamma", {[](const double *a) { return S_pgamma(a[0], a[1]); }, 2e-9}},
        {"dgamma", {[](const double *a) { return S_dgamma(a[0], a[1]); }, 2e-9}},
        {"qgamma", {[](const double *a) { return S_qgamma(a[0], a[1]); }, 1e-13, 0, 2e-7}},
        {"pchisq", {[](const double *a) { return S_pchisq(a[0], a[1]); }, 1e-15}},
        {"dchisq", {[](const double *a) { return S_dchisq(a[0], a[1]); }, 1e-14}},
        {"ppois", {[](const double *a) { return S_ppois(a[0], a[1]); }, 2e-12, 1e-15}},
        {"dpois", {[](const double *a) { return S_dpois(a[0], a[1]); }, 2e-12}},
        {"qpois", {[](const double *a) { return S_qpois(a[0], a[1]); }, 0}},
        {"pbeta", {[](const double *a) { return S_pbeta(a[0], a[1], a[2]); }, 5e-13}},
        {"dbeta", {[](const double *a) { return S_dbeta(a[0], a[1], a[2]); }, 2e-12}},
        {"qbeta", {[](const double *a) { return S_qbeta(a[0], a[1], a[2]); }, 1e-13, 0, 2e-13}},
        {"pt", {[](const double *a) { return S_pt(a[0], a[1]); }, 5e-13, 2e-16}},
        {"dt", {[](const double *a) { return S_dt(a[0], a[1]); }, 5e-13}},
        {"qt", {[](const double *a) { return S_qt(a[0], a[1]); }, 1e-13, 0, 5e-12}},
        {"pf", {[](const double *a) { return S_pf(a[0], a[1], a[2]); }, 5e-15}},
        {"df", {[](const double *a) { return S_df(a[0], a[1], a[2]); }, 1e-14}},
        {"pbinom", {[](const double *a) { return S_pbinom(a[0], a[1], a[2]); }, 2e-13}},
        {"dbinom", {[](const double *a) { return S_dbinom(a[0], a[1], a[2]); }, 2e-12}},
        {"qbinom", {[](const double *a) { return S_qbinom(a[0], a[1], a[2]); }, 0}},
        {"pnbinom", {[](const double *a) { return S_pnbinom(a[0], a[1], a[2]); }, 5e-14}},
        {"dnbinom", {[](const double *a) { return S_dnbinom(a[0], a[1], a[2]); }, 1e-13}},
        {"qnbinom", {[](const double *a) { return S_qnbinom(a[0], a[1], a[2]); }, 0}},
        {"pcauchy", {[](const double *a) { return S_pcauchy(a[0]); }, 5e-15}},
        {"qcauchy", {[](const double *a) { return S_qcauchy(a[0]); }, 2e-9}},
        {"plogis", {[](const double *a) { return S_plogis(a[0]); }, 1e-15}},
        {"dlogis", {[](const double *a) { return S_dlogis(a[0]); }, 1e-15}},
        {"qlogis", {[](const double *a) { return S_qlogis(a[0]); }, 1e-15}},
        {"pexp", {[](const double *a) { return S_pexp(a[0]); }, 1e-15, 1e-16}},
        {"qexp", {[](const double *a) { return S_qexp(a[0]); }, 1e-15, 1e-16}},
        {"pweibull", {[](const double *a) { return S_pweibull(a[0], a[1]); }, 1e-15, 1e-16}},
        {"dweibull", {[](const double *a) { return S_dweibull(a[0], a[1]); }, 1e-15}},
        {"qweibull", {[](const double *a) { return S_qweibull(a[0], a[1]); }, 3e-9}},
        {"plnorm", {[](const double *a) { return S_plnorm(a[0], a[1], a[2]); }, 2e-14}},
        {"dlnorm", {[](const double *a) { return S_dlnorm(a[0], a[1], a[2]); }, 2e-14}},
        {"pgeom", {[](const double *a) { return S_pgeom(a[0], a[1]); }, 1e-15}},
        {"dgeom", {[](const double *a) { return S_dgeom(a[0], a[1]); }, 5e-15}},
    };
    return table;
}

bool within(const kernel_spec &k, const golden_case &c, double got) {
    if (got == c.value) return true;
    double diff = std::fabs(got - c.value);
    if (diff <= k.rel * std::fabs(c.value) + k.abs) return true;
    return c.density > 0 && c.density * diff <= k.prob;
}

TEST(DistribGolden, EveryKernelWithinItsTolerance) {
    std::vector<golden_case> cases = read_golden();
    ASSERT_GT(cases.size(), 100u) << "golden/distributions.txt not found or short";
    // Worst relative error and, for quantiles, worst error in probability.
    std::map<std::string, std::pair<double, double>> worst;
    for (const golden_case &c : cases) {
        auto k = kernels().find(c.name);
        ASSERT_NE(k, kernels().end()) << "no kernel for " << c.name;
        double got = k->second.fn(c.a);
        double diff = got == c.value ? 0 : std::fabs(got - c.value);
        auto &w = worst[c.name];
        w.first = std::fmax(w.first, c.value == 0 ? diff : diff / std::fabs(c.value));
        w.second = std::fmax(w.second, c.density * diff);
        EXPECT_TRUE(within(k->second, c, got))
            << std::setprecision(17) << c.name << "(" << c.a[0] << ", " << c.a[1] << ", "
            << c.a[2] << ") = " << got << ", reference " << c.value;
    }
    if (std::getenv("KELB_DISTRIB_ERRORS"))
        for (auto &[name, w] : worst)
            std::printf("%-10s rel %.3g prob %.3g\n", name.c_str(), w.first, w.second);
}

// The distribution functions far out in both tails (golden/make_tails.py):
// every value, down to the smallest normal doubles, to 1e-12 of itself,
// so that a p-value of 1e-130 prints with its digits rather than as 0.
TEST(DistribGolden, DistributionFunctionsKeepTheirDigitsInBothTails) {
    std::vector<golden_case> cases = read_golden("tails.txt");
    ASSERT_GT(cases.size(), 300u) << "golden/tails.txt not found or short";
    for (const golden_case &c : cases) {
        auto k = kernels().find(c.name);
        ASSERT_NE(k, kernels().end()) << "no kernel for " << c.name;
        double got = k->second.fn(c.a);
        EXPECT_LE(std::fabs(got - c.value), 1e-12 * std::fabs(c.value))
            << std::setprecision(17) << c.name << "(" << c.a[0] << ", " << c.a[1] << ", " << c.a[2]
            << ") = " << got << ", reference " << c.value;
    }
}

}  // namespace
