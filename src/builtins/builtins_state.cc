// Dropping the built-in routines' state.
#include "builtins/builtins_state.h"

void drop_builtins_state(engine_record &engine) {
    delete engine.builtins;
    engine.builtins = nullptr;
}
