// Paths as the databases compare them: two texts or the one entry they
// name, and real paths with the links and dots resolved.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "../platform/temp_dir.h"
#include "db/paths.h"
#include "platform/platform.h"

using platform_test::TempDir;

namespace {

void touch(const std::string &path, const char *text = "") {
    FILE *fp = QvFopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs(text, fp);
    std::fclose(fp);
}

}  // namespace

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

