// POSIX matching of strings in its three styles, index sequences, and the
// string utilities: substrings (multibyte characters kept whole), byte
// kinds, abbreviation, valid names, fields, lines, partial matching and
// escapes.
#include "builtins/strings/reg_match.h"
#include "builtins/strings/string_utils.h"
#include "core/core.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;
using V = std::vector<int32_t>;
using S = std::vector<std::string>;

// A missing string is known by its address, na_string, and not by its text. The helpers translate
// both ways, so that the tests can write and compare plain "NA".
class StringsTest : public VecTest {
  protected:
    // A character vector whose elements "NA" are missing.
    s_object *texts(std::initializer_list<const char *> values) {
        s_object *v = chr(values);
        for (long i = 0; i < v->length; i++)
            if (std::string(v->value.String[i]) == "NA") v->value.String[i] = na_string;
        return v;
    }
    // Comparing the pointer comes first: a missing element is shown as "NA" whatever text
    // na_string points to.
    static S strings(s_object *v) {
        S out;
        for (long i = 0; i < v->length; i++)
            out.push_back(v->value.String[i] == na_string ? "NA" : v->value.String[i]);
        return out;
    }
    s_object *reg(s_object *p, s_object *x, bool extended, int style) {
        return s_reg_match(p, x, extended ? T() : F(), int1(style));
    }
};

// The C.utf8 locale while alive: two-byte characters.
struct utf8_locale {
    // The name is copied because a later setlocale call may overwrite the string it returned.
    std::string saved;
    utf8_locale() : saved(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.utf8"); }
    // LC_CTYPE belongs to the whole process, so it is put back even if a test returns early; later
    // tests would otherwise count characters differently.
    ~utf8_locale() { std::setlocale(LC_CTYPE, saved.c_str()); }
};

TEST_F(StringsTest, RegMatchStyles) {
    // Style 0 gives one result per pair, the shorter side being recycled: "a" in "ab", "b" in "b",
    // then "a" again in "c", which fails.
    EXPECT_EQ(longs(reg(chr({"a", "b"}), chr({"ab", "b", "c"}), false, 0)), (V{1, 1, 0}));
    // Style 1 gives the positions, from 1, of the strings that matched.
    EXPECT_EQ(longs(reg(str("b"), chr({"abc", "xyz", "b"}), false, 1)), (V{1, 3}));
    // Style 2 gives first and last character of the match, with the firsts of all pairs before the
    // lasts. "bc" is at 2 to 3 of "abcd", and "x" has NA in both halves.
    EXPECT_EQ(longs(reg(str("bc"), chr({"abcd", "x"}), false, 2)), (V{2, NA_INT, 3, NA_INT}));
    EXPECT_EQ(longs(reg(str("(a|b)+"), chr({"xabz"}), true, 2)), (V{2, 3}));
    // In the basic syntax the parentheses, bar and plus are ordinary characters, so the same
    // pattern finds nothing.
    EXPECT_EQ(longs(reg(str("(a|b)+"), chr({"xabz"}), false, 0)), (V{0}));
    EXPECT_EQ(error([&] { reg(str("a"), str("a"), false, 3); }),
              "the style argument to C routine \"s_reg_match\" must be 0, 1, or 2: got 3");
    // rfind with position 0 tests for a prefix: what follows it is the regex library's own
    // wording, which differs between platforms.
    EXPECT_EQ(error([&] { reg(chr({"a", "(b"}), str("a"), true, 0); }).rfind(
                  "regular expression 2 did not compile: ", 0),
              0u);
}

TEST_F(StringsTest, RegMatchMissingAndEmpty) {
    // Patterns x subjects, recycled; a missing side gives NA, never a match.
    s_object *p = texts({"a", "NA", "b"});
    s_object *x = texts({"ab", "ab", "NA", "b", "b", "a"});
    // The three patterns go round twice over six strings: a/ab matches, NA/ab and b/NA are
    // missing, a/b fails, NA/b is missing and b/a fails.
    EXPECT_EQ(longs(reg(p, x, false, 0)), (V{1, NA_INT, NA_INT, 0, NA_INT, 0}));
    EXPECT_EQ(longs(reg(p, x, false, 1)), (V{1}));
    // Six firsts are followed by six lasts, so the match of "a" at 1 to 1 shows up as elements 1
    // and 7. In this style a failed pair and a missing one both read NA.
    EXPECT_EQ(longs(reg(p, x, false, 2)),
              (V{1, NA_INT, NA_INT, NA_INT, NA_INT, NA_INT, 1, NA_INT, NA_INT, NA_INT, NA_INT, NA_INT}));
    // No patterns or no strings: nothing to pair.
    EXPECT_EQ(reg(chr({}), chr({"a"}), false, 0)->length, 0);
    EXPECT_EQ(reg(str("a"), chr({}), false, 2)->length, 0);
    EXPECT_EQ(reg(chr({}), chr({"a"}), false, 1)->length, 0);
}

TEST_F(StringsTest, IndexSequences) {
    // A negative word opens a run of three words: minus the length, the step, and the start
    // counted from 0. {-3, 2, 4} is three steps of 2 from 4, that is 4, 6, 8, and the result
    // counts from 1: 5, 7, 9.
    EXPECT_EQ(longs(seq_to_numeric(ints({-3, 2, 4}))), (V{5, 7, 9}));
    // A word that is not negative stands for a single index, so 1 gives 2; the run of two from 5
    // by -1 then gives 6 and 5.
    EXPECT_EQ(longs(seq_to_numeric(ints({1, -2, -1, 5}))), (V{2, 6, 5}));
    EXPECT_EQ(doubles(seq_extract(num({10, 11, 12, 13, 14, 15}), ints({-3, 2, 0}))),
              (std::vector<double>{10, 12, 14}));
    EXPECT_EQ(strings(seq_extract(chr({"a", "b", "c"}), ints({2, -2, 1, 0}))), (S{"c", "a", "b"}));
    // The vector ends right after a length, at word 2; in the next case it ends after the step.
    // Both are refused, as a run needs its three words.
    EXPECT_EQ(error([&] { seq_to_numeric(ints({0, -2})); }), "Incomplete sequence, after length=2 at 2");
    EXPECT_EQ(error([&] { seq_to_numeric(ints({-2, 1})); }), "Incomplete sequence, after by= 1 at 2");
    // The start -1 becomes index 0, below the first element. In the next case the start is good,
    // but the run 2, 0, -2 ends below 1, so both ends have to be checked.
    EXPECT_EQ(error([&] { seq_to_numeric(ints({-2, 1, -1})); }),
              "internal error: not an index sequence, from = 0 < 1");
    EXPECT_EQ(error([&] { seq_to_numeric(ints({-3, -2, 1})); }),
              "internal error : not an index sequence, to = -2 < 1");
    // Indices outside x are refused before anything is read.
    EXPECT_EQ(error([&] { seq_extract(num({1, 2, 3}), ints({-3, 1, 1})); }),
              "index sequence goes beyond the vector: index 4 of 3 elements");
    // The single index 7 counts from 0, so the message calls it 8. For the run above, 2, 3, 4, the
    // message names 4, the one past the end.
    EXPECT_EQ(error([&] { seq_extract(num({1, 2, 3}), ints({7})); }),
              "index sequence goes beyond the vector: index 8 of 3 elements");
}

TEST_F(StringsTest, LongLoopsStopAtAPendingInterrupt) {
    // The calls are kept as closures and run later, while an interrupt is pending. The two
    // sequence rows cover three million elements; the pattern row must stop with just two pairs.
    struct row {
        const char *what;
        std::function<void()> run;
    } rows[] = {
        {"s_reg_match", [&] { reg(str("a"), chr({"a", "b"}), true, 0); }},
        {"seq_to_numeric", [&] { seq_to_numeric(ints({-3000000, 1, 0})); }},
        {"seq_extract", [&] { seq_extract(alcvec(S_MODE_LGL, 3000000, ev), ints({-3000000, 1, 0})); }},
    };
    for (row &r : rows) {
        // Made anew for each row, so that the count of calls starts again. Exactly one call means
        // the loop gave up the first time it looked.
        vecfuns_test::pending_interrupt interrupt;
        EXPECT_EQ(interrupt.outcome(r.run), "Interrupt") << r.what;
        EXPECT_EQ(interrupt.calls(), 1) << r.what;
    }
}

TEST_F(StringsTest, Substrings) {
    // Positions count from 1 and both ends are included. A range reaching past the string is cut
    // to it, so 0 to 100 gives the whole string, and a reversed or wholly outside range gives "".
    struct row {
        const char *s;
        int32_t first, last;
        const char *expected;
    } rows[] = {{"abcdefg", 5, 2, ""}, {"abcdefg", 3, 5, "cde"}, {"abcdefg", 0, 100, "abcdefg"},
                {"abc", 2, 0, ""},     {"abc", 4, 9, ""}};
    for (const row &r : rows) {
        // The result comes back through this local pointer, which leaves r.s for the failure
        // message.
        char *s = const_cast<char *>(r.s);
        int32_t n = 1, f = r.first, l = r.last;
        s_substrs(&s, &n, &f, &l);
        EXPECT_STREQ(s, r.expected) << r.s << " " << r.first << " " << r.last;
    }
    char *missing = na_string;
    int32_t one = 1, from = 2, to = 3;
    s_substrs(&missing, &one, &from, &to);
    // Pointers are compared here: a missing string has to come back as na_string itself, not as a
    // piece of its text.
    EXPECT_EQ(missing, na_string);
    EXPECT_EQ(strings(s_substring_get(str("hello"), int1(2), int1(10))), (S{"ello"}));
    // A missing position gives an empty string, while a missing string, tested further down, stays
    // missing.
    EXPECT_EQ(strings(s_substring_get(str("hello"), int1(NA_INT), int1(3))), (S{""}));
    // The result is as long as the longest argument, 3, and the strings are recycled, so the third
    // element is 3 to 5 of "abcdef" again.
    EXPECT_EQ(strings(s_substring_get(chr({"abcdef", "xyz"}), ints({1, 2, 3}), ints({3, 4, 5}))),
              (S{"abc", "yz", "cde"}));
    // The replacement goes in whole even when it is longer than the range: two characters go out
    // and three come in.
    EXPECT_EQ(strings(s_substring_repl(str("hello"), int1(2), int1(3), str("XYZ"))), (S{"hXYZlo"}));
    // The value index goes on over skipped elements and wraps when needed.
    EXPECT_EQ(strings(s_substring_repl(chr({"ab", "", "cd", "ef"}), int1(1), int1(1), chr({"X", "Y"}))),
              (S{"Xb", "", "Xd", "Yf"}));
    s_object *x = texts({"NA", "abc"});
    EXPECT_EQ(strings(s_substring_get(x, int1(1), int1(2))), (S{"NA", "ab"}));
    // A two-column matrix of first and last.
    s_object *m = ints({1, 2, 2, 3});
    // The matrix is stored by columns, so the firsts are 1, 2 and the lasts 2, 3. The empty third
    // argument leaves both to be taken from the matrix.
    set_dim(m, ints({2, 2}));
    EXPECT_EQ(strings(s_substring_get(chr({"abcd", "wxyz"}), m, ints({}))), (S{"ab", "xy"}));
}

TEST_F(StringsTest, MultibyteCharactersStayWhole) {
    utf8_locale utf8;
    // Three characters in four bytes: positions given to the substring routines count characters,
    // so 2 to 2 takes both bytes of the middle one.
    const char *text = "a\xc3\xa9z";  // a, e acute, z
    EXPECT_EQ(strings(s_substring_get(str(text), int1(2), int1(2))), (S{"\xc3\xa9"}));
    EXPECT_EQ(strings(s_substring_get(str(text), int1(2), int1(3))), (S{"\xc3\xa9z"}));
    EXPECT_EQ(strings(s_substring_repl(str(text), int1(2), int1(2), str("e"))), (S{"aez"}));
    char *s = const_cast<char *>(text);
    int32_t n = 1, f = 3, l = 3;
    s_substrs(&s, &n, &f, &l);
    EXPECT_STREQ(s, "z");
    int32_t positions[] = {1, 2, 3, 4, 5};
    char *kinds = const_cast<char *>(text);
    int32_t np = 5;
    getCharKind(&kinds, positions, &np);
    // Here positions count bytes, and they are overwritten with the kinds: 1 for a single-byte
    // character, -1 and 2 for the first and second byte of a pair, 0 past the end.
    EXPECT_EQ(V(positions, positions + 5), (V{1, -1, 2, 1, 0}));
    char *names[] = {const_cast<char *>("\xc3\xa9t\xc3\xa9 x")};
    int32_t one = 1;
    make_names(names, &one);
    EXPECT_STREQ(names[0], "\xc3\xa9t\xc3\xa9.x");
    // The accented letters stay although the result is longer than the 2 asked for. The expected
    // literal is split because an "a" straight after \xa9 would be read as part of the hex escape.
    EXPECT_EQ(abbreviate_one("\xc3\xa9t\xc3\xa9\xc3\xa9 abc", 2, false), "\xc3\xa9\xc3\xa9\xc3\xa9" "a");
}

TEST_F(StringsTest, AbbreviationsAndNames) {
    EXPECT_EQ(strings(s_abb_names(chr({"New York", "Los Angeles"}), int1(4), F())), (S{"NeYo", "LAng"}));
    // When the names already fit, the blanks still go but no letter does.
    EXPECT_EQ(strings(s_abb_names(chr({"New York", "Los Angeles"}), int1(20), F())),
              (S{"NewYork", "LosAngeles"}));
    EXPECT_EQ(strings(s_abb_names(str("New York"), int1(4), F())), (S{"New York"}));  // one name stays whole
    // Dropping the four lower-case vowels of the 11 letters leaves exactly 7. For 4, further
    // lower-case letters go from the end.
    EXPECT_EQ(abbreviate_one("Mississippi", 7, true), "Msssspp");
    EXPECT_EQ(abbreviate_one("Mississippi", 4, true), "Msss");
    // Capitals are kept, so the result can be longer than the length asked for.
    EXPECT_EQ(abbreviate_one("ABCDEF", 2, true), "ABCDEF");
    EXPECT_EQ(abbreviate_one("", 2, true), "");
    char *names[] = {const_cast<char *>("2x"), const_cast<char *>(" a b"), const_cast<char *>(""),
                     const_cast<char *>("a-b.c")};
    int32_t n = 4;
    make_names(names, &n);
    // A name that starts with a digit gets an X in front, a leading blank is dropped, an empty
    // name becomes "X", and other characters that are not allowed become dots.
    EXPECT_EQ((S{names[0], names[1], names[2], names[3]}), (S{"X2x", "a.b", "X", "a.b.c"}));
    n = -1;
    EXPECT_EQ(error([&] { make_names(names, &n); }), "invalid number of strings (-1)");
    char *null_name[] = {nullptr};
    n = 1;
    EXPECT_EQ(error([&] { make_names(null_name, &n); }), "zero pointer to string number 1");
}

TEST_F(StringsTest, FieldsTokensAndLines) {
    char *x[] = {const_cast<char *>("a,,b,"), const_cast<char *>("  p q  r "), const_cast<char *>("")};
    char *comma[] = {const_cast<char *>(",")};
    int32_t n = 3, no = 0, yes = 1, counts[3] = {0, 0, 0};
    S_cnt_flds_str(x, &n, comma, &no, counts);
    // With a separator, fields are one more than the commas, empty ones included: "a,,b," has 4.
    // An empty string has none.
    EXPECT_EQ(V(counts, counts + 3), (V{4, 1, 0}));
    counts[0] = counts[1] = counts[2] = 0;
    S_cnt_flds_str(x, &n, comma, &yes, counts);
    // With the flag set, runs of white space separate the fields and the comma is an ordinary
    // character, so "a,,b," is one field and the blanks around "p q  r" add none.
    EXPECT_EQ(V(counts, counts + 3), (V{1, 3, 0}));
    s_object *fields[4];
    int32_t nf = 4;
    S_unpaste(x, &n, comma, &no, &nf, fields);
    // Each vector holds one field position for all the strings, so fields[0] has the first field
    // of the three. Strings with fewer fields are filled up with "".
    EXPECT_EQ(strings(fields[0]), (S{"a", "  p q  r ", ""}));
    EXPECT_EQ(strings(fields[1]), (S{"", "", ""}));
    EXPECT_EQ(strings(fields[2]), (S{"b", "", ""}));
    EXPECT_EQ(strings(fields[3]), (S{"", "", ""}));
    nf = 3;
    S_unpaste(x, &n, comma, &yes, &nf, fields);
    EXPECT_EQ(strings(fields[0]), (S{"a,,b,", "p", ""}));
    EXPECT_EQ(strings(fields[2]), (S{"", "r", ""}));

    s_object *tokens = nullptr;
    char *line[] = {const_cast<char *>(" one, two;three ")};
    char *delims[] = {const_cast<char *>(" ,;")};
    S_strtok(line, delims, &tokens);
    // The second argument is a set of single characters, and a run of them counts as one break, so
    // no empty tokens appear.
    EXPECT_EQ(strings(tokens), (S{"one", "two", "three"}));
    S_strtok(line, nullptr, &tokens);  // nothing happens

    char *texts[] = {const_cast<char *>("ab\ncde"), const_cast<char *>(""), const_cast<char *>("x")};
    char **pieces;
    int32_t count, *owners, widths[3], lines[3];
    S_string_break(texts, &n, &pieces, &count, &owners);
    // An ASSERT, as the next lines read four pieces. An empty text still gives one empty piece,
    // hence 2 + 1 + 1.
    ASSERT_EQ(count, 4);
    EXPECT_EQ((S{pieces[0], pieces[1], pieces[2], pieces[3]}), (S{"ab", "cde", "", "x"}));
    // Owners count from 1 and tell which text a piece came from.
    EXPECT_EQ(V(owners, owners + 4), (V{1, 1, 2, 3}));
    S_string_bbox(texts, &n, widths, lines);
    // The width is that of the longest line, 3 for "ab" and "cde"; an empty text has width 0 but
    // still one line.
    EXPECT_EQ(V(widths, widths + 3), (V{3, 0, 1}));
    EXPECT_EQ(V(lines, lines + 3), (V{2, 1, 1}));
}

TEST_F(StringsTest, PartialMatchingAndEscapes) {
    auto match = [](std::vector<const char *> x, std::vector<const char *> table) {
        int32_t nx = static_cast<int32_t>(x.size()), nt = static_cast<int32_t>(table.size());
        V result(x.size());
        charmatch(const_cast<char **>(x.data()), &nx, const_cast<char **>(table.data()), &nt, result.data());
        return result;
    };
    // Results are positions from 1, with 0 for an ambiguous string and -1 for no match. "me"
    // begins both entries, so neither can be chosen.
    EXPECT_EQ(match({"me"}, {"mean", "median"}), (V{0}));
    EXPECT_EQ(match({"me"}, {"me", "mean"}), (V{1}));
    // An exact match beats a partial one wherever it stands in the table; two exact ones, as in
    // the last case, are ambiguous again.
    EXPECT_EQ(match({"me"}, {"mean", "me"}), (V{2}));
    EXPECT_EQ(match({"x", "med"}, {"mean", "median"}), (V{-1, 2}));
    EXPECT_EQ(match({"a"}, {"a", "a"}), (V{0}));

    // The second element is a flag: FALSE escapes the characters, TRUE returns the text as it is.
    s_object *args = list({chr({"a\tb\\c\"\n"}), F()});
    EXPECT_EQ(strings(S_escape_string(nullptr, args)), (S{"a\\tb\\\\c\\\"\\n"}));
    args = list({chr({"a\tb"}), T()});
    EXPECT_EQ(strings(S_escape_string(nullptr, args)), (S{"a\tb"}));
    EXPECT_EQ(error([&] { S_escape_string(nullptr, chr({"a"})); }), "input is not a list");
    EXPECT_EQ(error([&] { S_escape_string(nullptr, list({num1(1), T()})); }), "argument must be a character");
    EXPECT_EQ(error([&] { S_escape_string(nullptr, list({str("a"), num1(1)})); }), "argument must be a logical");

    char *yes[] = {const_cast<char *>("yes"), const_cast<char *>("no")};
    int32_t n = 2, out[2];
    Schar_isyes(yes, &n, out);
    EXPECT_EQ(V(out, out + 2), (V{1, 0}));
    char *upper[] = {const_cast<char *>("AbC")};
    n = 1;
    S_to_lower(upper, &n);
    EXPECT_STREQ(upper[0], "abc");
}

}  // namespace
