// The model routines' state: what the folder keeps from one call to the next
// for the engine, reached through models_st().  Every field carries its initial
// value; drop_models_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct models_state {
};

KELB_STATE_ACCESSOR(models_state, models, models_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_models_state(engine_record &engine);
