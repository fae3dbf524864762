// The optimisers' state: the mutable state of src/optim/ that belongs to
// one engine, reached through optim_st().  Every field carries its initial value;
// drop_optim_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct optim_state {
};

KELB_STATE_ACCESSOR(optim_state, optim, optim_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_optim_state(engine_record &engine);
