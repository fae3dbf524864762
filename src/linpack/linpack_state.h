// The linear algebra state: the mutable state of src/linpack/ that belongs to
// one engine, reached through linpack_st().  Every field carries its initial value;
// drop_linpack_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct linpack_state {
};

KELB_STATE_ACCESSOR(linpack_state, linpack, linpack_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_linpack_state(engine_record &engine);
