// Dropping the I/O state, with the heap blocks its record owns.
#include "io/io_state.h"

#include <cstdlib>

#include "io/connections.h"

io_state::~io_state() {
    delete text_pool;
    delete old_stack;
    std::free(default_record);
    while (saved_scan *top = scan_stack) {
        scan_stack = top->next;
        delete top;
    }
}

void drop_io_state(engine_record &engine) {
    delete engine.io;
    engine.io = nullptr;
}
