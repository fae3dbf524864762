// The traditional graphics library' state: what the folder keeps from one call to the next
// for the engine, reached through grz_st().  Every field carries its initial
// value; drop_grz_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct grz_state {
};

KELB_STATE_ACCESSOR(grz_state, grz, grz_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_grz_state(engine_record &engine);
