// The small services other subsystems lend the storage and session code:
// path comparison and real paths, binary opening, directory paths without
// their end delimiter, CR LF conversion, page size and host names.
#include "db/paths.h"
#include "engine_fixture.h"
#include "frontend/services/files.h"
#include "frontend/services/host_queries.h"
#include "io/page_size.h"
#include "storage/strings.h"
#include "platform/posix.h"
#include "storage/alloc.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

using platform_test::TempDir;

namespace {

// Checks small host-facing services against the real system: files and links in a temporary
// directory, a pseudo-terminal, the password database and the host name. touch and slurp create
// and read back the files for the path and opening tests. The page-size tests swap descriptor 1
// and, for the fallback, the global S_evaluator, so both must be put back before a test ends.
void touch(const std::string &path, const char *text = "") {
    FILE *fp = QvFopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs(text, fp);
    std::fclose(fp);
}

std::string slurp(const std::string &path) {
    FILE *fp = QvFopen(path.c_str(), "rb");
    std::string text;
    // A file that cannot be opened gives a marker text, which keeps it distinct from an empty
    // file.
    if (!fp) return "<none>";
    int c;
    while ((c = std::fgetc(fp)) != EOF) text += static_cast<char>(c);
    std::fclose(fp);
    return text;
}

}  // namespace

// With check 0 only the texts count; with check 1 two spellings are equal if they reach the same
// file. The dotted path and the link therefore match f only when check is 1, and a null path
// equals nothing in either mode.
TEST(Paths, PathStringsEqCompareTextOrEntries) {
    TempDir dir;
    ASSERT_EQ(QvMkdir(dir.file("d").c_str(), 0777), 0);
    touch(dir.file("f"));
    touch(dir.file("g"));
    ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
    std::string f = dir.file("f"), dotted = dir.file("d/../f"), link = dir.file("link");
    std::string missing1 = dir.file("nope1"), missing2 = dir.file("nope2");
    struct Case {
        std::string a, b;
        int check, expected;
    } cases[] = {
        {f, f, 0, 1},
        {f, dotted, 0, 0},           // texts differ
        {f, dotted, 1, 1},           // one entry
        {f, link, 1, 1},             // a link names the same file
        {f, dir.file("g"), 1, 0},    // two files
        {f, missing1, 1, 0},         // only one exists
        {missing1, missing1, 1, 1},  // neither exists: the texts decide
        {missing1, missing2, 1, 0},
        {dir.file("F"), f, 1, 0},    // case matters on this file system
    };
    for (const Case &c : cases)
        EXPECT_EQ(path_strings_eq(c.a.c_str(), c.b.c_str(), c.check), c.expected)
            << c.a << " vs " << c.b << " check " << c.check;
    EXPECT_EQ(path_strings_eq(nullptr, f.c_str(), 0), 0);
    EXPECT_EQ(path_strings_eq(f.c_str(), nullptr, 1), 0);
}

TEST(Paths, RealpathResolvesLinksAndDots) {
    TempDir dir;
    ASSERT_EQ(QvMkdir(dir.file("d").c_str(), 0777), 0);
    touch(dir.file("f"));
    ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("d/link").c_str()), 0);
    // The temporary directory may itself be reached through a link, so the expected path is built
    // on its resolved form. It is copied into a string before the next call, so it does not depend
    // on how long the returned text lasts.
    const char *base = S_internal_realpath(dir.path().c_str());
    ASSERT_NE(base, nullptr);
    std::string expected = std::string(base) + "/f";
    const char *resolved = S_internal_realpath(dir.file("d/../d/link").c_str());
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(std::string(resolved), expected);
    EXPECT_EQ(S_internal_realpath(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(S_internal_realpath(""), nullptr);
    EXPECT_EQ(S_internal_realpath(nullptr), nullptr);
}

TEST(FrontendFiles, BinopenUsesTheFirstTwoModeCharacters) {
    TempDir dir;
    std::string path = dir.file("bin");
    FILE *fp = Binopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // The descriptor must be marked to close on exec, so that programs started later do not
    // inherit it.
    EXPECT_TRUE(::fcntl(::fileno(fp), F_GETFD) & FD_CLOEXEC);
    std::fputs("a\nb\n", fp);
    std::fclose(fp);
    EXPECT_EQ(slurp(path), "a\nb\n");
    // "a+t" keeps "a+": appending and reading.
    fp = Binopen(path.c_str(), "a+t");
    ASSERT_NE(fp, nullptr);
    std::fputs("c", fp);
    std::fclose(fp);
    EXPECT_EQ(slurp(path), "a\nb\nc");
    errno = 0;
    EXPECT_EQ(Binopen(dir.file("missing").c_str(), "rt"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // An empty mode or a null path gives a null stream, even though the file itself exists here.
    EXPECT_EQ(Binopen(path.c_str(), ""), nullptr);
    EXPECT_EQ(Binopen(nullptr, "r"), nullptr);
}

// The result is the change in length: -1 when a delimiter is dropped, 1 when "C:" becomes "C:/"
// under the flag, 0 when the text stays.
TEST(FrontendFiles, DirnameMinusEnddelimIntoADestination) {
    struct Case {
        const char *in;
        int flag;
        const char *out;
        long change;
    } cases[] = {
        {"/usr/lib/", 0, "/usr/lib", -1},
        {"C:\\S\\home\\", 0, "C:\\S\\home", -1},
        {"/usr/lib", 0, "/usr/lib", 0},
        {"a//", 0, "a/", -1},  // one delimiter only
        {"/", 0, "/", 0},      // the root stays a path
        {"", 0, "", 0},
        {"C:\\", 0, "C:", -1},
        {"C:\\", 1, "C:\\", 0},  // a drive root keeps its delimiter with the flag
        {"C:", 1, "C:/", 1},
        {"C:", 0, "C:", 0},
        {"1:", 1, "1:", 0},  // not a drive letter
    };
    for (const Case &c : cases) {
        char out[32];
        // Filling the buffer first means a missing terminator shows up as trailing x characters in
        // the comparison.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(dirname_minus_enddelim(out, c.in, c.flag), c.change) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

// The form without a destination puts its result in frame memory, so this test runs on the engine
// fixture.
class DirnameInFrame : public kelb_test::EngineTest {};

TEST_F(DirnameInFrame, ReplacesTheTextPointerByAFrameCopy) {
    char original[] = "/tmp/dir/";
    char *text = original;
    // With a null destination the second argument is the address of the text pointer, not the
    // text, and the call redirects that pointer to the shortened copy.
    EXPECT_EQ(dirname_minus_enddelim(nullptr, &text, 0), -1);
    EXPECT_NE(text, original);
    EXPECT_STREQ(text, "/tmp/dir");
    EXPECT_STREQ(original, "/tmp/dir/");  // the source is left alone
}

TEST(FrontendFiles, LfToCrlfInPlaceAndIntoABuffer) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}, {"none", "none"}, {"", ""},
        {"x\r\ny", "x\r\r\ny"},  // every line feed, whatever precedes it
    };
    for (const Case &c : cases) {
        char separate[32];
        EXPECT_EQ(S_lf_to_crlf(c.in, separate), separate);
        EXPECT_STREQ(separate, c.out);
        // The text grows by one byte for each line feed, so the buffer needs spare room: "a\nb\n"
        // goes from 4 characters to 6.
        char in_place[32];
        std::strcpy(in_place, c.in);
        EXPECT_EQ(S_lf_to_crlf(in_place, in_place), in_place);
        EXPECT_STREQ(in_place, c.out);
    }
}

namespace {

// Puts another descriptor in place of standard output for one scope.
struct StdoutSwap {
    // The old output is duplicated before dup2 replaces descriptor 1; in the other order there
    // would be nothing left to restore.
    explicit StdoutSwap(int fd) : saved(::dup(1)) { ::dup2(fd, 1); }
    ~StdoutSwap() {
        ::dup2(saved, 1);
        ::close(saved);
    }
    // Owned by this object: the destructor copies it back to descriptor 1 and closes it.
    int saved;
};

}  // namespace

TEST(HostQueries, PageSizeComesFromTheTerminalWindow) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(::grantpt(master), 0);
    // The slave side can be opened only after the master has been granted and unlocked.
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = QvOpen(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct winsize size = {};
    // Columns and rows differ, so a swapped width and height would be noticed.
    size.ws_col = 132;
    size.ws_row = 41;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    long width = 0, height = 0;
    {
        // The inner scope gives standard output back before the checks below run, so their failure
        // messages reach the real output.
        StdoutSwap swap(slave);
        win_pagesize(&width, &height, "stdout");
    }
    ::close(slave);
    ::close(master);
    EXPECT_EQ(width, 132);
    EXPECT_EQ(height, 41);
}

TEST(HostQueries, PageSizeFallsBackToTheOptions) {
    int null_fd = QvOpen("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);
    options_record options = {};
    // The top bit makes the stored width negative; the expected 100 shows that the bit is stripped
    // before the width is returned.
    options.width = static_cast<int32_t>(0x80000000u | 100u);  // automatic bit set
    options.length = 30;
    evaluator_record record = {};
    record.options = &options;
    // The records made here live on the stack, so the global pointer must be restored before they
    // go out of scope.
    evaluator_record *saved_ev = S_evaluator;
    long width = -1, height = -1;
    {
        StdoutSwap swap(null_fd);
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

TEST(HostQueries, UserAndComputerNames) {
    struct passwd *pw = ::getpwuid(::getuid());
    // An account may have no password entry, as in some containers; the user name is then not
    // checked.
    if (pw) {
        ASSERT_NE(S_Win_GetUserName(), nullptr);
        EXPECT_STREQ(S_Win_GetUserName(), pw->pw_name);
    }
    char host[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
    // cut short.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    ASSERT_NE(S_Win_GetComputerName(), nullptr);
    EXPECT_STREQ(S_Win_GetComputerName(), host);
}
