// The date and time routines' state: what the folder keeps from one call
// to the next for the engine, reached through dates_st().  Every field
// carries its initial value; drop_dates_state gives the record back.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/dates_state.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include "core/evaluator.h"
#include "data/dates/dates.h"

#include <cstdint>

struct dates_state {
    // Sequences by relative steps start at the first step-aligned time
    // reached from one step before the start (1), or at the start (0).
    int32_t avoid_bad_start_day = 1;
};

KELB_STATE_ACCESSOR(dates_state, dates, dates_st)
