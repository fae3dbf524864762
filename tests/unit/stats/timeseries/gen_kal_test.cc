// The general state-space filter against golden/gen_kal.txt (statsmodels
// KalmanFilter, golden/make_gen_kal.py): standardised innovations of the
// series and a regressor and the sum of log variances, with missing values;
// and the edge cases of an all-missing series and a start at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/timeseries/gen_kalman.h"

namespace {

using kelb_test::error_of;

class GenKal : public kelb_test::LayerTest {};

std::vector<std::map<std::string, std::vector<double>>> cases() {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/gen_kal.txt");
    std::vector<std::map<std::string, std::vector<double>>> out;
    std::map<std::string, std::vector<double>> c;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key, tok;
        ls >> key;
        if (key == "case") c.clear();
        else if (key == "end") out.push_back(c);
        else
            while (ls >> tok) c[key].push_back(tok == "nan" ? NAN : std::strtod(tok.c_str(), nullptr));
    }
    return out;
}

TEST_F(GenKal, AgainstStatsmodels) {
    auto all = cases();
    ASSERT_EQ(all.size(), 2u);
    for (auto &c : all) {
        int32_t r = static_cast<int32_t>(c["r"][0]), nreg = static_cast<int32_t>(c["nreg"][0]);
        std::vector<double> y = c["y"], X = nreg ? c["X"] : std::vector<double>{};
        double missing = -1e300, R = c["R"][0], logsum = 0;
        for (double &v : y)
            if (std::isnan(v)) v = missing;
        int32_t n = static_cast<int32_t>(y.size()), first = 0, ld = n, m = 0;
        std::vector<double> state(static_cast<size_t>(r) * (nreg + 1), 0.0), P = c["P0"];
        for (int32_t i = 0; i < r; i++) state[i] = c["a0"][i];
        std::vector<double> innov(static_cast<size_t>(n) * (nreg + 1), 0.0);
        S_gen_kal(&r, c["A"].data(), c["Q"].data(), c["h"].data(), &R, state.data(), P.data(), &n,
                  y.data(), &nreg, X.data(), &first, &ld, innov.data(), &missing, &logsum, &m);
        const std::vector<double> &want = c["innov"];
        ASSERT_EQ(static_cast<size_t>(m) * (nreg + 1), want.size());
        for (int32_t j = 0; j <= nreg; j++)
            for (int32_t i = 0; i < m; i++)
                EXPECT_NEAR(innov[i + static_cast<size_t>(j) * ld], want[i + static_cast<size_t>(j) * m], 1e-10);
        EXPECT_NEAR(logsum, c["logsum"][0], 1e-10);
        for (int32_t i = 0; i < r; i++)
            for (int32_t l = 0; l < i; l++) EXPECT_NEAR(P[i + l * r], P[l + i * r], 1e-14);
    }
}

TEST_F(GenKal, NothingObservedAndStartAtTheEnd) {
    // Local level, A = 1, Q = 0.5: three missing times leave the state and
    // add 3 Q to P; m and the log sum stay 0.
    int32_t r = 1, n = 3, nreg = 0, first = 0, ld = 1, m = -1;
    double A = 1, Q = 0.5, h = 1, R = 1, state = 2, P = 1, missing = -9, logsum = -1, innov = 7;
    double y[3] = {-9, -9, -9};
    S_gen_kal(&r, &A, &Q, &h, &R, &state, &P, &n, y, &nreg, nullptr, &first, &ld, &innov, &missing,
              &logsum, &m);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(logsum, 0);
    EXPECT_EQ(innov, 7);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(P, 2.5);

    first = 3;
    double y2[3] = {1, 2, 3};
    S_gen_kal(&r, &A, &Q, &h, &R, &state, &P, &n, y2, &nreg, nullptr, &first, &ld, &innov, &missing,
              &logsum, &m);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(P, 2.5);

    first = 0;
    EXPECT_EQ(error_of(ev, [&] {
                  S_gen_kal(&r, &A, &Q, &h, &R, &state, &P, &n, y2, &nreg, nullptr, &first, &ld, &innov,
                            &missing, &logsum, &m);
              }),
              "the innovations need 3 rows, not 1");
}

TEST_F(GenKal, MoreRegressorsThanThreeTimesTheStates) {
    // r = 1 with 5 regressors: the scratch must hold the whole state product.
    int32_t r = 1, n = 4, nreg = 5, first = 0, ld = 4, m = 0;
    double A = 0.5, Q = 1, h = 1, R = 0, P = 1, missing = -9, logsum = 0;
    std::vector<double> state(6, 1.0), y = {1, 2, 3, 4}, X(20, 1.0), innov(24);
    S_gen_kal(&r, &A, &Q, &h, &R, state.data(), &P, &n, y.data(), &nreg, X.data(), &first, &ld,
              innov.data(), &missing, &logsum, &m);
    EXPECT_EQ(m, 4);
    // Every regressor column equals the others; the first innovation of each
    // is (1 - 0.5)/sqrt(1.25).
    for (int j = 1; j <= 5; j++) EXPECT_DOUBLE_EQ(innov[j * 4], 0.5 / std::sqrt(1.25));
}

}  // namespace
