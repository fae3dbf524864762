// The page size of the output: the terminal window's, else the width and
// length options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/evaluator.h"
#include "io/page_size.h"
#include "platform/platform.h"

namespace {

// Puts another descriptor in place of standard output for one scope.
struct StdoutSwap {
    // The old standard output is duplicated before dup2 overwrites descriptor 1. The caller still
    // owns fd and closes it after the scope ends.
    explicit StdoutSwap(int fd) : saved(::dup(1)) { ::dup2(fd, 1); }
    ~StdoutSwap() {
        ::dup2(saved, 1);
        ::close(saved);
    }
    int saved;
};

}  // namespace

TEST(HostQueries, PageSizeComesFromTheTerminalWindow) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = QvOpen(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct winsize size = {};
    size.ws_col = 132;
    size.ws_row = 41;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    long width = 0, height = 0;
    {
        StdoutSwap swap(slave);
        // Only the query runs under the swap; the checks wait until the real standard output is
        // back, so a failure report does not go to the terminal pair.
        win_pagesize(&width, &height, "stdout");
    }
    ::close(slave);
    ::close(master);
    EXPECT_EQ(width, 132);
    EXPECT_EQ(height, 41);
}

TEST(HostQueries, PageSizeFallsBackToTheOptions) {
    // /dev/null is no terminal and has no window size, which forces the fallback.
    int null_fd = QvOpen("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);
    options_record options = {};
    // With the top bit set the stored width is negative, -2147483548; win_pagesize has to drop the
    // bit to give 100.
    options.width = static_cast<int32_t>(0x80000000u | 100u);  // automatic bit set
    options.length = 30;
    evaluator_record record = {};
    record.options = &options;
    evaluator_record *saved_ev = S_evaluator;
    long width = -1, height = -1;
    {
        StdoutSwap swap(null_fd);
        // The record lives in this stack frame, so the global points at it only inside this block
        // and gets its old value back before the block ends.
        S_evaluator = &record;
        win_pagesize(&width, &height, "stdout");
        S_evaluator = nullptr;
        long w2 = 7, h2 = 8;
        win_pagesize(&w2, &h2, "stdout");  // no evaluator: left as given
        EXPECT_EQ(w2, 7);
        EXPECT_EQ(h2, 8);
        S_evaluator = saved_ev;
    }
    ::close(null_fd);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 30);
}

