// Session start-up: the command line, argument keys, the library search
// list, the homes and chapters, and the exit status of a session end.
#include "engine_fixture.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "session/entry.h"
#include "session/homes.h"
#include "session/session_end.h"
#include "session/session_init.h"
#include "session/wiring.h"
#include "saved_env.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A scratch directory removed afterwards.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        // mkdtemp writes the generated name over the X's, so the template has to be a writable
        // array and not a string literal.
        char t[] = "/tmp/kelb-session-XXXXXX";
        path = mkdtemp(t);
    }
    ~scratch_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }

// The pointers lead into the strings' own buffers, so the words must outlive the vector and must
// not be resized or reassigned while it is in use. The closing null follows the argv convention
// and is not counted in the word count the callers pass.
std::vector<char *> argv_of(std::vector<std::string> &words) {
    std::vector<char *> v;
    for (auto &w : words) v.push_back(w.data());
    v.push_back(nullptr);
    return v;
}

// ---- the command line --------------------------------------------------------------------

TEST(SessionCommandLine, OptionsAndEnvironmentWords) {
    saved_env shome("SHOME"), probe("KELB_TEST_WORD");
    setenv("SHOME", "/opt/home", 1);
    std::vector<std::string> words = {"kelb", "-i", "/tmp/Init.S", "-r", "/tmp/reload", "KELB_TEST_WORD=Mixed/Case",
                                      "", "plain"};
    auto argv = argv_of(words);
    command_args args;
    testing::internal::CaptureStderr();
    int n = process_command_line(&args, argv.data(), static_cast<int>(words.size()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(args.has_init);
    EXPECT_EQ(args.init_file, "/tmp/Init.S");
    EXPECT_TRUE(args.has_reload);
    EXPECT_EQ(args.reload_file, "/tmp/reload");
    // The value keeps its mixed case and its slash: an environment word is put into the
    // environment unchanged.
    EXPECT_STREQ(std::getenv("KELB_TEST_WORD"), "Mixed/Case");
}

TEST(SessionCommandLine, DefaultInitFileAndIgnoredOption) {
    saved_env shome("SHOME");
    setenv("SHOME", "/opt/home", 1);
    std::vector<std::string> words = {"kelb", "-x"};
    auto argv = argv_of(words);
    command_args args;
    testing::internal::CaptureStderr();
    // An unknown option is named without its dash and skipped. With no -i among the words, the
    // init file falls back to S.init under SHOME, here /opt/home/S.init.
    process_command_line(&args, argv.data(), 2, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "argument x being ignored\n");
    EXPECT_TRUE(args.has_init);
    EXPECT_EQ(args.init_file, "/opt/home/S.init");
    EXPECT_FALSE(args.has_reload);
}

TEST(SessionCommandLine, OptionsWithoutTheirFile) {
    std::vector<std::string> words = {"kelb", "-i"};
    auto argv = argv_of(words);
    command_args args;
    testing::internal::CaptureStderr();
    process_command_line(&args, argv.data(), 2, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "argument -i needs a file name: no initialization file run\n");
    // A -i without its file also turns off the default init file, so has_init stays false instead
    // of falling back to SHOME.
    EXPECT_FALSE(args.has_init);

    // A -r without its file behaves differently: there is no reload, but the default init file
    // still applies. A fresh command_args keeps the first call's results out of this check.
    std::vector<std::string> reload = {"kelb", "-r"};
    auto argv2 = argv_of(reload);
    command_args args2;
    process_command_line(&args2, argv2.data(), 2, nullptr);
    EXPECT_FALSE(args2.has_reload);
    EXPECT_TRUE(args2.has_init);
}

TEST(SessionCommandLine, PutenvNeedsAnEqualsSign) {
    saved_env probe("KELB_TEST_PUT");
    // Status 2 covers both malformed forms, a word with no equals sign and one with nothing before
    // it.
    EXPECT_EQ(S_putenv("novalue"), 2);
    EXPECT_EQ(S_putenv("=x"), 2);
    EXPECT_EQ(S_putenv("KELB_TEST_PUT=1"), 0);
    EXPECT_STREQ(std::getenv("KELB_TEST_PUT"), "1");
}

TEST(SessionCommandLine, ArgumentKeys) {
    // The rows pin down a prefix match: the argument may run on past the key (S_HOMEX matches
    // S_HOME) but may not be shorter (S_CW does not match S_CWD). Case is ignored except in the
    // first character, so S_home matches while s_HOME and booting_s do not.
    struct row {
        const char *arg, *key;
        bool match;
    } rows[] = {
        {"S_HOME=/x", "S_HOME", true},   {"S_home=/x", "S_HOME", true},   {"s_HOME=/x", "S_HOME", false},
        {"S_HOMEX=/x", "S_HOME", true},  {"/batch", "/BATCH", true},      {"/BATCH", "/BATCH", true},
        {"BATCH", "/BATCH", false},      {"S_CW", "S_CWD", false},        {"booting_s=TRUE", "BOOTING_S", false},
    };
    for (const row &r : rows) EXPECT_EQ(argument_key_is(r.arg, r.key), r.match) << r.arg << " " << r.key;
}

TEST(SessionCommandLine, LibraryListMergesCallersInReverse) {
    // A null caller list gives the defaults alone. Their number is asserted before defaults[1] is
    // borrowed below as a duplicate.
    std::vector<std::string> defaults = merge_library_list(nullptr);
    ASSERT_EQ(defaults.size(), 4u);
    // The middle name is already a default and must be dropped: 4 defaults and 3 callers' names
    // give 6, with b.so ahead of a.so because the callers' names are taken from the last to the
    // first.
    const char *callers[] = {"a.so", defaults[1].c_str(), "b.so", nullptr};
    std::vector<std::string> merged = merge_library_list(callers);
    ASSERT_EQ(merged.size(), 6u);
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(merged[i], defaults[i]);
    EXPECT_EQ(merged[4], "b.so");
    EXPECT_EQ(merged[5], "a.so");
}

TEST(SessionCommandLine, ExitStatusOfSessionEnds) {
    // Statuses 0 to 255 pass through as they are. Outside that range 1000 becomes 1, while 256 and
    // -5 become 2, so a large status never wraps round to a false success, as 256 would to 0.
    struct row {
        long status;
        int exit;
    } rows[] = {{0, 0}, {3, 3}, {255, 255}, {1000, 1}, {256, 2}, {-5, 2}};
    for (const row &r : rows) EXPECT_EQ(exit_status_of(r.status), r.exit) << r.status;
}

// ---- homes and chapters ----------------------------------------------------------------------

TEST(SessionHomes, HomeVariablesKeepTheUsersHome) {
    saved_env s1("SHOME"), s2("S_HOME"), p1("S_PROJ"), h("HOME"), w1("S_WORK"), w2("S_MYSWORK");
    // Backslashes become slashes and the trailing separator goes, and both variables receive the
    // same cleaned path.
    QvSetSHOMEEnvars("C:\\Kelb\\home\\");
    EXPECT_STREQ(std::getenv("SHOME"), "C:/Kelb/home");
    EXPECT_STREQ(std::getenv("S_HOME"), "C:/Kelb/home");
    setenv("HOME", "/home/someone", 1);
    QvSetHOMEEnvars("/work/project/", 1);
    EXPECT_STREQ(std::getenv("S_PROJ"), "/work/project");
    EXPECT_STREQ(std::getenv("S_WORK"), "/work/project");
    EXPECT_STREQ(std::getenv("S_MYSWORK"), "/work/project");
    EXPECT_STREQ(std::getenv("HOME"), "/home/someone");
    // QvGetHOME answers with the project home, not with the HOME variable, which still holds
    // /home/someone here.
    EXPECT_STREQ(QvGetHOME(), "/work/project");
    // Only when HOME is absent does the project path fill it.
    unsetenv("HOME");
    QvSetHOMEEnvars("/work/other", 0);
    EXPECT_STREQ(std::getenv("HOME"), "/work/other");
}

TEST(SessionHomes, DriveRootsLoseTheirSeparator) {
    // Only a drive letter, a colon and one separator are shortened. A longer path keeps its
    // trailing backslash, and a lone slash stays, since it is the root itself.
    struct row {
        const char *in, *out;
    } rows[] = {{"D:\\", "D:"}, {"D:/", "D:"}, {"D:\\dir\\", "D:\\dir\\"}, {"/opt/kelb", "/opt/kelb"}, {"/", "/"}};
    for (const row &r : rows) {
        // The path is edited in place, so each row is copied into a writable buffer. The
        // comparison reads it as a C string, up to the terminator, because the std::string still
        // has its old length.
        std::string buffer = r.in;
        fixup_SHOMEenv(buffer.data());
        EXPECT_STREQ(buffer.c_str(), r.out) << r.in;
    }
}

TEST(SessionHomes, CreatedChapterIsValidFromBothEnds) {
    scratch_dir d;
    std::string chapter = d.path + "/proj";
    EXPECT_EQ(QvIsValidChapter(chapter.c_str(), 0), 0);
    EXPECT_EQ(QvCreateChapter(chapter.c_str()), 0);
    for (const char *sub : {"/.Data", "/.Data/__Meta", "/.Data/__Hhelp", "/.Data/___nonfi"})
        EXPECT_TRUE(exists(chapter + sub)) << sub;
    EXPECT_EQ(QvIsValidChapter(chapter.c_str(), 1), 1);
    // The .Data folder itself is accepted as well as the chapter that holds it.
    EXPECT_EQ(QvIsValidChapter((chapter + "/.Data").c_str(), 1), 1);
}

TEST(SessionHomes, InstallationHomeNeedsTheMainIndex) {
    scratch_dir d;
    EXPECT_FALSE(is_installation_home(d.path.c_str()));
    QvCreateChapter((d.path + "/library").c_str());
    QvCreateChapter((d.path + "/library/main").c_str());
    EXPECT_FALSE(is_installation_home(d.path.c_str()));
    // An empty file is enough: the check turns on the index being there, not on its contents.
    std::FILE *f = std::fopen((d.path + "/library/main/.Data/__Objects").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(is_installation_home(d.path.c_str()));
    EXPECT_FALSE(is_installation_home(""));
    EXPECT_FALSE(is_installation_home(nullptr));
}

TEST(SessionHomes, ProjectHomeIsCreatedWhenMissing) {
    saved_env p1("S_PROJ"), w1("S_WORK"), w2("S_MYSWORK");
    scratch_dir d;
    std::string project = d.path + "/new";
    testing::internal::CaptureStdout();
    const char *home = QvSetHOME(project.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), project + " does not exist, it is now created.\n");
    // Asserted, since building a std::string from a null pointer below would be undefined.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home), project);
    EXPECT_TRUE(exists(project));
}

}  // namespace

namespace {

// Every entry the layers below the evaluator call up through is filled at
// start-up: an empty one would crash only on the rare path that needs it.
TEST(SessionStartup, TheUpcallTableIsFilled) {
    kelb_test::start_engine();
    // The table is shared by the whole process, so it is copied before wire_engine fills it and
    // put back by the destructor, which runs however the test ends.
    struct restore_table {
        s_upcalls saved = upcalls();
        ~restore_table() { upcalls() = saved; }
    } restore;
    wire_engine();
    // Byte offset up to which the sections seen so far reach. Each section must start where the
    // last one ended, and the final one must end at the table's size, so no entry can sit in a gap
    // that no section checks.
    size_t covered = 0;
    for (const upcall_section &section : upcall_sections()) {
        EXPECT_EQ(section.from, covered) << section.folder << ": the sections follow each other";
        covered = section.to;
        EXPECT_EQ(empty_entries(upcalls(), section), std::vector<size_t>{}) << section.folder;
    }
    EXPECT_EQ(covered, sizeof(s_upcalls));
    EXPECT_NE(upcalls().meta_read, nullptr);
}

// An empty entry ends the start-up with its section named and its place in
// the section, unless it is one of the optional ones.
TEST(SessionStartupDeathTest, AnEmptyEntryEndsTheStartUp) {
    s_upcalls table{};
    // One harmless function stands in for every entry. It is copied in bytewise, a pointer's width
    // at a time, because the entries have different function types; none of them is called.
    void (*filled)() = [] {};
    auto *bytes = reinterpret_cast<unsigned char *>(&table);
    for (size_t at = 0; at < sizeof table; at += sizeof filled) std::memcpy(bytes + at, &filled, sizeof filled);
    table.as_class = nullptr;  // an entry of the class system's
    const upcall_section *classes = nullptr;
    // The section's address is kept and compared in the next loop, which relies on
    // upcall_sections() handing out the same objects at each call.
    for (const upcall_section &section : upcall_sections())
        if (std::strcmp(section.folder, "classes") == 0) classes = &section;
    ASSERT_NE(classes, nullptr);
    // These calls run in the test's own process and must simply return: a hole in the classes
    // section must not stop any other section's check.
    for (const upcall_section &section : upcall_sections())
        if (&section != classes) require_filled(table, section);
    // The entry is named by its place in the section.
    std::string expected = "kelb: start-up failed: entry " +
                           std::to_string((offsetof(s_upcalls, as_class) - classes->from) / sizeof filled) +
                           " of the classes section of the upcall table is empty\n";
    // The place counts entries, not bytes: with 8-byte pointers, an entry 16 bytes into the
    // section is reported as entry 2.
    EXPECT_DEATH(require_filled(table, *classes), expected);
    // With its offset listed as optional, the same empty entry is accepted. Returning at all is
    // the check, as a refusal would end the test program.
    require_filled(table, *classes, {offsetof(s_upcalls, as_class)});
}

}  // namespace
