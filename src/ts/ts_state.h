// The time-series routines' state: what the folder keeps from one call to the next
// for the engine, reached through ts_st().  Every field carries its initial
// value; drop_ts_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct ts_state {
};

KELB_STATE_ACCESSOR(ts_state, ts, ts_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_ts_state(engine_record &engine);
