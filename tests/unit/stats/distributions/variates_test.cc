// Continuous variates: the first values after set.seed(0) against a
// replica written from the generators' definitions
// (golden/make_variates.py), and a Kolmogorov-Smirnov check of each
// generator's distribution on 10^5 draws at a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/distributions/distributions_state.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"
#include "stats/distributions/stable.h"

namespace {

// Checks the variate generators by value and by distribution: five draws a line against a golden
// file, sorted samples against the S_p kernels, cell counts against the S_d kernels, and the
// stable and limiting cases against known results. The S_r routines take no generator argument;
// they advance the two words in distributions_st(), which start_at overwrites. A sequence
// therefore depends on every draw before it, and each test reseeds before it samples, which also
// makes a statistical check give the same verdict on every run.
void start_at(int32_t i) { seed_words_for(i, &distributions_st().seed_congr, &distributions_st().seed_taus); }

using draw = std::function<double(double, double)>;

// Maps the names used in the golden file to calls of one shape: each takes two parameters and
// ignores those its generator has no use for. The table is built once, on the first call.
const std::map<std::string, draw> &generators() {
    static const std::map<std::string, draw> table = {
        {"runif", [](double, double) { return S_runif(); }},
        {"rnorm", [](double, double) { return S_rnorm(); }},
        {"rexp", [](double, double) { return S_rexp(); }},
        {"rcauchy", [](double, double) { return S_rcauchy(); }},
        {"rlogis", [](double, double) { return S_rlogis(); }},
        {"rweibull", [](double a, double) { return S_rweibull(a); }},
        {"rlnorm", [](double a, double b) { return S_rlnorm(a, b); }},
        {"rgamma", [](double a, double) { return S_rgamma(a); }},
        {"rchisq", [](double a, double) { return S_rchisq(a); }},
        {"rbeta", [](double a, double b) { return S_rbeta(a, b); }},
        {"rf", [](double a, double b) { return S_rf(a, b); }},
        {"rt", [](double a, double) { return S_rt(a); }},
        {"rpois", [](double a, double) { return S_rpois(a); }},
        {"rbinom", [](double a, double b) { return S_rbinom(a, b); }},
        {"rgeom", [](double a, double) { return S_rgeom(a); }},
    };
    return table;
}

TEST(DistribVariates, FirstValuesAfterSetseedZero) {
    // Without the variable the path is relative to the working directory. A file that cannot be
    // opened gives no lines, and the count after the loop reports it.
    const char *root = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/unit/stats/distributions/golden/variates.txt");
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string name;
        double a, b;
        // Both parameters must be present on a line even for a generator that takes none, or the
        // first expected values would be read in their place.
        f >> name >> a >> b;
        auto g = generators().find(name);
        ASSERT_NE(g, generators().end()) << name;
        // Restarting here makes the lines independent of one another, while the five draws within
        // a line run on from each other.
        start_at(0);
        for (int k = 0; k < 5; k++) {
            std::string text;
            f >> text;
            // strtod also takes hexadecimal floats, which stream extraction may not. An expected 0
            // makes the tolerance below 0 too, so it must be met exactly.
            double want = std::strtod(text.c_str(), nullptr);
            double got = g->second(a, b);
            // the same operations in the same order; the C library may
            // round its logarithms and roots differently in the last place
            EXPECT_NEAR(got, want, 4e-16 * std::fabs(want)) << name << "(" << a << ", " << b << ") #" << k;
        }
        lines++;
    }
    // The table has 15 generators, so this asks for at least one line more than that; it does not
    // check that each name occurs.
    EXPECT_GT(lines, 15);
}

TEST(DistribVariates, DistributionsPassKolmogorovSmirnov) {
    // The reference is the library's own distribution function, so a failure can come from the
    // generator or from the cdf kernel.
    struct ks_case {
        const char *what;
        std::function<double()> draw;
        std::function<double(double)> cdf;
    } cases[] = {
        {"runif", [] { return S_runif(); }, [](double x) { return x; }},
        {"rnorm", [] { return S_rnorm(); }, [](double x) { return S_pnorm(x); }},
        {"rexp", [] { return S_rexp(); }, [](double x) { return S_pexp(x); }},
        {"rgamma(0.3)", [] { return S_rgamma(0.3); }, [](double x) { return S_pgamma(x, 0.3); }},
        {"rgamma(3.5)", [] { return S_rgamma(3.5); }, [](double x) { return S_pgamma(x, 3.5); }},
        {"rgamma(11)", [] { return S_rgamma(11); }, [](double x) { return S_pgamma(x, 11); }},
        {"rgamma(40.2)", [] { return S_rgamma(40.2); }, [](double x) { return S_pgamma(x, 40.2); }},
        {"rbeta(2, 3)", [] { return S_rbeta(2, 3); }, [](double x) { return S_pbeta(x, 2, 3); }},
        {"rt(5)", [] { return S_rt(5); }, [](double x) { return S_pt(x, 5); }},
        {"rf(4, 7)", [] { return S_rf(4, 7); }, [](double x) { return S_pf(x, 4, 7); }},
        {"rcauchy", [] { return S_rcauchy(); }, [](double x) { return S_pcauchy(x); }},
        {"rlogis", [] { return S_rlogis(); }, [](double x) { return S_plogis(x); }},
        {"rweibull(2.5)", [] { return S_rweibull(2.5); }, [](double x) { return S_pweibull(x, 2.5); }},
    };
    const int n = 100000;
    std::vector<double> x(n);
    for (auto &c : cases) {
        start_at(7);
        for (double &v : x) v = c.draw();
        std::sort(x.begin(), x.end());
        double d = 0;
        for (int i = 0; i < n; i++) {
            double f = c.cdf(x[i]);
            // The empirical distribution jumps from i/n to (i+1)/n at x[i], so the gap is measured
            // on both sides of the step. With n = 100000 the largest gap allowed is 1.95 / 316.2,
            // about 0.0062.
            d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
        }
        // 1.95 / sqrt(n): the 0.1% point of the Kolmogorov statistic
        EXPECT_LT(d * std::sqrt(static_cast<double>(n)), 1.95) << c.what;
    }
}

// Pearson's chi-square of 10^5 draws over the cells 0..last-1 and a tail
// cell, against the probabilities of the density kernel.
TEST(DistribVariates, DiscreteDistributionsPassChiSquare) {
    struct chi_case {
        const char *what;
        std::function<double()> draw;
        std::function<double(double)> pmf;
        int last;
    } cases[] = {
        {"rpois(3.5)", [] { return S_rpois(3.5); }, [](double k) { return S_dpois(k, 3.5); }, 12},
        {"rpois(8)", [] { return S_rpois(8); }, [](double k) { return S_dpois(k, 8); }, 20},
        {"rpois(37.2)", [] { return S_rpois(37.2); }, [](double k) { return S_dpois(k, 37.2); }, 70},
        {"rbinom(14, 0.5)", [] { return S_rbinom(14, 0.5); }, [](double k) { return S_dbinom(k, 14, 0.5); }, 15},
        {"rbinom(100, 0.25)", [] { return S_rbinom(100, 0.25); }, [](double k) { return S_dbinom(k, 100, 0.25); }, 50},
        {"rbinom(100, 0.255)", [] { return S_rbinom(100, 0.255); }, [](double k) { return S_dbinom(k, 100, 0.255); }, 50},
        {"rbinom(1000, 0.7)", [] { return S_rbinom(1000, 0.7); }, [](double k) { return S_dbinom(k, 1000, 0.7); }, 760},
        {"rgeom(0.3)", [] { return S_rgeom(0.3); }, [](double k) { return S_dgeom(k, 0.3); }, 25},
        {"rnbinom(3, 0.4)", [] { return S_rnbinom(3, 0.4); }, [](double k) { return S_dnbinom(k, 3, 0.4); }, 30},
    };
    const int n = 100000;
    for (auto &c : cases) {
        start_at(11);
        std::vector<double> count(c.last + 1, 0);
        for (int i = 0; i < n; i++) {
            double x = c.draw();
            // These two checks leave the test before a fractional, negative or NaN draw can be
            // used as an index.
            ASSERT_EQ(x, std::floor(x)) << c.what;
            ASSERT_GE(x, 0) << c.what;
            // The comparison comes before the cast, so a huge or infinite draw goes to the tail
            // cell and is never converted to int.
            count[x < c.last ? static_cast<int>(x) : c.last]++;
        }
        // cells with fewer than 5 expected draws are merged into the tail
        double chi = 0, tail_expected = n, tail_count = n;
        int cells = 0;
        for (int k = 0; k < c.last; k++) {
            double expected = n * c.pmf(k);
            // A skipped cell stays in the tail totals, which start at n and lose only the kept
            // cells. Sparse cells at the low end, such as k = 0 of rbinom(100, 0.25), are
            // therefore pooled with those at the high end.
            if (expected < 5) continue;
            chi += (count[k] - expected) * (count[k] - expected) / expected;
            tail_expected -= expected;
            tail_count -= count[k];
            cells++;
        }
        // The tail counts as a cell only if it is large enough itself. For rbinom(14, 0.5) even k
        // = 0 expects 100000 / 16384 = 6.1 draws, so all 15 cells are kept, about 0 is left over
        // and the tail is passed by.
        if (tail_expected >= 5) {
            chi += (tail_count - tail_expected) * (tail_count - tail_expected) / tail_expected;
            cells++;
        }
        // the 0.1% point of chi-square with cells - 1 degrees of freedom, by
        // Wilson and Hilferty's cube (ample for these counts)
        double df = cells - 1, z = 3.09;
        // With 15 cells, df = 14 and the bound is 14 * (1 - 0.0159 + 0.3893)^3, about 36.3.
        double bound = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
        EXPECT_LT(chi, bound) << c.what << " over " << cells << " cells";
    }
}

TEST(DistribVariates, StableMembersWithClosedForms) {
    float zero = 0, quarter = 0.7853981852531433f;
    // The stable routines take their arguments by address, hence the named variables. At zero both
    // helpers must return 1 exactly, while the tangent of pi/4 is held only to single precision.
    EXPECT_EQ(d2_(&zero), 1);
    EXPECT_EQ(tan2_(&zero), 1);
    EXPECT_NEAR(mytan_(&quarter), 1, 1e-6);
    for (double u : {0.01, 0.3, 0.5, 0.77, 0.999}) {
        for (double w : {0.2, 3.0}) {
            double x, alpha = 1, beta = 0;
            // index 1, skewness 0: the Cauchy tan((U - 0.5) pi), whatever W
            // to single precision in the angle: dx = (1 + x^2) dphi near the pole
            stable_(&x, &alpha, &beta, &u, &w);
            // At u = 0.999 this is about 318.3, so the tolerance grows to about 0.1; at u = 0.5 it
            // is 0 and the tolerance is 1e-6.
            double want = std::tan((u - 0.5) * 3.141592653589793);
            EXPECT_NEAR(x, want, 1e-6 * (1 + want * want)) << u;
        }
    }
    double x, alpha = 1.5, beta = 0, u = 0.5, w = 1.3;
    stable_(&x, &alpha, &beta, &u, &w);  // phi = 0 and tau = 0
    EXPECT_EQ(x, 0);
    // index 2: the normal member of variance 2
    start_at(5);
    const int n = 100000;
    std::vector<double> v(n);
    for (double &d : v) d = S_rstab(2, 0);
    std::sort(v.begin(), v.end());
    double dmax = 0;
    for (int i = 0; i < n; i++) {
        // Dividing by sqrt(2) brings variance 2 back to the standard normal that S_pnorm
        // describes.
        double f = S_pnorm(v[i] / std::sqrt(2.0));
        dmax = std::max({dmax, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    EXPECT_LT(dmax * std::sqrt(static_cast<double>(n)), 1.95);
}

TEST(DistribVariates, InfiniteMeansAndSizesEnd) {
    // The results below are fixed by the parameters, not the seed: an infinite mean or size must
    // return infinity rather than loop for ever, and probabilities 0 and 1 give no successes and
    // all 10.
    start_at(3);
    EXPECT_EQ(S_rpois(HUGE_VAL), HUGE_VAL);
    EXPECT_EQ(S_rnbinom(HUGE_VAL, 0.5), HUGE_VAL);
    EXPECT_EQ(S_rbinom(10, 0), 0);
    EXPECT_EQ(S_rbinom(10, 1), 10);
}

}  // namespace
