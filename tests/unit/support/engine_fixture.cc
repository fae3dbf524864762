// Brings up a minimal engine for the unit tests, in the order of session
// start-up: streams, errors, heap, storage, names, classes, frames, the
// built-in constants, the session frames and the standard connections.
#include "engine_fixture.h"

#include "builtins/na.h"
#include "builtins/subscript.h"
#include "classes/classes.h"
#include "core/tokens.h"
#include "db/session.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "eval/events.h"
#include "eval/reload.h"
#include "eval/session_end.h"
#include "eval/session_init.h"
#include "io/connections.h"
#include "io/sinks.h"
#include "io/streams.h"
#include "storage/alloc.h"
#include "storage/encode.h"
#include "storage/mmap.h"
#include "storage/names.h"
#include "storage/refcount.h"

#include <cstdlib>
#include <cstring>

namespace kelb_test {

namespace {

options_record test_options;
evaluator_record test_evaluator;
bool started = false;

// At the end of the test program the engine is freed with the session's own
// clean-up, as at the end of a session: what is still allocated then leaked.
class engine_environment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (started) SCleanup();
        started = false;
    }
};
const auto *registered_environment = ::testing::AddGlobalTestEnvironment(new engine_environment);

}  // namespace

evaluator_record *engine() { return started ? &test_evaluator : nullptr; }

evaluator_record *start_engine() {
    if (started) return &test_evaluator;
    started = true;
    evaluator_record *ev = &test_evaluator;

    S_newio_initialize();
    set_default_options(&test_options);  // the session's own defaults
    ev->options = &test_options;
    ev->errors_in_a_row = 20;
    ev->session_frame = CONSTANT_FRAME;
    S_evaluator = ev;
    error_buffers_init(ev);
    s_localHeap_init(1);
    error_message_stream_init(ev);
    ev->stdin_stream = S_newio_stdin;
    ev->stdout_stream = S_newio_stdout;
    ev->stderr_stream = S_newio_stderr;
    mem_init();

    // Storage and names (the global name table is made on first use).
    set_alloc(CONSTANT_FRAME, ev);
    make_formats();
    init_na();
    classes_init(ev);
    frames_init(ev);
    first_init_data(ev);
    subscript_init(ev);
    session_frames_init(ev);
    // What the database start-up does with the classes once it is up.
    reset_builtin_classes(ev);
    set_alloc(1, ev);
    connection_init(ev);
    s_init_state = 1;
    set_mode_classes(ev);
    return ev;
}

void EngineTest::SetUp() {
    ev = start_engine();
    // The table the last test emptied, made anew with the standard connections.
    if (!ev->stdout_connection) connection_init(ev);
}

void EngineTest::TearDown() {
    if (!ev) return;
    // An error leaves frame 1 current; without frame lists there is none.
    if (!ev->Frames) ev->cur_frame = 0;
    clear_alloc(CONSTANT_FRAME, ev);
    set_alloc(1, ev);
    // Module state that outlives the frames, emptied with the modules' own
    // clean-ups: readers and monitors, objects kept from a reload file.
    alloc_readersCleanup();
    reload_dataCleanup();
    // Connections and sinks a test opened (and records of streams it closed) go.
    connection_initCleanup();
}

}  // namespace kelb_test
