// The rank test of the nls() methods' QR: a column that is negligible, a
// copy of another, or not a number makes the matrix rank deficient.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stats/models/nls_state.h"

namespace {

TEST(NlsRank, FullRankQr) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        const char *what;
        std::vector<double> second;  // the second column beside (1, 2, 3, 4)
        bool full;
    } table[] = {
        {"independent", {1, 0, 2, 5}, true},
        {"zero", {0, 0, 0, 0}, false},
        {"multiple", {2, 4, 6, 8}, false},
        {"nearly a multiple", {2, 4, 6, 8 * (1 + 1e-12)}, false},
        {"not a number", {1, nan, 2, 5}, false},
        {"infinite", {1, inf, 2, 5}, false},
    };
    for (const row &r : table) {
        nls_run run;
        run.qraux.assign(2, 0.0);
        run.work.assign(4, 0.0);
        run.pivots.assign(2, 0);
        std::vector<double> a = {1, 2, 3, 4};
        a.insert(a.end(), r.second.begin(), r.second.end());
        EXPECT_EQ(nls_full_rank_qr(run, a.data(), 4, 2), r.full) << r.what;
        if (r.full) {
            EXPECT_NEAR(std::fabs(a[0]), std::sqrt(30.0), 1e-12);
        }
    }
}

}  // namespace
