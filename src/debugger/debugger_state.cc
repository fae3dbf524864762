// Dropping the inspection debugger's state.
#include "debugger/debugger_state.h"

void drop_debugger_state(engine_record &engine) {
    delete engine.debugger;
    engine.debugger = nullptr;
}
