// Frames: inquiry (S_debug), frames made from lists, frame attributes, the
// nesting limits (the expressions option and the native stack) and S-level
// restarts, which may only reach a frame whose evaluation is still running.
#include "eval_support.h"

#include "core/core.h"

namespace {

using eval_test::EvalTest;

// One row: S code to run and the text expected from run, which is the value as shown or "ERROR: "
// followed by the message.
struct frame_case {
    const char *text;
    const char *value;
};

// The task itself is frame 1, so a function called from it is in frame 2. In the nested case f is
// frame 2 and g is frame 3, and sys.parent(1) asked in g gives 2, the frame of f.
TEST_F(EvalTest, FrameInquiry) {
    const frame_case rows[] = {
        {"sys.nframe()", "1"},
        {"sys.parent(1)", "1"},
        {"f <- function() sys.nframe(); f()", "2"},
        {"f <- function(a, b) sys.call(); f(1, 2)", "(`f` 1 2)"},
        {"g <- function() sys.parent(1); f <- function() g(); f()", "2"},
        {"sys.function(1)", "NULL"},
        {"sys.call(7)", "ERROR: Illegal frame number (7), should be between 1 and 2"},
        {"sys.parent(-1)", "ERROR: Specified negative number of generations in"},
        {"error.level(2)",
         "ERROR: Only meaningful to decrease error level or add 1 to it: n==2, error level==0"},
        {"f <- function() { on.exit(1); sys.on.exit() }; f()", "list(<missing>, 1)"},
    };
    for (const frame_case &r : rows) EXPECT_EQ(run(r.text), r.value) << r.text;
    // rfind with position 0 tries only the start of the string, so this is a test for a prefix;
    // the rest of the shown function is left open.
    EXPECT_EQ(run("f <- function() sys.function(); f()").rfind("[function", 0), 0u);
}

TEST_F(EvalTest, FramesFromListsAndFrameAttributes) {
    s_object *numbers = value_of("c(1.5, 2)");
    ASSERT_TRUE(numbers) << last_error;
    try {
        make_frame(numbers, ev);
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message, "can't make a frame from mode \"numeric\"");
        // The error has ended the task, so a new one is opened before more S code is evaluated.
        open_task();
    }
    s_object *list = value_of("list(a = 1, b = 2)");
    ASSERT_TRUE(list);
    long f = make_frame(list, ev);
    // make_frame returns the number of the new frame but leaves the current frame alone, so
    // set_frame is needed before find_local can look in it.
    EXPECT_EQ(ev->cur_frame, 1);
    EXPECT_EQ(frame_arg_slots(f, ev), 0);
    EXPECT_EQ(eval_test::show(frame_call_entry(f, ev)), "(`make.frame`)");
    set_frame(f, ev);
    // Starts at a value that is not expected back, so the 0 checked below must have been written
    // by find_local.
    int kind = -1;
    EXPECT_EQ(eval_test::show(find_local(make_name("b", ev), &kind, ev)), "2");
    EXPECT_EQ(kind, 0);
    set_frame(1, ev);

    EXPECT_EQ(run("f <- function() { frame.attr(\"a\") <- 2; frame.attr(\"a\") }; f()"), "2");
    EXPECT_EQ(run("frame.attr(\"a\", 0) <- 2"), "ERROR: frame number (0) must be between 1 and 1");
}

TEST_F(EvalTest, ExpressionsNestedBeyondLimit) {
    // This error is reported on the error stream while the task's own message stays empty. That is
    // why run gives only "ERROR: " and the text is looked for in err.
    eval_test::captured_stream err(ev, true);
    {
        // The error action's frame comes after those the error leaves it.
        scoped_value<bool> on(eval_st().error_action_on, true);
        EXPECT_EQ(run("doErrorAction <- function(message, action) note(sys.nframe()); f <- function(n) f(n); f(1)"),
                  "ERROR: ");
    }
    EXPECT_NE(err.text().find("Error: Expressions nested beyond limit (256)\n"), std::string::npos);
    // The error leaves 30 frames in use, the upper bound, and the action's function takes the next
    // one: 30 + 1 = 31.
    EXPECT_EQ(eval_test::notes(), "31");  // many frames: a third of them, at most 30
    EXPECT_EQ(run("f <- function(n) if (n > 0) f(n - 1) else 0; f(50)"), "0");
}

TEST_F(EvalTest, EndlessRecursionIsAnErrorNotACrash) {
    int32_t saved = ev->options->expressions;
    // Raised far out of reach, so that the check of the native stack and not the expressions
    // option has to stop the recursion.
    ev->options->expressions = 100000000;
    eval_test::captured_stream err(ev, true);
    std::string r = run("f <- function(n) f(n); f(1)");
    // Put back before the checks, so that the last run works under the normal limit.
    ev->options->expressions = saved;
    EXPECT_EQ(r, "ERROR: ");
    EXPECT_NE(err.text().find("Error: Expressions nested too deeply for the evaluator's stack"),
              std::string::npos);
    EXPECT_EQ(run("1"), "1");
}

TEST_F(EvalTest, RestartReevaluatesALiveFrame) {
    // The frame is evaluated anew after each error: k is 1, then 2, and both times stop is called;
    // with k at 3 the function returns. Since restart() is the first statement, each new
    // evaluation sets the mark again.
    EXPECT_EQ(run("f <- function() { restart(); k <- count(); if (k < 3) stop(\"again\"); k }; f()"), "3");
    // The restart mark goes with its frame: a later error ends the task.
    EXPECT_EQ(run("f <- function() { restart(); 1 }; g <- function() { f(); stop(\"late\") }; g()"),
              "ERROR: late");
}

TEST_F(EvalTest, AFailedDeparseOfACallDoesNotStopLaterOnes) {
    s_object *fn = value_of("function(a) a");
    s_object *call = value_of("quote(h(g(k(1))))");
    ASSERT_TRUE(fn && call);
    // The matched frame stays in place for both name requests and is popped at the end.
    long f = match_call_args(fn, call, 0, nullptr, ev);
    {
        // The call nests deeper than the deparser is let go: the deparse raises.
        scoped_value<int32_t> shallow(ev->options->object_depth, 1);
        // Nothing recovers the error on its way here, so it arrives as s_raised_error and not as a
        // restart exception. The block then restores the depth, and the same request must give the
        // whole call.
        EXPECT_THROW(cur_fun_name(f, 1, ev), s_raised_error);
    }
    EXPECT_STREQ(cur_fun_name(f, 1, ev), "h(g(k(1)))");
    pop_frame(blt_in_NULL, ev);
}

TEST_F(EvalTest, MatchReports) {
    // An argument filled from its default still counts as missing: a was given, b was not, hence
    // FALSE and TRUE.
    EXPECT_EQ(run("match.report(function(a, b = 2) 0, quote(f(1)))"),
              "structure(.Data=list(a=1, b=[argument <missing> b=2]), missing=c(FALSE, TRUE))");
    // By default the arguments matched by the dots are gathered in one list call; with the third
    // argument T they stand in the call one by one, names kept.
    EXPECT_EQ(run("match.call.report(function(x, ...) 0, quote(f(1, 2, z = 3)))"),
              "(`f` x=1 ...=(`list` 2 z=3))");
    EXPECT_EQ(run("match.call.report(function(x, ...) 0, quote(f(1, 2, z = 3)), T)"),
              "(`f` x=1 2 z=3)");
}

}  // namespace
