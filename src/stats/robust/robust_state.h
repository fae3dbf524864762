// The robust and multivariate routines' state: what the folder keeps from one call to the next
// for the engine, reached through robust_st().  Every field carries its initial
// value; drop_robust_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/robust_state.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "stats/robust/robust.h"

struct robust_state {
    double mm_shuffle[128] = {};  // shuffle table of the MM resampling generator
    int32_t mm_last_seed = 0;     // the seed it last returned; 0 before any draw
};

KELB_STATE_ACCESSOR(robust_state, robust, robust_st)
