// Dropping the compiled-code interface state.
#include "ffi/ffi_state.h"

#include "ffi/index_memory.h"

// Threads may still cache records of this engine: make them look again.
ffi_state::~ffi_state() {
    forget_cached_entry_points();
    index_memory_unmap(index_mapping);
}

void drop_ffi_state(engine_record &engine) {
    delete engine.ffi;
    engine.ffi = nullptr;
}
