// Assignment and replacement: the value of a replacement expression, nested
// replacements with their temporaries, where the replaced object must be,
// permanent assignments and the pending table, and assign().
#include <functional>

#include "eval_support.h"

namespace {

using eval_test::EvalTest;

struct replace_case {
    const char *text;
    const char *value;
};

TEST_F(EvalTest, ReplacementValuesAndTargets) {
    const replace_case rows[] = {
        {"\"f<-\" <- function(x, value) value; x <- 1; (f(x) <- 5)", "5"},
        {"\"f<-\" <- function(x, value) value; x <- 1; f(x) <- 5; x", "5"},
        {"x <- c(1, 2, 3); (x[2] <- 9)", "9"},
        {"x <- c(1, 2, 3); x[2] <- 9; x", "c(1, 9, 3)"},
        {"x <- 1; g(x) <- 2", "ERROR: couldn't find assignment function for \"g\""},
        {"f <- function() { x[2] <- 5 }; x <- c(1, 2); f()",
         "ERROR: object \"x\" must be assigned locally before replacement"},
        // An argument is forced and replaced in the function's frame only.
        {"f <- function(x) { x[2] <- 5; x }; y <- c(1, 2); list(f(y), y)", "list(c(1, 5), c(1, 2))"},
        {"3[1] <- 2", "ERROR: Invalid assignment: no object name"},
        {"f <- function() { y <<- 3; 1 }; f(); y", "3"},
        {"f <- function() { names(y) <<- \"a\" }; f()",
         "ERROR: \"<<-\" not allowed in replacements: see ?\"<<-\""},
    };
    for (const replace_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
}

TEST_F(EvalTest, NestedReplacementTemporaries) {
    EXPECT_EQ(run("x <- c(a = 1, b = 2, c = 3); names(x)[2] <- \"z\"; names(x)"),
              "c(\"a\", \"z\", \"c\")");
    EXPECT_EQ(run("x <- c(a = 1, b = 2); names(x)[2] <- \"z\"; .A1"),
              "ERROR: Object \".A1\" not found");
    EXPECT_EQ(run("x <- c(a = 1, b = 2); names(x)[2] <- \"z\"; .A0"),
              "ERROR: Object \".A0\" not found");
    EXPECT_EQ(run("x <- c(a = 1, b = 2); .A0 <- 7; names(x)[1] <- \"q\"; list(.A0, names(x))"),
              "list(7, c(\"q\", \"b\"))");
    EXPECT_EQ(run("x <- c(a = 1); (names(x)[1] <- \"v\")"), "\"v\"");
}

TEST_F(EvalTest, NestingLimitOfReplacements) {
    // 64 calls deep on the left side.
    std::string left = "x";
    for (int i = 0; i < 64; i++) left = "f(" + left + ")";
    EXPECT_EQ(run(left + " <- 1"), "ERROR: Can't have more than 64 nested replacements");
    std::string ok = "x";
    for (int i = 0; i < 63; i++) ok = "f(" + ok + ")";
    s_object *e = parse_text(ok + " <- 1", ev);
    s_object *plan = replace_expression(e->value.tree[0], ev);
    EXPECT_EQ(plan->mode, TOK_EXPRESSION);
    EXPECT_EQ(plan->length, 64);
}

TEST_F(EvalTest, PermanentAssignmentsArePending) {
    s_object *x = make_name("x", ev);
    s_object *y = make_name("yy", ev);
    ASSERT_EQ(run("x <- 1; f <- function() { yy <<- 2; z <- 3 }; f(); 0"), "0");
    EXPECT_EQ(was_set_for_perm_assign(x, ev), 1);
    EXPECT_EQ(was_set_for_perm_assign(y, ev), 1);
    EXPECT_EQ(was_set_for_perm_assign(make_name("z", ev), ev), 0);
    EXPECT_EQ(show_pending("yy"), "2");
}

TEST_F(EvalTest, AssignToFrames) {
    EXPECT_EQ(run("assign(\"a1\", 1); a1"), "1");
    EXPECT_EQ(run("f <- function() { assign(\"b2\", 5); b2 }; f()"), "5");
    EXPECT_EQ(run("f <- function() { assign(\"b1\", 2, frame = 2); b1 }; f()"), "2");
    EXPECT_EQ(run("f <- function() { assign(\"b1\", 2, frame = 2); 0 }; f(); b1"),
              "ERROR: Object \"b1\" not found");
    EXPECT_EQ(run("assign(\"\", 1)"), "ERROR: Empty object name");
    EXPECT_EQ(run("assign(\"d1\", 3, frame = 9)"),
              "ERROR: Frame 9 for assignment doesn't exist; only 1 to 1");
}

// A loop row's output after 20 and after 200 iterations (run_row(0), run_row(1):
// "list(headers, value)"): its value ends as given and the headers in use
// grow by fewer than 10, where each header an iteration left would add 180.
void check_flat(const char *text, const char *const values[2], const std::function<std::string(int)> &run_row) {
    double headers[2];
    for (int j = 0; j < 2; j++) {
        std::string got = run_row(j);
        std::string tail = std::string(", ") + values[j] + ")";
        ASSERT_EQ(got.rfind("list(", 0), 0u) << got;
        ASSERT_GE(got.size(), tail.size()) << got;
        EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << text;
        headers[j] = std::atof(got.c_str() + 5);
    }
    EXPECT_GT(headers[0], 0) << text;
    EXPECT_LT(headers[1] - headers[0], 10) << text;
}

}  // namespace

// An element assigned in a loop gives back, within the iteration, what the
// iteration made for it: the header of the value, the subscript's temporary
// and the loop variable's old header once the list holds its value.  The
// headers in use in the function's storage after 200 iterations are within
// a few of those after 20 (each left behind would add 180); the values are
// those of the last iteration.
TEST_F(EvalTest, ElementAssignmentsInALoopKeepTheFrameFlat) {
    const replace_case rows[] = {
        {"x <- c(1, 2, 3); for (i in 1:n) x[(2)] <- i", "x[2]"},
        {"x <- c(1, 2, 3); for (i in 1:n) x[c(2)] <- i", "x[2]"},
        {"l <- list(1, 2); for (i in 1:n) l[[1]] <- i", "l"},
        {"l <- list(1, 2); for (i in 1:n) { l[[2]] <- 5; l[[1]] <- i }", "l"},
    };
    const char *values[][2] = {{"20", "200"}, {"20", "200"}, {"list(20, 2)", "list(200, 2)"},
                               {"list(20, 5)", "list(200, 5)"}};
    for (size_t k = 0; k < std::size(rows); k++) {
        std::string f = std::string("f <- function(n) { ") + rows[k].text + "; list(headers(), " +
                        rows[k].value + ") }; ";
        check_flat(rows[k].text, values[k], [&](int j) { return run(f + (j ? "f(200)" : "f(20)")); });
    }
}

// The same at top level, where a task's storage lives until the task ends:
// a replacement statement a loop drops gives back the header made for its
// value there too.  The loop runs in one task (braces), so that nothing is
// committed between the loop and the count.
TEST_F(EvalTest, ElementAssignmentsInATopLevelLoopKeepTheTaskFlat) {
    const replace_case rows[] = {
        {"x <- c(1, 2, 3); for (i in 1:n) x[2] <- i", "x[2]"},
        {"x <- c(1, 2, 3); for (i in 1:n) x[[3]] <- i * 2", "x"},
        {"l <- list(1, 2); for (i in 1:n) l[[1]] <- i", "l"},
    };
    const char *values[][2] = {{"20", "200"}, {"c(1, 2, 40)", "c(1, 2, 400)"},
                               {"list(20, 2)", "list(200, 2)"}};
    for (size_t k = 0; k < std::size(rows); k++) {
        check_flat(rows[k].text, values[k], [&](int j) {
            std::string text = rows[k].text;
            text.replace(text.find("1:n"), 3, j ? "1:200" : "1:20");
            return run("{ " + text + "; list(headers(), " + rows[k].value + ") }");
        });
    }
}
