// Queries of the host: the platform flags, the missing Windows directory,
// the monotonic counter and the whole environment block.
#include "layer_fixture.h"
#include "frontend/services/system_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

class SystemQueries : public kelb_test::LayerTest {};

TEST_F(SystemQueries, ThisPlatformIsNeitherWindowsFamily) {
    int flag = 7;
    EXPECT_EQ(S_IsWin9x(&flag), 0);
    EXPECT_EQ(flag, 0);
    flag = 7;
    EXPECT_EQ(S_IsWinNT(&flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(GetOpSys(), 0);
}

TEST_F(SystemQueries, CounterNeverGoesBackAndIsWrittenUnaligned) {
    unsigned char bytes[9] = {};
    int64_t last = 0;
    for (int i = 0; i < 1000; i++) {
        ASSERT_NE(S_QueryPerformanceCounter(bytes + 1), 0);
        int64_t now;
        std::memcpy(&now, bytes + 1, sizeof now);
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_GT(last, 0);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(S_QueryPerformanceCounter(nullptr), 0);
}

TEST_F(SystemQueries, EnvironmentBlockIsSplitAtTheFirstEquals) {
    setenv("KELB_ENV_BLOCK_TEST", "a=b=c", 1);
    setenv("KELB_ENV_EMPTY_TEST", "", 1);
    // First the count with no room, then the entries.
    int n = 0, m = 0;
    S_getdosenv_all(nullptr, &n, nullptr, &m);
    ASSERT_GT(n, 1);
    EXPECT_EQ(n, m);
    std::vector<char *> names(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    int room_n = n, room_m = n;
    S_getdosenv_all(names.data(), &room_n, values.data(), &room_m);
    EXPECT_EQ(room_n, n);
    std::map<std::string, std::string> got;
    for (int i = 0; i < n; i++) got[names[static_cast<size_t>(i)]] = values[static_cast<size_t>(i)];
    EXPECT_EQ(got["KELB_ENV_BLOCK_TEST"], "a=b=c");
    EXPECT_EQ(got.count("KELB_ENV_EMPTY_TEST"), 1u);
    EXPECT_EQ(got["KELB_ENV_EMPTY_TEST"], "");
    // Less room than entries: only the room is filled, the count is whole.
    std::vector<char *> few(2, nullptr), few_values(2, nullptr);
    int two = 2, also_two = 2;
    S_getdosenv_all(few.data(), &two, few_values.data(), &also_two);
    EXPECT_EQ(two, n);
    EXPECT_NE(few[1], nullptr);
    unsetenv("KELB_ENV_BLOCK_TEST");
    unsetenv("KELB_ENV_EMPTY_TEST");
}

}  // namespace
