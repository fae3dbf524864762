// Command pipes of the POSIX layer: /bin/sh commands in both directions,
// exit statuses, reaping, close-on-exec of the engine's ends, fifos.
#include "platform/platform.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using platform_test::TempDir;

namespace {

std::string read_all(FILE *fp) {
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
    return text;
}

std::string read_all_fd(int fd) {
    std::string text;
    char buffer[256];
    ptrdiff_t n;
    while ((n = QvReadFromPipe(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);  // the end of the output, not an error
    return text;
}

// As read_all_fd, but gives up when no byte and no end came within the
// time allowed; "<timeout>" is appended then.
std::string read_all_fd_within(int fd, long seconds) {
    std::string text;
    for (;;) {
        fd_set mask;
        FD_ZERO(&mask);
        FD_SET(fd, &mask);
        if (Win32ReadSelect(&mask, seconds, 0) <= 0) return text + "<timeout>";
        char buffer[256];
        ptrdiff_t n = QvReadFromPipe(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

void write_all(int fd, const std::string &text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// True when no child of the test process is left to reap.
bool no_children_left() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace

TEST(PosixPipes, PopenReadsOutputAndPcloseGivesTheExitStatus) {
    FILE *fp = QvPopen("echo hello; echo 'a b' ; exit 3", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(read_all(fp), "hello\na b\n");
    int status = QvPclose(fp);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(no_children_left());

    // A command the shell cannot find still gives a stream and a status.
    fp = QvPopen("kelb-no-such-command-xyz 2>/dev/null", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(read_all(fp), "");
    status = QvPclose(fp);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST(PosixPipes, PopenWritesToTheCommandsInput) {
    TempDir dir;
    std::string out = dir.file("out");
    FILE *fp = QvPopen(("cat > '" + out + "'").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("line 1\nline 2\n", fp);
    int status = QvPclose(fp);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    FILE *in = QvFopen(out.c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(read_all(in), "line 1\nline 2\n");
    std::fclose(in);
}

TEST(PosixPipes, PopenAndPcloseRefuseWhatTheyCannotServe) {
    errno = 0;
    EXPECT_EQ(QvPopen("true", "x"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(QvPopen("true", nullptr), nullptr);
    EXPECT_EQ(QvPopen(nullptr, "r"), nullptr);

    // A stream QvPopen did not make is left alone.
    TempDir dir;
    FILE *fp = QvFopen(dir.file("plain").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    errno = 0;
    EXPECT_EQ(QvPclose(fp), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(std::fputs("still open", fp) >= 0, true);
    std::fclose(fp);
}

TEST(PosixPipes, CreatePipeRunsBothDirectionsAndIsReaped) {
    int to = -2, from = -2;
    pid_t pid = QvCreatePipe("tr a-c A-C", QV_PIPE_TO_COMMAND | QV_PIPE_FROM_COMMAND, &to, &from);
    ASSERT_GT(pid, 0);
    ASSERT_GE(to, 0);
    ASSERT_GE(from, 0);
    EXPECT_TRUE((::fcntl(to, F_GETFD) & FD_CLOEXEC) && (::fcntl(from, F_GETFD) & FD_CLOEXEC));
    write_all(to, "abcabc xyz\n");
    ::close(to);
    EXPECT_EQ(read_all_fd(from), "ABCABC xyz\n");
    ::close(from);
    int status = -1;
    EXPECT_EQ(QvWaitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(no_children_left());

    // One direction only: the other end comes back as -1.
    to = from = -2;
    pid = QvCreatePipe("printf x", QV_PIPE_FROM_COMMAND, &to, &from);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(to, -1);
    EXPECT_EQ(read_all_fd(from), "x");
    ::close(from);
    QvWaitpid(pid, nullptr, 0);
}

TEST(PosixPipes, CreatePipeRefusesBadRequests) {
    int to = 5, from = 5;
    errno = 0;
    EXPECT_EQ(QvCreatePipe(nullptr, QV_PIPE_FROM_COMMAND, &to, &from), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(to, -1);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(QvCreatePipe("true", 0, &to, &from), 0);
    EXPECT_EQ(QvCreatePipe("true", QV_PIPE_TO_COMMAND, nullptr, &from), 0);
    EXPECT_TRUE(no_children_left());
}

// A second command must not hold the first one's input open: with the
// engine's ends close-on-exec, closing our end gives the first command its
// end of input while the second still runs.
TEST(PosixPipes, EngineEndsAreNotInheritedByOtherCommands) {
    int to = -1, from = -1;
    pid_t cat = QvCreatePipe("cat", QV_PIPE_TO_COMMAND | QV_PIPE_FROM_COMMAND, &to, &from);
    ASSERT_GT(cat, 0);
    int unused = -1, sleeper_out = -1;
    pid_t sleeper = QvCreatePipe("exec sleep 30", QV_PIPE_FROM_COMMAND, &unused, &sleeper_out);
    ASSERT_GT(sleeper, 0);
    write_all(to, "ping\n");
    ::close(to);
    EXPECT_EQ(read_all_fd_within(from, 2), "ping\n");
    ::close(from);
    QvWaitpid(cat, nullptr, 0);

    EXPECT_EQ(QvKill(sleeper, SIGTERM), 0);
    int status = 0;
    EXPECT_EQ(QvWaitpid(sleeper, &status, 0), sleeper);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    ::close(sleeper_out);
    EXPECT_TRUE(no_children_left());
}

// With the engine's standard input closed, the pipe's command end may be
// descriptor 0 itself; it must still become the command's input.
TEST(PosixPipes, WorksWhenStandardDescriptorsAreFree) {
    int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    ::close(0);
    int to = -1, from = -1;
    pid_t pid = QvCreatePipe("tr a-z A-Z", QV_PIPE_TO_COMMAND | QV_PIPE_FROM_COMMAND, &to, &from);
    std::string got;
    if (pid > 0) {
        write_all(to, "quiet\n");
        ::close(to);
        got = read_all_fd(from);
        ::close(from);
        QvWaitpid(pid, nullptr, 0);
    }
    ::dup2(saved, 0);
    ::close(saved);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(got, "QUIET\n");
}

TEST(PosixPipes, FifoCarriesBytesBetweenDescriptors) {
    TempDir dir;
    std::string path = dir.file("fifo");
    ASSERT_EQ(QvMkfifo(path.c_str(), 0777), 0);
    int reader = QvOpen(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int writer = QvOpen(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    write_all(writer, "through the fifo");
    ::close(writer);
    char buffer[64] = {};
    ptrdiff_t n = QvReadFromPipe(reader, buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "through the fifo");
    ::close(reader);
    // An existing path is not made again.
    errno = 0;
    EXPECT_EQ(QvMkfifo(path.c_str(), 0777), -1);
    EXPECT_EQ(errno, EEXIST);
}
