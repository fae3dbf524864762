// A second engine in one process: its own engine record and evaluator,
// used and dropped while the fixture's engine waits, which must find its
// values, options and counters as it left them.
#include "engine_fixture.h"

#include "core/evaluator.h"
#include "db/db.h"
#include "frontend/services/services.h"
#include "io/io.h"
#include "language/language.h"
#include "session/appmode.h"
#include "session/engine_states.h"
#include "session/events.h"
#include "session/task.h"
#include "session/threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SecondEngine : public kelb_test::EngineTest {
  protected:
    // One task of S text in the current engine, its standard error kept.
    long task(const char *text, evaluator_record *on) {
        testing::internal::CaptureStderr();
        long code = do_task(parse_text(text, on), on);
        S_newio_fflush(S_newio_stderr);
        err = testing::internal::GetCapturedStderr();
        return code;
    }
    static double number(const s_object *x) {
        return x && x->mode == S_MODE_DOUBLE && x->length == 1 ? x->value.Double[0] : -1;
    }
    static std::string clipboard() {
        char *text = nullptr;
        if (S_safecopy_text_from_clip(&text) != 0 || !text) return "<failed>";
        std::string got = text;
        std::free(text);
        return got;
    }
    // The event loop's timeout in seconds, set to micro microseconds.
    static double swap_timeout(double micro, evaluator_record *on) {
        set_event_timeout(&micro, on);
        return micro;
    }
    std::string err;
};

// The second evaluator is made as for a thread of the first (its own frames,
// session database and options, the first's streams); the engine record
// separates what the folders keep in their records.  The storage heap and
// its frames are the process's: the second engine shares the first's storage
// record and the built-in constants made in it, and gives them back before
// its own records are dropped.
TEST_F(SecondEngine, RunsAndGoesWithoutTouchingTheFirst) {
    ASSERT_EQ(task("first.x <- 41.5", ev), 0) << err;
    s_object *first_value = ev->last_value;
    ev->options->digits = 5;
    long first_tasks = S_get_top_level_counter();
    long frequency = SetCallbackFrequency(7);
    double timeout = swap_timeout(250000, ev);
    clipboard_force_internal(1);
    ASSERT_EQ(S_safecopy_text_to_clip("first"), 0);

    engine_record *first = S_engine;
    engine_record second;
    second.storage = first->storage;
    second.core = first->core;
    evaluator_record second_ev{};
    S_engine = &second;
    thread_init(&second_ev, ev);
    S_evaluator = &second_ev;

    EXPECT_EQ(S_get_top_level_counter(), 0);
    EXPECT_EQ(SetCallbackFrequency(3), 20) << "the second engine starts with its own callback frequency";
    EXPECT_EQ(swap_timeout(500000, &second_ev), 0.001);
    EXPECT_EQ(clipboard(), "") << "the second engine's clipboard starts empty";
    ASSERT_EQ(S_safecopy_text_to_clip("second"), 0);

    EXPECT_EQ(task("{ x <- 1.5; f <- function(a) { b <- a; b }; f(4.5) }", &second_ev), 0) << err;
    EXPECT_EQ(number(second_ev.last_value), 4.5);
    EXPECT_NE(task("no.such.object.here", &second_ev), 0);
    EXPECT_NE(err.find("Object \"no.such.object.here\" not found"), std::string::npos) << err;
    second_ev.options->digits = 12;
    EXPECT_EQ(S_get_top_level_counter(), 2) << "both tasks of the second engine, and no more";

    alloc_db_tableCleanup(&second_ev);  // its own database table, in its record
    S_evaluator = ev;
    S_engine = first;
    second.storage = nullptr;
    second.core = nullptr;
    drop_engine_states(second);
    free_thread_evaluator(&second_ev);

    EXPECT_EQ(ev->last_value, first_value);
    EXPECT_EQ(number(ev->last_value), 41.5);
    EXPECT_EQ(ev->options->digits, 5);
    EXPECT_EQ(S_get_top_level_counter(), first_tasks);
    EXPECT_EQ(SetCallbackFrequency(frequency), 7);
    EXPECT_EQ(swap_timeout(timeout * 1e6, ev), 0.25);
    EXPECT_EQ(clipboard(), "first");
    EXPECT_EQ(task("first.y <- 2.5", ev), 0) << err;
    EXPECT_EQ(number(ev->last_value), 2.5) << "the first engine runs on";
    EXPECT_EQ(S_get_top_level_counter(), first_tasks + 1);
}

}  // namespace
