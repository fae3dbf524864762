// The graphics engine and devices' state: what the folder keeps from one call to the next
// for the engine, reached through graphics_st().  Every field carries its initial
// value; drop_graphics_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct graphics_state {
};

KELB_STATE_ACCESSOR(graphics_state, graphics, graphics_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_graphics_state(engine_record &engine);
