// Dropping the storage state.
#include "storage/storage_state.h"

void drop_storage_state(engine_record &engine) {
    delete engine.storage;
    engine.storage = nullptr;
}
