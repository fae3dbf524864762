// The storage state: made on first use and dropped.
#include "storage/storage_state.h"

storage_state &make_storage_state() {
    S_engine->storage = new storage_state();
    return *S_engine->storage;
}

void drop_storage_state(engine_record &engine) {
    delete engine.storage;
    engine.storage = nullptr;
}
