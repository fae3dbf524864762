// The time-series routines' state: what the folder keeps from one call to the next
// for the engine, reached through ts_st().  Every field carries its initial
// value; drop_ts_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

#include <cstdint>

struct ts_state {
    // The seasonal adjustment's status word and what its stages keep.
    int32_t sabl_status = 0;
    float sabl_holiday_weights[7] = {1, 0, 1, 1, 0, 0, 1};  // those of the latest call
    int32_t sabl_revision_start[2] = {-1, -1};             // period and year of the span
    float sabl_criteria[7] = {};                           // of the candidate powers
    float sabl_calendar_coef[8] = {};                      // weekday and Easter effects
    float sabl_calendar_stat = 0;                          // the calendar fit's statistic
};

KELB_STATE_ACCESSOR(ts_state, ts, ts_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_ts_state(engine_record &engine);
