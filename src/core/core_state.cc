// Dropping the core's engine state.
#include "core/core_state.h"

void drop_core_state(engine_record &engine) {
    delete engine.core;
    engine.core = nullptr;
}
