// Argument matching: exact, partial and positional matching, "...", empty
// arguments, constants stored at once, the reports of unmatched arguments,
// and the quick road's own count check.
#include "eval_support.h"

namespace {

using eval_test::EvalTest;

struct matching_case {
    const char *text;
    const char *value;
};

TEST_F(EvalTest, MatchingTable) {
    const matching_case rows[] = {
        {"f <- function(a, b) list(a, b); f(2, a = 1)", "list(1, 2)"},
        {"f <- function(value, other) value; f(val = 3, 4)", "3"},
        {"f <- function(value, valid) value; f(val = 1)", "ERROR: argument val= not matched"},
        {"f <- function(x, ...) list(...); f(1, 2, z = 3)", "list(2, z=3)"},
        {"f <- function(..., extra = 0) extra; f(1, extra = 2)", "2"},
        {"f <- function(..., extra = 0) extra; f(1, ext = 2)", "0"},
        {"f <- function(..., extra = 0) list(...); f(1, ext = 2)", "list(1, ext=2)"},
        {"f <- function(a, b) missing(b); f(1, )", "TRUE"},
        {"f <- function(a, b) list(a, b); f(1, 2, 3)", "ERROR: argument number 3 in call not matched"},
        {"f <- function(a) a; f(b = 1)", "ERROR: argument b= not matched"},
        // Duplicate names: the later argument takes the formal.
        {"f <- function(x) x; f(x = 1, x = 2)", "2"},
    };
    for (const matching_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
}

TEST_F(EvalTest, ConstantsStoredAtOnceOthersLazy) {
    s_object *fn = value_of("function(a, b) a");
    ASSERT_TRUE(fn);
    s_object *call = value_of("quote(g(T, x + 1))");
    ASSERT_TRUE(call);
    long f = match_call_args(fn, call, 0, nullptr, ev);
    EXPECT_EQ(frame_arg_slots(f, ev), 2);
    s_object *fo = ev->cur_frame_obj;
    EXPECT_EQ(fo->value.tree[0]->value.Ptr, blt_in_TRUE->value.Ptr);
    EXPECT_EQ(fo->value.tree[0]->Type, S_TYPE_REFERENCE);
    EXPECT_EQ(fo->value.tree[1], unset_variable());
    pop_frame(blt_in_NULL, ev);
}

TEST_F(EvalTest, DotsListAndMatchedNames) {
    s_object *fn = value_of("function(x, ...) x");
    s_object *call = value_of("quote(g(x, y, z))");
    long f = match_call_args(fn, call, 1, nullptr, ev);
    s_object *dots = frame_f_args(f, ev)->value.tree[1];
    ASSERT_EQ(dots->mode, TOK_LPAREN);
    ASSERT_EQ(dots->length, 3);
    EXPECT_EQ(dots->value.tree[0], S_void);
    EXPECT_EQ(eval_test::show(dots->value.tree[2]), "`z`");
    s_object *names = frame_list_entry(ev->matched_names, f);
    EXPECT_EQ(eval_test::show(names), "c(\"x\", \"..1\", \"..2\")");
    pop_frame(blt_in_NULL, ev);
}

TEST_F(EvalTest, QuickRoadCountsItsArguments) {
    EXPECT_EQ(run("f <- function(a, b) .Internal(f(a, b), \"test_list\", T, 0); f(1, 2, 3)"),
              "ERROR: Too many arguments(3) in call to \"f\"; last 1 not matched");
    // Positional arguments open no frame; a named one takes the ordinary road.
    EXPECT_EQ(run("w <- function(a) .Internal(w(a), \"test_where\", T, 0); w(1)"), "\"quick w\"");
    EXPECT_EQ(run("w2 <- function(a, b) .Internal(w2(a, b), \"test_where\", T, 0); w2(b = 1, a = 2)"),
              "\"frame 2\"");
    // A default that is an expression sends the call the ordinary road.
    EXPECT_EQ(run("d <- function(a, b = a + 1) .Internal(d(a, b), \"test_list\", T, 0); d(1)"),
              "list(1, 2)");
    EXPECT_EQ(run("u <- function(a) .Internal(u(a), \"no_such_routine\", T, 0); u(1)"),
              "ERROR: Attempt to use internal code \"no_such_routine\" not in load table");
    // An argument whose evaluation fails leaves the caller's frame word as it was.
    long before = ev->quick_arg_frame;
    EXPECT_EQ(run("q <- function(a) .Internal(q(a), \"test_list\", T, 0); q(stop(\"bad\"))"), "ERROR: bad");
    EXPECT_EQ(ev->quick_arg_frame, before);
}

// The formals table of a function is kept between calls: a function whose
// formals change in place (same header, same values block) is matched by
// its new formals, and a function made again under the same name too.
TEST_F(EvalTest, KeptFormalsFollowTheFunctionsFormals) {
    // One task: g stays in frame 1 between the calls.
    auto in_task = [this](const char *text) {
        s_object *v = value_of(text);
        return v ? eval_test::show(v) : "ERROR: " + last_error;
    };
    ASSERT_EQ(in_task("g <- function(a, b) a - b; g(b = 1, a = 10)"), "9");
    s_object *g = value_of("g");
    ASSERT_TRUE(g);
    void *block = g->value.Ptr;
    g->value.tree[0]->name = make_name("b", ev)->value.Char;
    g->value.tree[1]->name = make_name("a", ev)->value.Char;
    ASSERT_EQ(value_of("g")->value.Ptr, block);
    // Now function(b, a) a - b.
    EXPECT_EQ(in_task("g(b = 1, a = 10)"), "9");
    EXPECT_EQ(in_task("g(a = 1, 10)"), "-9");
    g->value.tree[1]->name = make_name("c", ev)->value.Char;
    EXPECT_EQ(in_task("g(a = 1, 2)"), "ERROR: argument a= not matched");
    const matching_case rows[] = {
        {"h <- function(x) x; h(x = 1); h <- function(y) y; h(y = 2)", "2"},
        {"h <- function(y) y; h(y = 3); h <- function(x) x; h(y = 3)", "ERROR: argument y= not matched"},
        {"h <- function(x, y) y; h(y = 4, 5); h <- function(y, x) y; h(y = 4, 5)", "4"},
    };
    for (const matching_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
}

}  // namespace
