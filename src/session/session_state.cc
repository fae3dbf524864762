// The session state's record: its clean-up and dropping.
#include "session/session_state.h"

#include "eval/eval_state.h"
#include "io/io_state.h"

void drop_session_state(engine_record &engine) {
    // The timers and the task count go with the record: the evaluator
    // keeps them for the session, and what the session told the I/O layer.
    if (eval_state *e = engine.eval) {
        e->monitors.clear();
        e->monitors_waiting = false;
        e->monitor_serial = 0;
        e->running_monitor = -1;
        e->monitor_clock = 0;
        e->top_level_counter = 0;
    }
    if (engine.io) engine.io->session = {};
    delete engine.session;
    engine.session = nullptr;
}
