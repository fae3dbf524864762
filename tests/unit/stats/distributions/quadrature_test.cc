// The fixed Gauss rules, and the multiple-comparison quantiles built on
// them against scipy (studentized range, the t quantile) and Dunnett's
// published two-decimal tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/distributions/quadrature.h"

extern "C" {
void vexalqdun_(int32_t *n, double *df, double *alpha, double *a, double *b, double *w, double *lambda,
                int32_t *type, double *result);
void vexalqmvt_(double *n, double *df, double *rho, double *alpha, double *a, double *b, double *w,
                int32_t *type, double *result);
void vexalqtukey_(double *k, double *df, double *alpha, double *a, double *b, double *w, double *result);
}

namespace {

int power;                 // the monomial the integrand evaluates
std::vector<double> seen;  // the points in the order evaluated

double monomial(double *x) { return std::pow(*x, power); }
double one(double *) { return 1; }
double record(double *x) {
    seen.push_back(*x);
    return 0;
}

TEST(Quadrature, LegendreIsExactToDegree127AndHermiteSumsToRootPi) {
    double a = 0, b = 1, r;
    for (power = 0; power <= 127; power++) {
        vexaldq64_(&a, &b, monomial, &r);
        EXPECT_NEAR(r * (power + 1), 1, 1e-13) << power;
        vexaldq64a_(&a, &b, monomial, &r);
        EXPECT_NEAR(r * (power + 1), 1, 1e-13) << power;
    }
    power = 3;
    double lo = 2, hi = 2;
    vexaldq64_(&lo, &hi, monomial, &r);
    EXPECT_EQ(r, 0);
    double c = 3, d = 1, forward;
    vexaldq64_(&d, &c, monomial, &forward);
    vexaldq64_(&c, &d, monomial, &r);
    EXPECT_DOUBLE_EQ(r, -forward);
    vexaldqh32_(one, &r);
    EXPECT_NEAR(r, 1.7724538509055159, 1e-15);
    seen.clear();
    vexaldq64_(&a, &b, record, &r);
    ASSERT_EQ(seen.size(), 64u);
    EXPECT_GT(seen[0], 0.999);  // outermost pair first, the upper point before the lower
    EXPECT_LT(seen[1], 0.001);
    seen.clear();
    vexaldqh32_(record, &r);
    ASSERT_EQ(seen.size(), 32u);
    EXPECT_DOUBLE_EQ(seen[0], 7.125813909830728);
    EXPECT_DOUBLE_EQ(seen[1], -7.125813909830728);
}

// The bisections stop once |F(q) - (1 - alpha)| is below 1e-7 (1e-8 for
// Dunnett): a few 1e-7 relative in q.
TEST(Quadrature, StudentizedRangeQuantiles) {
    struct {
        double k, df, alpha, want;  // scipy.stats.studentized_range.ppf (golden/make_tests.py)
    } cases[] = {
        {3, 10, 0.05, 3.8767767500131578}, {5, 20, 0.05, 4.2318567489974788},
        {10, 30, 0.01, 5.7562549072387021}, {2, 15, 0.1, 2.4791875885434336},
        {4, 8, 0.05, 4.5288096365921726},
    };
    for (auto &c : cases) {
        double a = 0.01, b = 4, w[100] = {0, 10}, q;
        vexalqtukey_(&c.k, &c.df, &c.alpha, &a, &b, w, &q);
        EXPECT_NEAR(q / c.want, 1, 5e-7) << c.k << ' ' << c.df;
    }
}

// Dunnett's tables for 10 degrees of freedom, equal sample sizes
// (lambda = 1, correlation 1/2), to their two decimals.
TEST(Quadrature, DunnettAgainstPublishedTables) {
    const double two_sided[] = {2.23, 2.57, 2.76, 2.89, 2.99, 3.07, 3.14, 3.19, 3.24};
    const double one_sided[] = {1.81, 2.15, 2.34, 2.47, 2.56, 2.64, 2.70, 2.76, 2.81};
    double df = 10, alpha = 0.05, a = 0.01, b = 4;
    std::vector<double> lambda(9, 1.0);
    for (int32_t n = 1; n <= 9; n++)
        for (int32_t type : {1, 2}) {
            std::vector<double> w(1000);
            w[0] = 0, w[1] = 10;
            double q;
            vexalqdun_(&n, &df, &alpha, &a, &b, w.data(), lambda.data(), &type, &q);
            EXPECT_NEAR(q, (type == 1 ? one_sided : two_sided)[n - 1], 0.0051) << n << ' ' << type;
        }
    // One comparison is the t quantile (scipy.stats.t.ppf).
    int32_t one = 1, two = 2;
    std::vector<double> w(1000);
    w[0] = 0, w[1] = 10;
    double q;
    vexalqdun_(&one, &df, &alpha, &a, &b, w.data(), lambda.data(), &two, &q);
    EXPECT_NEAR(q, 2.2281388519649385, 5e-7);
    // Beyond its table Dunnett returns the lower bracket.
    int32_t many = 1001;
    w[0] = 0.5;
    std::vector<double> big(1001, 1.0);
    vexalqdun_(&many, &df, &alpha, &a, &b, w.data(), big.data(), &two, &q);
    EXPECT_EQ(q, 0.5);
}

TEST(Quadrature, MultivariateTAgreesWithDunnett) {
    double df = 10, alpha = 0.05, a = 0.01, b = 4, rho = 0.5, n = 4, q_mvt, q_dun;
    int32_t type = 2, ni = 4;
    std::vector<double> w(1000), lambda(4, 1.0);
    w[0] = 0, w[1] = 10;
    vexalqmvt_(&n, &df, &rho, &alpha, &a, &b, w.data(), &type, &q_mvt);
    w[0] = 0, w[1] = 10;
    vexalqdun_(&ni, &df, &alpha, &a, &b, w.data(), lambda.data(), &type, &q_dun);
    EXPECT_NEAR(q_mvt, q_dun, 1e-6);
    // No correlation: the closed form, and a tiny correlation stays close to it.
    double zero = 0, tiny = 1e-9, q0, qt;
    w[0] = 0, w[1] = 10;
    vexalqmvt_(&n, &df, &zero, &alpha, &a, &b, w.data(), &type, &q0);
    w[0] = 0, w[1] = 10;
    vexalqmvt_(&n, &df, &tiny, &alpha, &a, &b, w.data(), &type, &qt);
    EXPECT_NEAR(q0, qt, 1e-4);
    // A bracket that misses the quantile runs to the limit and stays by its end.
    w[0] = 5, w[1] = 10;
    double q;
    vexalqmvt_(&n, &df, &rho, &alpha, &a, &b, w.data(), &type, &q);
    EXPECT_NEAR(q, 5, 1e-6);
    EXPECT_EQ(q, w[99]);
}

}  // namespace
