// Message wrapping: breaks at blanks below the width, continuation lines
// indented by a tab, words that overrun cut with a backslash, prompts.
#include "capture.h"

#include "io_layer.h"
#include "io/messages.h"

#include <gtest/gtest.h>

#include <string>

using io_test::capture_stream;

namespace {
// Each test passes a text, a start column and a page width to wrap, which prints through
// print_message2 into a captured stream and returns both the text and the column reached. The
// column matters as much as the text, because it is where a following message would go on. A
// continuation line begins with a tab that counts as 8 columns, matching the default indent.
struct wrapped {
    std::string text;
    long column;
};
wrapped wrap(const std::string &text, long column, long width, long indent = 8) {
    capture_stream out;
    long end = print_message2(text.c_str(), column, out.stream, width, indent, nullptr);
    return {out.take(), end};
}
}  // namespace

TEST(Messages, TextThatFitsIsUnchanged) {
    auto w = wrap("short text", 5, 80);
    EXPECT_EQ(w.text, "short text");
    // The start column counts: 5 + 10 characters = 15.
    EXPECT_EQ(w.column, 15);
}

TEST(Messages, BreaksAtTheLastBlankBelowTheWidth) {
    std::string words;
    for (int i = 0; i < 20; i++) words += "word" + std::to_string(i % 10) + " ";
    words.pop_back();  // 20 words of 5 letters: 119 characters
    auto w = wrap(words, 0, 80);
    std::string first = words.substr(0, 77);  // 13 words and their blanks, less the last blank
    EXPECT_EQ(w.text.substr(0, 79), words.substr(0, 77) + "\n\t");
    EXPECT_EQ(w.text, first + "\n\t" + words.substr(78));
    // The continuation holds the 41 characters from position 78 on, so the column is 8 + 41 = 49.
    EXPECT_EQ(w.column, 8 + static_cast<long>(words.size() - 78));
}

TEST(Messages, EmbeddedNewlineBecomesAContinuation) {
    auto w = wrap("first line\nsecond", 0, 80);
    EXPECT_EQ(w.text, "first line\n\tsecond");
    // The tab counts 8 and "second" 6, which makes 14.
    EXPECT_EQ(w.column, 14);
}

TEST(Messages, LongWordsOverrunOrAreCut) {
    auto overrun = wrap(std::string(85, 'w'), 0, 80);
    // A word slightly too long is printed whole, and a new continuation line is opened after it,
    // so the column is 8 with nothing on that line yet.
    EXPECT_EQ(overrun.text, std::string(85, 'w') + "\n\t");
    EXPECT_EQ(overrun.column, 8);
    auto cut = wrap(std::string(100, 'c'), 0, 80);
    // The longer word is cut after 78 letters, so that the backslash still falls within the 80
    // columns; the other 22 end at 8 + 22 = 30.
    EXPECT_EQ(cut.text, std::string(78, 'c') + "\\\n\t" + std::string(22, 'c'));
    EXPECT_EQ(cut.column, 30);
}

TEST(Messages, NarrowPageDropsTheIndent) {
    // An indent of 8 on a page of 8 would leave no room for text, so lines start at column 0. Two
    // words need 4 + 1 + 4 = 9 columns, hence one word a line.
    auto w = wrap("aaaa bbbb cccc", 0, 8, 8);
    EXPECT_EQ(w.text, "aaaa\nbbbb\ncccc");
    EXPECT_EQ(w.column, 4);
}

TEST(Messages, ColumnNearTheEdgeStartsANewLine) {
    auto w = wrap("  x", 77, 80);
    // The two blanks bring the column from 77 to 79 and stay on the old line; the x moves to the
    // next and ends at 8 + 1 = 9.
    EXPECT_EQ(w.text, "  \n\tx");
    EXPECT_EQ(w.column, 9);
}
