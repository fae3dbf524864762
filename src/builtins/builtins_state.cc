// Dropping the built-in routines' state.
#include "builtins/builtins_state.h"

#include <cstdlib>

// Deleting an engine's record frees the remembered pattern; the record's other raw pointers are
// left alone.
builtin_state::~builtin_state() {
    re_free_code(&remembered);
    std::free(remembered.start_map);
}

void drop_builtins_state(engine_record &engine) {
    delete engine.builtins;
    engine.builtins = nullptr;
}
