// Token codes and modes: the name and flag tables, mode lookup with its
// aliases, the Version 3 names and the class objects of the codes.
#include "core/core.h"
#include "language/language.h"

#include "language_fixture.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class TokenTest : public language_test::LanguageTest {};

TEST_F(TokenTest, TablesHaveOneEntryPerCode) {
    EXPECT_EQ(token_code_count(), 323);
    long n = 0;
    while (token_names[n]) ++n;
    EXPECT_EQ(n, 66);
    // Codes that are named by the S modes and the token list.
    const struct { long code; const char *name; } cases[] = {
        {0, "NULL"}, {1, "logical"}, {2, "integer"}, {3, "single"}, {4, "numeric"},
        {5, "character"}, {6, "list"}, {7, "complex"}, {9, "raw"}, {11, "any"},
        {21, "structure"}, {257, "name"}, {270, "addition operator"}, {279, "<-"},
        {297, "expression"}, {300, "call"}, {301, "function"}, {305, "unknown"},
        {311, "call with ..."}, {318, "?"}, {322, "destination"}};
    for (const auto &c : cases) EXPECT_STREQ(token_name(c.code, ev), c.name) << c.code;
}

TEST_F(TokenTest, FlagWordsOfTheLanguageModes) {
    const struct { long code; int32_t flags; } cases[] = {
        {257, 3}, {258, 11}, {260, 13}, {261, 1}, {265, 1}, {278, 13}, {279, 13},
        {283, 5}, {286, 3}, {297, 1}, {299, 2}, {300, 5}, {301, 4}, {305, 2},
        {313, 0}, {318, 9}, {320, 13}, {322, 13}};
    for (const auto &c : cases) EXPECT_EQ(token_info(c.code), c.flags) << c.code;
    EXPECT_EQ(token_info(21), 0);
    EXPECT_EQ(token_info(323), 0);
    EXPECT_TRUE(is_code_mode(TOK_CALL));
    EXPECT_TRUE(is_code_mode(TOK_NAME));
    EXPECT_FALSE(is_code_mode(TOK_FUNCTION));
    EXPECT_TRUE(is_leaf_language_mode(TOK_NAME));
    EXPECT_TRUE(is_leaf_language_mode(TOK_MISSING));
    EXPECT_FALSE(is_leaf_language_mode(TOK_CALL));
}

TEST_F(TokenTest, UnnamedCodesGetAFormattedName) {
    const char *first = token_name(8, ev);
    EXPECT_STREQ(first, "(token(8))");
    EXPECT_EQ(token_name(8, ev), first);  // kept: the same text every time
    EXPECT_STREQ(token_name(400, ev), "(token(400))");
    EXPECT_STREQ(token_name(-3, ev), "(token(-3))");
    EXPECT_STREQ(old_token_name(400, ev), "(token(400))");
}

TEST_F(TokenTest, ModeLookupAndAliases) {
    const struct { const char *name; long code; } cases[] = {
        {"double", 4}, {"numeric", 4}, {"function call", 300}, {"call", 300}, {"<-", 279},
        {"=", 278}, {"raw", 9}, {"NULL", 0}, {"null", 0}, {"while", 289}, {"name", 257},
        {"logical", 1}, {"structure", 21}, {"{", 265}, {"[[", 304},
        // found in the table, not among the aliases
        {"(", 261}, {")", 262}, {"?", 302}, {"graphics", 313}, {"quit", 307},
        {"unknown", 305},
        // token-only names are no modes
        {"comparison", 305}, {"]", 305}, {"string", 305}, {"compiled", 305},
        {"no such mode", 305}, {"", 305}};
    for (const auto &c : cases) {
        EXPECT_EQ(mode_lookup(c.name, ev), c.code) << c.name;
        EXPECT_EQ(mode_lookup(c.name, ev), c.code) << c.name << " (cached)";
    }
    EXPECT_EQ(mode_lookup(nullptr, ev), 305);
}

TEST_F(TokenTest, VersionThreeNamesReadBackToTheSameCodes) {
    EXPECT_STREQ(old_token_name(268, ev), "=");
    EXPECT_STREQ(old_token_name(271, ev), "addop");
    EXPECT_STREQ(old_token_name(296, ev), "end.of.file");
    EXPECT_STREQ(old_token_name(4, ev), "numeric");
    EXPECT_EQ(old_mode_lookup("addop", ev), 271);
    EXPECT_EQ(old_mode_lookup("logop", ev), 277);
    EXPECT_EQ(old_mode_lookup("comment(leftover)", ev), 320);
    // Token-only rows are found too, and "=" / "raw" are no old aliases.
    EXPECT_EQ(old_mode_lookup("string", ev), 258);
    EXPECT_EQ(old_mode_lookup("=", ev), 268);
    EXPECT_EQ(old_mode_lookup("raw", ev), 305);
    EXPECT_EQ(old_mode_lookup("double", ev), 4);
    // Every old name of a language code reads back to that code, except the
    // names that occur twice ("?" at 302 and 318).
    for (long code = TOK_FIRST; code <= TOK_LAST; ++code) {
        if (code == 318) continue;
        long back = old_mode_lookup(old_token_name(code, ev), ev);
        const char *name = old_token_name(code, ev);
        bool alias = !std::strcmp(name, "<-") || !std::strcmp(name, "[") ||
                     !std::strcmp(name, "{") || !std::strcmp(name, "[[");
        if (!alias) {
            EXPECT_EQ(back, code) << name;
        }
    }
}

TEST_F(TokenTest, ClassesOfTheCodes) {
    // A token-only code maps to no mode; ")" is no token-only code.
    class_record *rbracket = token_class(TOK_RBRACKET, ev);
    ASSERT_NE(rbracket, nullptr);
    EXPECT_EQ(token_class_mode(rbracket, ev), -1);
    EXPECT_EQ(token_class_mode(token_class(TOK_RPAREN, ev), ev), TOK_RPAREN);
    class_record *call = token_class(TOK_CALL, ev);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(token_class_mode(call, ev), 300);
    EXPECT_EQ(token_class(TOK_CALL, ev), call);
    EXPECT_EQ(token_class(TOK_NAME, ev), s_name_class());
    EXPECT_EQ(token_class_mode(s_name_class(), ev), TOK_NAME);
    EXPECT_EQ(token_class(S_MODE_DOUBLE, ev), s_numeric_class());
    EXPECT_EQ(token_class_mode(s_numeric_class(), ev), S_MODE_DOUBLE);
    // A class that is no mode class.
    EXPECT_EQ(token_class_mode(s_matrix_class(), ev), -1);
    EXPECT_EQ(token_class_mode(make_s_class("double", 1, ev), ev), S_MODE_DOUBLE);

    // Language mode classes are filled as built-in classes.
    ASSERT_NE(call->meta_name, nullptr);
    EXPECT_STREQ(call->meta_name, "C#call");
    ASSERT_NE(call->prototype, nullptr);
    EXPECT_EQ(call->prototype->mode, TOK_CALL);
    EXPECT_EQ(call->prototype->length, 1);
    EXPECT_EQ(call->read, 1);
    ASSERT_NE(call->name_vector, nullptr);
    class_record *name = token_class(TOK_NAME, ev);
    ASSERT_NE(name->prototype, nullptr);
    EXPECT_STREQ(name->prototype->value.Char, "");
    // Token-only codes get no prototype.
    EXPECT_EQ(rbracket->prototype, nullptr);
    // An unnamed code gets a class named after its formatted name.
    class_record *eight = token_class(8, ev);
    ASSERT_NE(eight, nullptr);
    EXPECT_STREQ(eight->name, "(token(8))");
}

TEST_F(TokenTest, CodeOutOfRangeIsASyntaxError) {
    try {
        token_class(400, ev);
        FAIL() << "no error raised";
    } catch (const s_restart_exception &) {
        ASSERT_NE(ev->last_message, nullptr);
        // Raised as a syntax error: the parser adds where it was found.
        EXPECT_EQ(std::string(ev->last_message).rfind("numeric token (400) not in range 0 to 323", 0), 0u)
            << ev->last_message;
    }
}

}  // namespace
