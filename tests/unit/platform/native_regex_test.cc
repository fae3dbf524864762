// The C library's regular expressions under engine names: a long text is
// searched in a child process that a stop request ends, and the answer
// (whether and where it matched) comes back whole.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool never(void *) { return false; }
bool at_once(void *) { return true; }
bool after_calls(void *data) { return --*static_cast<int *>(data) <= 0; }

struct compiled {
    QvRegex *regex;
    explicit compiled(const char *pattern) : regex(QvRegexCompile(pattern, true, true, nullptr)) {}
    ~compiled() { QvRegexFree(regex); }
};

TEST(NativeRegex, LongTextsMatchAsShortOnesDo) {
    compiled ab("a*b");
    ASSERT_NE(ab.regex, nullptr);
    const std::string shortest = "xaab", longest = std::string(kQvRegexApartLeast * 2, 'a') + "b";
    struct { const std::string *text; QvRegexResult want; long start, end; } cases[] = {
        {&shortest, QvRegexResult::hit, 1, 4},
        {&longest, QvRegexResult::hit, 0, static_cast<long>(longest.size())},
    };
    for (const auto &c : cases) {
        long start = -1, end = -1;
        EXPECT_EQ(QvRegexMatchStoppable(ab.regex, c.text->c_str(), never, nullptr, &start, &end), c.want);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    const std::string miss(kQvRegexApartLeast * 2, 'a');
    EXPECT_EQ(QvRegexMatchStoppable(ab.regex, miss.c_str(), never, nullptr), QvRegexResult::miss);
}

TEST(NativeRegex, AStopRequestEndsALongSearch) {
    // A back-reference makes the search of this text run for hours.
    compiled slow("(a)*\\1b");
    ASSERT_NE(slow.regex, nullptr);
    const std::string text(kQvRegexApartLeast * 8, 'a');
    EXPECT_EQ(QvRegexMatchStoppable(slow.regex, text.c_str(), at_once, nullptr), QvRegexResult::stopped);
    int polls = 10;  // about 0.2 s of searching first
    EXPECT_EQ(QvRegexMatchStoppable(slow.regex, text.c_str(), after_calls, &polls), QvRegexResult::stopped);
    // A short text is searched at once, whatever stop would say.
    EXPECT_EQ(QvRegexMatchStoppable(slow.regex, "aab", at_once, nullptr), QvRegexResult::hit);
}

}  // namespace
