// The evaluator with and without the session's services: the timer poll
// runs only while a timer is set, a task is opened around an evaluation
// asked of an idle evaluator, and with the table empty the evaluator still
// evaluates on its fallbacks.
#include "eval_support.h"

#include "../support/saved_env.h"

#include "core/scoped_value.h"
#include "core/upcalls.h"
#include "eval/eval_state.h"
#include "eval/session_services.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using eval_test::EvalTest;

class SessionServices : public EvalTest {
  public:
    // The fakes of the session's task open and close as the fixture does.
    using EvalTest::close_task;
    using EvalTest::open_task;

  protected:
    void SetUp() override {
        EvalTest::SetUp();
        saved = upcalls();
        saved_waiting = eval_st().monitors_waiting;
        polls = opens = closes = 0;
    }
    void TearDown() override {
        upcalls() = saved;
        eval_st().monitors_waiting = saved_waiting;
        EvalTest::TearDown();
    }
    // An expression parsed while no task is open.
    s_object *idle_expression(const char *text) { return parse_text(text, ev)->value.tree[0]; }
    static int polls, opens, closes;
    s_upcalls saved{};
    bool saved_waiting = false;
};
int SessionServices::polls, SessionServices::opens, SessionServices::closes;

const char *const fib = "fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2); fib(10)";

TEST_F(SessionServices, TimersArePolledOnlyWhileOneIsSet) {
    upcalls().run_due_monitor = [](evaluator_record *) {
        polls++;
        return 0;
    };
    eval_st().monitors_waiting = false;
    EXPECT_EQ(run(fib), "55");
    EXPECT_EQ(polls, 0);
    // A set timer is polled as frames are entered, and the frameless road
    // (which enters none) is not taken while one waits.
    eval_st().monitors_waiting = true;
    EXPECT_EQ(run(fib), "55");
    EXPECT_GE(polls, 177);  // fib(10) makes 177 calls
}

TEST_F(SessionServices, AnIdleEvaluatorEvaluatesInATaskOfTheSession) {
    static SessionServices *self;
    self = this;
    upcalls().open_task = [](evaluator_record *) {
        opens++;
        self->open_task();
    };
    upcalls().close_task = [](long, evaluator_record *e) {
        closes++;
        e->running = 0;
        e->cur_frame = 0;
    };
    close_task();
    s_object *v = eval(idle_expression("1.5 + 2"), ev);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ev->running, 0);
    // The value outlives the task's storage.
    EXPECT_EQ(eval_test::show(v), "3.5");
    open_task();
}

TEST_F(SessionServices, WithoutTheSessionTheFallbacksHold) {
    upcalls().open_task = nullptr;
    upcalls().close_task = nullptr;
    upcalls().run_due_monitor = nullptr;
    eval_st().monitors_waiting = true;  // a timer, but no loop to run it
    EXPECT_EQ(run(fib), "55");
    EXPECT_EQ(run("f <- function() { restart(); k <- count(); if (k < 2) stop(\"again\"); k }; f()"), "2");
    // No task can be opened: an idle evaluator refuses the evaluation.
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
