// The tree builders: reserved names, folding of signed and complex
// constants, the .Call and .Internal forms, else lines in braces, comments,
// the function-body warnings, and the element routines append_el and
// delete_el.
#include "language_fixture.h"
#include "language_test_util.h"

#include "core/core.h"
#include "language/replace_expr.h"
#include "language/builders.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using language_test::parse_all;
using language_test::tree;

namespace {

// Fixture for tests that parse text and compare the resulting tree, either in the printed form
// given by parse_all and tree or node by node.
class BuildersTest : public language_test::LanguageTest {
  protected:
    void SetUp() override {
        LanguageTest::SetUp();
    }
    void TearDown() override {
        LanguageTest::TearDown();
    }
    // The statement's single tree.
    s_object *one(const char *text) {
        // Parses exactly one statement and returns its tree without the enclosing expression
        // object. A wrong count is only recorded as a failure, so an empty parse returns a null
        // pointer to the caller.
        s_object *e = parse_text(text, ev);
        EXPECT_EQ(e->mode, TOK_EXPRESSION);
        EXPECT_EQ(e->length, 1) << text;
        return e->length ? e->value.tree[0] : nullptr;
    }
    s_object *ints(std::initializer_list<int32_t> v) {
        s_object *x = alcvec(S_MODE_INT, static_cast<long>(v.size()), ev);
        long i = 0;
        for (int32_t e : v) x->value.Long[i++] = e;
        return x;
    }
};

// One table row: source text and the printed tree expected from it.
struct shape {
    const char *text;
    const char *tree;
};

TEST_F(BuildersTest, ReservedNames) {
    std::string got = parse_all("T <- 1\n", ev);
    const std::string head = "ERROR: The name \"T\" is reserved -- assignments to it are not allowed";
    // The start and the end of the message are checked separately, so whatever stands between them
    // is not fixed by this test.
    const std::string tail = " on input line 1";
    EXPECT_EQ(got.rfind(head, 0), 0u) << got;
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << got;
    for (const char *n : {"TRUE", "F", "FALSE", "NA", "NULL", "NaN", "Inf"}) {
        got = parse_all(std::string(n) + " <<- 1\n", ev);
        // rfind with position 0 can match only at the start, so this is a prefix test. These names
        // go through <<-, which is refused just as <- is for T.
        EXPECT_EQ(got.rfind("ERROR: The name \"" + std::string(n) + "\" is reserved", 0), 0u) << got;
    }
    // = names arguments and is no assignment to a constant.
    EXPECT_EQ(parse_all("f(T = 1)\n", ev), "(f T=1L)");
    EXPECT_EQ(parse_all("T = 1\n", ev), "[= T 1L]");
    // The whole name is compared: Tx merely begins with a reserved name and may be assigned.
    EXPECT_EQ(parse_all("Tx <- 1\n", ev), "[<- Tx 1L]");
}

TEST_F(BuildersTest, ConsObject) {
    // The comparisons are of pointers: cons_object returns the shared built-in object, the same
    // one for T and TRUE. Names that merely begin like a constant, differ in case or are empty
    // give a null pointer.
    EXPECT_EQ(cons_object("T", ev), blt_in_TRUE);
    EXPECT_EQ(cons_object("TRUE", ev), blt_in_TRUE);
    EXPECT_EQ(cons_object("F", ev), blt_in_FALSE);
    EXPECT_EQ(cons_object("NA", ev), blt_in_NA);
    EXPECT_EQ(cons_object("NULL", ev), blt_in_NULL);
    EXPECT_EQ(cons_object("NaN", ev), blt_in_NaN);
    EXPECT_EQ(cons_object("Inf", ev), blt_in_Inf);
    EXPECT_EQ(cons_object("TRUEx", ev), nullptr);
    EXPECT_EQ(cons_object("t", ev), nullptr);
    EXPECT_EQ(cons_object("", ev), nullptr);
}

TEST_F(BuildersTest, SignedAndComplexConstants) {
    // A sign folds into a constant operand, innermost first, so "- -5" ends as 5L, and a logical
    // becomes an integer. Parentheses, strings and names keep the call. A sum or difference folds
    // only when a constant stands on the left and a complex one on the right: "1 + 2i" becomes one
    // number, while "2i + 1" and "1 * 2i" stay calls.
    const shape rows[] = {
        {"-5", "-5L"},
        {"- -5", "5L"},
        {"-1.5", "-1.5"},
        {"+1", "1L"},
        {"-TRUE", "-1L"},
        {"-F", "0L"},
        {"-(1)", "(- [( ( 1L])"},
        {"+\"a\"", "(+ \"a\")"},
        {"-x", "(- x)"},
        {"x <- !1", "[<- x (! 1L)]"},
        {"-2i", "-0+-2i"},
        {"1 + 2i", "1+2i"},
        {"1 - 2i", "1+-2i"},
        {"-1 + 2i", "-1+2i"},
        {"1.5 + 2i", "1.5+2i"},
        {"1i + 2i", "0+3i"},
        {"x + 2i", "(+ x 0+2i)"},
        {"2i + 1", "(+ 0+2i 1L)"},
        {"1 * 2i", "(* 1L 0+2i)"},
    };
    for (const shape &r : rows) EXPECT_EQ(parse_all(r.text, ev), r.tree) << r.text;
    // The built-in constants themselves are never changed.
    EXPECT_EQ(blt_in_TRUE->mode, S_MODE_LGL);
    // -TRUE was folded above; had the sign been applied in place, the shared constant would now
    // hold -1.
    EXPECT_EQ(blt_in_TRUE->value.Long[0], 1);
}

TEST_F(BuildersTest, DotCallArguments) {
    s_object *node = one(".Call(\"r\", a, COPY = TRUE, b)\n");
    ASSERT_EQ(node->mode, TOK_DOT_CALL);
    // Five elements: the routine symbol, a and b in their order, then COPY and CLASSES. Tagged
    // arguments move behind the ordinary ones wherever they were written, and the tag not given is
    // filled with NULL.
    ASSERT_EQ(node->length, 5);
    s_object *sym = node->value.tree[0];
    // The routine's name is written as a string but stored as an object of the internal symbol
    // class, with the text in its name field.
    EXPECT_EQ(sym->Class, s_internal_symbol_class());
    EXPECT_STREQ(sym->name, "r");
    EXPECT_EQ(tree(node->value.tree[1]), "a");
    EXPECT_EQ(tree(node->value.tree[2]), "b");
    EXPECT_EQ(tree(node->value.tree[3]), "COPY=TRUE");
    EXPECT_EQ(tree(node->value.tree[4]), "CLASSES=NULL");
    // A repeated tag stays an ordinary argument.
    node = one(".Call(\"r\", COPY = 1, COPY = 2)\n");
    ASSERT_EQ(node->length, 4);
    // The first COPY takes the place reserved for the tag, behind the ordinary arguments; the
    // second, COPY = 2, is left among the ordinary ones and so comes first.
    EXPECT_EQ(tree(node->value.tree[1]), "COPY=2L");
    EXPECT_EQ(tree(node->value.tree[2]), "COPY=1L");
    EXPECT_EQ(tree(node->value.tree[3]), "CLASSES=NULL");
    node = one(".Call(\"r\", a, b)\n");
    // With neither tag given, no COPY or CLASSES element is added: only the symbol and two
    // arguments remain.
    ASSERT_EQ(node->length, 3);
    EXPECT_EQ(tree(node->value.tree[2]), "b");
    EXPECT_EQ(parse_all(".Call()\n", ev),
              "ERROR: First argument to .Call (the name of the C routine) missing, found at \")\" on input line 1");
}

TEST_F(BuildersTest, InternalForms) {
    s_object *node = one(".Internal(f(x), \"g\", T, 3)\n");
    ASSERT_EQ(node->mode, TOK_INTERNAL);
    // The four elements are the call, the routine symbol, the logical and the index. T is resolved
    // to the shared constant at parse time, hence the pointer comparison below.
    ASSERT_EQ(node->length, 4);
    EXPECT_EQ(tree(node->value.tree[0]), "(f x)");
    EXPECT_STREQ(node->value.tree[1]->name, "g");
    EXPECT_EQ(node->value.tree[2], blt_in_TRUE);
    EXPECT_EQ(tree(node->value.tree[3]), "3L");
    // An assignment as first argument becomes its replacement call.
    node = one(".Internal(names(x) <- v, \"setnames\")\n");
    ASSERT_EQ(node->mode, TOK_INTERNAL);
    EXPECT_EQ(tree(node->value.tree[0]), "(names<- x v)");
    EXPECT_EQ(parse_all(".Internal(f(x))\n", ev),
              "ERROR: Second argument (the name of the C routine) missing, found at \")\" on input line 1");
    // A plain name on the left has no replacement function to call, unlike names(x) above, so it
    // is refused.
    EXPECT_EQ(parse_all(".Internal(x <- 1, \"g\")\n", ev),
              "ERROR: Invalid assignment as first argument to .Internal, found at \")\" on input line 1");
    // A name stands (it is evaluated later); a string is read as a logical.
    EXPECT_EQ(tree(one(".Internal(f(x), \"g\", NA)\n")->value.tree[2]), "NA");
    // "x" cannot be read as a logical, so the conversion gives a missing value, which is an error
    // here; the name NA just above is left alone.
    EXPECT_EQ(parse_all(".Internal(f(x), \"g\", \"x\")\n", ev),
              "ERROR: object of class \"character\" gives a missing value where logical needed, found at \")\" "
              "on input line 1");
    EXPECT_EQ(parse_all(".Internal(f(x), \"g\", T, \"a\")\n", ev),
              "ERROR: The index (4th argument) in a .Internal must be a number, found at \")\" on input line 1");
    // A Version 2 call goes through call_S_Version2 with its entry name.
    node = one(".S(fun(x, y))\n");
    ASSERT_EQ(node->mode, TOK_INTERNAL);
    // The entry name is the function's name with a z in front, and it is inserted as the first
    // argument of the call.
    EXPECT_EQ(tree(node->value.tree[0]), "(fun \"zfun\" x y)");
    EXPECT_STREQ(node->value.tree[1]->name, "call_S_Version2");
    // The argument must be a call, since the entry name is made from the called function's name; a
    // bare x has none.
    EXPECT_EQ(parse_all(".S(x)\n", ev),
              "ERROR: invalid call to Version 2 function, found at \")\" on input line 1");
}

TEST_F(BuildersTest, ElseLinesInBraces) {
    // An else on a new line joins the if at the right-hand end of the statement before it, even
    // below an assignment, an operator or a loop body, and the innermost if takes it. It is
    // refused when that if already has an else, or when the if is enclosed in the parentheses of a
    // call.
    const shape rows[] = {
        {"{ if (a) x\n else y }", "[{ [if a x y]]"},
        {"{ if (a) x <- 1\n else y }", "[{ [if a [<- x 1L] y]]"},
        {"{ z <- if (a) b\n else c }", "[{ [<- z [if a b c]]]"},
        {"{ a + if (b) c\n else d }", "[{ (+ a [if b c d])]"},
        {"{ if (a) if (b) c\n else d }", "[{ [if a [if b c d]]]"},
        {"{ if (a) x else y\n else z }", "ERROR"},
        {"{ f(if (b) c)\n else d }", "ERROR"},
        {"{ for (i in s) if (a) b\n else c }", "[{ [for i=NULL s [if a b c]]]"},
        {"{ if (a) x\n # about else\n else y }", "[{ [comment expression \"\n# about else\" [if a x y]]]"},
    };
    for (const shape &r : rows) {
        std::string got = parse_all(r.text + std::string("\n"), ev);
        // "ERROR" marks rows that must fail; only the start of the message is compared. It speaks
        // of expression 2 because the stray else counts as the second statement in the braces.
        if (std::string(r.tree) == "ERROR")
            EXPECT_EQ(got.rfind("ERROR: expression 2 is an \"else\" with no preceding \"if\"", 0), 0u) << got;
        else
            EXPECT_EQ(got, r.tree) << r.text;
    }
}

TEST_F(BuildersTest, Comments) {
    // A comment is kept in the tree by wrapping the expression that follows it, so x becomes the
    // second part of a comment node.
    EXPECT_EQ(parse_all("{ # lead\n x }\n", ev), "[{ [comment expression \"# lead\" x]]");
    // Lines after the first of a run follow a counted token: no newline.
    EXPECT_EQ(parse_all("{ x; # one\n # two\n y }\n", ev),
              "[{ x [comment expression \"# one\",\"# two\" y]]");
    // The comment stands before the function but ends up around its body, and the assignment and
    // the function node stay unwrapped.
    EXPECT_EQ(parse_all("f <- # doc\n function(x) x\n", ev),
              "[<- f [function x=<missing> [comment expression \"# doc\" x]]]");
    // A comment on lines of its own waits for the statement after it.
    EXPECT_EQ(parse_all("# doc\nfunction(x) x\n", ev),
              "[function x=<missing> [comment expression \"\n# doc\" x]]");
}

TEST_F(BuildersTest, FunctionBodyWarnings) {
    // The warning does not change the tree: the assignment is still the body.
    EXPECT_EQ(parse_all("function(x) y <- x\n", ev), "[function x=<missing> [<- y x]]");
    EXPECT_EQ(kelb_test::queued_warnings(),
              (std::vector<std::string>{"Function body is an assignment\n\t(won't have any effect)\n"}));
    // Inside braces only the last expression matters. Here it is an assignment and gives the
    // second warning; in the next case an assignment comes first but b ends the body, so nothing
    // is queued.
    parse_all("function(x) { a; b <- x }\n", ev);
    // The list holds this warning alone, so the one from the previous parse must be gone from the
    // queue by now.
    EXPECT_EQ(kelb_test::queued_warnings(),
              (std::vector<std::string>{"Last expression in function is an assignment\n\t(You probably wanted to "
                                        "return the left-hand side)\n"}));
    parse_all("function(x) { b <- x; b }\n", ev);
    EXPECT_TRUE(kelb_test::queued_warnings().empty());
}

TEST_F(BuildersTest, AppendAndDeleteElements) {
    // Atomic data is inserted after element `position`, coerced.
    s_object *x = ints({1, 2});
    s_object *d = alcvec(S_MODE_DOUBLE, 1, ev);
    d->value.Double[0] = 9.0;
    // Position 1 means after the first element, so {1, 2} becomes {1, 9, 2}. The double 9.0 takes
    // the integer mode of x, not the other way round. The result is assigned back because
    // append_el may return another object.
    x = append_el(x, 1, d, ev);
    ASSERT_EQ(x->length, 3);
    EXPECT_EQ(x->value.Long[0], 1);
    EXPECT_EQ(x->value.Long[1], 9);
    EXPECT_EQ(x->value.Long[2], 2);
    // Position -1 appends at the end.
    x = append_el(x, -1, ints({7}), ev);
    EXPECT_EQ(x->length, 4);
    EXPECT_EQ(x->value.Long[3], 7);
    // delete_el counts from 1 and changes the object in place: {1, 9, 2, 7} becomes {9, 2, 7}. An
    // index past the end, such as 9 below, changes nothing.
    delete_el(x, 1, ev);
    EXPECT_EQ(x->length, 3);
    EXPECT_EQ(x->value.Long[0], 9);
    delete_el(x, 9, ev);
    EXPECT_EQ(x->length, 3);

    // Recursive objects grow; a gap holds copies of the filler.
    s_object *l = append_el(nullptr, -1, ints({1}), ev);
    ASSERT_EQ(l->mode, S_MODE_LIST);
    ASSERT_EQ(l->length, 1);
    // Position 4 on a list of one puts the new element at index 4 and makes the length 5; indices
    // 1 to 3 are the gap.
    l = append_el(l, 4, ints({5}), ev);
    ASSERT_EQ(l->length, 5);
    EXPECT_EQ(l->value.tree[2]->mode, S_MODE_NULL);
    // The filler has NULL mode but is not the shared constant, so changing a gap element cannot
    // alter blt_in_NULL.
    EXPECT_NE(l->value.tree[2], blt_in_NULL);
    EXPECT_EQ(l->value.tree[4]->value.Long[0], 5);
    s_object *c = alcvec(TOK_CALL, 0, ev);
    // Position 0 inserts in front, so twenty insertions leave the values in reverse order, 19
    // first and 0 last. Deleting element 1 then brings 18 to the front.
    for (int i = 0; i < 20; i++) c = append_el(c, 0, ints({i}), ev);
    ASSERT_EQ(c->length, 20);
    EXPECT_EQ(c->value.tree[0]->value.Long[0], 19);
    EXPECT_EQ(c->value.tree[19]->value.Long[0], 0);
    delete_el(c, 1, ev);
    EXPECT_EQ(c->length, 19);
    EXPECT_EQ(c->value.tree[0]->value.Long[0], 18);

    // An atomic object and a recursive element make a list of two.
    s_object *pair = append_el(ints({1}), 0, alcvec(S_MODE_LIST, 0, ev), ev);
    ASSERT_EQ(pair->mode, S_MODE_LIST);
    EXPECT_EQ(pair->value.tree[0]->mode, S_MODE_LIST);
    EXPECT_EQ(pair->value.tree[1]->mode, S_MODE_INT);

    s_object *s = alcvec(S_MODE_CHAR, 2, ev);
    s->value.String[0] = c_s_cpy("a", ev);
    s->value.String[1] = c_s_cpy("b", ev);
    // Deleting the first string moves "b" down to index 0.
    delete_el(s, 1, ev);
    ASSERT_EQ(s->length, 1);
    EXPECT_STREQ(s->value.String[0], "b");

    // A TOK_BREAK object is neither atomic data nor a node that takes elements, so appending to it
    // is an error.
    EXPECT_THROW(append_el(alcvec(TOK_BREAK, 0, ev), -1, ints({1}), ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "Invalid mode to append new data");
}

TEST_F(BuildersTest, SmallBuilders) {
    s_object *s = alcchar("text", ev);
    EXPECT_STREQ(s->value.String[0], "text");
    EXPECT_EQ(get_ref_count(s, ev), -1);
    s_object *n = alc_name("nm", ev);
    EXPECT_EQ(n->mode, TOK_NAME);
    // The characters are compared as pointers: alc_name shares the text with make_name for the
    // same name but returns a separate object.
    EXPECT_EQ(n->value.Char, make_name("nm", ev)->value.Char);
    EXPECT_NE(n, make_name("nm", ev));
    s_object *args = alcf(nullptr, alcvec(TOK_MISSING, 0, ev), ev);
    // The only argument is a missing one, and clean_list drops it, leaving an empty list.
    EXPECT_EQ(clean_list(args, ev)->length, 0);
    s_object *assign = one("names(x) <- v\n");
    // Here the call carries the plain name, names, whereas the .Internal form above turns the same
    // assignment into a call of names<-.
    EXPECT_EQ(tree(s_replace_expression(assign, ev)), "(names x v)");
}

}  // namespace
