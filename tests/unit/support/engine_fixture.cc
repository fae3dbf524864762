// The engine of the unit tests: brought up once per test program without a
// session, reset between tests with the modules' own clean-ups and by
// dropping the records that start-up does not fill, freed at the end with
// the session's clean-up.
#include "engine_fixture.h"

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/eval.h"
#include "eval/eval_state.h"
#include "frontend/services/services.h"
#include "session/session.h"
#include "io/io.h"
#include "storage/storage.h"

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
        // The records stay: blocks of the long-lived heap that the clean-up
        // leaves (the database table's, the rank tables') are still theirs.
    }
};
const auto *registered_environment = ::testing::AddGlobalTestEnvironment(new engine_environment);

}  // namespace

std::vector<std::string> queued_warnings() {
    std::vector<std::string> out;
    evaluator_record *ev = engine();
    if (!ev) return out;
    // The warnings raised below the evaluator, given as its points give them.
    give_queued_warnings(ev);
    long n = queued_warning_count(ev);
    for (long i = 0; i < n; i++) out.emplace_back(queued_warning_message(i, ev));
    clear_warnings(ev);
    return out;
}

evaluator_record *engine() { return started ? &test_evaluator : nullptr; }

evaluator_record *start_engine() {
    if (!started) start_engine_alone(&test_evaluator, &test_options);
    started = true;
    return &test_evaluator;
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
    eval_st().error_action_call = nullptr;  // kept in the constants
    set_alloc(1, ev);
    // Module state that outlives the frames, emptied with the modules' own
    // clean-ups: readers and monitors, objects kept from a reload file.
    alloc_readersCleanup();
    reload_dataCleanup();
    // Connections and sinks a test opened (and records of streams it closed) go.
    connection_initCleanup();
    // The session's and front end's records hold nothing the engine's
    // start-up made (what they point to is remade on use), so they are made
    // anew for each test.  The other records hold the engine itself.
    drop_session_state(*S_engine);
    drop_frontend_state(*S_engine);
}

}  // namespace kelb_test
