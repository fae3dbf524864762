// The lexer: statement ends and continuation, the bracket stack, tokens of
// names, numbers, strings, operators and comments, and the long-input
// limits that must never overflow.
#include "language_test_util.h"

#include "language_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using language_test::codes;
using language_test::scan_statement;

namespace {

class LexerTest : public language_test::LanguageTest {};

TEST_F(LexerTest, AssignmentTokens) {
    auto s = scan_statement("x <- 1\n", ev);
    EXPECT_EQ(s.results, (std::vector<long>{0}));
    EXPECT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_ASSIGN, TOK_LITERAL, 0}));
    EXPECT_EQ(s.texts[0], "x");
    EXPECT_EQ(s.texts[1], "<-");
    // a_b is a, the underscore assignment, b.
    s = scan_statement("a_b\n", ev);
    EXPECT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_ASSIGN, TOK_NAME, 0}));
    EXPECT_EQ(s.texts[0], "a");
    EXPECT_EQ(s.texts[1], "_");
    EXPECT_EQ(s.texts[2], "b");
}

// One row per text: the token codes of its statement.
TEST_F(LexerTest, TokenTable) {
    struct row {
        const char *text;
        std::vector<long> codes;
    };
    const row rows[] = {
        {"x[[1]]\n", {TOK_NAME, TOK_LBB, TOK_LITERAL, TOK_RBB, 0}},
        {"x[y[1]]\n", {TOK_NAME, TOK_LBRACKET, TOK_NAME, TOK_LBRACKET, TOK_LITERAL, TOK_RBRACKET, TOK_RBRACKET, 0}},
        {"?\n", {TOK_QUESTION, 0}},
        {"?plot\n", {TOK_ADDOP, TOK_NAME, 0}},
        {"x next\n", {TOK_NAME, TOK_NAME, 0}},
        {"a %in% b\n", {TOK_NAME, TOK_SPECIAL, TOK_NAME, 0}},
        {"a ** b\n", {TOK_NAME, TOK_POWER, TOK_NAME, 0}},
        {"a && b || !c\n", {TOK_NAME, TOK_LOGOP, TOK_NAME, TOK_LOGOP, TOK_NOT, TOK_NAME, 0}},
        {"a <<- b -> c\n", {TOK_NAME, TOK_SUPER_ASSIGN, TOK_NAME, TOK_RIGHT_ASSIGN, TOK_NAME, 0}},
        {"a<=b\n", {TOK_NAME, TOK_COMPARE, TOK_NAME, 0}},
        {"a==b\n", {TOK_NAME, TOK_COMPARE, TOK_NAME, 0}},
        {"y ~ x\n", {TOK_NAME, TOK_TILDE, TOK_NAME, 0}},
        {"x$y@z\n", {TOK_NAME, TOK_DOLLAR, TOK_NAME, TOK_AT, TOK_NAME, 0}},
        {"a\rb\n", {TOK_NAME, TOK_UNKNOWN, TOK_NAME, 0}},
        {"a % b\n", {TOK_NAME, TOK_UNKNOWN, TOK_NAME, 0}},
        // An unknown byte cannot end a statement: the end of input follows.
        {"`a`\n", {TOK_UNKNOWN, TOK_NAME, TOK_UNKNOWN, TOK_END_OF_FILE, 0}},
        {"function(x) x\n", {TOK_FUNCTION, TOK_LPAREN, TOK_NAME, TOK_RPAREN, TOK_NAME, 0}},
        {"for (i in x) y\n", {TOK_FOR, TOK_LPAREN, TOK_NAME, TOK_IN, TOK_NAME, TOK_RPAREN, TOK_NAME, 0}},
    };
    for (const row &r : rows) {
        auto s = scan_statement(r.text, ev);
        EXPECT_EQ(codes(s), r.codes) << r.text;
    }
    auto s = scan_statement("a ** b\n", ev);
    EXPECT_EQ(s.texts[1], "^");
    s = scan_statement("a && b\n", ev);
    EXPECT_EQ(s.texts[1], "&&");
    s = scan_statement("a %in% b\n", ev);
    EXPECT_EQ(s.texts[1], "%in%");
    s = scan_statement("a\rb\n", ev);
    EXPECT_EQ(s.texts[1], "\r");
}

TEST_F(LexerTest, NameTexts) {
    // Letters, digits and points run on: keywords and numbers inside names.
    const char *names[] = {"x1", "a.1e5", "format", "for1", ".x", "...", "iffy", "x.y.z"};
    for (const char *n : names) {
        auto s = scan_statement(std::string(n) + "\n", ev);
        ASSERT_EQ(codes(s), (std::vector<long>{TOK_NAME, 0})) << n;
        EXPECT_EQ(s.texts[0], n);
    }
    // An exponent sign is no name byte.
    auto s = scan_statement("x1e-1\n", ev);
    EXPECT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_ADDOP, TOK_LITERAL, 0}));
    EXPECT_EQ(s.texts[0], "x1e");
}

TEST_F(LexerTest, NumberConstants) {
    struct row {
        const char *text;
        int mode;
        double value;  // imaginary part for complex
    };
    const row rows[] = {
        {"1", S_MODE_INT, 1},          {"007", S_MODE_INT, 7},       {"1.5", S_MODE_DOUBLE, 1.5},
        {"1e5", S_MODE_DOUBLE, 1e5},   {"1d5", S_MODE_DOUBLE, 1e5},  {"1D-2", S_MODE_DOUBLE, 0.01},
        {".5", S_MODE_DOUBLE, 0.5},    {"1.", S_MODE_DOUBLE, 1.0},   {"2147483647", S_MODE_INT, 2147483647},
        {"3000000000", S_MODE_DOUBLE, 3e9},  {"2146435073", S_MODE_DOUBLE, 2146435073.0},
        {"2i", S_MODE_COMPLEX, 2},     {"1.5e1i", S_MODE_COMPLEX, 15},
    };
    for (const row &r : rows) {
        auto s = scan_statement(std::string(r.text) + "\n", ev);
        ASSERT_EQ(codes(s), (std::vector<long>{TOK_LITERAL, 0})) << r.text;
        s_object *v = s.tokens[0].value;
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->mode, r.mode) << r.text;
        ASSERT_EQ(v->length, 1);
        if (r.mode == S_MODE_INT) {
            EXPECT_EQ(v->value.Long[0], static_cast<int32_t>(r.value)) << r.text;
        }
        if (r.mode == S_MODE_DOUBLE) {
            EXPECT_DOUBLE_EQ(v->value.Double[0], r.value) << r.text;
        }
        if (r.mode == S_MODE_COMPLEX) {
            EXPECT_EQ(v->value.Complex[0].re, 0.0) << r.text;
            EXPECT_DOUBLE_EQ(v->value.Complex[0].im, r.value) << r.text;
        }
    }
    auto s = scan_statement("1d5\n", ev);
    EXPECT_EQ(s.texts[0], "1e5");
    // An exponent needs a digit: 1e is the literal 1 and the name e.
    s = scan_statement("1e\n", ev);
    EXPECT_EQ(codes(s), (std::vector<long>{TOK_LITERAL, TOK_NAME, 0}));
    s = scan_statement("1e400\n", ev);
    EXPECT_TRUE(s.tokens[0].value->value.Double[0] > 1e308);
}

TEST_F(LexerTest, StatementEnds) {
    struct row {
        const char *text;
        std::vector<long> results;
        std::vector<long> codes;
    };
    const row rows[] = {
        {"x <-\n1\n", {308, 0}, {TOK_NAME, TOK_ASSIGN, TOK_LITERAL, 0}},
        {"x <-\n\n\n1\n", {308, 308, 308, 0}, {TOK_NAME, TOK_ASSIGN, TOK_LITERAL, 0}},
        // The newline after a closed if header goes on, blank lines too.
        {"if (x)\ny\n", {308, 0}, {TOK_IF, TOK_LPAREN, TOK_NAME, TOK_RPAREN, TOK_NAME, 0}},
        {"if (x)\n\ny\n", {308, 308, 0}, {TOK_IF, TOK_LPAREN, TOK_NAME, TOK_RPAREN, TOK_NAME, 0}},
        {"function(x)\nx\n", {308, 0}, {TOK_FUNCTION, TOK_LPAREN, TOK_NAME, TOK_RPAREN, TOK_NAME, 0}},
        {"f(a,\nb)\n", {308, 0}, {TOK_NAME, TOK_LPAREN, TOK_NAME, TOK_COMMA, TOK_NAME, TOK_RPAREN, 0}},
        // Inside braces a newline after a complete expression is a ";".
        {"{ x\ny }\n", {308, 0}, {TOK_LBRACE, TOK_NAME, TOK_SEMICOLON, TOK_NAME, TOK_RBRACE, 0}},
        {"{ x <-\ny }\n", {308, 0}, {TOK_LBRACE, TOK_NAME, TOK_ASSIGN, TOK_NAME, TOK_RBRACE, 0}},
        {"(x\ny)\n", {308, 0}, {TOK_LPAREN, TOK_NAME, TOK_NAME, TOK_RPAREN, 0}},
        {"x\n", {0}, {TOK_NAME, 0}},
        {"\n", {0}, {0}},
        {"x )\n", {0}, {TOK_NAME, TOK_UNBALANCED, 0}},
    };
    for (const row &r : rows) {
        auto s = scan_statement(r.text, ev);
        EXPECT_EQ(s.results, r.results) << r.text;
        EXPECT_EQ(codes(s), r.codes) << r.text;
    }
}

TEST_F(LexerTest, SemicolonHandsBackTheRestOfTheLine) {
    parse_state_scope scope;
    scope.get()->input.memory = "y <- 1; z <- 2\n";
    scope.get()->input.text_source = true;
    Slexinit(ev);
    EXPECT_EQ(get_token_list(LEX_SOURCE_MODE, 0, ev), 0);
    EXPECT_EQ(lex_token_list().size(), 4u);
    EXPECT_EQ(lex_token_list()[3].code, 0);
    EXPECT_EQ(get_token_list(LEX_SOURCE_MODE, 0, ev), 0);
    ASSERT_EQ(lex_token_list().size(), 4u);
    EXPECT_STREQ(lex_token_list()[0].text, "z");
}

TEST_F(LexerTest, StringsAndEscapes) {
    struct row {
        const char *text;
        const char *value;
    };
    const row rows[] = {
        {"\"abc\"\n", "abc"},
        {"'it''s'\n", "it"},
        {"\"a\\tb\\nc\"\n", "a\tb\nc"},
        {"\"\\101\\102C\"\n", "ABC"},
        {"\"\\0619\"\n", "19"},
        {"'say \"hi\"'\n", "say \"hi\""},
        {"\"q\\\"q\"\n", "q\"q"},
        {"\"back\\\\slash\"\n", "back\\slash"},
        {"\"two\nlines\"\n", "two\nlines"},
    };
    for (const row &r : rows) {
        auto s = scan_statement(r.text, ev);
        ASSERT_GE(s.tokens.size(), 1u) << r.text;
        EXPECT_EQ(s.tokens[0].code, TOK_STRING) << r.text;
        EXPECT_EQ(s.texts[0], r.value) << r.text;
    }
    EXPECT_TRUE(kelb_test::queued_warnings().empty());
}

TEST_F(LexerTest, EscapeWarnings) {
    auto s = scan_statement("\"a\\qb\"\n", ev);
    EXPECT_EQ(s.texts[0], "aqb");
    EXPECT_EQ(kelb_test::queued_warnings(),
              (std::vector<std::string>{"The initial backslash is ignored in \\q -- not a recognized escape "
                                        "sequence.  Use \\\\ to make a backslash"}));
    // A zero byte cannot live in a string: it is dropped, the rest is kept.
    s = scan_statement("\"ab\\0cd\"\n", ev);
    EXPECT_EQ(s.texts[0], "abcd");
    EXPECT_EQ(kelb_test::queued_warnings().size(), 1u);
}

TEST_F(LexerTest, OpenStringInLineMode) {
    // Line mode with nothing more waiting: the string goes on (320).
    auto s = scan_statement("x <- \"abc\n", ev, LEX_LINE_MODE);
    EXPECT_EQ(s.results.back(), 320);
    // Source mode reads on to the closing quote.
    s = scan_statement("x <- \"abc\ndef\"\n", ev);
    EXPECT_EQ(s.results, (std::vector<long>{0}));
    EXPECT_EQ(s.texts[2], "abc\ndef");
}

TEST_F(LexerTest, CommentsBecomeTokens) {
    auto s = scan_statement("{ # lead\n x }\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_LBRACE, TOK_COMMENT_EXPR, TOK_NAME, TOK_RBRACE, 0}));
    s_object *c = s.tokens[1].comments;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->length, 1);
    EXPECT_STREQ(c->value.String[0], "# lead");
    // A comment on a line of its own keeps a leading newline.
    s = scan_statement("{ x\n # own\n y }\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_LBRACE, TOK_NAME, TOK_SEMICOLON, TOK_COMMENT_EXPR, TOK_NAME,
                                           TOK_RBRACE, 0}));
    EXPECT_STREQ(s.tokens[3].comments->value.String[0], "\n# own");
    // A comment before function travels with its token.
    s = scan_statement("f <- # about f\nfunction(x) x\n", ev);
    ASSERT_GE(s.tokens.size(), 3u);
    ASSERT_EQ(s.tokens[2].code, TOK_FUNCTION);
    ASSERT_NE(s.tokens[2].comments, nullptr);
    EXPECT_STREQ(s.tokens[2].comments->value.String[0], "# about f");
}

TEST_F(LexerTest, ShellEscape) {
    auto s = scan_statement("!ls -l\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_SYSTEM, 0}));
    EXPECT_EQ(s.texts[0], "ls -l");
    s = scan_statement("!= 1\n", ev);
    EXPECT_EQ(s.tokens[0].code, TOK_COMPARE);
}

TEST_F(LexerTest, ShiftJisNames) {
    // A lead byte with its second byte (here a letter and a bracket byte) is
    // one character of the name; a katakana byte is a name byte.
    std::string name = "a\x82\x61\x95[\xb1z";
    auto s = scan_statement(name + " <- 1\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_ASSIGN, TOK_LITERAL, 0}));
    EXPECT_EQ(s.texts[0], name);
    // A byte that is only a second byte is dropped outside a character.
    s = scan_statement("a\xf0 b\n", ev);
    EXPECT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_NAME, 0}));
}

TEST_F(LexerTest, LongInputsScanWhole) {
    std::string name(2000, 'n');
    auto s = scan_statement(name + " <- 1\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_NAME, TOK_ASSIGN, TOK_LITERAL, 0}));
    EXPECT_EQ(s.texts[0], name);

    std::string text(8192, 's');
    s = scan_statement("\"" + text + "\"\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_STRING, 0}));
    EXPECT_EQ(s.texts[0], text);

    std::string digits(9000, '7');
    s = scan_statement(digits + "\n", ev);
    ASSERT_EQ(codes(s), (std::vector<long>{TOK_LITERAL, 0}));
    EXPECT_EQ(s.tokens[0].value->mode, S_MODE_DOUBLE);

    // Deep nesting is tracked without limit; the end of input closes nothing.
    std::string opens(3000, '(');
    s = scan_statement(opens + "\n", ev);
    EXPECT_EQ(s.results, (std::vector<long>{308, 0}));
    ASSERT_EQ(s.tokens.size(), 3002u);
    EXPECT_EQ(s.tokens[3000].code, TOK_END_OF_FILE);
}

TEST_F(LexerTest, ShiftJisRoutines) {
    parse_state_scope scope;
    ts_alpha('a');
    ts_hankana(0xb1);
    ts_sj1(0x82);
    ts_sj2(0xa0);
    EXPECT_EQ(scope.get()->lex.name, std::string("a\xb1\x82\xa0"));
}

}  // namespace
