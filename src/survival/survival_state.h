// The survival routines' state: what they keep from one call to the next
// for the engine, reached through survival_st().  The routines keep nothing
// yet; the record is here so that a routine that must has its place.
#pragma once

#include "core/engine.h"

struct survival_state {};

KELB_STATE_ACCESSOR(survival_state, survival, survival_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_survival_state(engine_record &engine);
