// The POSIX layer's clock, select and sleep wrappers, its tallied heap and
// the trace and assertion output.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

TEST(PosixClock, TimesAreMillisecondsOfAMonotonicClock) {
    qv_tms before, after;
    long t0 = QvTimes(&before);
    ASSERT_EQ(Win32Sleep(0, 30000), 0);
    // Burn a little CPU so the user time may move; it must never go back.
    volatile double x = 0;
    for (int i = 0; i < 2000000; ++i) x = x + i * 0.5;
    long t1 = QvTimes(&after);
    EXPECT_GE(t1 - t0, 30);
    EXPECT_LT(t1 - t0, 5000);
    EXPECT_GE(after.utime, before.utime);
    EXPECT_GE(after.stime, before.stime);
    EXPECT_GE(after.cutime, 0);
    EXPECT_GE(QvTimes(nullptr), t1);
}

TEST(PosixClock, ReadSelectReportsReadyDescriptorsAndHonoursTheTimeout) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    fd_set mask;
    FD_ZERO(&mask);
    FD_SET(fds[0], &mask);
    EXPECT_EQ(Win32ReadSelect(&mask, 0, 0), 0);  // nothing written yet

    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    FD_ZERO(&mask);
    FD_SET(fds[0], &mask);
    EXPECT_EQ(Win32ReadSelect(&mask, 1, 0), 1);
    EXPECT_TRUE(FD_ISSET(fds[0], &mask));

    // Microseconds of a second or more carry into the seconds.
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    FD_ZERO(&mask);
    FD_SET(fds[0], &mask);
    long t0 = QvTimes(nullptr);
    EXPECT_EQ(Win32ReadSelect(&mask, 0, 1050000), 0);
    EXPECT_GE(QvTimes(nullptr) - t0, 1000);

    errno = 0;
    EXPECT_EQ(Win32ReadSelect(&mask, -1, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(Win32Sleep(0, -1), -1);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(PosixHeap, TallyFollowsAllocationsAndForeignBlocksAreRefused) {
    long base = QvHeapUsedSize();
    void *a = QvHeapAlloc(100), *b = QvHeapAlloc(28);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(QvHeapUsedSize(), base + 128);

    void *z1 = QvHeapAlloc(0), *z2 = QvHeapAlloc(0);
    ASSERT_TRUE(z1 && z2);
    EXPECT_NE(z1, z2);
    EXPECT_EQ(QvHeapUsedSize(), base + 128);

    // Growing keeps the contents and moves the tally to the new size.
    std::memset(a, 'q', 100);
    void *grown = QvHeapReAlloc(a, 100000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<char *>(grown)[99], 'q');
    EXPECT_EQ(QvHeapUsedSize(), base + 100028);

    // Addresses that are not this heap's blocks are never touched.
    void *foreign = std::malloc(16);
    EXPECT_EQ(QvHeapFree(foreign), 0);
    errno = 0;
    EXPECT_EQ(QvHeapReAlloc(foreign, 32), nullptr);
    EXPECT_EQ(errno, EINVAL);
    std::free(foreign);
    EXPECT_EQ(QvHeapFree(nullptr), 0);
    EXPECT_EQ(QvHeapFree(static_cast<char *>(b) + 1), 0);

    EXPECT_EQ(QvHeapFree(grown), 1);
    EXPECT_EQ(QvHeapFree(grown), 0);  // a second release is refused
    EXPECT_EQ(QvHeapFree(b), 1);
    EXPECT_EQ(QvHeapFree(z1), 1);
    EXPECT_EQ(QvHeapFree(z2), 1);
    EXPECT_EQ(QvHeapUsedSize(), base);

    void *fresh = QvHeapReAlloc(nullptr, 40);  // a null block allocates
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(QvHeapUsedSize(), base + 40);
    EXPECT_EQ(QvHeapFree(fresh), 1);
}

namespace {
void collect(const char *text, void *data) { static_cast<std::string *>(data)->append(text); }
}  // namespace

TEST(PosixTrace, TraceGoesToTheSinkAndAssertNeverEndsTheProcess) {
    QvTrace0("discarded while no sink is set\n");
    std::string got;
    qv_trace_sink previous = QvSetTraceSink(collect, &got);
    QvTrace0(" SHOME=/s \n");
    QvTrace0(nullptr);
    EXPECT_EQ(QvAssert(7), 7);
    EXPECT_EQ(QvAssert(0), 0);
    QvDebugBreak();  // no debugger: only traced
    EXPECT_EQ(QvSetTraceSink(previous, nullptr), collect);
    QvTrace0("after the sink was reset\n");
    EXPECT_EQ(got, " SHOME=/s \nAssertion failed\nQvDebugBreak\n");
}
