// The core's engine state: the mutable state of src/core/ that belongs to
// one engine, reached through core_st().  Every field carries its initial value;
// drop_core_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct core_state {
};

KELB_STATE_ACCESSOR(core_state, core, core_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_core_state(engine_record &engine);
