// File, path and environment utilities: expansion of variables in paths,
// the ';' splitter, file kinds and sizes, reading files, environment reads
// and writes, date conversion and the .C file routines.
#include "layer_fixture.h"
#include "builtins/files/files.h"
#include "storage/storage.h"
#include "frontend/services/services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// SetUp makes a directory for the test and notes the environment, and TearDown undoes both. A test
// may therefore set a variable freely as long as its name stands in changed_env.
class FileUtilsTest : public kelb_test::LayerTest {
  protected:
    // Holds no trailing slash, so tests append "/name" to it.
    std::string dir;
    void SetUp() override {
        LayerTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kelb-fu-XXXXXX";
        dir = mkdtemp(tmpl);
        kelb_test::clear_queued_warnings();
        for (const char *name : changed_env) {
            const char *v = std::getenv(name);
            // The flag keeps an unset variable apart from one set to the empty string; both are
            // stored with "" as text. Entries go in the order of changed_env, and TearDown pairs
            // the two by index.
            saved_env.emplace_back(v != nullptr, v ? v : "");
        }
    }
    void TearDown() override {
        // Write permission comes back first, because rm cannot take entries out of a directory
        // that lacks it. The quotes hold since the name comes from the template above.
        std::string cmd = "chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'";
        // A failed cleanup is let pass and does not fail the test.
        if (std::system(cmd.c_str()) != 0) {
        }
        // The variables the tests set go back as they were (HOME names
        // the directory of the heap's mapped files).
        for (size_t i = 0; i < saved_env.size(); i++) {
            if (saved_env[i].first) setenv(changed_env[i], saved_env[i].second.c_str(), 1);
            else unsetenv(changed_env[i]);
        }
        // The base class is torn down last, so it runs with the original HOME in place again.
        LayerTest::TearDown();
    }
    // A variable that a test sets but that is not listed here would keep its value for the tests
    // that follow in the same process.
    static constexpr const char *changed_env[] = {"HOME", "TMP", "BIG", "KELB_DIR", "KELB_A", "TZ",
                                                 "S_TMPDIR", "S_SESSION_TMP"};
    std::vector<std::pair<bool, std::string>> saved_env;
    template <typename F>
    std::string error_of(F f) {
        return kelb_test::error_of(ev, f);
    }
    // Replaces whatever the path held. Binary mode writes the bytes as given, so the sizes
    // expected by the tests are the lengths of their strings.
    void write(const std::string &path, const std::string &text) {
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    s_object *strings(std::initializer_list<const char *> v) {
        s_object *x = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
        long i = 0;
        for (const char *s : v) x->value.String[i++] = c_s_cpy(s, ev);
        return x;
    }
    s_object *logical(int v) {
        s_object *x = alcvec(S_MODE_LGL, 1, ev);
        x->value.Long[0] = v;
        return x;
    }
};

TEST_F(FileUtilsTest, ExpandEnvPath) {
    setenv("HOME", "/u", 1);
    setenv("TMP", "C:\\t", 1);
    unsetenv("NOPE");
    struct row {
        // A variable may be written $(NAME), %NAME% or $NAME up to the next separator. Backslashes
        // of the path become slashes and a trailing one is dropped, but the value is inserted as
        // it is: with TMP as C:\t, %TMP%\a gives C:\t/a.
        const char *path, *expanded;
    } rows[] = {{"$(HOME)/x", "/u/x"},  {"%TMP%\\a", "C:\\t/a"},  {"$HOME/x", "/u/x"},
                {"a\\b\\", "a/b"},       {"plain", "plain"}};
    char out[255];
    for (const auto &r : rows) {
        expand_env_path(r.path, sizeof out, out, ev);
        EXPECT_STREQ(out, r.expanded) << r.path;
    }
    EXPECT_EQ(error_of([&] { expand_env_path("$NOPE/x", sizeof out, out, ev); }),
              "The environment variable NOPE does not exist");
    // "/u/xyz" needs seven bytes with its terminator, so four are too few. The call raises an
    // error instead of cutting the name short, and the message quotes the path as it was before
    // expansion.
    char small[4];
    EXPECT_EQ(error_of([&] { expand_env_path("$(HOME)/xyz", sizeof small, small, ev); }),
              "expanded name is too long, $(HOME)/xyz");
    // No fixed limit on the S entry: a 1000-byte value expands whole.
    std::string big(1000, 'q');
    setenv("BIG", big.c_str(), 1);
    // The elements are expanded one by one. The first result has 1002 characters, far more than
    // the 255-byte buffer used above.
    s_object *r = S_expandEnv(strings({"$(BIG)/z", "d:\\dir\\"}));
    EXPECT_EQ(std::string(r->value.String[0]), big + "/z");
    EXPECT_STREQ(r->value.String[1], "d:/dir");
    EXPECT_EQ(error_of([&] { S_expandEnv(logical(1)); }),
              "Invalid input argument: First argument to S_expandEnv must be character");
}

TEST_F(FileUtilsTest, PathelSplitsInPlace) {
    // The splitter takes a plain char pointer, so the text lives in an array of its own.
    char text[] = "a;b;;c";
    std::vector<std::string> got;
    // The first call passes the text and later ones pass null to go on from the remembered place.
    // A split must be finished before another is begun. The empty field between the two semicolons
    // is returned as "", where strtok would skip it.
    for (char *p = pathel(text); p; p = pathel(nullptr)) got.push_back(p);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(pathel(nullptr), nullptr);
    // An empty text gives no element at all, unlike an empty field within a text.
    char empty[] = "";
    EXPECT_EQ(pathel(empty), nullptr);
}

TEST_F(FileUtilsTest, AbsolutePathsAndDirectories) {
    // A path is absolute with a leading separator of either kind, or with a drive letter, colon
    // and separator. "C:x" below lacks the separator and so counts as relative.
    for (const char *p : {"/x", "\\x", "C:/x", "C:\\x"}) EXPECT_EQ(is_absolute_path(p), 1) << p;
    for (const char *p : {"C:x", "x", ""}) EXPECT_EQ(is_absolute_path(p), 0) << p;
    // A trailing separator of either kind is accepted on a directory name.
    EXPECT_EQ(is_directory((dir + "/").c_str()), 1);
    EXPECT_EQ(is_directory((dir + "\\").c_str()), 1);
    std::string f = dir + "/f";
    write(f, "0123456789");
    EXPECT_EQ(is_directory(f.c_str()), 0);
    EXPECT_EQ(is_file(f.c_str()), 1);
    EXPECT_EQ(S_file_size(f.c_str()), 10);
    // A size of -1 marks a file that cannot be found, which no real size can be mistaken for.
    EXPECT_EQ(S_file_size((dir + "/none").c_str()), -1);

    std::string ro = dir + "/ro";
    mkdir(ro.c_str(), 0555);
    // Root passes the permission checks whatever the mode bits say, so the result for the
    // read-only directory is tested only for other users.
    bool root = geteuid() == 0;
    s_object *r = S_isDirectory(strings({ro.c_str()}), logical(0), logical(0));
    EXPECT_EQ(r->value.Long[0], 1);
    // With the second argument true, being a directory is not enough: the 0555 one gives 0 for an
    // ordinary user. The plain file gives 0 in either case.
    r = S_isDirectory(strings({ro.c_str(), f.c_str()}), logical(1), logical(0));
    if (!root) {
        EXPECT_EQ(r->value.Long[0], 0);
    }
    EXPECT_EQ(r->value.Long[1], 0);
    EXPECT_EQ(error_of([&] { S_isDirectory(strings({"a"}), strings({"x"}), logical(0)); }),
              "Invalid input argument: Second argument to S_isDirectory must be logical");
    // Two flags for three paths fit neither allowed length, which is one flag for all or one for
    // each path.
    s_object *two = alcvec(S_MODE_LGL, 2, ev);
    EXPECT_EQ(error_of([&] { S_isDirectory(strings({"a", "b", "c"}), two, logical(0)); }),
              "Length of second argument must be 1 or same as first argument");
}

TEST_F(FileUtilsTest, LargeFileSizeIsExact) {
    std::string f = dir + "/sparse";
    FILE *fp = std::fopen(f.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // One byte written at offset 2999999999 makes the size 3000000000, above the 2147483647 that a
    // signed 32-bit integer can hold. The skipped range is a hole, which takes no blocks where the
    // file system supports sparse files.
    ASSERT_EQ(fseeko(fp, 3000000000LL - 1, SEEK_SET), 0);
    std::fputc('x', fp);
    std::fclose(fp);
    EXPECT_EQ(S_file_size(f.c_str()), 3000000000LL);
    char *paths[] = {const_cast<char *>(f.c_str())};
    int32_t count = 1;
    // A double holds whole numbers exactly up to 2^53, so the size comes back without rounding.
    double sizes[1];
    char *messages[1];
    S_file_lengths(paths, &count, sizes, messages);
    EXPECT_EQ(sizes[0], 3000000000.0);
    // An empty message stands for success.
    EXPECT_STREQ(messages[0], "");
}

TEST_F(FileUtilsTest, ReadFileAndClipboard) {
    std::string f = dir + "/ten";
    write(f, "0123456789");
    char *path = c_s_cpy(f.c_str(), ev);
    // Start and length are read and then written. Skipping 2 of 10 bytes with length -1, meaning
    // up to the end, returns 8 bytes; afterwards start is 10, the place after the last byte read,
    // and length is 8.
    int32_t start = 2, length = -1, binary = 1;
    char *text = nullptr;
    S_readfile(&path, &start, &length, &text, &binary);
    EXPECT_STREQ(text, "23456789");
    EXPECT_EQ(start, 10);
    EXPECT_EQ(length, 8);
    char *missing = c_s_cpy((dir + "/none").c_str(), ev);
    EXPECT_EQ(error_of([&] { S_readfile(&missing, &start, &length, &text, &binary); }),
              "Cannot open file " + dir + "/none");

    clipboard_force_internal(1);
    S_safecopy_text_to_clip("clip\r\ntext");
    char *clip = c_s_cpy("CLIPBOARD", ev);
    // Both values were overwritten by the earlier read. Left at 10 and 8, they would ask for a
    // later part of the text instead of the whole.
    start = 0;
    length = -1;
    S_readfile(&clip, &start, &length, &text, &binary);
    // The CR LF pair comes back as a single LF, so ten characters become nine, even with the
    // binary flag set.
    EXPECT_STREQ(text, "clip\ntext");
    clipboard_force_internal(0);
    clipboard_frontendCleanup();
}

TEST_F(FileUtilsTest, InhaleFileList) {
    std::string a = dir + "/a", b = dir + "/b";
    write(a, "one");
    write(b, "two\n");
    // The list is separated by colons. The missing middle file is passed over without an error,
    // and a newline is added after "one", which has none, but not after "two".
    std::string list = a + ":" + dir + "/none:" + b;
    char *text = S_inhale_filelist(list.c_str());
    EXPECT_STREQ(text, "one\ntwo\n");
    // The caller owns this text and releases it with free, while the name from S_filename goes
    // back through S_filename_free.
    std::free(text);
    setenv("KELB_DIR", dir.c_str(), 1);
    char *name = S_filename("$KELB_DIR/a");
    EXPECT_EQ(std::string(name), a);
    S_filename_free(name);
}

TEST_F(FileUtilsTest, GetAndSetEnvironment) {
    setenv("KELB_A", "old", 1);
    // Setting a variable returns the value it had before, as a plain vector without names.
    s_object *r = s_get_and_set_env(strings({"KELB_A=1"}), logical(1));
    EXPECT_STREQ(r->value.String[0], "old");
    EXPECT_EQ(get_names(r), blt_in_NULL);
    EXPECT_STREQ(std::getenv("KELB_A"), "1");
    // An empty request returns the environment, with the values as data and the variable names as
    // names.
    r = s_get_and_set_env(alcvec(S_MODE_CHAR, 0, ev), logical(0));
    // The names are taken before r is replaced by its data component, which is only the values.
    s_object *names = get_names(r);
    ASSERT_NE(names, blt_in_NULL);
    if (r->mode != S_MODE_CHAR) r = r->value.tree[0];  // the named object's data
    bool found = false;
    ASSERT_EQ(names->length, r->length);
    for (long i = 0; i < names->length; i++) {
        // The null checks come before the comparison because building a std::string from a null
        // pointer is undefined.
        ASSERT_NE(names->value.String[i], nullptr) << i;
        ASSERT_NE(r->value.String[i], nullptr) << i;
        if (std::string(names->value.String[i]) == "KELB_A") found = std::string(r->value.String[i]) == "1";
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(error_of([&] { s_get_and_set_env(strings({"novalue"}), logical(1)); }),
              "must supply the environement variable names either explicitly or in as "
              "\"name=value\" strings (failed on \"novalue\")");
}

TEST_F(FileUtilsTest, ConvertDate) {
    setenv("TZ", "UTC", 1);
    // tzset makes the C library read the new TZ, so the expected texts do not depend on the zone
    // of the machine.
    tzset();
    // Source code 1 reads seconds since 1970 from times; targets 11 and 10 write text to
    // out_texts. Zero seconds is therefore midnight on the first of January 1970.
    int32_t from = 1, to = 11, count = 1, times[1] = {0}, out_times[1];
    char *texts[1] = {nullptr}, *out_texts[1];
    S_convert_date(&from, &to, &count, times, texts, out_times, out_texts);
    EXPECT_STREQ(out_texts[0], "1970.01.01   0:00");
    to = 10;
    // 315532800 seconds reach the start of 1980. The remaining 93835 are one day (86400) and 7435
    // seconds, which is 2:03:55.
    times[0] = 315626635;  // 1980-01-02 02:03:55
    S_convert_date(&from, &to, &count, times, texts, out_times, out_texts);
    EXPECT_STREQ(out_texts[0], "Wed Jan 02 02:03:55 1980");
    struct row {
        int32_t from, to;
        // The wording depends on which side is refused. Code 10 is valid as a target, as shown
        // above, but not as a source.
        const char *message;
    } rows[] = {{12, 12, "Unknown date type (12)."},
                {1, 3, "Unknown date type to convert to (3)."},
                {10, 1, "Cannot convert from character date types yet."},
                {2, 1, "Unknown date type to convert from (2)."}};
    for (const auto &r : rows)
        EXPECT_EQ(error_of([&] {
                      // The routine takes pointers to non-const integers, so it gets copies of the
                      // constant row.
                      int32_t f = r.from, t = r.to;
                      S_convert_date(&f, &t, &count, times, texts, out_times, out_texts);
                  }),
                  r.message);
}

TEST_F(FileUtilsTest, FileRoutines) {
    std::string a = dir + "/a", b = dir + "/b", d = dir + "/d";
    write(a, "x");
    char *paths[] = {const_cast<char *>(d.c_str())};
    // Starting at -1 proves that the 0 was written by the call.
    int32_t one = 1, codes[1] = {-1};
    char *messages[1] = {nullptr};
    S_mkdir(paths, &one, codes, messages);
    EXPECT_EQ(codes[0], 0);
    // Making the same directory again reports the errno value as the code and its text as the
    // message.
    S_mkdir(paths, &one, codes, messages);
    EXPECT_EQ(codes[0], EEXIST);
    EXPECT_STREQ(messages[0], "File exists");
    int32_t flags[1];
    S_isdir(paths, &one, flags);
    EXPECT_EQ(flags[0], 1);
    char *from[] = {const_cast<char *>(a.c_str())}, *to[] = {const_cast<char *>(b.c_str())};
    int32_t code = 0;
    S_rename_files(from, to, &one, &code);
    EXPECT_EQ(code, 0);
    // Mode 0 asks only whether the file exists. The result is 0 if so and -1 if not, so after the
    // rename b is found and a is gone.
    int32_t modes[1] = {0}, results[1];
    S_access(to, &one, modes, &one, results);
    EXPECT_EQ(results[0], 0);
    S_access(from, &one, modes, &one, results);
    EXPECT_EQ(results[0], -1);
    // One call removes both a plain file and an empty directory.
    char *both[] = {const_cast<char *>(b.c_str()), const_cast<char *>(d.c_str())};
    int32_t two = 2, codes2[2];
    char *msgs2[2] = {c_s_cpy("", ev), nullptr};
    S_unlink2(both, &two, codes2, msgs2);
    EXPECT_EQ(codes2[0], 0);
    EXPECT_EQ(codes2[1], 0);
    EXPECT_EQ(is_file(b.c_str()), 0);
    EXPECT_EQ(is_file(d.c_str()), 0);

    int32_t positions[2];
    char *table[] = {c_s_cpy("x/y", ev), c_s_cpy(dir.c_str(), ev)};
    // Positions count from 1, and 0 means no match. The directory followed by "/." differs as text
    // from table entry 2, so comparing strings alone would not find it.
    char *look[] = {c_s_cpy((dir + "/.").c_str(), ev), c_s_cpy("nothing", ev)};
    int32_t tsize = 2, nflags = 0;
    S_matchpath(look, &two, table, &tsize, nullptr, &nflags, positions);
    EXPECT_EQ(positions[0], 2);  // the same entry on disk
    EXPECT_EQ(positions[1], 0);
}

// access.file: by the mode codes (empty: existence), for each file.
TEST_F(FileUtilsTest, AccessByModeCodes) {
    s_object *files = strings({dir.c_str(), (dir + "/none").c_str()});
    s_object *no = logical(0);
    s_object *ok = s_c_access_file(files, strings({""}), no);
    ASSERT_EQ(ok->mode, S_MODE_LGL);
    ASSERT_EQ(ok->length, 2);
    EXPECT_EQ(ok->value.Long[0], 1);
    EXPECT_EQ(ok->value.Long[1], 0);
    // One unknown letter is enough to refuse the code, although r itself is valid. The message
    // quotes the whole code.
    EXPECT_EQ(error_of([&] { s_c_access_file(files, strings({"rq"}), no); }),
              "Don't understand code \"rq\", only r, w, x, or s recognized");
    // No files give an empty result, not an error.
    EXPECT_EQ(s_c_access_file(alcvec(S_MODE_CHAR, 0, ev), strings({"r"}), no)->length, 0);
}

// The temporary names of the session: one private directory, made once,
// kept by the process that made it across a reload (through the
// environment), never taken over by another process, removed with all in
// it (links removed, not followed).
TEST_F(FileUtilsTest, SessionTemporaryDirectory) {
    // The parent directory is the test's own, no earlier session directory is announced, and the
    // cleanup drops what the process remembers. The next name must then make a new directory.
    setenv("S_TMPDIR", dir.c_str(), 1);
    unsetenv("S_SESSION_TMP");
    session_tempCleanup();
    auto names = [&](const char *pattern, long n) {
        s_object *p = alcvec(S_MODE_CHAR, n, ev);
        for (long i = 0; i < n; i++) p->value.String[i] = c_s_cpy(pattern, ev);
        s_object *r = s_temp_file(p);
        std::vector<std::string> v;
        for (long i = 0; i < r->length; i++) v.emplace_back(r->value.String[i]);
        return v;
    };
    auto directory = [](const std::string &path) { return path.substr(0, path.rfind('/')); };
    std::vector<std::string> first = names("data", 2);
    ASSERT_EQ(first.size(), 2u);
    std::string home = directory(first[0]);
    // The directory is named S, the process id and a dot, followed by six more characters.
    std::string own = dir + "/S" + std::to_string(getpid()) + ".";
    EXPECT_EQ(home.compare(0, own.size(), own), 0) << home;
    EXPECT_EQ(home.size(), own.size() + 6);
    EXPECT_EQ(directory(first[1]), home);
    EXPECT_NE(first[0], first[1]);
    // A name is the directory, a slash, the four letters of the pattern and eight more characters
    // that tell names apart.
    EXPECT_EQ(first[0].size(), home.size() + 1 + 4 + 8);
    EXPECT_EQ(first[0].compare(home.size() + 1, 4, "data"), 0);
    EXPECT_EQ(is_file(first[0].c_str()), 0);  // a name only
    struct stat status;
    // lstat does not follow links, so a link in this place would show its own mode and not that of
    // its target.
    ASSERT_EQ(lstat(home.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_STREQ(std::getenv("S_SESSION_TMP"), home.c_str());

    // A reload's new process (same id, same environment) goes on in it.
    session_tempCleanup();
    // The cleanup forgot the directory but left it on disk and in S_SESSION_TMP, from where it is
    // taken up again.
    EXPECT_EQ(directory(names("file", 1)[0]), home);
    // A directory not named for this process is never adopted.
    std::string other = dir + "/S1.abcdef";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    setenv("S_SESSION_TMP", other.c_str(), 1);
    session_tempCleanup();
    std::string fresh = directory(names("file", 1)[0]);
    EXPECT_NE(fresh, other);
    // S_SESSION_TMP no longer names the first directory, so a new one is made instead of going
    // back to it.
    EXPECT_NE(fresh, home);

    // Removal takes what is in it; a link's target outside stays.
    std::string outside = dir + "/outside";
    write(outside, "keep");
    write(fresh + "/made", "x");
    ASSERT_EQ(mkdir((fresh + "/sub").c_str(), 0700), 0);
    // The link lies one level down, so removal has to descend into sub and delete the link itself.
    ASSERT_EQ(symlink(outside.c_str(), (fresh + "/sub/link").c_str()), 0);
    // Success also unsets S_SESSION_TMP, and a second call then returns false.
    EXPECT_EQ(s_remove_session_temp(), blt_in_TRUE);
    EXPECT_EQ(is_file(fresh.c_str()), 0);
    EXPECT_EQ(is_file(outside.c_str()), 1);
    EXPECT_EQ(std::getenv("S_SESSION_TMP"), nullptr);
    EXPECT_EQ(s_remove_session_temp(), blt_in_FALSE);  // nothing made since

    s_object *bad = alcvec(S_MODE_CHAR, 1, ev);
    // A pattern becomes part of a name inside the session directory, so one with a slash is
    // refused.
    bad->value.String[0] = c_s_cpy("a/b", ev);
    EXPECT_EQ(error_of([&] { s_temp_file(bad); }),
              "Invalid pattern for a temporary file name: \"a/b\"");
    session_tempCleanup();
}

}  // namespace
