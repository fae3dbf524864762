// The evaluator's own .Internal routines: switch, missing and supplied,
// nargs, Quote, eval, &&, ||, on.exit, Recall, stop and warning, and
// substitution.
#include "eval_support.h"

#include "builtins/builtins.h"
#include "ffi/ffi.h"

namespace {

using eval_test::EvalTest;
using eval_test::notes;

struct internal_case {
    const char *text;
    const char *value;
};

TEST_F(EvalTest, Switch) {
    const internal_case rows[] = {
        {"switch(\"b\", a = 1, b = , c = 3)", "3"},
        {"switch(\"z\", 1, a = 2)", "1"},
        {"switch(\"z\", a = 2)", "NULL"},
        {"switch(2, \"x\", \"y\")", "\"y\""},
        {"switch(5, 1)", "NULL"},
        {"switch(\"\", a = 1)", "<missing>"},
        {"switch(\"a\", a = note(\"a\"), b = note(\"b\"))", "1"},
        {"switch(c(), a = 1)", "ERROR: Length of switch value is 0"},
        {"switch(list(1), a = 1)", "ERROR: mode \"list\" not meaningul as switch value"},
    };
    for (const internal_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
    EXPECT_EQ(notes(), "a");
}

TEST_F(EvalTest, MissingSuppliedNargs) {
    const internal_case rows[] = {
        {"f <- function(x, y) missing(y); f(1)", "TRUE"},
        {"f <- function(x, y) missing(y); f(1, 2)", "FALSE"},
        {"f <- function(x, y = 2) missing(y); f(1)", "TRUE"},
        {"f <- function(...) missing(..2); f(1, 2)", "FALSE"},
        {"f <- function(...) missing(..2); f(1)", "TRUE"},
        {"f <- function(x) missing(z); f(1)", "ERROR: not an argument name: \"z\""},
        {"f <- function(x, ...) supplied(extra); f(1, extra = 2)", "TRUE"},
        {"f <- function(x, ...) supplied(other); f(1, extra = 2)", "FALSE"},
        {"f <- function(x, y) nargs(); f(1)", "1"},
        {"f <- function(x, y) nargs(); f(1, 2)", "2"},
    };
    for (const internal_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
}

TEST_F(EvalTest, QuoteEvalAndLogicalOperators) {
    const internal_case rows[] = {
        {"quote(a + b)", "(`+` `a` `b`)"},
        {"Quote(a = b)", "[= `a` `b`]"},
        {"x <- 4; f <- function() { x <- 1; eval(quote(x), local = F) }; f()", "4"},
        {"x <- 4; f <- function() { x <- 1; eval(quote(x)) }; f()", "1"},
        {"eval(quote(a + 1), list(a = 5))", "6"},
        {"eval(expression(1, 2))", "2"},
        {"NA && FALSE", "FALSE"},
        {"NA && TRUE", "NA"},
        {"TRUE || NA", "TRUE"},
        {"FALSE || note(\"y\") == 1", "TRUE"},
        {"FALSE && note(\"n\") == 1", "FALSE"},
    };
    for (const internal_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
    EXPECT_EQ(notes(), "y");
}

TEST_F(EvalTest, OnExitAddAndUndo) {
    EXPECT_EQ(run("f <- function() { on.exit(note(\"a\")); on.exit(note(\"b\"), add = T); 0 }; f()"), "0");
    EXPECT_EQ(notes(), "ab");
    notes().clear();
    EXPECT_EQ(run("f <- function() { on.exit(note(\"a\")); on.exit(note(\"b\"), add = T); on.exit(add = T); 0 }; f()"),
              "0");
    EXPECT_EQ(notes(), "a");
    notes().clear();
    // Without add, a new expression replaces the old one and none removes it.
    EXPECT_EQ(run("f <- function() { on.exit(note(\"a\")); on.exit(note(\"b\")); 0 }; f()"), "0");
    EXPECT_EQ(notes(), "b");
    notes().clear();
    EXPECT_EQ(run("f <- function() { on.exit(note(\"a\")); on.exit(note(\"b\"), add = T); on.exit(); 0 }; f()"),
              "0");
    EXPECT_EQ(notes(), "");
    notes().clear();
    EXPECT_EQ(run("f <- function() { on.exit(note(\"a\")); on.exit(); on.exit(); 0 }; f()"), "0");
    EXPECT_EQ(notes(), "");
    // Exit actions run when an error unwinds the frame, once.
    EXPECT_EQ(run("f <- function() { on.exit(note(\"e\")); stop(\"boom\") }; f()"), "ERROR: boom");
    EXPECT_EQ(notes(), "e");
}

TEST_F(EvalTest, RecallStopAndWarning) {
    EXPECT_EQ(run("fact <- function(n) if (n < 2) 1 else n * Recall(n - 1); fact(5)"), "120");
    EXPECT_EQ(run("stop(\"bad thing\")"), "ERROR: bad thing");
    // An empty message unwinds silently.
    EXPECT_EQ(run("stop(c())").rfind("ERROR", 0), 0u);
    EXPECT_STREQ(ev->message_buf, "");
    EXPECT_EQ(run("warning(\"careful\"); 3"), "3");
    EXPECT_EQ(queued_warning_count(ev), 1);
    EXPECT_STREQ(queued_warning_message(0, ev), "careful");
}

TEST_F(EvalTest, FreeTakesAnObjectOutOfTheFrame) {
    EXPECT_EQ(run("f <- function() { a <- 1; b <- free(a); list(b, a) }; f()"),
              "ERROR: Object \"a\" not found");
    EXPECT_EQ(run("f <- function() { a <- 1; free(a) }; f()"), "1");
    EXPECT_EQ(run("f <- function() free(zz); f()"),
              "ERROR: \"zz\" is not an object in the frame of the call to free()");
}

TEST_F(EvalTest, Substitute) {
    const internal_case rows[] = {
        {"f <- function(x) substitute(x); f(a + b)", "(`+` `a` `b`)"},
        {"f <- function(x, y = 2 * x) substitute(y); f(1)", "(`*` 2 `x`)"},
        {"f <- function(...) substitute(g(...)); f(1, z)", "(`g` 1 `z`)"},
        {"f <- function(...) substitute(g(...)); f()", "(`g`)"},
        {"f <- function(...) substitute(..2); f(1, 2, 3)", "2"},
        {"f <- function() { y; substitute(y) }; f()", "ERROR: Object \"y\" not found"},
        {"f <- function() substitute(w); f()", "`w`"},
        {"substitute(x, list(x = 1))", "1"},
        {"substitute(x, list(y = 1))", "`x`"},
        {"substitute(function(a = x) x + a, list(x = 3))", "[function a=3 (`+` 3 `a`)]"},
    };
    for (const internal_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
}

s_object *routine_first(s_object *, s_object *arglist, evaluator_record *) { return arglist->value.tree[0]; }

// A routine named by a string is found again on every call: once it is
// registered, through the quick road and the .Internal form alike, and
// with another routine under the same name after a new registration.
TEST_F(EvalTest, RoutinesNamedByAStringFollowTheRegistrations) {
    const char *quick = "late <- function(x) .Internal(late(x), \"kelb_test_late\", T, 0); late(7)";
    const char *form = ".Internal(late(8), \"kelb_test_late\", T, 0)";
    EXPECT_EQ(run(quick), "ERROR: Attempt to use internal code \"kelb_test_late\" not in load table");
    s_register_routine("kelb_test_late", reinterpret_cast<void *>(&eval_test::routine_list));
    for (int i = 0; i < 3; i++) EXPECT_EQ(run(quick), "list(7)") << i;
    EXPECT_EQ(run(form), "list(8)");
    s_register_routine("kelb_test_late", reinterpret_cast<void *>(&routine_first));
    EXPECT_EQ(run(quick), "7");
    EXPECT_EQ(run(form), "8");
    s_register_routine("kelb_test_late", nullptr);
}

// The operators' direct road keeps what the look-up gave while the shared
// names' epoch stays: putting the operator's routine on the no_quick list,
// or taking it off, must move the epoch, and the operator still computes.
TEST_F(EvalTest, NoQuickChangesMoveTheSharedNamesEpoch) {
    s_register_routine("S_do_op", reinterpret_cast<void *>(&S_do_op));
    const char *text =
        "plus <- function(e1, e2) .Internal(e1 + e2, \"S_do_op\", T, 5)\n"
        "f <- function(n) plus(n, 1); for (i in 1:3) k <- f(i); k";
    EXPECT_EQ(run(text), "4");
    char name[] = "S_do_op";
    char *names[] = {name};
    for (int flag : {1, 0}) {
        unsigned long before = shared_names_epoch.load();
        int given = flag;
        s_set_noquick(names, &given);
        EXPECT_NE(shared_names_epoch.load(), before) << flag;
        EXPECT_EQ(run(text), "4") << flag;
    }
    s_register_routine("S_do_op", nullptr);
}

// Reading a bound list through the quick road (its length, an element)
// leaves the counts of the list and of every element as they were.
TEST_F(EvalTest, ReadingABoundListKeepsEveryCount) {
    s_register_routine("S_extract", reinterpret_cast<void *>(&S_extract));
    s_register_routine("S_do_op", reinterpret_cast<void *>(&S_do_op));
    auto in_task = [&](const char *text) {
        s_object *v = value_of(text);
        return v ? eval_test::show(v) : "ERROR: " + last_error;
    };
    in_task("len <- function(x) .Internal(length(x), \"S_extract\", T, 6)");
    in_task("el <- function(x, i) .Internal(x[[i]], \"S_extract\", T, 3)");
    s_object *l = value_of("l <- list(c(1, 2), list(\"a\")); l");
    ASSERT_NE(l, nullptr) << last_error;
    s_object *inner = l->value.tree[1];
    auto counts = [&] {
        return std::to_string(get_ref_count(l, ev)) + " " + std::to_string(get_ref_count(l->value.tree[0], ev)) +
               " " + std::to_string(get_ref_count(inner, ev)) + " " +
               std::to_string(get_ref_count(inner->value.tree[0], ev));
    };
    std::string before = counts();
    EXPECT_EQ(in_task("len(l)"), "2");
    EXPECT_EQ(in_task("el(l, 1)"), "c(1, 2)");
    EXPECT_EQ(in_task("for (i in 1:3) { n <- len(l); el(l, 2) }; len(el(l, 2))"), "1");
    // An index that is a local value, and one that is a call (evaluated
    // after the list, so the list's elements are counted before it runs).
    in_task("plus <- function(e1, e2) .Internal(e1 + e2, \"S_do_op\", T, 5)");
    EXPECT_EQ(in_task("for (i in 1:2) e <- len(el(l, i)); e"), "1");
    EXPECT_EQ(in_task("k <- 0; for (i in 1:2) k <- plus(k, len(el(l, plus(0, i)))); k"), "3");
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(in_task("el(l, 2)"), "list(\"a\")");
    s_register_routine("S_extract", nullptr);
    s_register_routine("S_do_op", nullptr);
}

}  // namespace
