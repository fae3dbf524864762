// Old-style dispatch (UseMethod, NextMethod), internal dispatch of .Internal
// routines on old-style classes, and .Call with COPY= and CLASSES=.
#include "eval_support.h"

#include "classes/classes.h"

namespace {

using eval_test::EvalTest;

const char *const classes_text = R"S(
setclass <- function(x, value) .Internal(class(x) <- value, "test_setclass", T, 0)
show.it <- function(x, ...) UseMethod("show.it")
show.it.b <- function(x, ...) list(.Class, .Generic, x)
show.it.default <- function(x, ...) "default"
)S";

struct method_case {
    const char *text;
    const char *value;
};

TEST_F(EvalTest, UseMethodFindsTheClassMethod) {
    ASSERT_EQ(run(std::string(classes_text) +
                  "x <- setclass(1, c(\"a\", \"b\")); show.it(x)"),
              "list(\"b\", \"show.it\", 1)")
        << "the method runs with .Class (the classes from the matched one on) and .Generic set";
}

TEST_F(EvalTest, NextMethodOrDefault) {
    const method_case rows[] = {
        {"p <- function(x) UseMethod(\"p\"); p.b <- function(x) NextMethod(\"p\"); "
         "x <- setclass(1, c(\"a\", \"b\")); p(x)",
         "ERROR: no next method or default"},
        {"p <- function(x) UseMethod(\"p\"); p.a <- function(x) list(\"a\", NextMethod(\"p\")); "
         "p.b <- function(x) \"b\"; x <- setclass(1, c(\"a\", \"b\")); p(x)",
         "list(\"a\", \"b\")"},
        // A first class of its own: the class record of "a" keeps the
        // superclasses it was first given, which other tests rely on.
        {"p <- function(x) UseMethod(\"p\"); p.b <- function(x) list(.Class, NextMethod(\"p\")); "
         "p.default <- function(x) .Class; x <- setclass(1, c(\"z\", \"b\", \"c\")); p(x)",
         "list(c(\"b\", \"c\"), \"default\")"},
        {"p <- function(x) UseMethod(\"p\"); p.default <- function(x) \"d\"; p(1)", "\"d\""},
        {"p <- function(x) UseMethod(\"p\"); p(1)", "ERROR: No specific or default method found"},
        {"q <- function(...) NextMethod(\"q\"); q(1)",
         "ERROR: Invalid function for NextMethod:\n\tneed a valid first argument"},
        {"p <- function(x, ...) UseMethod(p); p.default <- function(x, ...) \"u\"; p(2)", "\"u\""},
    };
    for (const method_case &r : rows)
        EXPECT_EQ(run(std::string(classes_text) + r.text), r.value) << r.text;
}

TEST_F(EvalTest, DotCallCopiesAndConverts) {
    s_object *x = value_of("x <- 1:3; x");
    ASSERT_TRUE(x);
    s_object *r = value_of(".Call(\"test_call_first\", x, 2, COPY = c(T, F))");
    ASSERT_TRUE(r);
    EXPECT_NE(r->value.Ptr, x->value.Ptr) << "a shared argument with COPY=T is copied";
    r = value_of(".Call(\"test_call_first\", x, 2, COPY = c(F, F))");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value.Ptr, x->value.Ptr);
    EXPECT_EQ(run("x <- 1:3; .Call(\"test_call_first\", x, 2, CLASSES = c(\"numeric\", \"ANY\"))"),
              "c(1, 2, 3)");
    EXPECT_EQ(value_of("x <- 1:3; .Call(\"test_call_first\", x, 2, CLASSES = \"numeric\")")->mode,
              S_MODE_DOUBLE);
    EXPECT_EQ(run(".Call(\"no_routine_here\", 1)"),
              "ERROR: Attempt to invoke internal code \"no_routine_here\" not in load table");
}

TEST_F(EvalTest, ClassMethodValueIsMadeInTheCallersStorage) {
    // A test or coerce method called while the caller allocates in
    // long-lived storage (as when a class definition is read): its value
    // outlives the evaluation frames of the task.
    s_object *method = value_of("function(x) c(x, 2)");
    ASSERT_TRUE(method) << last_error;
    s_object *v;
    {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *one = alcvec(S_MODE_DOUBLE, 1, ev);
        one->value.Double[0] = 1;
        v = call_class_function(method, one, ev);
    }
    ASSERT_TRUE(v);
    close_task();
    open_task();
    ASSERT_EQ(v->length, 2);
    EXPECT_EQ(v->value.Double[0], 1);
    EXPECT_EQ(v->value.Double[1], 2);
}

}  // namespace
