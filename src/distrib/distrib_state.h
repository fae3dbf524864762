// The distributions' state: the mutable state of src/distrib/ that belongs to
// one engine, reached through distrib_st().  Every field carries its initial value;
// drop_distrib_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct distrib_state {
};

KELB_STATE_ACCESSOR(distrib_state, distrib, distrib_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_distrib_state(engine_record &engine);
