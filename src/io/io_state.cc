// Dropping the I/O state.
#include "io/io_state.h"

void drop_io_state(engine_record &engine) {
    delete engine.io;
    engine.io = nullptr;
}
