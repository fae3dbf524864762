// Top-level tasks and the event loop's pieces: task values, failures and
// the errors-in-a-row limit, the auto-print decision, the event timeout,
// sleeping and the order of monitors.
#include "engine_fixture.h"
#include "eval/eval.h"
#include "session/events.h"
#include "session/session_end.h"
#include "session/task.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "language/language.h"
#include "core/core.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>

namespace {

class SessionTask : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_row = ev->errors_in_a_row;
        ev->errors_in_a_row = 20;
        ev->quit_flag = 0;
    }
    void TearDown() override {
        ev->errors_in_a_row = saved_row;
        ev->quit_flag = 0;
        EngineTest::TearDown();
    }
    s_object *number(double v) {
        s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
        x->value.Double[0] = v;
        return x;
    }
    s_object *unknown_name() { return make_name("no.such.object.anywhere", ev); }
    // do_task with standard error captured.
    long quiet_task(s_object *x) {
        testing::internal::CaptureStderr();
        long r = do_task(x, ev);
        S_newio_fflush(S_newio_stderr);
        last_err = testing::internal::GetCapturedStderr();
        return r;
    }
    long saved_row = 20;
    std::string last_err;
};

TEST_F(SessionTask, ValueIsKeptAndCounted) {
    long before = S_get_top_level_counter();
    ASSERT_EQ(quiet_task(number(3.5)), 0);
    EXPECT_EQ(S_get_top_level_counter(), before + 1);
    ASSERT_NE(ev->last_value, nullptr);
    ASSERT_EQ(ev->last_value->mode, S_MODE_DOUBLE);
    EXPECT_EQ(ev->last_value->value.Double[0], 3.5);
    EXPECT_EQ(ev->running, 0);
    EXPECT_EQ(ev->cur_frame, 0);

    EXPECT_EQ(do_task_savewarns(number(1), ev), 0);
    EXPECT_EQ(S_get_top_level_counter(), before + 1);
    EXPECT_EQ(S_increment_top_level_counter(), before + 2);

    ASSERT_EQ(quiet_task(blt_in_NULL), 0);
    EXPECT_EQ(ev->last_value, S_void);
}

// An evaluation asked of the idle evaluator (by a layer below, between
// tasks) runs in a task of its own: the session's record allows it, the
// value is kept past the task, and the evaluator is idle again after it.
TEST_F(SessionTask, AnIdleEvaluationRunsInATaskOfItsOwn) {
    ASSERT_EQ(ev->running, 0);
    EXPECT_EQ(ev->idle_tasks, 1);
    s_object *e = parse_text("{ idle.local <- 3.5; idle.local }", ev);
    s_object *v = eval(e->value.tree[0], ev);
    EXPECT_EQ(ev->running, 0);
    EXPECT_EQ(ev->cur_frame, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->mode, S_MODE_DOUBLE);
    EXPECT_EQ(v->value.Double[0], 3.5);
    ASSERT_EQ(quiet_task(number(1)), 0) << "the next task opens as usual";
    EXPECT_EQ(ev->running, 0);
}

TEST_F(SessionTask, FailureIsCountedAndSuccessResets) {
    long code = quiet_task(unknown_name());
    EXPECT_NE(code, 0);
    EXPECT_NE(last_err.find("Object \"no.such.object.anywhere\" not found"), std::string::npos) << last_err;
    EXPECT_EQ(ev->errors_in_a_row, 19);
    EXPECT_EQ(ev->running, 0);
    quiet_task(unknown_name());
    EXPECT_EQ(ev->errors_in_a_row, 18);
    EXPECT_EQ(quiet_task(number(1)), 0);
    EXPECT_EQ(ev->errors_in_a_row, 20);
}

TEST_F(SessionTask, TwentySecondFailureInARowEndsTheSession) {
    EXPECT_EXIT(
        {
            for (int i = 0; i < 21; i++) do_task(unknown_name(), ev);
            if (ev->errors_in_a_row != -1) std::_Exit(3);
            do_task(unknown_name(), ev);
            std::_Exit(4);
        },
        testing::ExitedWithCode(1), "Terminating S Session: Too many errors in a row");
}

namespace {
s_object *grow_too_far(s_object *, s_object *, evaluator_record *) { throw std::bad_alloc(); }

// A clean-up that swallows whatever comes up through it, the end of the
// session among it.
s_object *swallow_the_end(s_object *, s_object *, evaluator_record *) {
    try {
        S_terminate("asked for in a clean-up");
    } catch (...) {
    }
    return blt_in_NULL;
}

// A clean-up that asks for the end while another exception unwinds.
s_object *end_while_unwinding(s_object *, s_object *, evaluator_record *) {
    struct guard {
        ~guard() { S_terminate("asked for while unwinding"); }
    };
    guard g;
    throw std::bad_alloc();
}
}  // namespace

// An end of the session asked for inside a task ends the session at the
// task, with the status of a termination: also when a clean-up on the way
// swallowed what came up, and when it was asked for while another exception
// unwound (then nothing is thrown: the process ends at once, not through an
// abort).
TEST_F(SessionTask, AnEndAskedForInsideATaskEndsTheSession) {
    struct routine_case {
        const char *name;
        s_object *(*routine)(s_object *, s_object *, evaluator_record *);
        const char *seen;
    };
    const routine_case cases[] = {
        {"kelb_test_swallow_the_end", swallow_the_end, "asked for in a clean-up"},
        {"kelb_test_end_while_unwinding", end_while_unwinding, "asked for while unwinding"},
    };
    for (const routine_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                s_register_routine(c.name, reinterpret_cast<void *>(c.routine));
                std::string text = std::string(".Internal(end(), \"") + c.name + "\", T, 0)";
                do_task(parse_text(text.c_str(), ev), ev);
                std::_Exit(4);
            },
            testing::ExitedWithCode(1), c.seen);
    }
}

TEST_F(SessionTask, ContainerExhaustionFailsTheTaskOnly) {
    s_register_routine("kelb_test_grow_too_far", reinterpret_cast<void *>(&grow_too_far));
    s_object *x = parse_text(".Internal(grow(), \"kelb_test_grow_too_far\", T, 0)", ev);
    EXPECT_NE(quiet_task(x), 0);
    s_register_routine("kelb_test_grow_too_far", nullptr);
    EXPECT_NE(last_err.find("Unable to obtain requested dynamic memory"), std::string::npos) << last_err;
    EXPECT_EQ(ev->running, 0);
    EXPECT_EQ(ev->errors_in_a_row, 19);
    EXPECT_EQ(quiet_task(number(1)), 0) << "the session goes on";
}

namespace {
// The task a routine runs inside the running one, and what it saw.
struct inner_run {
    const char *text = nullptr;
    bool savewarns = false;
    long frame_before = -1, frame_after = -1, counter_delta = -1;
    int visible_after = -1;
} inner;

s_object *run_inner(s_object *, s_object *, evaluator_record *ev) {
    s_object *task = parse_text(inner.text, ev);
    inner.frame_before = ev->cur_frame;
    long counter = S_get_top_level_counter();
    ev->visible = 0;
    inner.savewarns ? do_task_savewarns(task, ev) : do_task(task, ev);
    inner.counter_delta = S_get_top_level_counter() - counter;
    inner.frame_after = ev->cur_frame;
    inner.visible_after = ev->visible;
    return blt_in_NULL;
}
}  // namespace

// A task run while another runs is counted (unless it keeps its warnings),
// leaves the frame and the visibility of the running one as they were, and
// the running task goes on to its own value; an error in it fails the task
// around it.
TEST_F(SessionTask, ATaskInsideTheRunningOne) {
    s_register_routine("kelb_test_run_inner", reinterpret_cast<void *>(&run_inner));
    const char *outer = "{ f <- function() { .Internal(inner(), \"kelb_test_run_inner\", T, 0); "
                        "inner.after <<- \"yes\"; \"outer\" }; f() }";
    struct row {
        const char *text;
        bool savewarns;
        bool fails;
        long counted;
    } rows[] = {
        {"\"inner\"", false, false, 1},
        {"\"inner\"", true, false, 0},
        {"inner.x <- 1", false, false, 1},
        {"no.such.object.anywhere", false, true, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        inner = inner_run{r.text, r.savewarns};
        ASSERT_EQ(quiet_task(parse_text("inner.after <- \"no\"", ev)), 0);
        long code = quiet_task(parse_text(outer, ev));
        EXPECT_EQ(ev->running, 0);
        ASSERT_EQ(quiet_task(make_name("inner.after", ev)), 0);
        ASSERT_EQ(ev->last_value->mode, S_MODE_CHAR);
        std::string after = ev->last_value->value.String[0];
        if (r.fails) {
            EXPECT_NE(code, 0);
            EXPECT_EQ(after, "no");
            EXPECT_EQ(inner.frame_after, -1) << "the error unwinds through the running task";
            continue;
        }
        EXPECT_EQ(code, 0) << last_err;
        EXPECT_EQ(after, "yes");
        EXPECT_EQ(inner.counter_delta, r.counted);
        EXPECT_EQ(inner.frame_after, inner.frame_before);
        EXPECT_GT(inner.frame_before, 1);
        EXPECT_EQ(inner.visible_after, 0);
        EXPECT_EQ(ev->errors_in_a_row, 20);
    }
    s_register_routine("kelb_test_run_inner", nullptr);
}

TEST_F(SessionTask, QuitValueSetsTheQuitFlag) {
    s_object *quit = alcvec(TOK_QUIT, 0, ev);
    ASSERT_EQ(quiet_task(quit), 0);
    EXPECT_EQ(ev->quit_flag, 1);
}

TEST_F(SessionTask, ExpressionObjectsKeepTheirLastValue) {
    s_object *x = alcvec(TOK_EXPRESSION, 2, ev);
    x->value.tree[0] = number(1);
    x->value.tree[1] = number(2);
    ASSERT_EQ(quiet_task(x), 0);
    ASSERT_NE(ev->last_value, nullptr);
    EXPECT_EQ(ev->last_value->value.Double[0], 2);
}

TEST_F(SessionTask, ShowDecisionForQueries) {
    struct row {
        long mode;
        int shown;
    } rows[] = {{TOK_EQ_ASSIGN, 0}, {TOK_ASSIGN, 0},  {TOK_REPEAT, 0}, {TOK_WHILE, 0},  {TOK_FOR, 0},
                {TOK_MISSING, 0},   {TOK_QUIT, 0},    {TOK_SUPER_ASSIGN, 0},            {TOK_RIGHT_ASSIGN, 2},
                {TOK_NAME, 1},      {TOK_CALL, 2},    {S_MODE_DOUBLE, 2}};
    for (const row &r : rows)
        EXPECT_EQ(DoLastValueAndShouldShow(3, r.mode, number(1), ev), r.shown) << r.mode;
    EXPECT_EQ(DoLastValueAndShouldShow(3, TOK_CALL, S_void, ev), 0);
    EXPECT_EQ(DoLastValueAndShouldShow(3, TOK_CALL, alcvec(TOK_QUIT, 0, ev), ev), 0);
    EXPECT_EQ(S_ShouldAutoPrint(number(1), number(2)), blt_in_TRUE);
    s_object *assignment = alcvec(TOK_ASSIGN, 2, ev);
    assignment->value.tree[0] = make_name("a", ev);
    assignment->value.tree[1] = number(2);
    EXPECT_EQ(S_ShouldAutoPrint(assignment, number(2)), blt_in_FALSE);
}

// ---- the event loop's pieces ---------------------------------------------------------------

class SessionEvents : public kelb_test::EngineTest {
  protected:
    s_object *numbers(std::initializer_list<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        long i = 0;
        for (double d : v) x->value.Double[i++] = d;
        return x;
    }
    std::string error_of(s_object *x) {
        try {
            testing::internal::CaptureStderr();
            recovering([&] { s_c_sleep(x); });
            testing::internal::GetCapturedStderr();
            return "";
        } catch (const s_restart_exception &) {
            testing::internal::GetCapturedStderr();
            return ev->message_buf ? ev->message_buf : "";
        }
    }
};

TEST_F(SessionEvents, TimeoutIsSetInMicrosecondsAndReadInSeconds) {
    double t = 500000;
    set_event_timeout(&t, ev);
    EXPECT_DOUBLE_EQ(t, 0.001);
    t = 1000;
    set_event_timeout(&t, ev);
    EXPECT_DOUBLE_EQ(t, 0.5);
    double bad = -1;
    testing::internal::CaptureStderr();
    EXPECT_THROW(recovering([&] { set_event_timeout(&bad, ev); }), s_restart_exception);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string(ev->message_buf).find("event timeout negative (-1)"), std::string::npos);
}

TEST_F(SessionEvents, SleepArguments) {
    EXPECT_NE(error_of(numbers({1, 2, 3})).find(
                  "should give 1 number (seconds), or 2 (seconds, microseconds): got 3"),
              std::string::npos);
    EXPECT_NE(error_of(numbers({NAN})).find("missing values not allowed"), std::string::npos);
    EXPECT_NE(error_of(numbers({-1})).find("negative values not allowed"), std::string::npos);
    EXPECT_EQ(s_c_sleep(numbers({0, 2000})), blt_in_TRUE);
}

TEST_F(SessionEvents, MonitorsInDueOrderAndDropped) {
    // Standard input stays a reader, so that dropping every monitor leaves an event.
    ASSERT_NE(ev->stdin_connection, nullptr);
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);
    EXPECT_EQ(reader_count(), 1);
    s_object *f = alcvec(S_MODE_CHAR, 1, ev);
    f->value.String[0] = make_name("tick", ev)->value.Char;
    long before = monitor_count();
    s_object *a = s_set_monitor(numbers({100}), f, blt_in_NULL);
    s_object *b = s_set_monitor(numbers({100}), f, blt_in_NULL);
    s_object *c = s_set_monitor(numbers({50}), f, blt_in_NULL);
    EXPECT_EQ(monitor_count(), before + 3);
    EXPECT_LT(a->value.Long[0], b->value.Long[0]);
    EXPECT_EQ(s_drop_monitor(b), blt_in_TRUE);
    EXPECT_EQ(s_drop_monitor(b), blt_in_FALSE);
    (void)c;
    s_object *all = s_drop_monitor(numbers({0}));
    ASSERT_EQ(all->mode, S_MODE_INT);
    EXPECT_EQ(all->value.Long[0], before + 2);
    EXPECT_EQ(monitor_count(), 0);
    testing::internal::CaptureStderr();
    EXPECT_THROW(recovering([&] { s_reset_monitor(numbers({1})); }), s_restart_exception);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string(ev->message_buf).find("No valid monitor to reset"), std::string::npos);
    alloc_readersCleanup();
}

// A due monitor runs as a task of its own once and is then gone: the end of
// its task clears the running monitor, which must not keep it due.
TEST_F(SessionEvents, ADueMonitorRunsOnceAndIsRemoved) {
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);
    s_object *f = alcvec(S_MODE_CHAR, 1, ev);
    f->value.String[0] = make_name("undefined.monitor.function", ev)->value.Char;
    s_set_monitor(numbers({0}), f, blt_in_NULL);
    ASSERT_EQ(monitor_count(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(check_monitor(ev), 1);
    EXPECT_EQ(check_monitor(ev), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(monitor_count(), 0);
    EXPECT_NE(said.find("undefined.monitor.function"), std::string::npos) << said;
    alloc_readersCleanup();
}

namespace {
// A monitor's run that resets the monitor the first time, and its end.
int monitor_runs = 0, end_seen_at = -1;
s_object *count_and_reset(s_object *, s_object *, evaluator_record *ev) {
    if (++monitor_runs < 2) {
        s_object *now = alcvec(S_MODE_DOUBLE, 1, ev);
        now->value.Double[0] = 0;
        s_reset_monitor(now);
    }
    return blt_in_NULL;
}
s_object *note_the_end(s_object *, s_object *, evaluator_record *) {
    end_seen_at = monitor_runs;
    return blt_in_NULL;
}
}  // namespace

// Between tasks too a monitor that resets itself stays, and its end
// expression runs, as a task of its own, only after the run that leaves it
// removed; each run is a task of the loop.
TEST_F(SessionEvents, BetweenTasksAMonitorsEndFollowsItsLastRun) {
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);
    s_register_routine("kelb_test_count_and_reset", reinterpret_cast<void *>(&count_and_reset));
    s_register_routine("kelb_test_note_the_end", reinterpret_cast<void *>(&note_the_end));
    ASSERT_EQ(do_task(parse_text("between.monitor <- function() .Internal(run(), \"kelb_test_count_and_reset\", T, 0)",
                                 ev),
                      ev),
              0);
    monitor_runs = 0;
    end_seen_at = -1;
    long before = monitor_count();
    s_object *f = alcvec(S_MODE_CHAR, 1, ev);
    f->value.String[0] = make_name("between.monitor", ev)->value.Char;
    s_set_monitor(numbers({0}), f, parse_text(".Internal(end(), \"kelb_test_note_the_end\", T, 0)", ev));
    struct step {
        long count;  // monitors left after the run
        int end_seen_at;
        long tasks;  // the call, and the end when it ran
    } steps[] = {{before + 1, -1, 1}, {before, 2, 2}};
    for (const step &s : steps) {
        long counter = S_get_top_level_counter();
        EXPECT_EQ(check_monitor(ev), 1);
        EXPECT_EQ(monitor_count(), s.count);
        EXPECT_EQ(end_seen_at, s.end_seen_at);
        EXPECT_EQ(S_get_top_level_counter() - counter, s.tasks);
        EXPECT_EQ(ev->running, 0);
    }
    EXPECT_EQ(monitor_runs, 2);
    EXPECT_EQ(check_monitor(ev), 0);
    s_register_routine("kelb_test_count_and_reset", nullptr);
    s_register_routine("kelb_test_note_the_end", nullptr);
    alloc_readersCleanup();
}

// A monitor that falls due while a task runs runs inside it, as a task of
// its own at the next function call, with its end expression after it; the
// running task then goes on to its own value, and the monitor is gone.
TEST_F(SessionEvents, AMonitorDueInsideATaskRunsThereAndTheTaskGoesOn) {
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);
    ASSERT_EQ(do_task(parse_text("{ inner.monitor <- function() inner.ran <<- \"ran\"; "
                                 "step <- function() \"stepped\" }",
                                 ev),
                      ev),
              0);
    long before = monitor_count();
    s_object *f = alcvec(S_MODE_CHAR, 1, ev);
    f->value.String[0] = make_name("inner.monitor", ev)->value.Char;
    s_set_monitor(numbers({0}), f, parse_text("inner.end <- \"ended\"", ev));
    ASSERT_EQ(monitor_count(), before + 1);
    auto text_of = [&](s_object *x) {
        return x && x->mode == S_MODE_CHAR && x->length == 1 ? std::string(x->value.String[0]) : "<not a string>";
    };
    ASSERT_EQ(do_task(parse_text("step()", ev), ev), 0);
    EXPECT_EQ(text_of(ev->last_value), "stepped") << "the task's own value";
    for (auto [name, want] : {std::pair{"inner.ran", "ran"}, {"inner.end", "ended"}}) {
        ASSERT_EQ(do_task(make_name(name, ev), ev), 0) << name;
        EXPECT_EQ(text_of(ev->last_value), want) << name;
    }
    EXPECT_EQ(monitor_count(), before);
    EXPECT_EQ(check_monitor(ev), 0) << "run once";
    alloc_readersCleanup();
}

TEST_F(SessionEvents, LastEventGoneEndsTheSession) {
    EXPECT_EXIT(
        {
            // The termination comes up as the evaluator's points take it.
            recovering([&] {
                set_reader(nullptr, nullptr, nullptr, nullptr, ev);
                drop_reader(-1, ev);
            });
            std::_Exit(4);
        },
        testing::ExitedWithCode(1), "Terminating S Session: No more possible events");
}

}  // namespace
