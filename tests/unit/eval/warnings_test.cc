// Warnings under the option warn: ignored, queued (at most 50) and printed
// at the end of the task, printed at once, or turned into errors.
#include "../io/capture.h"

#include "core/core.h"
#include "eval_layer.h"
#include "eval/errors.h"
#include "language/language.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using io_test::capture_stream;
using io_test::hand_frames;

namespace {

// Each test begins with warn and check at 0, a session that is not interactive, an empty queue,
// and the evaluator's error stream turned to err, so that err.take() gives exactly what the
// warnings printed. Tests queue with Warning or s_warning and then print with warn_message.
class WarningsTest : public eval_test::EvalLayerTest {
  protected:
    // The hook table and the error stream are saved before anything is changed, because TearDown
    // puts both back; a test may therefore replace a hook without restoring it.
    void SetUp() override {
        EvalLayerTest::SetUp();
        saved_hooks = upcalls();
        saved_err = ev->stderr_stream;
        ev->stderr_stream = err.stream;
        ev->options->warn = 0;
        ev->options->check = 0;
        ev->interactive = 0;
        clear_warnings(ev);
    }
    void TearDown() override {
        upcalls() = saved_hooks;
        ev->stderr_stream = saved_err;
        ev->options->warn = 0;
        ev->interactive = 0;
        // The test that raises the nesting lowers it again itself, but an exception out of Warning
        // would skip that step; this keeps later tests from printing at once what they mean to
        // queue.
        error_nesting() = 0;
        clear_warnings(ev);
        EvalLayerTest::TearDown();
    }
    capture_stream err;
    s_upcalls saved_hooks;
    S_newio_stream *saved_err = nullptr;
};


// What the last filing of the warnings as "last.warning" stored.
std::vector<std::string> filed;
// Stands in for the save_last_warning hook. The message texts are the names of the list's
// elements, and they are copied into strings so that they can be read after the queue has been
// emptied.
void record_filing(evaluator_record *ev) {
    filed.clear();
    s_object *list = warnings_list(ev);
    for (long i = 0; i < list->length; i++) filed.emplace_back(list->value.tree[i]->name);
}

}  // namespace

// The four settings share one queue: the warning queued under 0 is still there under 1 and comes
// out only when warn 2 raises the error.
TEST_F(WarningsTest, TheWarnOptionDecides) {
    hand_frames frames(ev, 1);
    // The counter runs over the whole session, so only its growth is compared.
    long before = session_warnings;

    ev->options->warn = -1;
    Warning("ignored", nullptr, ev);
    EXPECT_EQ(session_warnings, before) << "not even counted";
    EXPECT_EQ(queued_warning_count(ev), 0);

    ev->options->warn = 0;
    Warning("queued", nullptr, ev);
    EXPECT_EQ(queued_warning_count(ev), 1);
    EXPECT_STREQ(queued_warning_message(0, ev), "queued");
    EXPECT_EQ(err.take(), "");

    ev->options->warn = 1;
    Warning("at once", nullptr, ev);
    EXPECT_EQ(err.take(), "Warning: at once\n");
    EXPECT_EQ(queued_warning_count(ev), 1);

    ev->options->warn = 2;
    try {
        Warning("now an error", nullptr, ev);
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
    }
    // The queued warning is printed before the error unwinds.
    EXPECT_EQ(err.take(), "Warning messages:\n  queued\n"
                          "Problem: (warning converted to error) now an error\n");
    // The queued, the immediate and the converted warning are counted; the ignored one is not.
    EXPECT_EQ(session_warnings, before + 3);
}

TEST_F(WarningsTest, WarningInAFunctionNamesIt) {
    ev->options->warn = 1;
    // Names go to the frames from 1 up, so frame 2, the current one, is "fit".
    hand_frames frames(ev, 2, {"", "fit"});
    Warning("slow", nullptr, ev);
    EXPECT_EQ(err.take(), "Warning in fit: slow\n");
}

// A warning raised below the evaluator waits until the evaluator gives it,
// and is then given under the frame, routine and warn option it was raised
// under, whatever they have become meanwhile.
TEST_F(WarningsTest, AWaitingWarningIsGivenAsItWasRaised) {
    hand_frames frames(ev, 3, {"", "fit", "inner"});
    ev->options->warn = 1;
    ev->cur_frame = ev->alloc_frame = 2;
    subroutine_name() = "dqrdc2";
    s_warning(ev, "slow");
    EXPECT_EQ(err.take(), "") << "nothing is given below the evaluator";
    // Routine, option and frame are all changed between raising and giving. Reading any of them
    // late would lose the subroutine, queue the warning instead of printing it, or name "inner".
    subroutine_name() = nullptr;
    ev->options->warn = 0;
    ev->cur_frame = ev->alloc_frame = 3;
    give_queued_warnings(ev);
    EXPECT_EQ(err.take(), "Warning in fit: slow, while calling subroutine dqrdc2\n");
    EXPECT_EQ(subroutine_name(), nullptr);
    EXPECT_EQ(ev->options->warn, 0);
    EXPECT_EQ(queued_warning_count(ev), 0);
    // Under warn >= 2 the warning is the raiser's error at once.
    ev->options->warn = 2;
    EXPECT_THROW(s_warning(ev, "now"), s_raised_error);
}

TEST_F(WarningsTest, TheFiftyFirstQueuedWarningIsDropped) {
    hand_frames frames(ev, 1);
    for (int i = 1; i <= 51; i++) s_warning(ev, "w%d", i);
    give_queued_warnings(ev);  // as the evaluator does when a built-in returns
    EXPECT_EQ(queued_warning_count(ev), 50);
    // Index 49 is the fiftieth message, so the newest warning is dropped and the oldest are kept.
    EXPECT_STREQ(queued_warning_message(49, ev), "w50");
}

TEST_F(WarningsTest, QueuedWarningsPrintAtTheEndOfTheTask) {
    hand_frames frames(ev, 1);
    // A call deparsed on more than one line is named by its first, marked.
    s_object *call = parse_text("g({x; y})", ev)->value.tree[0];
    Warning("first", call, ev);
    Warning("second", nullptr, ev);
    Warning("third", call, ev);
    warn_message(ev);
    EXPECT_EQ(err.take(), "Warning messages:\n"
                          "1: first in: g({ ....\n"
                          "2: second\n"
                          "3: third in: g({ ....\n");
    warn_message(ev);
    EXPECT_EQ(err.take(), "") << "printed once";
    EXPECT_EQ(queued_warning_count(ev), 3) << "kept until the next task";
    s_object *strings = warn_format_strings(warnings_list(ev), ev);  // as filed in last.warning
    ASSERT_EQ(strings->length, 3);
    EXPECT_STREQ(strings->value.String[1], "2: second");
    EXPECT_STREQ(strings->value.String[2], "3: third in: g({ ....");
}

TEST_F(WarningsTest, OneQueuedWarningHasTwoBlanks) {
    hand_frames frames(ev, 1);
    Warning("alone", nullptr, ev);
    warn_message(ev);
    EXPECT_EQ(err.take(), "Warning messages:\n  alone\n");
}

TEST_F(WarningsTest, ManyWarningsInAnInteractiveSessionGiveASummary) {
    hand_frames frames(ev, 1);
    ev->interactive = 1;
    upcalls().save_last_warning = record_filing;
    // The vector outlives a single test, so it is emptied before the hook can fill it.
    filed.clear();
    for (int i = 0; i < 7; i++) s_warning(ev, "again %d", i + 1);
    give_queued_warnings(ev);
    warn_message(ev);
    EXPECT_EQ(err.take(), "There were 7 warnings (use warnings() to see them)\n");
    EXPECT_EQ(queued_warning_count(ev), 0) << "filed as last.warning";
    ASSERT_EQ(filed.size(), 7u) << "the list filed holds every warning";
    EXPECT_EQ(filed[0], "again 1");
    EXPECT_EQ(filed[6], "again 7");
    char title[100];
    EXPECT_EQ(warn_title(6, 0, title, sizeof title), 0);
    ev->interactive = 0;
    // The arguments are the same as before; only the interactive flag changes the answer from no
    // title to a title.
    EXPECT_EQ(warn_title(6, 0, title, sizeof title), 1);
    EXPECT_STREQ(title, "Warning messages:\n");
}

TEST_F(WarningsTest, WarningWhileAnErrorIsHandledPrintsAtOnce) {
    hand_frames frames(ev, 1);
    error_nesting() = 1;
    Warning("during error", nullptr, ev);
    // Lowered before the checks, so that they run in the ordinary state.
    error_nesting() = 0;
    EXPECT_EQ(err.take(), "Warning: during error\n");
    EXPECT_EQ(queued_warning_count(ev), 0);
}

TEST_F(WarningsTest, CheckOptionIsRestoredAfterAWarning) {
    hand_frames frames(ev, 1);
    ev->options->check = 2;
    Warning("checked", nullptr, ev);
    EXPECT_EQ(ev->options->check, 2);
    // Once Warning has returned, the option reads 2 again and saved_check is 0.
    EXPECT_EQ(saved_check, 0);
    ev->options->check = 0;
}
