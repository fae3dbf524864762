// Emulated pipes through temporary files: output read back, input handed
// to the command, exit statuses kept, eight at a time; a polled wait and its
// interrupt; file-name patterns.
#include "layer_fixture.h"
#include "frontend/services/name_match.h"
#include "frontend/services/processes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class EmulatedPipes : public kelb_test::LayerTest {};

std::string read_all(FILE *f) {
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    return out;
}

TEST_F(EmulatedPipes, OutputIsReadAndStatusesAreKept) {
    FILE *f = redir_popen("printf 'a\\nb\\n'; exit 3", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "a\nb\n");
    // The status of a read pipe is its close; the command ran at the open.
    EXPECT_EQ(redir_pclose(f), 0);

    char out[] = "/tmp/kelb_pipe_testXXXXXX";
    int fd = mkstemp(out);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string command = std::string("cat > '") + out + "'; exit 4";
    FILE *w = redir_popen(command.c_str(), "w");
    ASSERT_NE(w, nullptr);
    std::fputs("to the command\n", w);
    EXPECT_EQ(redir_pclose(w), 4);
    FILE *back = std::fopen(out, "r");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(read_all(back), "to the command\n");
    std::fclose(back);
    std::remove(out);
}

TEST_F(EmulatedPipes, TheNinthFailsAndForeignStreamsAreRefused) {
    std::vector<FILE *> open;
    for (int i = 0; i < 8; i++) {
        FILE *f = redir_popen("true", "w");
        ASSERT_NE(f, nullptr) << i;
        open.push_back(f);
    }
    errno = 0;
    EXPECT_EQ(redir_popen("true", "w"), nullptr);
    EXPECT_EQ(errno, EMFILE);
    FILE *foreign = std::tmpfile();
    EXPECT_EQ(redir_pclose(foreign), -1);
    std::fclose(foreign);
    for (FILE *f : open) EXPECT_EQ(redir_pclose(f), 0);
    EXPECT_EQ(redir_popen("true", "x"), nullptr);
}

// The polled wait: the caller's callback runs while the program lives, its
// exit status is kept, and a true answer stops the program at once.
int polls = 0;
bool count_poll() {
    polls++;
    return false;
}
bool stop_at_third_poll() { return ++polls >= 3; }

TEST_F(EmulatedPipes, APolledWaitKeepsTheStatusAndStopsOnRequest) {
    polls = 0;
    int error = -1, status = -1;
    NewProcess("sh -c \"sleep 0.1; exit 7\"", 0, &error, nullptr, &status, count_poll);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 7);
    EXPECT_GT(polls, 0);

    polls = 0;
    char *message = nullptr;
    NewProcess("sleep 30", 0, &error, &message, &status, stop_at_third_poll);
    EXPECT_EQ(error, START_INTERRUPTED);
    EXPECT_EQ(status, START_INTERRUPTED);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(message, nullptr);
}

TEST_F(EmulatedPipes, AMissingProgramIsReportedWithTheSystemsText) {
    int error = -1, status = -1;
    char *message = nullptr;
    NewProcess("/nonexistent/program", 0, &error, &message, &status);
    EXPECT_EQ(error, ENOENT);
    char *text = GetSystemMessage(ENOENT);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), std::string(text) + "  Full path needed?");
    std::free(text);
    std::free(message);
}

TEST(ProgramPaths, TheShellAndProgramsAreFoundAndTyped) {
    EXPECT_EQ(QvGetExeFileType(GetSystemCmdPath()), 2);
    char buffer[4096];
    long n = QvGetExeFullPath("sh", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer) + 1);
    EXPECT_EQ(QvGetExeFileType(buffer), 2);
    // Cut to the buffer, and a program that is not there leaves it alone.
    char small[4] = "abc";
    EXPECT_EQ(QvGetExeFullPath("sh", small, sizeof small), 4);
    EXPECT_EQ(std::strlen(small), 3u);
    std::strcpy(small, "abc");
    EXPECT_EQ(QvGetExeFullPath("no-such-program-here", small, sizeof small), 0);
    EXPECT_STREQ(small, "abc");
    // A readable file that is not a program, and no file at all.
    std::string text = testing::TempDir() + "not_a_program_" + std::to_string(getpid()) + ".txt";
    FILE *f = std::fopen(text.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("hello\n", f);
    std::fclose(f);
    EXPECT_EQ(QvGetExeFileType(text.c_str()), 0);
    std::remove(text.c_str());
    EXPECT_EQ(QvGetExeFileType(text.c_str()), 0);
}

TEST(NameMatch, Patterns) {
    struct row {
        const char *pattern, *name;
        int expected;
    } rows[] = {
        {"*.txt", "a.txt", 1},   {"*.txt", "dir/a.txt", 0}, {"dir/*.txt", "dir\\a.txt", 1},
        {"[!a-c]x", "dx", 1},    {"[!a-c]x", "bx", 0},      {"a?", "a", 0},
        {"a?", "a/", 0},         {"a?", "ab", 1},           {"**b", "ab", 1},
        {"[z-x]y", "yy", 1},     {"[ab", "a", 0},           {"", "", 1},
        {"", "a", 0},            {"A*", "abc", 0},          {"*/*", "a\\b", 1},
    };
    for (const row &r : rows) EXPECT_EQ(is_match(r.pattern, r.name), r.expected) << r.pattern << " " << r.name;
}

}  // namespace
