// The session state's record: its clean-up and dropping.
#include "session/session_state.h"

#include "eval/eval_state.h"
#include "io/io_state.h"

session_state::~session_state() {
    while (session_task_record *t = task_stack) {
        task_stack = t->next;
        delete t;
    }
}

void drop_session_state(engine_record &engine) {
    // The timers go with the record: the evaluator's word that one is set
    // too, and what the session told the I/O layer.
    if (engine.eval) engine.eval->monitors_waiting = false;
    if (engine.io) engine.io->session = {};
    delete engine.session;
    engine.session = nullptr;
}
