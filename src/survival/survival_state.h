// The survival routines' state: what they keep from one call to the next
// for the engine, reached through survival_st().
#pragma once

#include <cstdint>

#include "core/engine.h"

struct survival_state {
    // The censored-data library.  Each entry resets these when it starts.
    int32_t censored_error = 0;  // set by the guarded arithmetic on an overflow
    bool censored_soft = false;  // soft limits on standardised values (first pass)
    int32_t censored_kprint = 0; // print level of the current fit
};

KELB_STATE_ACCESSOR(survival_state, survival, survival_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_survival_state(engine_record &engine);
