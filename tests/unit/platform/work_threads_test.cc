// The worker threads of run_parallel: every task runs once, loops follow
// each other without a task of one reaching the next, and a loop started
// from inside a task runs its tasks inline.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/platform.h"

TEST(WorkThreadsTest, EveryTaskRunsOnceInEachOfManyLoops) {
    for (long count : {0L, 1L, 2L, 7L, 1000L}) {
        for (int loop = 0; loop < 200; loop++) {
            std::vector<std::atomic<int>> ran(static_cast<size_t>(count));
            run_parallel(count, [&](long i) { ran[static_cast<size_t>(i)].fetch_add(1); });
            for (long i = 0; i < count; i++) ASSERT_EQ(ran[static_cast<size_t>(i)].load(), 1) << count << " " << i;
        }
    }
    EXPECT_GE(work_thread_count(), 1);
}

TEST(WorkThreadsTest, ALoopInsideATaskRunsInline) {
    std::vector<long> sums(8, 0);
    run_parallel(8, [&](long i) {
        long s = 0;
        run_parallel(100, [&](long j) { s += j; });  // inline: no other thread touches s
        sums[static_cast<size_t>(i)] = s + i;
    });
    for (long i = 0; i < 8; i++) EXPECT_EQ(sums[static_cast<size_t>(i)], 4950 + i);
}
