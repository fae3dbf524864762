// The bounded matcher of POSIX patterns with back-references: its matches
// agree with the C library's on patterns and texts small enough for the
// library, its work stops at the bound where the library's grows with a
// high power of the text, and an interrupt ends it.
#include "builtins/strings/posix_backrefs.h"
#include "builtins/strings/reg_match.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <regex.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

class BackrefTest : public VecTest {};

// The C library's answer: -1 for no match, else start and end; false when
// the library takes more than a fifth of a second (its search can take hours on a
// pattern of a few groups; it runs in a child process for that), or when
// it gives another answer asked for the groups too: its search with
// back-references depends on what it is asked for, and either may be wrong.
bool library_match(const std::string &pattern, const std::string &text, bool extended, long *start, long *end) {
    regex_t r;
    // The library refuses some back-references (to a group of another
    // alternative); such a pattern never reaches the matcher.
    if (regcomp(&r, pattern.c_str(), extended ? REG_EXTENDED : 0) != 0) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        regmatch_t m[10];
        long found[3] = {-1, -1, 1};
        if (regexec(&r, text.c_str(), 1, m, 0) == 0) found[0] = m[0].rm_so, found[1] = m[0].rm_eo;
        bool hit = regexec(&r, text.c_str(), 10, m, 0) == 0;
        found[2] = hit == (found[0] >= 0) && (!hit || (m[0].rm_so == found[0] && m[0].rm_eo == found[1]));
        _exit(write(fds[1], found, sizeof found) == sizeof found ? 0 : 1);
    }
    close(fds[1]);
    regfree(&r);
    pollfd wait_for{fds[0], POLLIN, 0};
    long found[3];
    bool answered = poll(&wait_for, 1, 200) == 1 && read(fds[0], found, sizeof found) == sizeof found;
    close(fds[0]);
    if (!answered) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    *start = found[0];
    *end = found[1];
    return answered && found[2];
}

// A random pattern over a and b with groups, alternatives, repeats and
// back-references to the groups closed before them; *opened counts the groups.
std::string random_pattern(std::mt19937 &g, bool extended, int depth, int *opened, std::vector<int> &closed) {
    auto pick = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
    std::string open = extended ? "(" : "\\(", close = extended ? ")" : "\\)";
    std::string out;
    int parts = 1 + pick(3);
    for (int i = 0; i < parts; i++) {
        std::string atom;
        switch (pick(depth > 1 ? 6 : 8)) {
        case 0: atom = "a"; break;
        case 1: atom = "b"; break;
        case 2: atom = "."; break;
        case 3: atom = "[ab]"; break;
        case 4:
        case 5:
            if (!closed.empty()) {
                atom = "\\" + std::to_string(closed[static_cast<size_t>(pick(static_cast<int>(closed.size())))]);
                break;
            }
            [[fallthrough]];
        default: {
            int number = ++*opened;
            std::string inner = random_pattern(g, extended, depth + 1, opened, closed);
            if (extended && pick(3) == 0) inner += "|" + random_pattern(g, extended, depth + 1, opened, closed);
            atom = open + inner + close;
            closed.push_back(number);
        }
        }
        switch (pick(6)) {
        case 0: atom += "*"; break;
        case 1: atom += extended ? "+" : "\\+"; break;
        case 2: atom += extended ? "?" : "\\?"; break;
        case 3: atom += extended ? "{1,2}" : "\\{1,2\\}"; break;
        default: break;
        }
        out += atom;
    }
    return out;
}

TEST_F(BackrefTest, MatchesAgreeWithTheCLibrary) {
    std::mt19937 g(12345);
    int compared = 0, too_much = 0, differ = 0;
    for (int round = 0; round < 2000; round++) {
        const bool extended = round % 4 != 0;
        int groups = 0;
        std::vector<int> closed;
        std::string pattern = random_pattern(g, extended, 0, &groups, closed);
        // Only what reaches this matcher: a back-reference to one of the nine groups.
        bool backref = false;
        for (size_t k = 0; k + 1 < pattern.size(); k++)
            if (pattern[k] == '\\' && pattern[k + 1] >= '1' && pattern[k + 1] <= '9') backref = true;
        if (!backref || groups > 9) continue;
        backref_program_ptr p = backref_compile(pattern.c_str(), extended);
        ASSERT_TRUE(p) << pattern;
        std::string text;
        for (int k = static_cast<int>(g() % 10); k > 0; k--) text += "ab"[g() % 2];
        long want_start, want_end, start = -1, end = -1;
        if (!library_match(pattern, text, extended, &want_start, &want_end)) continue;
        backref_result r = backref_match(*p, text.c_str(), true, &start, &end, ev);
        // Repeats nested in repeats can pass the bound even on a short text.
        if (r == backref_result::too_much) {
            too_much++;
            continue;
        }
        // The library misses some matches with back-references (a match
        // it reports shorter than one it could see, or none at all); the
        // matcher must find all it finds, and agree on almost every case.
        bool same = (r == backref_result::hit) == (want_start >= 0) &&
                    (want_start < 0 || (start == want_start && end == want_end));
        bool better = r == backref_result::hit &&
                      (want_start < 0 || start < want_start || (start == want_start && end > want_end));
        EXPECT_TRUE(same || better) << pattern << " on " << text << ": " << start << "-" << end << ", the library "
                                    << want_start << "-" << want_end;
        if (!same) differ++;
        compared++;
    }
    EXPECT_GT(compared, 500);
    EXPECT_LT(too_much, compared / 100);
    EXPECT_LT(differ, compared / 50);
}

TEST_F(BackrefTest, TheSyntaxAsTheCLibraryReadsIt) {
    struct row {
        const char *pattern;
        bool extended;
        const char *text;
        long start, end;  // -1: no match
    } rows[] = {
        {"(a)\\1b", true, "xaab", 1, 4},
        {"\\(a\\)\\1b", false, "xaab", 1, 4},
        {"(\\(a\\))\\1", false, "x(a)a", 1, 5},  // basic: a plain parenthesis is literal
        {"^(ab)\\1$", true, "abab", 0, 4},
        {"^(ab)\\1$", true, "xabab", -1, -1},
        {"\\(^a\\)\\1", false, "aa", 0, 2},
        {"a*\\(b\\)\\1", false, "*bb", 1, 3},
        {"*\\(b\\)\\1", false, "*bb", 0, 3},  // a leading * is literal in the basic syntax
        {"([[:digit:]]+)-\\1", true, "x12-12", 1, 6},
        {"([^-]+)-\\1", true, "ab-ab", 0, 5},
        {"\\<(\\w+) \\1\\>", true, "is this is is it", 8, 13},
        {"(a|ab)(c|bcd)\\2", true, "abcdbcd", 0, 7},
        {"(a*)+\\1", true, "aaa", 0, 3},
        {"(x)?y\\1", true, "yy", -1, -1},  // a group that took no part matches nothing
    };
    for (const row &r : rows) {
        backref_program_ptr p = backref_compile(r.pattern, r.extended);
        ASSERT_TRUE(p) << r.pattern;
        long start = -1, end = -1;
        backref_result got = backref_match(*p, r.text, true, &start, &end, ev);
        EXPECT_EQ(got, r.start < 0 ? backref_result::miss : backref_result::hit) << r.pattern;
        if (r.start >= 0) {
            EXPECT_EQ(start, r.start) << r.pattern;
            EXPECT_EQ(end, r.end) << r.pattern;
        }
    }
    // Without a back-reference the C library matches it.
    EXPECT_FALSE(backref_compile("(a)b*", true));
    EXPECT_FALSE(backref_compile("[\\1]", true));
}

TEST_F(BackrefTest, WorkStopsAtTheBound) {
    // The C library takes minutes over 3000 a; the bound comes first.
    std::string as(3000, 'a');
    backref_program_ptr p = backref_compile("(a*)\\1\\1\\1b", true);
    ASSERT_TRUE(p);
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(backref_match(*p, as.c_str(), false, nullptr, nullptr, ev), backref_result::too_much);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    // A search that is cheap at each position runs to its end over a long text.
    std::string long_text = std::string(2000000, 'x') + "abab";
    p = backref_compile("(ab)\\1", true);
    long start = 0, end = 0;
    EXPECT_EQ(backref_match(*p, long_text.c_str(), true, &start, &end, ev), backref_result::hit);
    EXPECT_EQ(start, 2000000);
    EXPECT_EQ(end, 2000004);
    // Through s_reg_match the bound is the error of the engine's own syntax.
    s_object *texts = chr({"aab", as.c_str()});
    EXPECT_EQ(error([&] { s_reg_match(str("(a*)\\1\\1\\1b"), texts, T(), int1(2)); }),
              "Regular expression needs too much backtracking on string 2");
}

TEST_F(BackrefTest, APendingInterruptStopsTheMatch) {
    std::string as(3000, 'a');
    backref_program_ptr p = backref_compile("(a*)\\1\\1\\1b", true);
    vecfuns_test::pending_interrupt interrupt;
    EXPECT_EQ(interrupt.outcome([&] { backref_match(*p, as.c_str(), false, nullptr, nullptr, ev); }), "Interrupt");
    EXPECT_EQ(interrupt.calls(), 1);
}

}  // namespace
