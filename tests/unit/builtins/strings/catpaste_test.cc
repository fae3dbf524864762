// cat, paste and shell commands: separators, filling and labels written to
// a file connection, the special destinations, paste's recycling and
// collapse, and commands run with and without captured output.
#include "builtins/strings/catpaste.h"
#include "builtins/files/shell.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/io.h"
#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

// Each test gets its own directory, so files written through cat can be read back with contents.
// The cat and paste helpers put the variable number of data objects first and the fixed arguments
// after them, in the order the built-ins take them; adding or moving a fixed argument means
// changing these helpers and the direct run calls in the tests too.
class CatPasteTest : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kelb_cat_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp. The directory name is then still
        // empty and there is nothing to remove.
        if (!dir.empty()) {
            std::string command = "rm -rf '" + dir + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        VecTest::TearDown();
    }
    std::string file(const char *name) { return dir + "/" + name; }
    // Copies the stream buffer whole, so newlines, tabs and trailing blanks survive for exact
    // comparison. A file that cannot be opened reads as an empty string.
    static std::string contents(const std::string &path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // cat(objects..., file = path, sep, fill, labels, append)
    void cat(std::vector<s_object *> objects, const std::string &path, s_object *sep,
             s_object *fill = nullptr, s_object *labels = nullptr, bool append = false) {
        objects.push_back(str(path.c_str()));
        objects.push_back(sep);
        // A null helper argument stands for the switched-off value: F for fill and append, the
        // engine's NULL for labels.
        objects.push_back(fill ? fill : F());
        objects.push_back(labels ? labels : blt_in_NULL);
        objects.push_back(append ? T() : F());
        EXPECT_EQ(run(S_cat, 0, objects), S_void);
    }
    std::vector<std::string> paste(std::vector<s_object *> vectors, const char *sep,
                                   s_object *collapse = nullptr) {
        vectors.push_back(str(sep));
        // With no collapse string the result keeps one string per pasted element; with one, they
        // are joined into a single string.
        vectors.push_back(collapse ? collapse : blt_in_NULL);
        return strings(run(S_paste, 0, vectors));
    }
    s_object *system(const char *command, bool capture, bool error_switch, long index = 0) {
        return run(S_system, index, {str(command), capture ? T() : F(), error_switch ? T() : F()});
    }
    bool have_connections() {
        return ev->stdout_connection != nullptr;
    }

    std::string dir;
};

using S = std::vector<std::string>;

TEST_F(CatPasteTest, SeparatorsAndNewlines) {
    std::string f = file("a");
    cat({chr({"a", "b"})}, f, str(" "));
    EXPECT_EQ(contents(f), "a b");
    // The separators take turns: newline after a, comma after b, newline again after 1.5. That
    // last newline is written, while the single blank in the call above is not.
    cat({chr({"a", "b"}), num({1.5})}, f, chr({"\n", ","}));
    EXPECT_EQ(contents(f), "a\nb,1.5\n");
    // A trailing empty object leaves the separator after the last string.
    cat({str("a"), chr({})}, f, str("-"));
    EXPECT_EQ(contents(f), "a-");
    // This call appends, so it relies on the "a-" left by the call before; the other calls replace
    // the file's contents.
    cat({str("more")}, f, str(" "), nullptr, nullptr, true);
    EXPECT_EQ(contents(f), "a-more");
    EXPECT_EQ(error([&] { cat({str("a")}, f, num({1})); }),
              "sep must be character strings: got class \"numeric\"");
}

TEST_F(CatPasteTest, FillingAndLabels) {
    std::string f = file("fill");
    // "aaaa bbbb " is exactly 10 characters with its separators, so cccc starts a new line. Filled
    // output also ends in a newline.
    cat({chr({"aaaa", "bbbb", "cccc"})}, f, str(" "), int1(10));
    EXPECT_EQ(contents(f), "aaaa bbbb \ncccc\n");
    cat({chr({"aaaa", "bbbb", "cccc", "dddd", "eeee"})}, f, str(" "), int1(10),
        chr({"L1", "L2", "L3"}));
    // A label takes its length and 2 more: one string a line, labels cycling.
    EXPECT_EQ(contents(f), "L1 aaaa \nL2 bbbb \nL3 cccc \nL1 dddd \nL2 eeee\n");
    // The label takes 4 of the 8 columns and "a b " the other 4. A label is chosen by the index of
    // the line's first string, not by the line number: a is 0, c is 2 and e is 4, which modulo 3
    // is 1, hence L1, L3, L2.
    cat({chr({"a", "b", "c", "d", "e"})}, f, str(" "), int1(8), chr({"L1", "L2", "L3"}));
    EXPECT_EQ(contents(f), "L1 a b \nL3 c d \nL2 e\n");
    // One string with filling is wrapped at white space.
    cat({str("alpha beta gamma delta epsilon")}, f, str(" "), int1(20));
    EXPECT_EQ(contents(f), "alpha beta gamma\n\tdelta\n\tepsilon\n");
}

TEST_F(CatPasteTest, SpecialDestinations) {
    EXPECT_EQ(run(S_cat, 0, {str("x"), str("|audit"), str(" "), F(), blt_in_NULL, F()}), S_void);
    EXPECT_EQ(error([&] { run(S_cat, 0, {str("x"), str("|junk"), str(" "), F(), blt_in_NULL, F()}); }),
              "special file name \"|junk\" not understood");
    // The capture must sit on the stream that cat writes to for "|stderr": the connection's write
    // stream if there is one, else the evaluator's own stream, else the default one.
    vecfuns_test::stream_capture err(ev->stderr_connection && ev->stderr_connection->write_stream
                                         ? ev->stderr_connection->write_stream
                                         : (ev->stderr_stream ? ev->stderr_stream : S_newio_stderr));
    run(S_cat, 0, {str("to"), str("err"), str("|stderr"), str(" "), F(), blt_in_NULL, F()});
    EXPECT_EQ(err.take(), "to err");
}

TEST_F(CatPasteTest, PasteRecyclesAndCollapses) {
    EXPECT_EQ(paste({ints({1, 2, 3}), str("x")}, "-"), (S{"1-x", "2-x", "3-x"}));
    EXPECT_EQ(paste({ints({1, 2, 3}), str("x")}, "-", str("+")), S{"1-x+2-x+3-x"});
    // Collapsing no strings still gives one string, the empty one; without collapse the result has
    // length zero.
    EXPECT_EQ(paste({chr({})}, " ", str("")), S{""});
    EXPECT_EQ(paste({chr({})}, " "), S{});
    // An empty vector contributes nothing but its separator.
    EXPECT_EQ(paste({str("a"), blt_in_NULL, str("b")}, "."), S{"a..b"});
    EXPECT_EQ(paste({chr({"a", "b", "c"}), chr({"1", "2"})}, ""), (S{"a1", "b2", "c1"}));
    s_object *r = run(S_paste, 0, {chr({"p", "q"}), str(""), blt_in_NULL});
    ASSERT_EQ(r->length, 2);
    // The strings are packed one after another in one block.
    EXPECT_EQ(r->value.String[1], r->value.String[0] + 2);
}

TEST_F(CatPasteTest, ShellCommands) {
    // The carriage return before a newline is dropped with it, so the first line comes back as
    // "a".
    EXPECT_EQ(strings(system("printf 'a\\r\\nb\\n'; echo c", true, false)), (S{"a", "b", "c"}));
    EXPECT_EQ(strings(system("echo one; echo two", true, false, 1)), (S{"one", "two"}));
    EXPECT_EQ(error([&] { system("exit 3", false, true); }),
              "Error exit (3) from shell command \"exit 3\"");
    EXPECT_EQ(error([&] { system("echo x; exit 2", true, true, 1); }),
              "Error exit (2) from shell command \"echo x; exit 2\"");
    // Without the error switch a failing captured command only warns, and the warning carries no
    // exit number. The output read so far is still returned, as the next call checks.
    EXPECT_EQ(warning([&] { system("echo partial; exit 1", true, false); }),
              "Error exit from shell command \"echo partial; exit 1\"");
    s_object *r = system("echo partial; exit 1", true, false);
    EXPECT_EQ(strings(r), S{"partial"});
    // When nothing is captured the value is the exit status itself, as an integer.
    EXPECT_EQ(longs(system("exit 4", false, false)), std::vector<int32_t>{4});
    EXPECT_EQ(longs(system("true", false, false)), std::vector<int32_t>{0});
    // The argument is a raw wait status, where an exit code sits in the high byte; a bare 9 is
    // therefore a signal number and maps to 137.
    EXPECT_EQ(shell_exit_status(9), 128 + 9);  // killed by signal 9
    EXPECT_EQ(error([&] { run(S_system, 0, {str("true")}); }), ".Internal expected 2 args, got 1");
}

TEST_F(CatPasteTest, CapturedOutputLeavesNoTemporaryFile) {
    const char *saved = std::getenv("S_TMPDIR");
    // The value is copied because the pointer from getenv may not survive the setenv below.
    std::string old = saved ? saved : "";
    setenv("S_TMPDIR", dir.c_str(), 1);
    s_object *r = system("echo kept", true, false, 1);
    if (saved) setenv("S_TMPDIR", old.c_str(), 1);
    else unsetenv("S_TMPDIR");
    EXPECT_EQ(strings(r), S{"kept"});
    long entries = 0;
    if (DIR *d = opendir(dir.c_str())) {
        // The directory starts out empty, so an entry other than "." and ".." was left behind by
        // the command.
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') entries++;
        closedir(d);
    }
    EXPECT_EQ(entries, 0);
}

}  // namespace
