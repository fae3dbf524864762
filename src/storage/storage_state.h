// The storage state: the mutable state of src/storage/ that belongs to
// one engine, reached through storage_st().  Every field carries its initial value;
// drop_storage_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct storage_state {
};

KELB_STATE_ACCESSOR(storage_state, storage, storage_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_storage_state(engine_record &engine);
