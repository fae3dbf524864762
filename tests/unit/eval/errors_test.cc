// Errors and error recovery: the report forms, unwinding through hand-made
// frames with their exit actions, restart frames, nesting limits and the
// error buffers.
#include "../io/capture.h"

#include "core/core.h"
#include "eval_layer.h"
#include "eval/assign.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_state.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using io_test::capture_stream;
using io_test::hand_frames;

namespace {

// Puts the evaluator's options back as they were, whatever a test set.
struct options_guard {
    explicit options_guard(evaluator_record *e) : ev(e), saved(*e->options) {}
    // The record is written back through ev->options, so the evaluator must still be alive when
    // the guard goes.
    ~options_guard() { *ev->options = saved; }
    // A copied guard would write its saved options back a second time, possibly over changes made
    // after the first.
    options_guard(const options_guard &) = delete;
    options_guard &operator=(const options_guard &) = delete;
    evaluator_record *ev;
    options_record saved;
};

// Fixture that sends the evaluator's error stream to err and starts each test with the check and
// warn options at 0, no stop code, no subroutine name and no warnings. What a test changes in the
// hooks, the options and the error stream is put back in TearDown.
class ErrorsTest : public eval_test::EvalLayerTest {
  protected:
    void SetUp() override {
        EvalLayerTest::SetUp();
        // The snapshot must come before check and warn are set below, or their zeros would be
        // saved as the values to restore.
        options.emplace(ev);
        saved_hooks = upcalls();
        saved_err = ev->stderr_stream;
        ev->stderr_stream = err.stream;
        ev->options->check = 0;
        ev->options->warn = 0;
        stop_code = 0;
        subroutine_name() = nullptr;
        clear_warnings(ev);
    }
    void TearDown() override {
        upcalls() = saved_hooks;
        ev->stderr_stream = saved_err;
        stop_code = 0;
        subroutine_name() = nullptr;
        audit_stream = nullptr;
        clear_warnings(ev);
        // The options go back while the evaluator still stands, hence before the base class takes
        // its own set-up down.
        options.reset();
        EvalLayerTest::TearDown();
    }
    // Raises and returns the restart exception, the raised error recovered
    // from as a frame's restart point recovers from it.
    template <typename F>
    s_restart_exception raise(F f) {
        try {
            recovering(f);
        } catch (const s_restart_exception &e) {
            return e;
        }
        // Reached only when f returns normally. ADD_FAILURE is used because FAIL contains a plain
        // return, which a function with a result can't have. The -1 values then fail the callers'
        // comparisons too, since those expect a target frame of 0 or more.
        ADD_FAILURE() << "no restart exception";
        return {-1, -1};
    }

    // Optional, because the guard needs ev, which is ready only in SetUp, and because TearDown
    // must be able to end it early.
    std::optional<options_guard> options;
    capture_stream err;
    s_upcalls saved_hooks;
    S_newio_stream *saved_err = nullptr;
};

// Exit actions are plain function pointers and can't capture a local, so they write to this global
// log. It outlives a test, so a test that reads it has to clear it first.
std::vector<long> exit_log;
void exit_a(evaluator_record *) { exit_log.push_back(1); }
void exit_b(evaluator_record *) { exit_log.push_back(2); }
void exit_c(evaluator_record *) { exit_log.push_back(3); }

// The first statement of the text, parsed.
s_object *parsed(const char *text, evaluator_record *ev) { return parse_text(text, ev)->value.tree[0]; }

}  // namespace

TEST_F(ErrorsTest, ReportAtFrameOneIsProblemAndMessage) {
    hand_frames frames(ev, 1);
    auto e = raise([&] { s_error(ev, "bad %s", "thing"); });
    // With no restart frame set, the unwinding goes past the last frame and the target is 0.
    EXPECT_EQ(e.target_frame, 0);
    EXPECT_EQ(e.code, 1000);
    EXPECT_EQ(err.take(), "Problem: bad thing\n");
    EXPECT_STREQ(ev->message_buf, "Problem: bad thing\n");
    EXPECT_EQ(error_nesting(), 0);
    EXPECT_EQ(ev->cur_frame, 1);
}

TEST_F(ErrorsTest, ReportNamesTheFunctionTheCallAndTheSubroutine) {
    s_object *call = parsed("f(1)", ev);
    {
        // Names are given from frame 1 upwards: the empty one belongs to frame 1, and "f" to frame
        // 2, whose name the report uses.
        hand_frames frames(ev, 2, {"", "f"});
        raise([&] { s_error_call(call, ev, "oops"); });
        EXPECT_EQ(err.take(), "Problem in f: oops: f(1)\n");
    }
    {
        // The caller's own frame ("stop") gives way to its parent's name.
        hand_frames frames(ev, 3, {"", "top", "stop"});
        raise([&] { s_error(ev, "halt"); });
        EXPECT_EQ(err.take(), "Problem in top: halt\n");
    }
    {
        hand_frames frames(ev, 2, {"", "g"});
        subroutine_name() = "dqrdc2";
        raise([&] { s_error(ev, "singular"); });
        EXPECT_EQ(err.take(), "Problem in g: singular, while calling subroutine dqrdc2\n");
    }
}

// The guards an error passes on its way to the recovery give back the
// routine's name and the allocation frame; the report names those the
// error was raised under.
TEST_F(ErrorsTest, ARaisedErrorIsReportedAsItWasRaised) {
    hand_frames frames(ev, 3, {"", "g", "h"});
    raise([&] {
        struct routine_guard {
            ~routine_guard() { subroutine_name() = nullptr; }
        } naming;
        // With the allocation frame at 2 the report names g, the function of frame 2, although h
        // is in frame 3. This guard and the one above have both undone their values by the time
        // the exception leaves the lambda, so the expected text can only come from values noted
        // when the error was raised.
        scoped_value<long> frame(ev->alloc_frame, 2);
        subroutine_name() = "dqrdc2";
        s_error(ev, "singular");
    });
    EXPECT_EQ(err.take(), "Problem in g: singular, while calling subroutine dqrdc2\n");
    EXPECT_EQ(subroutine_name(), nullptr);
}

TEST_F(ErrorsTest, LongFunctionNameIsCut) {
    std::string name(100, 'n');
    hand_frames frames(ev, 2, {"", name});
    raise([&] { s_error(ev, "x"); });
    // Page width 80: half of it plus one character, then "..".
    EXPECT_EQ(err.take(), "Problem in " + std::string(41, 'n') + "..: x\n");
}

TEST_F(ErrorsTest, EmptyMessageUnwindsWithoutReport) {
    hand_frames frames(ev, 1);
    capture_stream audit;
    audit_stream = audit.stream;
    // Old text in the buffer must not be taken for the message of this error: an empty message
    // prints nothing on the error stream or the audit stream.
    std::strcpy(ev->message_buf, "old text\n");
    auto e = raise([&] { Recover("", nullptr, ev); });
    EXPECT_EQ(e.target_frame, 0);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(audit.take(), "");
}

TEST_F(ErrorsTest, AuditLineHasTheFirstLineOfTheMessage) {
    hand_frames frames(ev, 1);
    capture_stream audit;
    audit_stream = audit.stream;
    raise([&] { s_error(ev, "first\nsecond"); });
    EXPECT_EQ(audit.take(), "#~error: first\n");
}

TEST_F(ErrorsTest, ExitActionsRunOnceWhileUnwindingThreeFrames) {
    exit_log.clear();
    hand_frames frames(ev, 4, {"", "f", "g", "h"});
    add_exit(exit_a, 2, ev);
    add_exit(exit_b, 3, ev);
    add_exit(exit_c, 4, ev);
    add_exit(exit_c, 4, ev);  // registered twice, runs once
    // has_error takes no frame number and asks about the current frame, so frame 4, which holds
    // exit_c, is made current first.
    ev->cur_frame = 4;
    EXPECT_EQ(has_error(exit_c, ev), 1);
    raise([&] { s_error(ev, "deep"); });
    EXPECT_EQ(exit_log, (std::vector<long>{3, 2, 1})) << "highest frame first";
    EXPECT_EQ(frames_in_use(ev), 0);
    // Nothing is left to run again.
    do_C_stop(2, ev);
    do_C_stop(3, ev);
    EXPECT_EQ(exit_log.size(), 3u);
}

// The unwind actions run on every stop, first added first, and stay for the
// next stop; one added twice runs once.
TEST_F(ErrorsTest, UnwindActionsRunOnEveryStop) {
    // The unwind actions belong to the core state and not to a frame, so popping frames doesn't
    // remove them. The list is copied here and put back below, or later tests would log these
    // actions as well.
    std::vector<s_exit_action> saved = core_st().unwind_actions;
    exit_log.clear();
    add_unwind_action(exit_b, ev);
    add_unwind_action(exit_a, ev);
    add_unwind_action(exit_b, ev);
    hand_frames frames(ev, 2, {"", "f"});
    raise([&] { s_error(ev, "first"); });
    raise([&] { s_error(ev, "second"); });
    core_st().unwind_actions = saved;
    // Each of the two stops logs 2 and then 1: exit_b was added first, and its second registration
    // adds nothing.
    EXPECT_EQ(exit_log, (std::vector<long>{2, 1, 2, 1}));
}

TEST_F(ErrorsTest, ExitActionsOfAFrameRunLastFirst) {
    exit_log.clear();
    hand_frames frames(ev, 2);
    // add_error takes no frame number. The three actions go to the current frame, and stopping
    // frame 2 runs them.
    add_error(exit_a, ev);
    add_error(exit_b, ev);
    add_error(exit_c, ev);
    del_error(exit_b, ev);
    do_C_stop(2, ev);
    // With exit_b deleted from the middle, last first gives exit_c and then exit_a, so 3, 1.
    EXPECT_EQ(exit_log, (std::vector<long>{3, 1}));
}

TEST_F(ErrorsTest, DeletingAnUnregisteredActionWarns) {
    ev->options->warn = 1;
    hand_frames frames(ev, 1);
    add_error(exit_a, ev);
    del_error(exit_b, ev);
    give_queued_warnings(ev);  // as the evaluator does when a built-in returns
    EXPECT_EQ(err.take(), "Warning: C error code to be deleted wasn't set\n");
    // The failed deletion must leave the action that was registered in place.
    EXPECT_EQ(has_error(exit_a, ev), 1);
    // Runs the remaining exit_a so that it isn't left registered. This puts a 1 in the shared log,
    // one reason why the tests that read the log clear it first.
    do_C_stop(1, ev);
}

TEST_F(ErrorsTest, ExitActionFrameMustExist) {
    hand_frames frames(ev, 2);
    // Only frames 1 and 2 exist, so 5 is out of range. The valid range in the message follows the
    // number of frames in use.
    raise([&] { add_exit(exit_a, 5, ev); });
    EXPECT_EQ(err.take(),
              "Problem: internal error: trying to set internal exit action in frame 5, must be "
              "between 1 and 2\n");
}

TEST_F(ErrorsTest, RestartFrameStopsTheUnwinding) {
    exit_log.clear();
    hand_frames frames(ev, 4);
    add_exit(exit_a, 2, ev);
    add_exit(exit_b, 3, ev);
    add_exit(exit_c, 4, ev);
    // The unwinding stops at this frame and keeps it. Frames 4 and 3 go and log 3 and 2, while
    // exit_a of frame 2 has to wait for its own stop below.
    ev->restart_frame = 2;
    auto e = raise([&] { s_error(ev, "inner"); });
    EXPECT_EQ(e.target_frame, 2);
    EXPECT_EQ(exit_log, (std::vector<long>{3, 2}));
    EXPECT_EQ(frames_in_use(ev), 2);
    EXPECT_EQ(error_nesting(), 0);
    // A restart frame serves one error: it is back at 0 afterwards, so a second error would not
    // stop there unless it was set again.
    EXPECT_EQ(ev->restart_frame, 0);
    do_C_stop(2, ev);
    EXPECT_EQ(exit_log, (std::vector<long>{3, 2, 1}));
}

// An error caught by a restart frame keeps the task's pending assignments
// while the switch asks for it; without a restart frame they are dropped.
TEST_F(ErrorsTest, ARestartFrameKeepsThePendingAssignments) {
    init_assign(ev);
    struct row {
        int fix;             // the switch
        long restart_frame;  // 0: none
        long pending_after;
    } rows[] = {{1, 2, 1}, {0, 2, 0}, {1, 0, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "switch " << r.fix << ", restart frame " << r.restart_frame);
        scoped_value<int> fix(eval_st().fix_bug18805, r.fix);
        // The pending assignment is put straight into the table, with the object's address as its
        // value, so no S code has to run for it.
        name_enter(make_name("pending.one", ev), ev->perm_assign_table, -1, reinterpret_cast<long>(blt_in_TRUE), ev);
        ASSERT_EQ(ev->perm_assign_table->count, 1);
        {
            // The inner block ends the hand-made frames before the table is looked at. The count
            // then shows what the error did to the table.
            hand_frames frames(ev, 3);
            ev->restart_frame = r.restart_frame;
            raise([&] { s_error(ev, "inner"); });
        }
        EXPECT_EQ(ev->perm_assign_table->count, r.pending_after);
        // The first row keeps its entry, so the table is emptied here. Otherwise the next row
        // would not start from the single entry its assertion requires.
        name_table_clear(ev->perm_assign_table);
    }
}

TEST_F(ErrorsTest, IdleErrorIsReportedAndStillUnwinds) {
    hand_frames frames(ev, 1);
    ev->running = 0;
    raise([&] { s_error(ev, "no task"); });
    EXPECT_EQ(err.take(), "Problem: no task\n");
}

TEST_F(ErrorsTest, CheckOptionIsTurnedOffByAnError) {
    hand_frames frames(ev, 1);
    ev->options->check = 1;
    raise([&] { s_error(ev, "checked"); });
    // The suffix tells the user about the side effect: the error itself sets the option from 1 to
    // 0.
    EXPECT_EQ(err.take(), "Problem: checked (check option turned off)\n");
    EXPECT_EQ(ev->options->check, 0);
}

namespace {
// Write function for an audit stream that raises an error whenever it is given bytes. Calls
// without data pass through quietly. It has no evaluator parameter and therefore uses the global
// one.
long raise_in_audit(S_newio_stream *, const char *bytes, long n) {
    if (bytes && n > 0) s_error(S_evaluator, "audit write failed");
    return n;
}
}  // namespace

// The first error writes its audit line, the write raises another error, that one writes an audit
// line too, and so on until the nesting limit ends the process. EXPECT_EXIT runs the block in a
// child process, so neither the exit nor the replaced audit stream reaches the other tests.
TEST_F(ErrorsTest, MoreThanThreeNestedErrorsEndTheSession) {
    EXPECT_EXIT(
        {
            hand_frames frames(ev, 1);
            S_newio_stream *audit = S_newio_open_from_stdio(std::fopen("/dev/null", "w"),
                                                            raise_in_audit, nullptr, nullptr);
            audit_stream = audit;
            recovering([&] { s_error(ev, "first"); });
        },
        ::testing::ExitedWithCode(1), "Terminating S Session: Infinite loop in error");
}

TEST_F(ErrorsTest, ErrorBufferGrowsAndHoldsTheWholeText) {
    std::string long_text(1000, 'e');
    set_error_buf(long_text.c_str(), ev);
    // The buffer must hold the 1000 characters with at least two bytes to spare, one of them for
    // the terminating zero.
    EXPECT_GE(ev->error_buf_length, 1002u);
    EXPECT_EQ(std::string(ev->error_buf), long_text);
    EXPECT_GE(std::strlen(ev->message_buf) + 1, 1u);
    set_error_buf("short", ev);
    // A shorter text after a long one must be terminated anew, or the rest of the old text would
    // follow it.
    EXPECT_STREQ(ev->error_buf, "short");
}

TEST_F(ErrorsTest, SessionCounters) {
    long errors = 0, warnings = 0;
    S_n_problems(&errors, &warnings);
    // The counters run for the whole session, and earlier tests in the same process may have
    // raised errors, so the test compares with the count it finds and not with a fixed number.
    long before = errors;
    EXPECT_EQ(S_incr_n_session_errors(), before + 1);
    capture_stream out;
    S_report_problem_summary(out.stream);
    // Read again after the increment, so that the expected text has the same counts as the
    // summary.
    S_n_problems(&errors, &warnings);
    EXPECT_EQ(out.take(), "There were " + std::to_string(errors) + " errors and " +
                              std::to_string(warnings) + " warnings in this session\n");
}

TEST_F(ErrorsTest, ErrorDuringStartUpEndsTheSession) {
    // The start-up flag is set only in the child process of the exit test and stays unset for the
    // tests that follow. During start-up an error ends the session with its message instead of
    // unwinding to a restart point.
    EXPECT_EXIT(
        {
            set_in_startup(1);
            recovering([&] { s_error(ev, "no home"); });
        },
        ::testing::ExitedWithCode(1), "Terminating S Session: no home");
}

TEST_F(ErrorsTest, LastMessageFromS) {
    hand_frames frames(ev, 1);
    raise([&] { s_error(ev, "remembered"); });
    err.take();
    // A logical TRUE built by hand on the stack. It points to the local variable one and so is
    // valid only within this test.
    s_object yes{};
    int32_t one = 1;
    yes.mode = S_MODE_LGL;
    yes.length = 1;
    yes.value.Long = &one;
    // A report counts as new while this is 0. It is then returned without the newline that ends it
    // in message_buf.
    ev->message_consumed = 0;
    s_object *got = s_get_last_message2(nullptr, &yes, &yes);
    EXPECT_STREQ(got->value.String[0], "Problem: remembered");
    ev->message_consumed = 1;
    got = s_get_last_message(nullptr, &yes);
    EXPECT_STREQ(got->value.String[0], "") << "a consumed report is not given again";
    char text[] = "replaced";
    char *texts[] = {text};
    s_object fresh{};
    fresh.mode = S_MODE_CHAR;
    fresh.length = 1;
    fresh.value.String = texts;
    s_get_last_message(&fresh, &yes);
    // The replacement text gets the closing newline that reports in this buffer have.
    EXPECT_STREQ(ev->message_buf, "replaced\n");
    EXPECT_EQ(ev->message_consumed, 0) << "do_stop prints the new text";
}
