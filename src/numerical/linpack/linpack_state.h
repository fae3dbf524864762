// The linear algebra state: the mutable state of src/numerical/linpack/ that belongs to
// one engine, reached through linpack_st().  Every field carries its initial value;
// drop_linpack_state gives the record back (the next use makes it anew).
#pragma once

#include <cstdint>

#include "core/engine.h"

struct linpack_state {
    // ---- blas_switch.cc
    int32_t mkl_enabled = 0;  // 1: the optimised BLAS; 0: the reference BLAS
};

KELB_STATE_ACCESSOR(linpack_state, linpack, linpack_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_linpack_state(engine_record &engine);
