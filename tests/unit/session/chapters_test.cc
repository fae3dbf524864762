// Chapters and file helpers: making and checking a chapter, changing the
// working directory, splitting paths, trimming, writing and copying files,
// and the multibyte byte categories.
#include "engine_fixture.h"
#include "session/chapters.h"
#include "eval/eval.h"
#include "session/homes.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Gives each test a fresh directory under /tmp and notes the working directory, since the tests
// change state that belongs to the whole process.
class ChaptersTest : public kelb_test::EngineTest {
  protected:
    std::string dir, cwd;
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // literal.
        char t[] = "/tmp/kelb-chapter-XXXXXX";
        dir = mkdtemp(t);
        char buf[4096];
        cwd = getcwd(buf, sizeof buf);
    }
    void TearDown() override {
        // Goes back first, as a test may have left the process inside the directory removed next.
        if (chdir(cwd.c_str()) != 0) {
        }
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {
        }
        // The locale is the process's too; CharacterCategories changes it.
        std::setlocale(LC_CTYPE, "C");
        EngineTest::TearDown();
    }
    s_object *text(const std::string &s) { return STRING_VECTOR(c_s_cpy(s.c_str(), ev), ev); }
    template <typename F>
    std::string error_of(F f) {
        return kelb_test::error_of(ev, f);
    }
};

TEST_F(ChaptersTest, MakeAndCheck) {
    std::string ch = dir + "/proj";
    // With 0 the call only checks, and there is nothing at the path yet; with 1 it makes the
    // chapter.
    EXPECT_EQ(QvChapter(ch.c_str(), 0), 0);
    EXPECT_EQ(QvChapter(ch.c_str(), 1), 1);
    EXPECT_EQ(access((ch + "/.Data/__Meta").c_str(), F_OK), 0);
    EXPECT_EQ(S_chapter(text(ch), text("0"))->mode, S_MODE_LGL);
    setenv("SHOME", dir.c_str(), 1);
    s_object *made = S_makeChapter(text("sub"), text(dir));
    EXPECT_EQ(made->value.Long[0], 1);
    // Checks through the other interface that S_makeChapter put "sub" under the directory given as
    // its second argument.
    EXPECT_EQ(QvIsValidChapter((dir + "/sub").c_str(), 0), 1);
}

TEST_F(ChaptersTest, SetCwdReturnsThePreviousDirectory) {
    s_object *old = S_SetCWD(text(dir));
    EXPECT_EQ(std::string(old->value.String[0]), cwd);
    char buf[4096];
    // getcwd gives a path without symbolic links, so dir is resolved before the two are compared;
    // /tmp may itself be a link.
    char *real = realpath(dir.c_str(), nullptr);
    EXPECT_EQ(std::string(getcwd(buf, sizeof buf)), std::string(real));
    std::free(real);
    old = S_SetCWD(text("/"));
    EXPECT_EQ(std::string(old->value.String[0]).size() > 1, true);  // longer than the new one
    EXPECT_EQ(error_of([&] { S_SetCWD(text("")); }), "Invalid path.");
    EXPECT_EQ(error_of([&] { S_SetCWD(text(dir + "/none")); }), "Path " + dir + "/none does not exist.");
}

TEST_F(ChaptersTest, FileHelpers) {
    // The four parts joined give the input again: the directory keeps both kinds of separator and
    // its last one, the extension keeps its dot.
    s_object *parts = S_splitPath(text("C:\\dir\\sub/name.ext"));
    ASSERT_EQ(parts->length, 4);
    EXPECT_STREQ(parts->value.String[0], "C:");
    EXPECT_STREQ(parts->value.String[1], "\\dir\\sub/");
    EXPECT_STREQ(parts->value.String[2], "name");
    EXPECT_STREQ(parts->value.String[3], ".ext");
    // An argument that is not text gives NULL and no error.
    EXPECT_EQ(S_splitPath(alcvec(S_MODE_INT, 1, ev)), blt_in_NULL);

    // Without a second argument blanks are trimmed; with one, its character is taken off both
    // ends.
    s_object *t = S_TrimString(text("  pad  "), blt_in_NULL);
    EXPECT_STREQ(t->value.String[0], "pad");
    t = S_TrimString(text("xxaxx"), text("x"));
    EXPECT_STREQ(t->value.String[0], "a");

    std::string f = dir + "/w", g = dir + "/copy";
    EXPECT_EQ(S_WriteStringToFile(text(f), text("one"), blt_in_NULL)->value.Long[0], 1);
    s_object *yes = alcvec(S_MODE_LGL, 1, ev);
    yes->value.Long[0] = 1;
    // The third argument asks to append, so the file holds "one" and then "two", the 6 bytes read
    // back from the copy below.
    EXPECT_EQ(S_WriteStringToFile(text(f), text("two"), yes)->value.Long[0], 1);
    EXPECT_EQ(S_CopyFile(text(f), text(g), blt_in_NULL, blt_in_NULL)->value.Long[0], 1);
    FILE *fp = std::fopen(g.c_str(), "rb");
    // Zeroed, so the 6 bytes read are followed by a terminator and can be compared as a string.
    char buf[16] = {};
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, fp), 6u);
    std::fclose(fp);
    EXPECT_STREQ(buf, "onetwo");
    // Here the third argument makes the copy refuse a target that is already there.
    EXPECT_EQ(S_CopyFile(text(f), text(g), yes, blt_in_NULL)->value.Long[0], 0);  // exists
}

// The status is the command's exit code; a command killed by a signal did
// not succeed, so its status is never "0".
TEST_F(ChaptersTest, ShellStatusIsTheExitCode) {
    // In the last case the shell kills itself after the echo: the output written before is still
    // returned, with -1 as the status.
    const struct {
        const char *command, *output, *status;
    } cases[] = {
        {"echo hi", "hi\n", "0"},
        {"echo out; exit 3", "out\n", "3"},
        {"echo gone; kill -9 $$", "gone\n", "-1"},
    };
    for (const auto &c : cases) {
        s_object *sh = S_ShellModal(text(c.command));
        EXPECT_STREQ(sh->value.String[0], c.output) << c.command;
        EXPECT_STREQ(sh->value.String[1], c.status) << c.command;
    }
}

TEST_F(ChaptersTest, CharacterCategories) {
    // The two bytes of the accented letter count as one character only in a UTF-8 locale.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const char *s = "a\xc3\xa9/b";  // a, e-acute (two bytes), /, b
    struct row {
        long index;
        // 0 is a single byte, 1 a lead byte, 2 a trail byte and -1 an index outside the text. The
        // text has 5 bytes, so index 5 is its terminator and gives -1.
        int category;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, -1}, {-1, -1}};
    for (const auto &r : rows) EXPECT_EQ(GetCharCategory(s, r.index), r.category) << r.index;
    EXPECT_EQ(GetCharCategory(nullptr, 0), -1);
    // The slash is at byte 3, after one byte for a and two for the accented letter.
    EXPECT_EQ(sj_strrchr(s, '/'), s + 3);
    EXPECT_EQ(sj_strrchr(s, '\xa9'), nullptr);  // only a trail byte holds it
    EXPECT_EQ(sj_strrchr("", '/'), nullptr);
}

}  // namespace
