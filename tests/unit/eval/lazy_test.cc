// Lazy arguments and name lookup: when and where arguments and defaults are
// evaluated, the built-in constant names, the frames a free variable is
// looked up in, and "...".
#include "eval_support.h"

namespace {

using eval_test::EvalTest;
using eval_test::notes;

TEST_F(EvalTest, MissingArgumentAndRecursiveDefault) {
    EXPECT_EQ(run("(function(x) x)()"), "ERROR: argument \"x\" is missing with no default");
    EXPECT_EQ(run("f <- function(x = x) x; f()"),
              "ERROR: Recursive occurrence of default argument \"x\"");
    // The same slot looked up in evaluate mode names the other message.
    EXPECT_EQ(run("g <- function(x) missing(x); g()"), "TRUE");
}

TEST_F(EvalTest, DefaultInFunctionFrameActualInCallersFrame) {
    EXPECT_EQ(run("f <- function(a, b = a * 2) b; f(3)"), "6");
    EXPECT_EQ(run("a <- 10; f <- function(a, b = a * 2) b; f(3, b = a)"), "10");
}

TEST_F(EvalTest, ArgumentEvaluatedOnceAndNeverWhenUnused) {
    EXPECT_EQ(run("f <- function(x) { x; x; x }; f(note(\"a\"))"), "1");
    EXPECT_EQ(notes(), "a");
    EXPECT_EQ(run("g <- function(x) 2; g(note(\"b\"))"), "2");
    EXPECT_EQ(notes(), "a");
}

TEST_F(EvalTest, ConstantNamesCannotBeHidden) {
    EXPECT_EQ(run("f <- function(T) T; f(5)"), "TRUE");
    EXPECT_EQ(run("f <- function() { assign(\"F\", 3); F }; f()"),
              "ERROR: The name \"F\" is reserved -- assignments to it are not allowed");
    EXPECT_EQ(run("NULL"), "NULL");
}

TEST_F(EvalTest, FreeVariablesSkipCallingFrames) {
    EXPECT_EQ(run("g <- function() y; h <- function() { y <- 1; g() }; h()"),
              "ERROR: Object \"y\" not found");
    EXPECT_EQ(run("y <- 7; g <- function() y; h <- function() { y <- 1; g() }; h()"), "7");
}

TEST_F(EvalTest, DotsNames) {
    EXPECT_EQ(run("f <- function(...) ...; f(1)"),
              "ERROR: \"...\" may only be used as an argument in a call");
    EXPECT_EQ(run("f <- function(...) ..2; f(1)"), "ERROR: bad use of \"...\": \"..2\" not found");
    EXPECT_EQ(run("f <- function(...) ..1; f(4, 5)"), "4");
    EXPECT_EQ(run("f <- function(x) ..1; f(4)"), "ERROR: bad use of \"...\": \"..1\" not found");
    EXPECT_EQ(run("f <- function(...) list(...); f(a = 1, 2)"), "list(a=1, 2)");
}

}  // namespace
