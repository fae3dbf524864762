// The I/O state: the mutable state of src/io/ that belongs to
// one engine, reached through io_st().  Every field carries its initial value;
// drop_io_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct io_state {
};

KELB_STATE_ACCESSOR(io_state, io, io_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_io_state(engine_record &engine);
