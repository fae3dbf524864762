// The file services of the front end: binary opening, directory paths
// without their end delimiter, and the user's and the host's names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "../../platform/temp_dir.h"
#include "frontend/services/files.h"
#include "frontend/services/host_queries.h"
#include "layer_fixture.h"
#include "platform/platform.h"

using platform_test::TempDir;

namespace {

std::string slurp(const std::string &path) {
    FILE *fp = QvFopen(path.c_str(), "rb");
    std::string text;
    if (!fp) return "<none>";
    int c;
    while ((c = std::fgetc(fp)) != EOF) text += static_cast<char>(c);
    std::fclose(fp);
    return text;
}

}  // namespace

TEST(FrontendFiles, BinopenUsesTheFirstTwoModeCharacters) {
    TempDir dir;
    std::string path = dir.file("bin");
    FILE *fp = Binopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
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
    EXPECT_EQ(Binopen(path.c_str(), ""), nullptr);
    EXPECT_EQ(Binopen(nullptr, "r"), nullptr);
}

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
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(dirname_minus_enddelim(out, c.in, c.flag), c.change) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

class DirnameInFrame : public kelb_test::LayerTest {};

TEST_F(DirnameInFrame, ReplacesTheTextPointerByAFrameCopy) {
    char original[] = "/tmp/dir/";
    char *text = original;
    EXPECT_EQ(dirname_minus_enddelim(nullptr, &text, 0), -1);
    EXPECT_NE(text, original);
    EXPECT_STREQ(text, "/tmp/dir");
    EXPECT_STREQ(original, "/tmp/dir/");  // the source is left alone
}

TEST(HostQueries, UserAndComputerNames) {
    struct passwd *pw = ::getpwuid(::getuid());
    if (pw) {
        ASSERT_NE(S_Win_GetUserName(), nullptr);
        EXPECT_STREQ(S_Win_GetUserName(), pw->pw_name);
    }
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    ASSERT_NE(S_Win_GetComputerName(), nullptr);
    EXPECT_STREQ(S_Win_GetComputerName(), host);
}
