// Expression names and argument-name tables: what each walk kind collects
// from parsed expressions, the tables of functions and methods, all_names
// with its capacity and unique flag, and partial matching of argument names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../language/language_fixture.h"
#include "eval/exprnames.h"
#include "language/language.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;

// Copies the strings out of engine storage so that vectors compare by text. No element may be a
// null pointer.
std::vector<std::string> texts(s_object *v) {
    std::vector<std::string> out;
    for (long i = 0; i < v->length; i++) out.emplace_back(v->value.String[i]);
    return out;
}

// The walks read parsed expressions only: the language layer is enough.
class ExprNamesTest : public language_test::LanguageTest {
  protected:
    // The first expression of the parsed text.
    s_object *parse(const char *text) {
        // One-element expression wrappers are peeled off, however deep. A text of several
        // statements keeps its wrapper, which is why the cases below put theirs in braces.
        s_object *e = parse_text(text, ev);
        while (e && e->mode == TOK_EXPRESSION && e->length == 1) e = e->value.tree[0];
        return e;
    }
    std::vector<std::string> names_of(const char *text, long index) {
        s_object *args = alcvec(S_MODE_LIST, 1, ev);
        args->value.tree[0] = parse(text);
        // The walk kind travels in the record, as it does from the last number of an .Internal
        // form, so it must be set before the call.
        ev->internal_index = index;
        return texts(s_c_names(nullptr, args, ev));
    }
};

using names = std::vector<std::string>;

// Kind 0 collects called functions and other names, kind 1 leaves the called functions out, and
// kind 2 takes names that are assigned. In b[2] <- 3 the b is not an assigned name, while the
// string in "c" = 4 is. A repeated name keeps its first place: f(x, f(x, y)) gives f, x, y.
TEST_F(ExprNamesTest, WalkKindsCollectInOrderOfFirstUse) {
    struct Case {
        const char *text;
        long index;
        names expect;
    } cases[] = {
        {"f(x, g(y))", 0, {"f", "x", "g", "y"}},
        {"f(x, g(y))", 1, {"x", "y"}},
        {"f(x, f(x, y))", 0, {"f", "x", "y"}},
        {"{ a <- 1; b[2] <- 3; \"c\" = 4 }", 2, {"a", "c"}},
        {"{ a <- 1; b[2] <- 3; \"c\" = 4 }", 0, {"a", "[", "b", "c"}},  // [ is called
        // Formals first, then what the defaults and the body use.
        {"function(x, y = z) { w <- x }", 0, {"x", "y", "z", "w"}},
        // A function inside an expression is not entered.
        {"g(function(u) v)", 0, {"g"}},
        {"{ h <- function(p) q <- 1 }", 2, {"h"}},
        {"f(x)", 7, {}},  // no such walk kind
    };
    for (const Case &c : cases) EXPECT_EQ(names_of(c.text, c.index), c.expect) << c.text << " / " << c.index;
}

TEST_F(ExprNamesTest, NamesNeedExactlyOneArgument) {
    s_object *args = alcvec(S_MODE_LIST, 2, ev);
    // Both slots may share one object, as it is the argument count that is refused.
    args->value.tree[0] = args->value.tree[1] = parse("x");
    ev->internal_index = 0;
    EXPECT_EQ(error_of(ev, [&] { s_c_names(nullptr, args, ev); }),
              ".Internal expected 1 argument, got 2");
}

TEST_F(ExprNamesTest, FunctionNamesListFormalsThenAssignedNames) {
    // x is a formal and is assigned too, yet it appears once, in its place among the formals.
    EXPECT_EQ(names_of("function(x, y) { z <- x + y; x <- 2 }", 3), (names{"x", "y", "z"}));

    s_object *f = parse("function(x, y) { z <- x }");
    name_table *t = function_name_table(f, 0, ev);
    // The table holds the formals alone, without the z assigned in the body. Look-up gives
    // positions from 1, so y, the second formal, is 2.
    EXPECT_EQ(t->count, 2);
    EXPECT_DOUBLE_EQ(t->load, 2.5);
    EXPECT_EQ(name_lookup(make_name("y", ev), t, nullptr), 2);

    // A repeated formal only draws a warning, while a non-function is an error.
    EXPECT_EQ(warning_of(ev, [&] { function_name_table(parse("function(a, a) a"), 0, ev); }),
              "duplicate argument name, \"a\", in function");
    EXPECT_EQ(error_of(ev, [&] { function_name_table(parse("1 + 2"), 0, ev); }),
              "internal error: function_name_table given a non-function");
}

TEST_F(ExprNamesTest, MethodTablesAddOnlyWhatTheMethodAssigns) {
    // A generic's table made by hand, with a at position 1 and b at 2.
    name_table *generic = name_table_alloc(4, 2.5, 1, ev);
    name_enter(make_name("a", ev), generic, -1, 1, ev);
    name_enter(make_name("b", ev), generic, -1, 2, ev);

    name_table *t = method_name_table(generic, parse("{ c <- 1; a <- 2 }"));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, generic);
    EXPECT_EQ(t->size, generic->size);
    // The method assigns c and a. Since a is already in the generic's table, only c is new: it
    // gets position 3 and the count goes from 2 to 3. The generic's own table must stay at 2.
    EXPECT_EQ(t->count, 3);
    EXPECT_EQ(name_lookup(make_name("c", ev), t, nullptr), 3);
    EXPECT_EQ(generic->count, 2);

    // Null means the method adds no name: a is known already and b is merely used.
    EXPECT_EQ(method_name_table(generic, parse("{ a <- 1; b }")), nullptr);
    // The method body is walked at depth 1: inner functions are not entered.
    EXPECT_EQ(method_name_table(generic, parse("function(q) r <- 1")), nullptr);
    EXPECT_EQ(error_of(ev, [&] { method_name_table(nullptr, parse("x")); }),
              "internal error: generic's name table not initialized");
}

TEST_F(ExprNamesTest, AllNamesStopsWhenFullAndCanSkipRepeats) {
    char *out[8] = {};
    s_object *objects[8] = {};
    int32_t functions = 1, unique = 0, capacity = 8;

    // The capacity is passed in as the room in the arrays and comes back as the number of names
    // found, so it has to be set again before each call.
    EXPECT_EQ(all_names(parse("f(x, y)"), &functions, out, &capacity, objects, &unique), 1);
    ASSERT_EQ(capacity, 3);
    EXPECT_STREQ(out[0], "f");
    EXPECT_STREQ(out[2], "y");
    EXPECT_EQ(objects[1]->mode, S_MODE_NAME);

    // Three names do not fit in two places: the result is 0 and the capacity comes back as -1.
    capacity = 2;
    EXPECT_EQ(all_names(parse("f(x, y)"), &functions, out, &capacity, objects, &unique), 0);
    EXPECT_EQ(capacity, -1);

    // With functions off, + and * are left out, and with unique on the second x is skipped, so x +
    // x * y leaves two names.
    functions = 0, unique = 1, capacity = 8;
    EXPECT_EQ(all_names(parse("x + x * y"), &functions, out, &capacity, objects, &unique), 1);
    ASSERT_EQ(capacity, 2);
    EXPECT_STREQ(out[0], "x");
    EXPECT_STREQ(out[1], "y");
}

// Results are positions in the table counted from 1, and 0 means no match. A table entry is used
// up by its match, so the second "x" finds nothing.
TEST(PMatchTest, ExactFirstThenUniquePrefixes) {
    struct Case {
        std::vector<const char *> names, table;
        std::vector<int32_t> expect;
    } cases[] = {
        {{"ab", "a"}, {"abc", "a"}, {1, 2}},  // a takes a first; ab then has abc alone
        {{"a"}, {"ab", "ac"}, {0}},           // ambiguous
        {{"x", "x"}, {"x"}, {1, 0}},
        {{"", nullptr, "b"}, {"", "bb"}, {0, 0, 2}},  // empty names never match
        {{"wid"}, {nullptr, "width"}, {2}},
    };
    for (const Case &c : cases) {
        std::vector<char *> names, table;
        for (const char *n : c.names) names.push_back(const_cast<char *>(n));
        for (const char *t : c.table) table.push_back(const_cast<char *>(t));
        // p_match receives bare pointers, so both lengths go in this array, that of the names
        // first.
        int32_t counts[2] = {static_cast<int32_t>(names.size()), static_cast<int32_t>(table.size())};
        std::vector<int32_t> result(names.size(), 0);
        p_match(names.data(), table.data(), counts, result.data());
        EXPECT_EQ(result, c.expect);
    }
}

}  // namespace
