// The linear algebra state: the mutable state of src/numerical/linpack/ that belongs to
// one engine, reached through linpack_st().  Every field carries its initial value;
// drop_linpack_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_NUMERICAL_LINPACK
#error "numerical/linpack/linpack_state.h is private to src/numerical/linpack/: include numerical/linpack/linpack.h"
#endif

#include <cstdint>

#include "core/evaluator.h"
#include "numerical/linpack/linpack.h"

struct linpack_state {
    // ---- blas_switch.cc
    int32_t mkl_enabled = 0;  // 1: the optimised BLAS; 0: the reference BLAS
};

KELB_STATE_ACCESSOR(linpack_state, linpack, linpack_st)
