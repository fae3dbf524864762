// The smoothing routines' state: what the folder keeps from one call to the next
// for the engine, reached through smooth_st().  Every field carries its initial
// value; drop_smooth_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct smooth_state {
};

KELB_STATE_ACCESSOR(smooth_state, smooth, smooth_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_smooth_state(engine_record &engine);
