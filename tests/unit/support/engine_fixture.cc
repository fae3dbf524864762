// Brings up a minimal engine for the unit tests, in the order of session
// start-up, as far as the modules are linked: a module whose functions are
// not linked yet is skipped, so the fixture works while the engine grows.
#include "builtins/subscript.h"
#include "engine_fixture.h"

#include "builtins/na.h"
#include "classes/classes.h"
#include "db/session.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "eval/events.h"
#include "eval/reload.h"
#include "eval/session_end.h"
#include "eval/session_init.h"
#include "core/tokens.h"
#include "storage/alloc.h"
#include "storage/names.h"
#include "storage/refcount.h"

#if __has_include("io/streams.h")
#include "io/streams.h"
#define KELB_TEST_HAVE_STREAMS 1
#endif
#if __has_include("io/sinks.h")
#include "io/sinks.h"
#define KELB_TEST_HAVE_SINKS 1
#endif
#if __has_include("io/connections.h")
#include "io/connections.h"
#define KELB_TEST_HAVE_CONNECTIONS 1
#endif
#include "storage/encode.h"
#include "storage/mmap.h"
#if __has_include("eval/eval_frames.h")
#include "eval/eval_frames.h"
#define KELB_TEST_HAVE_FRAMES 1
#endif

#include <cstdlib>
#include <cstring>

namespace kelb_test {

namespace {

options_record test_options;
evaluator_record test_evaluator;
bool started = false;
bool connections_up = false;  // the connection table is made at start-up

// At the end of the test program the engine is freed with the session's own
// clean-up, as at the end of a session: what is still allocated then leaked.
class engine_environment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (started && linked(&SCleanup)) SCleanup();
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

#ifdef KELB_TEST_HAVE_STREAMS
    if (linked(&S_newio_initialize)) S_newio_initialize();
#endif
    set_default_options(&test_options);  // the session's own defaults
    ev->options = &test_options;
    ev->errors_in_a_row = 20;
    ev->session_frame = CONSTANT_FRAME;
    S_evaluator = ev;
    if (linked(&error_buffers_init)) error_buffers_init(ev);

    if (linked(&s_localHeap_init)) s_localHeap_init(1);
#ifdef KELB_TEST_HAVE_SINKS
    if (linked(&error_message_stream_init)) error_message_stream_init(ev);
#endif
#ifdef KELB_TEST_HAVE_STREAMS
    ev->stdin_stream = S_newio_stdin;
    ev->stdout_stream = S_newio_stdout;
    ev->stderr_stream = S_newio_stderr;
#endif

    if (linked(&mem_init)) mem_init();

    // Storage and names (the global name table is made on first use).
    bool storage = linked(&set_alloc) && linked(&New_vector) && linked(&alcvec) &&
                   linked(&set_perm_ref) && linked(&make_name);
    if (storage) set_alloc(CONSTANT_FRAME, ev);
    if (linked(&make_formats)) make_formats();
    init_na();
    if (storage && linked(&make_s_class)) classes_init(ev);
    else token_tables_init(ev);
#ifdef KELB_TEST_HAVE_FRAMES
    if (linked(&frames_init)) frames_init(ev);
#endif
    if (storage) {
        first_init_data(ev);
        subscript_init(ev);
        session_frames_init(ev);
        // What the database start-up does with the classes once it is up.
        if (linked(&make_s_class)) reset_builtin_classes(ev);
        set_alloc(1, ev);
#ifdef KELB_TEST_HAVE_CONNECTIONS
        if (linked(&make_s_class) && linked(&connection_init)) {
            connection_init(ev);
            connections_up = true;
        }
#endif
    } else {
        comp_init();
    }
    s_init_state = 1;
    if (storage && linked(&make_s_class)) set_mode_classes(ev);
    return ev;
}

void EngineTest::SetUp() {
    ev = start_engine();
#ifdef KELB_TEST_HAVE_CONNECTIONS
    // The table the last test emptied, made anew with the standard connections.
    if (connections_up && !ev->stdout_connection) connection_init(ev);
#endif
}

void EngineTest::TearDown() {
    if (!ev) return;
    // An error leaves frame 1 current; without frame lists there is none.
    if (!ev->Frames) ev->cur_frame = 0;
    if (linked(&clear_alloc)) clear_alloc(CONSTANT_FRAME, ev);
    if (linked(&set_alloc)) set_alloc(1, ev);
    // Module state that outlives the frames, emptied with the modules' own
    // clean-ups: readers and monitors, objects kept from a reload file.
    if (linked(&alloc_readersCleanup)) alloc_readersCleanup();
    if (linked(&reload_dataCleanup)) reload_dataCleanup();
#ifdef KELB_TEST_HAVE_CONNECTIONS
    // Connections and sinks a test opened (and records of streams it closed) go.
    if (connections_up) connection_initCleanup();
#endif
}

}  // namespace kelb_test
