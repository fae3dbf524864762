// The process services of the session and front end: running a tool
// without a shell (its input, output and exit code), exit codes of wait
// statuses, and descriptors and directories as the native calls give them.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// cat ends only when no end of its input pipe is left open in it.
TEST(ProcessEvents, RunToolGivesInputTakesOutputAndTheExitCode) {
    const char *cat[] = {"cat", nullptr};
    std::string input = "line one\nline two", output;
    EXPECT_EQ(QvRunTool(cat, &input, &output), 0);
    EXPECT_EQ(output, input);

    const struct {
        const char *script;
        int code;
    } cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"kill -9 $$", -1}};
    for (const auto &c : cases) {
        const char *sh[] = {"sh", "-c", c.script, nullptr};
        std::string got;
        EXPECT_EQ(QvRunTool(sh, nullptr, &got), c.code) << c.script;
    }
    const char *missing[] = {"kelb-no-such-tool-anywhere", nullptr};
    EXPECT_EQ(QvRunTool(missing, nullptr, nullptr), -1);
}

TEST(ProcessEvents, DirectoriesAndDescriptors) {
    char here[4096];
    ASSERT_NE(QvGetcwd(here, sizeof here), nullptr);
    ASSERT_EQ(QvChdir("/"), 0);
    char root[8];
    EXPECT_STREQ(QvGetcwd(root, sizeof root), "/");
    EXPECT_EQ(QvGetcwd(root, 1), nullptr) << "a directory that does not fit";
    ASSERT_EQ(QvChdir(here), 0);
    EXPECT_EQ(QvStrcasecmp("Console", "cONSOLE"), 0);
    EXPECT_NE(QvStrcasecmp("console", "consoles"), 0);
    int fd = QvOpen("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(QvIsATerminal(fd), 0);
    long columns = 0, rows = 0;
    EXPECT_EQ(QvTerminalSize(fd, &columns, &rows), -1);
    EXPECT_EQ(QvWrite(fd, "abc", 3), 3);
    EXPECT_EQ(QvClose(fd), 0);
    EXPECT_EQ(QvExitCode(3 << 8), 3);
    EXPECT_EQ(QvExitCode(9), -1) << "killed by signal 9";
}

}  // namespace
