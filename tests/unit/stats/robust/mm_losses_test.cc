// The MM loss families against golden/make_mm_losses.py (statsmodels'
// Huber and bisquare norms, the optimal family's polynomials to 40 digits)
// on a grid through the knots, to 1e-15 of the size of the terms; and the
// edges of the vector entries and the sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_tables.h"
#include "stats/robust/mm_losses.h"

namespace {

TEST(MmLosses, FamiliesMatchTheirReferences) {
    const std::string path = kelb_test::golden_path("tests/unit/stats/robust/golden/mm_losses.txt");
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "golden table " << path << " cannot be read";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        int32_t ipsi;
        double c, x, want[4], size;
        f >> ipsi >> c >> x >> want[0] >> want[1] >> want[2] >> want[3] >> size;
        const double got[4] = {s_psimm_(&x, &ipsi, &c), s_rhomm_(&x, &ipsi, &c), s_pspmm_(&x, &ipsi, &c),
                               s_chimm_(&x, &ipsi, &c)};
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(got[k], want[k], 1e-15 * std::fmax(size, std::fabs(want[k])))
                << "family " << ipsi << " c " << c << " x " << x << " function " << k;
        rows++;
    }
    EXPECT_GT(rows, 100);
}

TEST(MmLosses, CodesVectorsAndSums) {
    const double c = 1.0;
    const std::vector<double> x = {-3.5, -2.5, -1, 0, 0.7, 2.5, 3};
    const int32_t n = static_cast<int32_t>(x.size()), optimal = 1;
    std::vector<double> want(n), got(n);
    s_rhoamm_(&n, x.data(), want.data(), &optimal, &c);
    for (int32_t code : {0, 4, -1}) {
        s_rhoamm_(&n, x.data(), got.data(), &code, &c);
        EXPECT_EQ(got, want) << "code " << code;  // any other code is the optimal family
    }
    const int32_t none = 0;
    std::vector<double> untouched(n, 42);
    s_psiamm_(&none, x.data(), untouched.data(), &optimal, &c);
    EXPECT_EQ(untouched, std::vector<double>(n, 42));
    // The psi never changes sign against its argument.
    s_psiamm_(&n, x.data(), got.data(), &optimal, &c);
    for (int32_t i = 0; i < n; i++) EXPECT_GE(got[i] * x[i], 0) << x[i];

    const double sigma = 2, add = 0.5;
    const int32_t bisq = 2, three = 3;
    const double cb = 1.5476;
    std::vector<double> rs = {1, -2, 0.5, 4}, wgt = {1, 0, -1, 2}, cnst = {1, 1, 1, 3};
    const int32_t m = 4;
    double q = 0;
    s_qrshmm_(rs.data(), &m, &three, &sigma, &q, &bisq, &cb);
    double plain = 0;
    for (double r : rs) {
        const double u = r / sigma;
        plain += s_rhomm_(&u, &bisq, &cb);
    }
    EXPECT_DOUBLE_EQ(q, plain / 1);
    const int32_t four = 4;
    s_qrshmm_(rs.data(), &m, &four, &sigma, &q, &bisq, &cb);
    EXPECT_TRUE(std::isnan(q));  // no degrees of freedom: no objective
    struct sum_case {
        int32_t itype;
        double want;
    };
    auto r = [&](double u) { return s_rhomm_(&u, &bisq, &cb); };
    for (const auto &k : std::vector<sum_case>{
             {1, plain},
             {2, r(0.5) * 1 + r(2.0) * 2},                 // weights 0 and -1 skipped
             {3, r(1 / (sigma * 1)) + r(4 / (sigma * 2)) * 3},  // weights not positive never divide
         }) {
        s_qrssmm_(rs.data(), wgt.data(), cnst.data(), &m, &k.itype, &sigma, &add, &q, &bisq, &cb);
        EXPECT_DOUBLE_EQ(q, (k.want + add) * sigma) << "itype " << k.itype;
        EXPECT_TRUE(std::isfinite(q));
    }
}

}  // namespace
