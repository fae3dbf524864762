// The processor seconds the evaluator's time lines report: both figures
// are seconds (microseconds scaled in), and the user time follows work.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/platform.h"

TEST(EvalLimitsTest, ProcessSecondsFollowWork) {
    double user0 = -1, system0 = -1;
    QvProcessSeconds(&user0, &system0);
    EXPECT_GE(user0, 0.0);
    EXPECT_GE(system0, 0.0);
    // About 0.2 s of processor time spent in this process.
    volatile double sink = 0;
    auto start = std::chrono::steady_clock::now();
    double user1 = user0, system1 = system0;
    while (user1 + system1 - user0 - system0 < 0.2 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        for (int i = 0; i < 100000; i++) sink = sink + i * 0.5;
        QvProcessSeconds(&user1, &system1);
    }
    double spent = user1 + system1 - user0 - system0;
    EXPECT_GE(spent, 0.2);
    // Microseconds taken for seconds would show as a jump of thousands.
    EXPECT_LT(spent, 5.0);
    EXPECT_GE(user1, user0);
}
