// The durable-file layer's flush of many files at once, on real files in a
// private temporary directory.
#include "platform/platform.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using platform_test::TempDir;

namespace {

// Each file's own result comes back in its place, whether the files are
// flushed on this thread (few) or by helpers (many): a descriptor that is
// not open fails alone, and the others are flushed with their data whole.
TEST(DurableFiles, ManyFlushesReportEachFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (size_t n : {1u, 3u, 40u, 200u}) {
        std::vector<int> fds;
        for (size_t i = 0; i < n; i++) {
            std::string path = dir.file("f" + std::to_string(n) + "_" + std::to_string(i));
            int fd = QvOpenAs(path.c_str(), qv_open::create_new);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(QvWriteSome(fd, "abc", 3), 3);
            fds.push_back(fd);
        }
        size_t bad = n / 2;
        int kept = fds[bad];
        fds[bad] = 1 << 20;  // beyond any descriptor in use
        std::vector<int> errors(n, -1);
        QvSyncFilesData(fds.data(), n, errors.data());
        for (size_t i = 0; i < n; i++) EXPECT_EQ(errors[i], i == bad ? EBADF : 0) << n << " " << i;
        fds[bad] = kept;
        for (int fd : fds) {
            char back[4] = {};
            EXPECT_EQ(QvSeekFile(fd, 0, SEEK_SET), 0);
            EXPECT_EQ(QvReadSome(fd, back, 4), 3);
            EXPECT_STREQ(back, "abc");
            EXPECT_EQ(QvCloseFile(fd), 0);
        }
    }
}

}  // namespace
