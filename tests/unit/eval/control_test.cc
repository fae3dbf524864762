// Control flow: braces, if, the loops and the jumps break, next and return
// as words of their frame; the for loop's variable before, during and
// after the loop.
#include "eval_support.h"

#include "code_shapes.h"

namespace {

using eval_test::EvalTest;
using eval_test::notes;

struct control_case {
    const char *text;
    const char *value;
};

TEST_F(EvalTest, ForLoopVariable) {
    const control_case rows[] = {
        // Without an earlier i the variable is gone after a complete loop.
        {"for (i in 1:3) {}; i", "ERROR: Object \"i\" not found"},
        {"i <- 10; for (i in 1:3) {}; i", "10"},
        {"for (i in 1:3) if (i == 2) break; i", "2"},
        {"n <- 0; for (i in 1:3) n <- n + i; n", "6"},
        // The body's copies of the variable keep their values.
        {"a <- 0; b <- 0; for (i in 1:2) if (i == 1) a <- i else b <- i; list(a, b)", "list(1, 2)"},
        {"x <- NULL; for (i in 1:3) x <- c(x, i); x", "c(1, 2, 3)"},
        // Assigning to the variable does not change the next element.
        {"s <- 0; for (i in 1:3) { s <- s + i; i <- 10 }; s", "6"},
        {"i <- 5; for (i in c()) note(\"x\"); i", "5"},
        {"l <- list(1, \"a\"); r <- NULL; for (e in l) r <- c(r, e); r", "c(\"1\", \"a\")"},
    };
    for (const control_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
    EXPECT_EQ(notes(), "");
}

TEST_F(EvalTest, ReassignedVariableMaskingWarns) {
    eval_test::captured_stream out(ev, false);
    EXPECT_EQ(run("i <- 1; for (i in 1:2) i <- 5; i"), "1");
    EXPECT_EQ(out.text(),
              "WARNING: reassigned for loop index variable (i) in body of loop and index variable "
              "masked previously defined variable\n");
}

TEST_F(EvalTest, JumpsStayInTheirFrame) {
    const control_case rows[] = {
        {"f <- function() { break; note(\"x\") }; n <- 0; for (i in 1:3) { f(); n <- n + 1 }; n", "3"},
        {"i <- 0; while (i < 3) { i <- i + 1; next; note(\"y\") }; i", "3"},
        {"{ 1; break; 2 }", "<missing>"},
        {"f <- function() { for (i in 1:5) if (i == 3) return(i * 10); 0 }; f()", "30"},
        {"f <- function() return(a = 1, b = 2); f()", "list(a=1, b=2)"},
        {"f <- function() { return(); 5 }; f()", "NULL"},
        {"i <- 0; repeat { i <- i + 1; if (i > 3) break }; i", "4"},
        {"if (FALSE) 1", "NULL"},
        {"if (NA) 1", "ERROR: Missing value where logical needed"},
        {"if (FALSE) 1 else 2", "2"},
    };
    for (const control_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
    EXPECT_EQ(notes(), "");
}

TEST_F(EvalTest, WhileVariants) {
    int v = 2;
    s_set_use_new_while(&v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(run("i <- 0; while (i < 2) i <- i + 1"), "ERROR: Bad value (2) for use_new_while");
    v = 0;
    s_set_use_new_while(&v);
    EXPECT_EQ(run("i <- 0; while (i < 2) i <- i + 1; i"), "2");
    v = 1;
    s_set_use_new_while(&v);
}

TEST_F(EvalTest, ParenthesesAndEvaluatedForms) {
    EXPECT_EQ(run("(1)"), "1");
    EXPECT_EQ(run("e <- expression(a, b); e"), "[expression `a` `b`]");
    EXPECT_EQ(run("(function(x) x + 1)(2)"), "3");
    EXPECT_EQ(run("(5)(2)"), "ERROR: Invalid object supplied as function");
    EXPECT_EQ(run("nosuch(1)"), "ERROR: Couldn't find a function definition for \"nosuch\"");
    // A local that is no function does not hide the function.
    EXPECT_EQ(run("f <- function() { c <- 5; c(1, 2) }; f()"), "c(1, 2)");
}

}  // namespace

namespace {

TEST_F(EvalTest, LanguageObjectsTooShortAreErrors) {
    // Code objects restored from old dumps or built short: each length below
    // the least the evaluator reads is an S error, never a read past the end.
    // .Internal and eval.frame forms report their own shapes.
    auto message = [&](long mode, int parts, int least) -> std::string {
        if (mode == TOK_INTERNAL) return "Invalid .Internal(): needs at least 3 arguments";
        if (mode == TOK_EVAL_FRAME) return "Invalid eval.frame expression";
        return "Object of mode \"" + std::string(token_name(mode, ev)) + "\" has " + std::to_string(parts) +
               " elements; it needs at least " + std::to_string(least) + " to be evaluated";
    };
    std::vector<kelb_test::code_shape> shapes(std::begin(kelb_test::short_code_shapes),
                                              std::end(kelb_test::short_code_shapes));
    shapes.push_back({TOK_INTERNAL, 2});
    open_task();
    for (const auto &s : shapes) {
        for (int parts = 0; parts < s.least; parts++) {
            s_object *x = alcvec(s.mode, parts, ev);
            for (int i = 0; i < parts; i++) x->value.tree[i] = alcvec(S_MODE_INT, 1, ev);
            std::string got;
            try {
                eval(x, ev);
                got = "<no error>";
            } catch (const s_restart_exception &) {
                got = ev->last_message ? ev->last_message : "";
                open_task();
            }
            std::string expected = message(s.mode, parts, s.least);
            EXPECT_EQ(got, expected) << token_name(s.mode, ev) << " with " << parts << " parts";
        }
    }
}

}  // namespace
