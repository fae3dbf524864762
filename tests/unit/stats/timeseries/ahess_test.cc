// The information matrix from polynomial roots against golden/ahess.txt
// (golden/make_ahess.py: sums of products of psi-weights to convergence), the
// closed form for AR(1), and the failure codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/timeseries/ahess.h"

namespace {

struct result {
    std::vector<double> rmod, rang, wmod, wang, info;
    int32_t ier = 99;
};

result run(std::vector<double> coef, std::vector<int32_t> p, int32_t s) {
    int32_t n = static_cast<int32_t>(coef.size());
    result r;
    r.rmod.resize(n);
    r.rang.resize(n);
    r.wmod.resize(n);
    r.wang.resize(n);
    r.info.assign(static_cast<size_t>(n) * n, 0.0);
    std::vector<double> work(64);
    std::vector<int32_t> iwork(16);
    ahess_(coef.data(), &n, p.data(), &s, r.rmod.data(), r.rang.data(), r.wmod.data(), r.wang.data(),
           r.info.data(), work.data(), iwork.data(), &r.ier);
    return r;
}

TEST(Ahess, AgainstPsiWeightSums) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/ahess.txt");
    std::map<std::string, std::vector<double>> c;
    std::string line, name;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key, tok;
        ls >> key;
        if (key == "case") {
            c.clear();
            ls >> name;
        } else if (key == "end") {
            std::vector<int32_t> p;
            for (double v : c["p"]) p.push_back(static_cast<int32_t>(v));
            result r = run(c["coef"], p, static_cast<int32_t>(c["s"][0]));
            ASSERT_EQ(r.ier, 0) << name;
            for (size_t i = 0; i < r.info.size(); i++) EXPECT_NEAR(r.info[i], c["info"][i], 1e-10) << name << i;
            cases++;
        } else {
            while (ls >> tok) c[key].push_back(std::strtod(tok.c_str(), nullptr));
        }
    }
    EXPECT_EQ(cases, 6);
}

TEST(Ahess, RootsWeightsAndClosedForms) {
    result r = run({-0.6}, {1, 0, 0, 0}, 1);
    ASSERT_EQ(r.ier, 0);
    EXPECT_DOUBLE_EQ(r.rmod[0], 0.6);
    EXPECT_EQ(r.rang[0], 180);
    EXPECT_DOUBLE_EQ(r.wmod[0], 1);
    EXPECT_NEAR(r.info[0], 1 / (1 - 0.36), 1e-14);

    // AR(2) with complex roots: the pair's weights have equal moduli and
    // opposite angles.
    r = run({1.0, -0.5}, {2, 0, 0, 0}, 1);
    ASSERT_EQ(r.ier, 0);
    EXPECT_NEAR(r.rmod[0], std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(r.rang[0], -r.rang[1], 1e-12);
    EXPECT_NEAR(r.wmod[0], r.wmod[1], 1e-14);
    EXPECT_NEAR(r.wang[0], -r.wang[1], 1e-12);

    // One AR and one MA coefficient: the cross entry is -1/(1 - phi theta).
    r = run({0.5, 0.4}, {1, 0, 1, 0}, 1);
    EXPECT_NEAR(r.info[2], -1 / (1 - 0.2), 1e-14);

    struct failure {
        std::vector<double> coef;
        std::vector<int32_t> p;
        int32_t ier;
    } failures[] = {
        {{0.5, 0.0}, {2, 0, 0, 0}, -1},    // a zero root
        {{0.0, -0.25}, {2, 0, 0, 0}, -1},  // a purely imaginary pair
        {{}, {0, 0, 0, 0}, 0},
    };
    for (const failure &f : failures) EXPECT_EQ(run(f.coef, f.p, 1).ier, f.ier) << f.coef.size();
    // A double root at 0.5 comes back from the root finder split by
    // rounding; the weights would cancel to nonsense, so it is refused.
    EXPECT_EQ(run({1.0, -0.25}, {2, 0, 0, 0}, 1).ier, -2);
    // Roots 6e-4 apart are still computed, to the closed-form variance.
    const double f2 = -0.2499999;
    r = run({1.0, f2}, {2, 0, 0, 0}, 1);
    ASSERT_EQ(r.ier, 0);
    EXPECT_NEAR(r.info[0], (1 - f2) / ((1 + f2) * ((1 - f2) * (1 - f2) - 1)), 1e-6);
}

}  // namespace
