// The numerical library state: the mutable state of src/numerical/linear_algebra/ that belongs to
// one engine, reached through numlib_st().  Every field carries its initial value;
// drop_numlib_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct numlib_state {
    // ---- fft.cc
    long fft_direct_limit = 31;  // primes up to this by the direct butterfly (p^2 work per
                                 // group); above it the chirp convolution wins
};

KELB_STATE_ACCESSOR(numlib_state, numlib, numlib_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_numlib_state(engine_record &engine);
