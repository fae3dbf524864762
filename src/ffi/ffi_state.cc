// Dropping the compiled-code interface state.
#include "ffi/ffi_state.h"

void drop_ffi_state(engine_record &engine) {
    delete engine.ffi;
    engine.ffi = nullptr;
}
