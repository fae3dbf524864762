// The engine's own regular expressions: syntax bits and compile errors,
// the compiled program and the start map, matching and searching over one
// and two strings, the loop rewrite, the bounded failure stack, S_grep,
// S_re_comp/S_re_exec and the routines behind regexpr, sub and gsub.
#include "builtins/builtins_state.h"
#include "builtins/strings/regex_compile.h"
#include "builtins/strings/regex_match.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <vector>


#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

// A compiled pattern with a start map; the syntax bits are restored.
struct pattern {
    // Starts zeroed, and the compiled program it comes to own is released in the destructor. Its
    // start_map points at the array inside this same object, so a pattern must not be copied or
    // moved.
    s_pattern_buffer b{};
    char map[256];
    // Null when the pattern compiled, else the error text. Check it before matching.
    const char *message;
    int32_t saved_bits;
    pattern(const std::string &text, int32_t bits = 0) {
        // The syntax bits are shared by the whole engine and read while compiling, so they are set
        // first. The call returns the former bits, and the destructor puts them back; patterns
        // alive together must therefore end in reverse order, as locals do.
        saved_bits = S_re_set_syntax(bits);
        b.start_map = map;
        message = S_re_compile_pattern(text.data(), static_cast<long>(text.size()), &b);
    }
    ~pattern() {
        re_free_code(&b);
        S_re_set_syntax(saved_bits);
    }
    // Gives the length of the match starting exactly at pos. Zero is a successful empty match, -1
    // means no match and -2 that the matcher gave up at one of its limits.
    int match(const std::string &s, int pos = 0, s_match_registers *regs = nullptr) {
        return S_re_match(&b, s.data(), static_cast<int>(s.size()), pos, regs);
    }
    // Tries the start positions from the given one up to the end of the string and returns the
    // zero-based position of the first match, or a negative result as match does.
    int search(const std::string &s, int from = 0) {
        int n = static_cast<int>(s.size());
        return S_re_search(&b, s.data(), n, from, n - from, nullptr);
    }
    std::string start_chars() {
        // The map has no defined contents until this call fills it from the compiled program. The
        // characters are then collected in byte order, so expected strings must be in ascending
        // order, such as "ab".
        S_re_compile_fastmap(&b, S_evaluator);
        std::string out;
        for (int c = 0; c < 256; c++)
            if (map[c]) out += static_cast<char>(c);
        return out;
    }
};

class RegexTest : public VecTest {};

TEST_F(RegexTest, SyntaxBitsAndCompileErrors) {
    // The table below keeps only a pointer to this text, so the string has to outlive it.
    static const std::string open100(100, '(');
    // The same text can be fine or refused depending on the bits: a leading star compiles with no
    // bits, but is misplaced once operators no longer depend on context. "\\v" wants two digits,
    // so "\\v1" ends too early while "\\v1x" has a bad second digit.
    struct row {
        const char *pattern;
        int32_t bits;
        const char *message;  // null: compiles
    } rows[] = {
        {"*a", 0, nullptr},
        {"*a", S_RE_CONTEXT_INDEP_OPS, "Badly placed special character"},
        {"a^b", S_RE_CONTEXT_INDEP_OPS, "Badly placed special character"},
        {"a$b", S_RE_CONTEXT_INDEP_OPS, "Badly placed special character"},
        {"\\(*a\\)", S_RE_CONTEXT_INDEP_OPS, "Badly placed special character"},
        {"^*a", S_RE_CONTEXT_INDEP_OPS, nullptr},
        {"\\0", 0, "Bad match register number"},
        {"\\v1x", S_RE_ANSI_HEX, "Bad match register number"},
        {"\\v1", S_RE_ANSI_HEX, "Regular expression ends prematurely"},
        {"\\v00", S_RE_ANSI_HEX, "Bad match register number"},
        {"\\v10", S_RE_ANSI_HEX, nullptr},
        {"\\xg1", S_RE_ANSI_HEX, "Bad hexadecimal number"},
        {"\\(a", 0, "Badly placed parenthesis"},
        {"a\\)", 0, "Badly placed parenthesis"},
        {"(a", S_RE_NO_BK_PARENS, "Badly placed parenthesis"},
        {"(a", 0, nullptr},
        {"a\\", 0, "Regular expression ends prematurely"},
        {"[ab", 0, "Regular expression ends prematurely"},
        {open100.c_str(), S_RE_NO_BK_PARENS, "Regular expression too complex"},
    };
    for (const row &r : rows) {
        pattern p(r.pattern, r.bits);
        // EXPECT_STREQ treats two null pointers as equal and a null as different from any text, so
        // one check covers both success and failure rows.
        EXPECT_STREQ(p.message, r.message) << r.pattern << " bits " << r.bits;
    }
    std::string nested99, nested100;
    for (int i = 0; i < 99; i++) nested99 += "\\(";
    for (int i = 0; i < 99; i++) nested99 += "\\)";
    // One more pair takes the nesting from 99, which compiles, to 100, which does not.
    nested100 = "\\(" + nested99 + "\\)";
    EXPECT_EQ(pattern(nested99).message, nullptr);
    EXPECT_STREQ(pattern(nested100).message, "Regular expression too complex");
    // Each round opens a group inside an alternative and never closes it. The expected message
    // shows that the depth limit is reported before the missing parentheses are noticed at the end
    // of the pattern.
    std::string alternatives = "a";
    for (int i = 0; i < 101; i++) alternatives += "\\(\\|b";
    EXPECT_STREQ(pattern(alternatives).message, "Regular expression too complex");
}

TEST_F(RegexTest, JumpsBeyondTheirTwoBytesAreRefused) {
    // The star's jumps would span more than 32767 bytes of program.
    EXPECT_STREQ(pattern("\\(" + std::string(20000, 'a') + "\\)*").message,
                 "Regular expression too complex");
    // Half the letters keep the jump within two bytes. One pass of the group and the b make up the
    // 10001 characters matched.
    pattern fits("\\(" + std::string(10000, 'a') + "\\)*b");
    ASSERT_EQ(fits.message, nullptr);
    EXPECT_EQ(fits.match(std::string(10000, 'a') + "b"), 10001);
    // A long program without jumps is fine.
    pattern plain(std::string(50000, 'a'));
    EXPECT_EQ(plain.message, nullptr);
}

TEST_F(RegexTest, DefaultSyntaxGroupsAndLiterals) {
    // With no bits set, parentheses and the bar are literal and their backslashed forms are
    // operators, but a plain plus or question mark is an operator; S_RE_BK_PLUS_QM swaps that
    // pair. A dot refuses a newline while "[^a]" accepts it, and the reversed range "[z-a]"
    // matches z but not a.
    struct row {
        const char *pattern;
        int32_t bits;
        const char *subject;
        int match;  // length of the match at 0, -1 for none
    } rows[] = {
        {"a\\(b\\)*", 0, "abbbc", 4},   {"(b)", 0, "(b)", 3},       {"(b)", 0, "b", -1},
        {"a|b", 0, "a|b", 3},           {"a|b", 0, "b", -1},        {"a\\|b", 0, "b", 1},
        {"a|b", S_RE_NO_BK_PARENS | S_RE_NO_BK_VBAR, "b", 1},             {"*a", 0, "*a", 2},
        {"a^b", 0, "a^b", 3},           {"a+", 0, "aaa", 3},        {"a\\+", 0, "a+", 2},
        {"a\\+", S_RE_BK_PLUS_QM, "aaa", 3}, {"a+", S_RE_BK_PLUS_QM, "a+", 2},
        {"ab?c", 0, "ac", 2},           {"[]a]*", 0, "a]]x", 3},    {"[a-]*", 0, "-a-z", 3},
        {"[z-a]", 0, "a", -1},          {"[z-a]", 0, "z", 1},       {"[^a]", 0, "\n", 1},
        {".", 0, "\n", -1},             {"\\(a\\)\\1", 0, "aa", 2}, {"\\(a*\\)b\\1", 0, "aabaa", 5},
        {"\\w\\W", 0, "a-", 2},         {"[\\n]", S_RE_ANSI_HEX, "\n", 1},
        {"\\x41\\t", S_RE_ANSI_HEX, "A\t", 2},
        {"\\(a\\)\\v10", S_RE_ANSI_HEX, "aa", 2},
        {"a\nb", S_RE_NEWLINE_OR, "b", 1}, {"a\nb", 0, "a\nb", 3},
        {"a*a", 0, "aaa", 3},           {"x*y", 0, "xxy", 3},
    };
    for (const row &r : rows) {
        pattern p(r.pattern, r.bits);
        // A pattern that failed to compile has no usable program, so the test stops here instead
        // of matching with it.
        ASSERT_EQ(p.message, nullptr) << r.pattern;
        EXPECT_EQ(p.match(r.subject), r.match) << r.pattern << " on " << r.subject;
    }
}

TEST_F(RegexTest, TenGroupsGiveNineRegisters) {
    std::string text;
    for (int i = 0; i < 10; i++) text += "\\(x\\)";
    pattern p(text);
    ASSERT_EQ(p.message, nullptr);
    s_match_registers regs;
    // All ten groups must match, yet the registers cover only the whole match at index 0 and
    // groups 1 to 9. The ninth x spans 8 to 9; the tenth group's position is not recorded.
    EXPECT_EQ(p.match(std::string(10, 'x'), 0, &regs), 10);
    EXPECT_EQ(regs.start[0], 0);
    EXPECT_EQ(regs.end[0], 10);
    EXPECT_EQ(regs.start[9], 8);
    EXPECT_EQ(regs.end[9], 9);
    pattern none("a\\(b\\)*");
    // The registers still hold the earlier match, where group 1 started at 0. The -1 is therefore
    // written by this match, for a group that took no part.
    EXPECT_EQ(none.match("a", 0, &regs), 1);
    EXPECT_EQ(regs.start[1], -1);
}

TEST_F(RegexTest, StartMaps) {
    // The star may match nothing, so a match can begin with b as well as a, but it cannot be empty
    // since the b is required.
    pattern ab("a*b");
    EXPECT_EQ(ab.start_chars(), "ab");
    EXPECT_EQ(ab.b.can_be_empty, 0);
    pattern a("a*");
    EXPECT_EQ(a.start_chars(), "a");
    EXPECT_EQ(a.b.can_be_empty, 1);
    pattern alt("x$\\|y");
    EXPECT_EQ(alt.start_chars(), "xy");
    // "$" holds before a newline, which puts the newline in the map, and also at the end of the
    // subject, where there is no character to look up. The value 2 keeps this apart from "a*",
    // which can be empty anywhere.
    pattern eol("$");
    EXPECT_EQ(eol.start_chars(), "\n");
    EXPECT_EQ(eol.b.can_be_empty, 2);
    pattern anchored("^a");
    // Called for its effect on the buffer; the returned characters are not needed. Anchor 1 marks
    // "^", and 2 marks "\\`" in the next test.
    anchored.start_chars();
    EXPECT_EQ(anchored.b.anchor, 1);
}

TEST_F(RegexTest, MatchAndSearch) {
    pattern star("a*");
    EXPECT_EQ(star.match("aaab"), 3);
    // An empty match has length 0, which must not be confused with the -1 of a miss.
    EXPECT_EQ(star.match("b"), 0);
    pattern b("b");
    EXPECT_EQ(b.search("aaab"), 3);
    pattern c("c");
    EXPECT_EQ(c.search("aaab"), -1);
    // Line anchors work at newlines inside the subject: a is followed by one at position 2, and c
    // follows it at position 3.
    EXPECT_EQ(pattern("a$").search("ba\nc"), 1);
    EXPECT_EQ(pattern("^c").search("ba\nc"), 3);
    EXPECT_EQ(pattern("\\Ba").search(" aa"), 2);
    EXPECT_EQ(pattern("\\ba").search(" aa"), 1);
    EXPECT_EQ(pattern("\\<a").search("ba a"), 3);
    EXPECT_EQ(pattern("a\\>").search("ab a"), 3);
    pattern buffer_start("\\`a");
    // "\\`" means the start of the subject, not the position where the search starts, so searching
    // from 1 finds nothing even though an a is there.
    EXPECT_EQ(buffer_start.search("aa", 1), -1);
    EXPECT_EQ(buffer_start.b.anchor, 2);
    EXPECT_EQ(pattern("a\\'").search("aa"), 1);
    // Backwards from the end.
    pattern a("a");
    // A negative range walks down from the start position through 2, 1 and 0. The a at 2 is met
    // first, although there is another at 0.
    EXPECT_EQ(S_re_search(&a.b, "aba", 3, 2, -2, nullptr), 2);
}

TEST_F(RegexTest, TwoStringSubject) {
    pattern p("ab\\(cd\\)");
    s_match_registers regs;
    // Positions count through both strings as if joined to "xabcdy". The match begins at 1 and
    // crosses the seam at 3, where the group starts; the last argument is the position at which
    // reading stops.
    EXPECT_EQ(S_re_match_2(&p.b, "xab", 3, "cdy", 3, 1, &regs, 6), 4);
    EXPECT_EQ(regs.start[1], 3);
    EXPECT_EQ(regs.end[1], 5);
    EXPECT_EQ(S_re_search_2(&p.b, "xab", 3, "cdy", 3, 0, 6, nullptr, 6), 1);
    // The stop position ends reading; the end of the subject is still the end.
    EXPECT_EQ(S_re_match_2(&p.b, "xab", 3, "cdy", 3, 1, nullptr, 4), -1);
    // A word end at the seam depends on the first character of the second string: in "ab" and "c"
    // the word goes on, while a blank ends it.
    pattern edge("b\\>");
    EXPECT_EQ(S_re_search_2(&edge.b, "ab", 2, "c", 1, 0, 3, nullptr, 3), -1);
    EXPECT_EQ(S_re_search_2(&edge.b, "ab", 2, " ", 1, 0, 3, nullptr, 3), 1);
    // Starting at 3 in a subject of 2 characters is raised as an error and is not reported as a
    // miss.
    EXPECT_EQ(error([&] { S_re_match_2(&p.b, "ab", 2, "", 0, 3, nullptr, 2); }),
              "Assertion is not true, file regexpr, line 940");
}

TEST_F(RegexTest, LoopRewriteAndTheBoundedStack) {
    pattern xy("x*y");
    std::string run(100000, 'x');
    EXPECT_EQ(xy.match(run + "y"), 100001);
    EXPECT_EQ(xy.match(run), -1);  // one backtrack point moved along, no overflow
    // The body can begin what follows: a plain jump and one entry per x.
    pattern aa("a*a");
    EXPECT_EQ(aa.match("aaaa"), 4);
    // Each a leaves one entry on the failure stack, so 5000 of them pass its bound, and -2 reports
    // this without claiming that there is no match.
    EXPECT_EQ(aa.match(std::string(5000, 'a')), -2);
    // Alternation inside a loop cannot be rewritten either.
    pattern alt("\\(a\\|b\\)*c");
    EXPECT_EQ(alt.match(std::string(100, 'a') + "c"), 101);
    EXPECT_EQ(alt.match(std::string(5000, 'a') + "c"), -2);
    // With a back-reference the explored states are not remembered, and
    // exponential backtracking ends at the budget instead of running on.
    pattern blowup("\\(a*\\)*\\1b");
    // There is no b in the subject, so each way of dividing the 40 letters between the nested
    // stars would have to fail before the answer could be -1.
    EXPECT_EQ(blowup.search(std::string(40, 'a')), -2);
}

TEST_F(RegexTest, SearchesWithoutBackReferencesAreLinear) {
    // Retrying from each start would make the first row cost about 200000 * 200000 / 2, or 20
    // billion steps. Remembering which states were already explored lets later starts give up
    // early, so the misses cost the most and show the difference best.
    struct row {
        const char *pattern;
        std::string subject;
        int at;  // search result
    } rows[] = {
        {"a*b", std::string(200000, 'a'), -1},
        {"a*b", std::string(200000, 'a') + "b", 0},
        {"x+y", std::string(200000, 'x'), -1},
        {"[a-z]*[0-9]", std::string(200000, 'q'), -1},
        {"a\\(bc\\)*d", std::string(1, 'x') + [] {
             // An x, one a and 60000 times bc, with no d to finish the match. The only possible
             // start is position 1, and the group loop runs to the end of the subject before it
             // fails.
             std::string s = "a";
             for (int i = 0; i < 60000; i++) s += "bc";
             return s;
         }(), -1},
        // Exponential before: every way of cutting the run was tried.
        {"\\(a*\\)*b", std::string(40, 'a'), -1},
        {"\\(a*\\)*b", std::string(40, 'a') + "b", 0},
        {"\\(a\\|aa\\)*c", std::string(60, 'a'), -1},
    };
    auto begin = std::chrono::steady_clock::now();
    for (row &r : rows) {
        pattern p(r.pattern);
        ASSERT_EQ(p.message, nullptr) << r.pattern;
        EXPECT_EQ(p.search(r.subject), r.at) << r.pattern;
    }
    // Quadratic, the first row alone took minutes.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The limit covers compiling and searching all rows together. It is wide enough for a slow
    // machine but far below what quadratic searching needs.
    EXPECT_LT(seconds, 5.0);
}

TEST_F(RegexTest, RememberedStatesKeepTheResults) {
    // A loop moving its one backtrack point along leaves only the last
    // position for what follows: 'a*\\B' over "aa" tries \\B at the end
    // alone, from every start.  A revisited loop must drop its entry too.
    struct row {
        const char *pattern, *subject;
        int at;
    } rows[] = {
        {"a*\\B", "aa", -1},   {"a*\\B", "aab", 0},   {"a*\\B", "baa", -1},
        {"a+\\B", "aaa b", -1}, {"\\(ab\\)*\\B", "ababx", 0}, {"x*$", "xx\nx", 0},
    };
    for (const row &r : rows) {
        pattern p(r.pattern);
        EXPECT_EQ(p.search(r.subject), r.at) << r.pattern << " in " << r.subject;
    }
}

TEST_F(RegexTest, APendingInterruptStopsMatching) {
    // The rows reach three different places that must notice the interrupt. With "z" no character
    // of the subject is in the start map, so the search loop has to check by itself while it
    // skips.
    struct row {
        const char *pattern;
        std::string subject;
    } rows[] = {
        {"a*b", std::string(100000, 'a')},        // remembered states
        {"\\(a\\)*\\1b", std::string(100000, 'a')},  // a back-reference: none remembered
        {"z", std::string(100000, 'a')},          // positions skipped by the start map
    };
    for (row &r : rows) {
        pattern p(r.pattern);
        // Created after compiling, so that the interrupt is pending only when the search begins.
        vecfuns_test::pending_interrupt interrupt;
        EXPECT_EQ(interrupt.outcome([&] { p.search(r.subject); }), "Interrupt") << r.pattern;
        EXPECT_EQ(interrupt.calls(), 1);
        // The signal has to be consumed, or it would end the next row's work as well.
        EXPECT_EQ(S_process.pending_signal, 0);
    }
    // Many short strings: each search ends before its own check.
    const char *patterns[] = {"a"}, *strings[] = {"a", "b"};
    // S_grep takes the count by pointer and fills one start and one length for each string, so
    // both arrays need at least n elements.
    int32_t n = 2, start[2], length[2];
    struct call {
        const char *what;
        std::function<void()> run;
    } calls[] = {
        {"S_grep", [&] { S_grep(const_cast<char **>(patterns), const_cast<char **>(strings), &n, start, length); }},
        {"s_regex_search", [&] { s_regex_search(str("a"), chr({"a", "b"})); }},
        {"s_regex_replace", [&] { s_regex_replace(str("a"), str("b"), chr({"a", "b"}), T()); }},
    };
    for (call &c : calls) {
        vecfuns_test::pending_interrupt interrupt;
        EXPECT_EQ(interrupt.outcome(c.run), "Interrupt") << c.what;
        EXPECT_EQ(interrupt.calls(), 1) << c.what;
    }
}

TEST_F(RegexTest, GrepAndTheRememberedPattern) {
    const char *patterns[] = {"b+"};
    const char *strings[] = {"abbbc", "xyz"};
    int32_t n = 2, start[2], length[2];
    // Starts are counted from 1: the first b of "abbbc" is at index 1 and reported as 2. A string
    // without a match gets -1 in both arrays.
    S_grep(const_cast<char **>(patterns), const_cast<char **>(strings), &n, start, length);
    EXPECT_EQ(start[0], 2);
    EXPECT_EQ(length[0], 3);
    EXPECT_EQ(start[1], -1);
    EXPECT_EQ(length[1], -1);
    const char *bad[] = {"\\(a"};
    EXPECT_EQ(error([&] {
                  S_grep(const_cast<char **>(bad), const_cast<char **>(strings), &n, start, length);
              }),
              "Cannot compile pattern: Badly placed parenthesis");
    // The length is counted with the characters before the start in view.
    const char *inner[] = {"\\Ba"};
    const char *blank[] = {" aa"};
    n = 1;
    S_grep(const_cast<char **>(inner), const_cast<char **>(blank), &n, start, length);
    EXPECT_EQ(start[0], 3);
    EXPECT_EQ(length[0], 1);

    // Drops any remembered pattern. A null argument asks S_re_comp to keep the previous one, so
    // the same call gives an error message here but succeeds with null once "a" has been compiled.
    regex_cleanup();
    EXPECT_STREQ(S_re_comp(nullptr), "Out of memory");
    EXPECT_EQ(S_re_comp("a"), nullptr);
    EXPECT_EQ(S_re_comp(nullptr), nullptr);
    EXPECT_EQ(S_re_exec("cat"), 1);
    EXPECT_EQ(S_re_exec("dog"), 0);
    regex_cleanup();

    int32_t bits = S_RE_NO_BK_PARENS;
    // The call swaps: it installs the bits passed in and writes the former ones back through the
    // pointer. The second call therefore returns what the first one set, and leaves the default
    // syntax in force for later tests.
    S_re_set_syntaxp(&bits);
    EXPECT_EQ(bits, 0);
    bits = 0;
    S_re_set_syntaxp(&bits);
    EXPECT_EQ(bits, S_RE_NO_BK_PARENS);
}

// A fresh record of the built-ins' state starts from the initial values and
// frees the pattern it remembers when dropped (the engine's record is kept
// aside meanwhile).
TEST_F(RegexTest, AFreshStateRecordRemembersNothing) {
    regex_cleanup();
    EXPECT_EQ(S_re_comp("ab+"), nullptr);
    int32_t bits = S_RE_NO_BK_PARENS;
    S_re_set_syntaxp(&bits);
    builtin_state *kept = S_engine->builtins;
    // With no record in place, the next access creates a fresh one, while the kept record still
    // holds "ab+" and the changed syntax bits.
    S_engine->builtins = nullptr;
    EXPECT_EQ(re_syntax_bits(), 0);
    // "abb" would match the kept pattern; 0 shows that the fresh record has none to search with.
    EXPECT_EQ(S_re_exec("abb"), 0);
    EXPECT_EQ(S_re_comp("x(y)"), nullptr);  // default syntax: the parentheses are literal
    EXPECT_EQ(S_re_exec("wx(y)z"), 1);
    // This field starts at 1, so a record that was merely zeroed would fail here.
    EXPECT_EQ(builtin_st().arr_index_shortcut, 1);
    // Has to come before the kept record is put back, since it frees whichever record the engine
    // currently points at.
    drop_builtins_state(*S_engine);
    S_engine->builtins = kept;
    EXPECT_EQ(S_re_exec("abb"), 1);
    EXPECT_EQ(re_syntax_bits(), S_RE_NO_BK_PARENS);
    // The restored record still has the changed syntax bits, so they are set back to 0 for the
    // tests that follow.
    bits = 0;
    S_re_set_syntaxp(&bits);
    regex_cleanup();
}

TEST_F(RegexTest, SearchAndReplaceForS) {
    // The result holds the starts of all strings first and then all lengths: 2 and -1, then 3 and
    // -1.
    EXPECT_EQ(longs(s_regex_search(str("b+"), chr({"abbbc", "xyz"}))),
              (std::vector<int32_t>{2, -1, 3, -1}));
    s_object *x = chr({"abc", "b"});
    // A missing string gives NA for both its start and its length, which keeps it apart from the
    // -1 of a string that does not match. A missing pattern makes the whole result NA.
    x->value.String[1] = na_string;
    EXPECT_EQ(longs(s_regex_search(str("b"), x)), (std::vector<int32_t>{2, NA_INT, 1, NA_INT}));
    s_object *na_pattern_vec = chr({"x"});
    na_pattern_vec->value.String[0] = na_string;
    EXPECT_EQ(longs(s_regex_search(na_pattern_vec, chr({"a"}))), (std::vector<int32_t>{NA_INT, NA_INT}));
    // The limit that S_re_search reports as -2 becomes an error here, naming the string by its
    // position counted from 1.
    EXPECT_EQ(error([&] { s_regex_search(str("a\\(a*\\)*\\1b"), chr({std::string(40, 'a').c_str()})); }),
              "Regular expression needs too much backtracking on string 1");

    // Empty matches are replaced too, so "x*" puts a dash before each letter and at the end. With
    // "b*" the b itself becomes a dash and no second, empty match is taken right after it, giving
    // "-a-c-". "^a" replaces only the first a, because later searches still see the text before
    // them.
    struct row {
        const char *pattern, *replacement, *subject;
        bool global;
        const char *expected;
    } rows[] = {
        {"b", "X", "abcb", false, "aXcb"},
        {"b", "X", "abcb", true, "aXcX"},
        {"\\([a-z]*\\)-\\([0-9]*\\)", "\\2:\\1", "ab-12 cd-3", true, "12:ab 3:cd"},
        {"x*", "-", "abc", true, "-a-b-c-"},
        {"b*", "-", "abc", true, "-a-c-"},
        {"^a", "A", "aaa", true, "Aaa"},
        {"a", "\\\\", "bab", true, "b\\b"},
        {"z", "y", "abc", true, "abc"},
    };
    for (const row &t : rows) {
        s_object *out = s_regex_replace(str(t.pattern), str(t.replacement), str(t.subject),
                                        t.global ? T() : F());
        EXPECT_STREQ(out->value.String[0], t.expected) << t.pattern << " in " << t.subject;
    }
}

}  // namespace
