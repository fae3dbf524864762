// Object names and file names: the Unix-style and DOS-style rules, special
// file names and the special-names file, the style of a directory, and the
// data directory of a chapter.
#include "db_fixture.h"

namespace {

using namespace db_test;

// GoogleTest builds a new fixture for each test, so a test starts with its own directory and its
// special file names count from __1 again.
class FileNamesTest : public DbTest {
  protected:
    temp_dir dir;
};

// Each name is judged under both styles, as a name can be good on Unix and still need a special
// file name under the DOS rules.
TEST_F(FileNamesTest, UnixAndDosRules) {
    struct row {
        std::string name;
        int unix_bad, dos_bad;
    };
    // The rows sit on the edges of the rules. 255 characters pass on Unix and 256 do not; nine
    // before the dot or four after it are too many for DOS. A device name is refused in any case
    // and with any extension, yet "con1" passes because the whole stem has to match.
    const std::vector<row> rows = {
        {"a/b", 1, 1},       {".Audit", 1, 1},   {".Cat.Help", 1, 1}, {"__x", 1, 1},
        {std::string(256, 'a'), 1, 1},            {std::string(255, 'a'), 0, 1},
        {".Data2", 0, 1},    {"x.y.z", 0, 1},    {"Abc", 0, 1},       {"abc.def", 0, 0},
        {"abcdefghi", 0, 1}, {"abc.", 0, 1},     {"abc.defg", 0, 1},  {"a.b.c", 0, 1},
        {"con", 0, 1},       {"CON.txt", 0, 1},  {"nul.x", 0, 1},     {".x", 0, 1},
        {"\xc3\xa9t\xc3\xa9", 0, 1},              {"con1", 0, 0},      {"x", 0, 0},
        {"", 1, 1},          {"a b", 0, 1},      {"it's", 0, 0},
        {"Lpt1", 0, 1},      {"pRn.a", 0, 1},    {"Aux", 0, 1},
    };
    for (const row &r : rows) {
        // The length counts bytes: the accented row has five, within the DOS limit of eight, so
        // its refusal comes from the characters and not from the length.
        long n = static_cast<long>(r.name.size());
        EXPECT_EQ(bad_name(r.name.c_str(), n, FS_UNIX, ev), r.unix_bad) << r.name;
        EXPECT_EQ(bad_name(r.name.c_str(), n, FS_DOS, ev), r.dos_bad) << r.name;
    }
    // A style that is neither of the two raises an error and gives no verdict.
    EXPECT_EQ(error_of(ev, [&] { bad_name("x", 1, 3, ev); }), "bad_name called with bad value of fs_type (3)");
}

TEST_F(FileNamesTest, SpecialNamesAreNumberedAndKeptInTheFile) {
    std::string d = dir.path;
    const char *f1 = true_file_name_x("Upper", -1, d.c_str(), FS_DOS, TFN_CREATE, ev);
    EXPECT_STREQ(f1, "__1");
    // TFN_CREATE hands out and lists the name but leaves making the file to the caller. The file
    // has to exist before the list is read again, since an entry without its file is dropped.
    write_text(d + "/__1", "");
    write_text(d + "/__2", "");  // taken by something else
    const char *f2 = true_file_name_x("Other", -1, d.c_str(), FS_DOS, TFN_CREATE, ev);
    EXPECT_STREQ(f2, "__3");
    write_text(d + "/__3", "");
    // The list holds two quoted lines for each object, its name and then its file. The unlisted
    // __2 was skipped and does not appear.
    EXPECT_EQ(read_file(d + "/___nonfi"), ([] {
                  std::string t = "\"Upper\"\n\"__1\"\n\"Other\"\n\"__3\"\n";
                  return bytes(t.begin(), t.end());
              })());
    // Three outcomes of a lookup: a listed name gives its special file, a name that fits the DOS
    // rules gives itself even with no such file there, and an unfit name that is not listed gives
    // null.
    EXPECT_STREQ(true_file_name_x("Upper", -1, d.c_str(), FS_DOS, TFN_LOOKUP, ev), "__1");
    EXPECT_STREQ(true_file_name_x("lower", -1, d.c_str(), FS_DOS, TFN_LOOKUP, ev), "lower");
    EXPECT_EQ(true_file_name_x("Absent", -1, d.c_str(), FS_DOS, TFN_LOOKUP, ev), nullptr);
    // Only temporaries of this process remain besides the listed files.
    for (const std::string &e : list_dir(d)) EXPECT_TRUE(e == "___nonfi" || e.rfind("__", 0) == 0) << e;
}

TEST_F(FileNamesTest, NextNumberFollowsTheLastListed) {
    std::string d = dir.path;
    write_text(d + "/__7", "");
    write_text(d + "/__8", "");
    write_text(d + "/___nonfi", "\"Seven\"\n\"__7\"\n");
    // Counting goes on from the last listed number, 7: __8 is taken by an unlisted file, so the
    // answer is __9, although __1 to __6 are free.
    EXPECT_STREQ(true_file_name_x("Nine", -1, d.c_str(), FS_DOS, TFN_CREATE, ev), "__9");
}

TEST_F(FileNamesTest, ListedFilesMustBeSpecialNames) {
    std::string d = dir.path;
    write_text(d + "/__1", "");
    // One pair for each case: a file name that leads out of the directory, a good one, and a
    // well-formed one whose file __5 does not exist.
    write_text(d + "/___nonfi", "\"Evil\"\n\"../../etc/passwd\"\n\"Fine\"\n\"__1\"\n\"Gone\"\n\"__5\"\n");
    s_object *list = nullptr;
    std::string w = warning_of(ev, [&] { list = get_non_files(d.c_str(), FS_DOS, ev); });
    EXPECT_EQ(w, "ignoring the entry of \"Evil\" in " + d + "/___nonfi: \"../../etc/passwd\" is not a special file name");
    ev->options->warn = -1;
    list = get_non_files(d.c_str(), FS_DOS, ev);
    ev->options->warn = 0;
    // The entry whose file is missing goes too.
    EXPECT_EQ(strings(list), (std::vector<std::string>{"Fine", "__1"}));
}

TEST_F(FileNamesTest, QuotedNamesRoundTrip) {
    std::string d = dir.path;
    // A quote, backslash, newline and tab must be escaped in the list: a raw newline would split
    // the entry and upset the pairing of its lines.
    const char *tricky = "a\"b\\c\nd\te";
    const char *file = true_file_name_x(tricky, -1, d.c_str(), FS_DOS, TFN_CREATE, ev);
    EXPECT_STREQ(file, "__1");
    write_text(d + "/__1", "");
    EXPECT_STREQ(true_file_name_x(tricky, -1, d.c_str(), FS_DOS, TFN_LOOKUP, ev), "__1");
    // A name longer than the platform allows for a file name gets a special one.
    std::string long_name(300, 'q');
    // 300 characters exceed the 255 allowed, so even the Unix style falls back on a special name,
    // numbered after the listed __1.
    EXPECT_STREQ(true_file_name_x(long_name.c_str(), -1, d.c_str(), FS_UNIX, TFN_CREATE, ev), "__2");
}

TEST_F(FileNamesTest, RemovalShortensTheRecordsList) {
    std::string chapter = dir.chapter("c");
    long db = attach_chapter(chapter, 1);
    EXPECT_STREQ(true_file_name("Big", db, TFN_CREATE, ev), "__1");
    write_text(chapter + "/.Data/__1", "");
    // The attached record keeps name and file as two strings, so one object makes a length of 2.
    EXPECT_EQ(db_at(db)->non_files->length, 2);
    // Removal still returns the file name the object had, and takes the pair out of the record;
    // the lookup after it then finds nothing.
    EXPECT_STREQ(true_file_name("Big", db, TFN_REMOVE, ev), "__1");
    EXPECT_EQ(db_at(db)->non_files->length, 0);
    EXPECT_EQ(true_file_name("Big", db, TFN_LOOKUP, ev), nullptr);
}

TEST_F(FileNamesTest, StyleOfADirectory) {
    std::string d = dir.path;
    EXPECT_EQ(file_system_type(d.c_str(), nullptr, ev), FS_DOS);  // empty
    write_text(d + "/good.txt", "");
    // "Sub" has a capital, which would count against the DOS style if it were a file.
    QvMkdir((d + "/Sub").c_str(), 0777);  // directories do not count
    EXPECT_EQ(file_system_type(d.c_str(), nullptr, ev), FS_DOS);
    write_text(d + "/Upper", "");
    EXPECT_EQ(warning_of(ev, [&] { file_system_type(d.c_str(), nullptr, ev); }),
              "Reading Unix style database directory (" + d +
                  ") from Vexal on Windows: may have problems finding some datasets, especially those whose names "
                  "differ only by case (file Upper should not have been made by Vexal on Windows)");
    // The list file settles the style by itself: "Upper" is still there, but the answer is DOS.
    // With the lists of both styles present the directory is refused.
    write_text(d + "/___nonfi", "");
    EXPECT_EQ(file_system_type(d.c_str(), nullptr, ev), FS_DOS);
    write_text(d + "/___nonfile", "");
    EXPECT_EQ(error_of(ev, [&] { file_system_type(d.c_str(), nullptr, ev); }),
              "This directory has both Unix style ___nonfile and Windows style ___nonfi");
}

TEST_F(FileNamesTest, DataDirectoriesOfChapters) {
    std::string chapter = dir.chapter("ch", false);
    const char *p = chapter.c_str();
    const char *data = nullptr;
    ASSERT_EQ(chapter_datadir(&p, nullptr, &data, ev), 1);
    EXPECT_EQ(std::string(data), chapter + "/.Data");
    // A directory without .Data inside serves as its own data directory.
    std::string flat = dir.path + "/flat";
    QvMkdir(flat.c_str(), 0777);
    p = flat.c_str();
    ASSERT_EQ(chapter_datadir(&p, nullptr, &data, ev), 1);
    EXPECT_EQ(std::string(data), flat);
    std::string none = dir.path + "/none";
    p = none.c_str();
    EXPECT_EQ(chapter_datadir(&p, nullptr, &data, ev), 0);
    std::string data_path = chapter + "/.Data";
    // The entry takes pointers to character pointers, as compiled code called from S does, so the
    // path is passed from a writable string. It undoes the step above, from the data directory
    // back to the chapter.
    char *in = data_path.data();
    char *out = nullptr;
    S_chapter_dirname(&in, &out);
    EXPECT_EQ(std::string(out), chapter);
}

}  // namespace
