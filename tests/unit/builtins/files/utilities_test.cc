// Type tests and the search for calls, the help-text utilities, temporary
// names, the merge-join index and old NA patterns.
#include "builtins/files/help_text.h"
#include "builtins/subscripts/join_index.h"
#include "builtins/arithmetic/old_na.h"
#include "builtins/files/temp_names.h"
#include "builtins/structure/type_tests.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "../vecfuns_support.h"
#include "language/language.h"

namespace {

using vecfuns_test::VecTest;
using V = std::vector<int32_t>;

// The helpers turn S source into parsed objects, hand them to the routines as argument lists and
// keep track of the scratch directories, which TearDown removes.
class UtilitiesTest : public VecTest {
  protected:
    // The parser returns a container of expressions; only the first one is used.
    s_object *first_parsed(const std::string &text) {
        s_object *parsed = parse_text(text, ev);
        return parsed->value.tree[0];
    }
    // The index selects the question. In the cases below 0 accepts plain vectors, NULL and a
    // matrix, 1 accepts parsed names and calls, and 2 accepts lists and calls. The comparison is
    // by pointer, so it relies on the routine returning the shared TRUE object.
    bool dtype(long index, s_object *x) { return run(S_dtype, index, {x}) == blt_in_TRUE; }
    // With listing the result holds the calls found, otherwise their number. With replacement the
    // search is for assignments such as f(z) <- 1 instead of ordinary calls.
    s_object *find(const char *definition, const char *name, bool listing, bool replacement) {
        s_object *args = list({first_parsed(definition), str(name), listing ? T() : F(), replacement ? T() : F()});
        return S_find_calls(nullptr, args);
    }
    // A scratch directory of the test's own.
    std::string scratch() {
        // mkdtemp fills in the X's in place, hence the array.
        char dir[] = "/tmp/kelb-utilities-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        dirs.push_back(dir);
        return dir;
    }
    void TearDown() override {
        for (const std::string &d : dirs) std::system(("rm -rf '" + d + "'").c_str());
        temp_namesCleanup();
        VecTest::TearDown();
    }
    std::vector<std::string> dirs;
};

TEST_F(UtilitiesTest, DataTypes) {
    EXPECT_TRUE(dtype(0, num({1, 2})));
    EXPECT_TRUE(dtype(0, blt_in_NULL));
    EXPECT_FALSE(dtype(0, list({num1(1)})));
    EXPECT_TRUE(dtype(2, list({num1(1)})));
    EXPECT_TRUE(dtype(2, first_parsed("f(x)")));
    EXPECT_FALSE(dtype(2, first_parsed("x")));
    EXPECT_TRUE(dtype(1, first_parsed("f(x)")));
    EXPECT_TRUE(dtype(1, first_parsed("x")));
    s_object *m = num({1, 2, 3, 4});
    set_dim(m, ints({2, 2}));
    EXPECT_TRUE(dtype(0, m));
    EXPECT_EQ(error([&] { run(S_dtype, 3, {num1(1)}); }), "Invalid system index (3) in data-type function");
}

TEST_F(UtilitiesTest, SearchForCalls) {
    // Three ordinary calls of f count: f(x), f(y) inside g, and f(w) inside h. The f directly
    // under .Internal is not counted, though its arguments are searched, and f(z) <- 1 counts only
    // as a replacement.
    const char *body = "function(x) { f(x); g(f(y)); f(z) <- 1; .Internal(f(h(f(w))), \"S_x\", T, 0) }";
    EXPECT_EQ(longs(find(body, "f", false, false)), (V{3}));
    EXPECT_EQ(longs(find(body, "f", false, true)), (V{1}));
    s_object *listed = find(body, "f", true, true);
    ASSERT_EQ(listed->length, 1);
    // A replacement is listed as the whole assignment, not as the f(z) on its left.
    EXPECT_EQ(listed->value.tree[0]->mode, TOK_ASSIGN);
    EXPECT_EQ(find(body, "f", true, false)->length, 3);
    EXPECT_EQ(longs(find(body, "h", false, false)), (V{1}));
    EXPECT_EQ(error([&] { S_find_calls(nullptr, list({num1(1), str("f"), T(), F()})); }),
              "first argument must be a function definition");
    EXPECT_EQ(error([&] { S_find_calls(nullptr, list({num1(1)})); }), ".Internal S_find_calls needs four args");

    int32_t v = 0;
    // The call returns the setting it found and also writes it to v: first 1, then the 0 just
    // stored.
    EXPECT_EQ(S_set_complex_warn(&v), 1);
    EXPECT_EQ(v, 1);
    v = -1;
    EXPECT_EQ(S_set_complex_warn(&v), 0);
    // The switch goes back to 1, the value found at the start, for the tests that follow.
    v = 1;
    S_set_complex_warn(&v);
    EXPECT_EQ(complex_warn_switch(), 1);
}

TEST_F(UtilitiesTest, IndentedSections) {
    std::string path = scratch() + "/section.txt";
    // The file is read afresh after each call, since a call replaces the text of the one before.
    auto written = [&] {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // With the flag F the first line carries no label and the continuation does. The result is the
    // number of lines, here 2.
    s_object *n = S_indentSection(str("aaa bbb ccc ddd eee fff"), str("  "), F(), int1(20), str(path.c_str()));
    EXPECT_EQ(longs(n), (V{2}));
    EXPECT_EQ(written(), "aaa bbb ccc ddd\n  eee fff");
    // A newline inside an element ends the line, but the border between elements does not: "ef"
    // joins "cd" after a blank. It thus stands on a line labelled "1:", and "2:" is never used.
    n = S_indentSection(chr({"ab\ncd", "ef\n"}), chr({"1:", "2:"}), T(), int1(40), str(path.c_str()));
    EXPECT_EQ(written(), "1:ab\n1:cd ef\n");
    EXPECT_EQ(longs(n), (V{2}));
    // The inner list is flattened, and each string gets the label. No newline is added between
    // them, and the count covers both.
    n = S_indentSections(list({str("x"), list({str("y")})}), str("> "), T(), int1(40), str(path.c_str()));
    EXPECT_EQ(longs(n), (V{2}));
    EXPECT_EQ(written(), "> x> y");
    EXPECT_EQ(error([&] { S_indentSection(str("a"), chr({}), F(), int1(20), str(path.c_str())); }),
              "At least one label must be supplied. Use cat instead.");
}

TEST_F(UtilitiesTest, FillingAndMarkup) {
    // The width is the least length before a break, not a limit. The blank after 4 characters
    // comes too early for width 10, so the break falls at the next one, after 13.
    EXPECT_STREQ(s_fill_strings(str("aaaa bbbbbbbb cc"), int1(10))->value.String[0], "aaaa bbbbbbbb\ncc");
    // Elements are joined with nothing between them.
    EXPECT_STREQ(s_fill_strings(chr({"ab", "cd"}), int1(10))->value.String[0], "abcd");
    EXPECT_EQ(error([&] { s_fill_strings(str("a"), int1(0)); }),
              "need a positive width for breaking strings; got 0");
    s_object *x = chr({"<b>bold</b>", "a < b", "R&D <x>"});
    s_object *p = s_protect_sgml_symbols(x);
    EXPECT_STREQ(p->value.String[0], "<b>bold</b>");
    EXPECT_STREQ(p->value.String[1], "a &lt; b");
    EXPECT_STREQ(p->value.String[2], "R&amp;D &lt;x&gt;");
    s_object *clean = chr({"<i>x</i>"});
    // With nothing to replace, the argument itself is returned and not a copy.
    EXPECT_EQ(s_protect_sgml_symbols(clean), clean);

    std::string file = scratch() + "/f";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // time is read.
    std::ofstream(file) << "x";
    s_object *times = S_fileModTimes(chr({file.c_str(), "/no/such/file"}));
    EXPECT_GT(times->value.Double[0], 1e9);
    EXPECT_EQ(times->value.Double[1], -1.0);
}

TEST_F(UtilitiesTest, TemporaryNamesAreClaimed) {
    std::string dir = scratch();
    int32_t counter = 0;
    // The three # signs become a three-digit number, the first free one.
    std::string tmpl = dir + "/file###.txt";
    char *first = mktempseq(tmpl.c_str(), &counter);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), dir + "/file001.txt");
    EXPECT_EQ(access(first, F_OK), 0);  // the file is made, so nobody else gets it
    // The counter is still 0, so only the existing file001.txt makes this call move on to 002.
    char *second = mktempseq(tmpl.c_str(), &counter);
    EXPECT_EQ(std::string(second), dir + "/file002.txt");
    EXPECT_EQ(counter, 0);
    // 1000 does not fit three digits, so the counter starts over at 0 and the search finds 003.
    // From 999, below, no number is left and the result is null.
    counter = 1000;
    char *reset = mktempseq(tmpl.c_str(), &counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(std::string(reset), dir + "/file003.txt");
    counter = 999;
    EXPECT_EQ(mktempseq(tmpl.c_str(), &counter), nullptr);
    EXPECT_EQ(mktempseq((dir + "/plain").c_str(), &counter), nullptr);
    std::free(first);
    std::free(second);
    std::free(reset);

    // The last six X's are varied and up to four before them become A. Eight give AA and six
    // varied characters; twelve keep their first two X's, then AAAA.
    std::string eight = dir + "/t" + std::string(8, 'X');
    std::string name = mktempx(eight.c_str());
    EXPECT_EQ(name.substr(0, dir.size() + 4), dir + "/tAA");
    EXPECT_EQ(name.size(), eight.size());
    EXPECT_NE(name.substr(name.size() - 6), "XXXXXX");
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    std::string twelve = dir + "/u" + std::string(12, 'X');
    name = mktempx(twelve.c_str());
    EXPECT_EQ(name.substr(dir.size() + 2, 6), "XXAAAA");
    std::string few = dir + "/vXXX";
    // s_mktemp takes a writable buffer, so the terminator is added by hand. Three X's are too few
    // and give null.
    std::vector<char> buffer(few.begin(), few.end());
    buffer.push_back('\0');
    EXPECT_EQ(s_mktemp(buffer.data()), nullptr);
}

TEST_F(UtilitiesTest, JoinIndex) {
    auto integer = [&](std::initializer_list<int32_t> v) {
        s_object *x = ints(v);
        // The routine checks the class of its arguments, so it is set explicitly.
        x->Class = s_integer_class();
        return x;
    };
    auto pairs = [&](bool ax, bool ay) {
        s_object *r = S_join_index(integer({1, 1, 2}), integer({1, 3}), ax ? T() : F(), ay ? T() : F());
        return std::make_pair(longs(r->value.tree[0]), longs(r->value.tree[1]));
    };
    // Both 1s of x match the first element of y. The second flag adds the unmatched 2 of x with NA
    // for y, and the first adds the unmatched 3 of y with NA for x.
    EXPECT_EQ(pairs(false, false), std::make_pair(V{1, 2}, V{1, 1}));
    EXPECT_EQ(pairs(false, true), std::make_pair(V{1, 2, 3}, V{1, 1, NA_INT}));
    EXPECT_EQ(pairs(true, true), std::make_pair(V{1, 2, 3, NA_INT}, V{1, 1, NA_INT, 2}));
    // The value 2 lies between the two keys and occurs in neither, yet it gets a row of its own
    // with NA on both sides.
    s_object *gap = S_join_index(integer({1}), integer({3}), T(), T());
    EXPECT_EQ(longs(gap->value.tree[0]), (V{1, NA_INT, NA_INT}));
    EXPECT_EQ(longs(gap->value.tree[1]), (V{NA_INT, NA_INT, 1}));
    EXPECT_EQ(error([&] { S_join_index(num({1}), integer({1}), T(), T()); }),
              "S_join_index: X or Y not of class integer");
    EXPECT_EQ(error([&] { S_join_index(integer({1}), integer({1}), int1(1), T()); }),
              "S_join_index: augmentX or augmentY not of class logical");
    EXPECT_EQ(error([&] { S_join_index(integer({1}), integer({1}), lgl({1, 0}), T()); }),
              "S_join_index: augmentX or augmentY not scalar");
}

TEST_F(UtilitiesTest, OldMissingValues) {
    int32_t data[] = {5, -99, 7};
    int32_t n = 3;
    char *integer[] = {const_cast<char *>("integer")}, *old[] = {const_cast<char *>("-99")};
    // The data are changed in place. The old code is given as text, and under the type "character"
    // the same -99 stays as it is.
    oldNA_newNA(data, &n, integer, old);
    EXPECT_EQ(V(data, data + 3), (V{5, NA_INT, 7}));
    int32_t same[] = {-99};
    char *character[] = {const_cast<char *>("character")};
    n = 1;
    oldNA_newNA(same, &n, character, old);
    EXPECT_EQ(same[0], -99);
    char *stamp = nullptr;
    S_LoadDate(&stamp);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(std::string(stamp).size(), 24u);  // "Tue Jul 20 14:46:24 2004"
}

}  // namespace
