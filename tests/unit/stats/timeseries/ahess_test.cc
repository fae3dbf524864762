// The information matrix from polynomial roots against golden/ahess.txt
// (golden/make_ahess.py: sums of products of psi-weights to convergence), the
// closed form for AR(1), the failure codes, and the steps (ahik_, ahiw_ and
// the block routines) on their own against closed forms.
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

TEST(Ahess, StepsOnTheirOwn) {
    // ahik_ on one group 1 - 0.5 x: the root 0.5 (angle 0) has weight 1.
    double c[] = {0.5}, rm[] = {0.5}, ra[] = {0}, wm[1], wa[1], W[1];
    int32_t one = 1, iw[2], ier = -7;
    ahik_(c, rm, ra, wm, wa, &one, W, iw, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_DOUBLE_EQ(wm[0], 1);
    EXPECT_EQ(wa[0], 0);
    // A complex root that is not followed by its conjugate is code 1.
    double c2[] = {1.0, -0.5}, rm2[] = {0.7, 0.7}, ra2[] = {45, 45}, wm2[2], wa2[2], W2[4];
    int32_t two = 2, iw2[4];
    ahik_(c2, rm2, ra2, wm2, wa2, &two, W2, iw2, &ier);
    EXPECT_EQ(ier, 1);

    // ahiw_ for roots 0.5 and 0.4 with weights 1 and -2: the pair term
    // -2 / (1 - 0.5^q 0.4), modulus signed, angle 0.
    double rb[] = {0.4}, ab[] = {0}, wb[] = {-2}, vb[] = {0}, w1[] = {1}, v1[] = {0}, out[2];
    for (int32_t q : {1, 2}) {
        ahiw_(rm, ra, w1, v1, &one, rb, ab, wb, vb, &one, &q, out);
        EXPECT_NEAR(out[0], -2 / (1 - std::pow(0.5, q) * 0.4), 1e-15) << q;
        EXPECT_EQ(out[1], 0) << q;
    }

    // The block routines on a 2 by 2 matrix, groups of order 1 with roots
    // phi = 0.5 and Phi = 0.4 (weights 1), written with their mirror images:
    // 1 / (1 - phi^2) on the diagonal; across with the second group at lag
    // unit 2, E[u(t-1) v(t-2)] = sum phi^(1+2n) Phi^n = phi / (1 - phi^2 Phi);
    // two sides with one lag unit, -1 / (1 - phi Phi).
    const struct {
        int kind;  // 1, 2 or 3
        double want;
    } blocks[] = {
        {1, 1 / (1 - 0.25)}, {2, 0.5 / (1 - 0.25 * 0.4)}, {3, -1 / (1 - 0.2)},
    };
    double w0[] = {1}, zero[] = {0}, work[2];
    int32_t n = 2, b1 = 1, b2 = 2, s = 2, sign = 1;
    for (const auto &b : blocks) {
        std::vector<double> info(4, 9);
        if (b.kind == 1)
            ahtyp1_(info.data(), &n, &b1, rm, ra, w0, zero, &one, work);
        else if (b.kind == 2)
            ahtyp2_(info.data(), &n, &b1, &b2, &s, &sign, rm, ra, w0, zero, &one, rb, ab, w0, zero,
                    &one, work);
        else
            ahtyp3_(info.data(), &n, &b1, &b2, rm, ra, w0, zero, &one, rb, ab, w0, zero, &one, work);
        const double got = b.kind == 1 ? info[0] : info[2];
        EXPECT_NEAR(got, b.want, 1e-15) << b.kind;
        if (b.kind != 1) {
            EXPECT_EQ(info[1], info[2]) << b.kind;
        }
        EXPECT_EQ(info[3], 9) << b.kind;  // outside the block
    }
}

}  // namespace
