// The evaluator with and without the session's services: the timer poll
// runs only while a timer is set, a task is opened around an evaluation
// asked of an idle evaluator whose record allows it, and with the table
// empty the evaluator still evaluates on its fallbacks.
#include "eval_support.h"

#include "../support/saved_env.h"

#include "core/core.h"
#include "eval/eval_state.h"
#include "eval/monitors.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using eval_test::EvalTest;

class SessionServices : public EvalTest {
  public:
    // The fixture's task open and close, as the tests' session does them.
    using EvalTest::close_task;
    using EvalTest::open_task;

  protected:
    void SetUp() override {
        EvalTest::SetUp();
        saved = upcalls();
        saved_monitors = eval_st().monitors;
        saved_running = eval_st().running_monitor;
    }
    void TearDown() override {
        upcalls() = saved;
        eval_st().monitors = saved_monitors;
        eval_st().running_monitor = saved_running;
        note_monitors();
        EvalTest::TearDown();
    }
    // Monitors in the evaluator's table: one due now, one in an hour (which
    // keeps an event, so that the first one's going does not end the
    // session), each noting its name and end.
    void set_monitors() {
        long now = monitor_clock_ms(ev);
        auto call = [&](const char *text) { return parse_text(text, ev)->value.tree[0]; };
        eval_st().monitors = {{now, call("note(\"tick\")"), nullptr, call("note(\"/end\")"), 1},
                              {now + 3600 * 1000, call("note(\"late\")"), nullptr, nullptr, 2}};
        note_monitors();
    }
    // An expression parsed while no task is open.
    s_object *idle_expression(const char *text) { return parse_text(text, ev)->value.tree[0]; }
    s_upcalls saved{};
    std::vector<event_monitor> saved_monitors;
    long saved_running = -1;
};

const char *const fib = "fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2); fib(10)";

// The evaluator runs a due monitor as a task inside the evaluation, once,
// at a frame entered, and its end expression after it; the evaluation goes
// on to its value.  The monitors are polled only while the word says one
// is set, and one not yet due waits.
TEST_F(SessionServices, ADueMonitorRunsOnceInsideAnEvaluation) {
    close_task();
    open_task();
    set_monitors();
    eval_st().monitors_waiting = false;  // the word clear: no poll
    EXPECT_EQ(eval_test::show(value_of(fib)), "55");
    EXPECT_EQ(eval_test::notes(), "");
    note_monitors();
    ASSERT_TRUE(eval_st().monitors_waiting);
    ev->visible = 1;
    EXPECT_EQ(eval_test::show(value_of(fib)), "55");
    EXPECT_EQ(eval_test::notes(), "tick/end") << "run once, then its end";
    EXPECT_EQ(ev->visible, 1);
    ASSERT_EQ(eval_st().monitors.size(), 1u);
    EXPECT_EQ(eval_st().monitors[0].serial, 2) << "the late one waits";
    EXPECT_EQ(eval_st().running_monitor, -1);
    EXPECT_EQ(eval_test::show(value_of(fib)), "55");
    EXPECT_EQ(eval_test::notes(), "tick/end");
}

// An evaluation asked of an idle evaluator runs in a task the evaluator
// opens and closes itself, when its record allows it (the session's
// records do): frame 1 is made for it and gone after it, and the value
// outlives the task's storage.
TEST_F(SessionServices, AnIdleEvaluatorEvaluatesInATaskOfItsOwn) {
    scoped_value<int> served(ev->idle_tasks, 1);
    close_task();
    s_object *v = eval(idle_expression("{ x <- 1.5; .Internal(x + 2, \"test_arith\", T, 1) }"), ev);
    EXPECT_EQ(ev->running, 0);
    EXPECT_EQ(ev->cur_frame, 0);
    EXPECT_EQ(frames_in_use(ev), 0) << "frame 1 is closed with the task";
    s_object *other = alcvec(S_MODE_DOUBLE, 4, ev);  // storage made after the task
    for (long i = 0; i < 4; i++) other->value.Double[i] = -1;
    EXPECT_EQ(eval_test::show(v), "3.5");
    // An error unwinds the evaluation to the caller's restart point.
    close_task();
    eval_test::captured_stream err(ev, true);
    EXPECT_THROW(recovering([&] { eval(idle_expression("no.such.name.anywhere"), ev); }), s_restart_exception);
    EXPECT_NE(err.text().find("\"no.such.name.anywhere\" not found"), std::string::npos) << err.text();
    EXPECT_EQ(ev->running, 1) << "an error leaves the task for its restart point to close";
    open_task();
}

TEST_F(SessionServices, WithoutTheSessionTheFallbacksHold) {
    eval_st().monitors.clear();
    eval_st().monitors_waiting = true;  // the word set, but no timer in the table
    EXPECT_EQ(run(fib), "55");
    EXPECT_EQ(run("f <- function() { restart(); k <- count(); if (k < 2) stop(\"again\"); k }; f()"), "2");
    // A record that allows no task of its own: an idle evaluator refuses
    // the evaluation.
    ASSERT_EQ(ev->idle_tasks, 0);
    close_task();
    eval_test::captured_stream err(ev, true);
    EXPECT_THROW(recovering([&] { eval(idle_expression("1 + 2"), ev); }), s_restart_exception);
    EXPECT_NE(err.text().find("outside the S evaluator"), std::string::npos) << err.text();
    open_task();
}

// While the session has the error action on, an error hands the report
// (without its newline) and the code to the library's doErrorAction, which
// prints it or not; off, or with no doErrorAction, the report is printed as
// it is.  An error inside the action is one during the wrap-up.
TEST_F(SessionServices, TheErrorActionTakesTheReport) {
    scoped_value<bool> on(eval_st().error_action_on, true);
    eval_test::captured_stream err(ev, true);
    size_t seen = 0;
    auto reports = [&] {  // what the error stream took since the last look
        std::string all = err.text();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    };
    // Each text is a task of its own: the action is defined with the error.
    const char *const recording = "doErrorAction <- function(message, action) { note(message); note(\"/\"); note(action) }; ";
    EXPECT_EQ(run(std::string(recording) + "f <- function(x) stop(\"quiet\"); f(2)"), "ERROR: quiet");
    EXPECT_EQ(eval_test::notes(), "Problem in f(2): quiet/1000");
    EXPECT_EQ(reports(), "") << "the action prints the report itself";
    EXPECT_EQ(run("doErrorAction <- function(message, action) stop(\"in the action\"); stop(\"outer\")"),
              "ERROR: in the action");
    EXPECT_EQ(reports(), "Problem: outer\n\nError during wrapup: in the action\n");
    EXPECT_EQ(error_nesting(), 0);
    EXPECT_EQ(run("stop(\"shown\")"), "ERROR: shown");
    EXPECT_EQ(reports(), "Problem: shown\n") << "without an action the report is printed";
    eval_st().error_action_on = false;
    eval_test::notes().clear();
    EXPECT_EQ(run(std::string(recording) + "stop(\"off\")"), "ERROR: off");
    EXPECT_EQ(eval_test::notes(), "");
    EXPECT_EQ(reports(), "Problem: off\n");
}

// The log lines of errors and warnings are the evaluator's own: written
// without the session, the call as the report names it.
TEST_F(SessionServices, ErrorsAndWarningsGoToTheLogWithoutTheSession) {
    char path[] = "/tmp/kelb-eval-log-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        saved_env logfile("S_LOGFILE");
        setenv("S_LOGFILE", path, 1);
        eval_test::captured_stream err(ev, true);
        EXPECT_EQ(run("g <- function(a) { warning(\"slow\"); a }; g(1)"), "1");
        EXPECT_EQ(run("f <- function(x) stop(\"oops\"); f(2)"), "ERROR: oops");
    }
    std::stringstream log;
    log << std::ifstream(path).rdbuf();
    unlink(path);
    EXPECT_EQ(log.str(), "Warning: slow in g(1)\n"
                         "  Error: Problem in f(2): oops\n");
}

}  // namespace
