// The shared numerical kernels' state: the mutable state of src/numerical/elementary/ that
// belongs to one engine, reached through elementary_st().  Every field carries its
// initial value; drop_elementary_state gives the record back (the next use makes it anew).
#pragma once

#include <cstdint>

#include "core/evaluator.h"
#include "numerical/elementary/elementary.h"

struct elementary_state {
    // ---- lgamma.cc
    int32_t gamma_sign = 1;   // sign of gamma at the last S_lgamma argument
    char ecvt_digits[24]{};  // S_ecvt's result, overwritten by the next call
};

KELB_STATE_ACCESSOR(elementary_state, elementary, elementary_st)
