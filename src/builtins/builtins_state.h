// The built-in routines' state: the mutable state of src/builtins/ that belongs to
// one engine, reached through builtin_st().  Every field carries its initial value;
// drop_builtins_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct builtin_state {
};

KELB_STATE_ACCESSOR(builtin_state, builtins, builtin_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_builtins_state(engine_record &engine);
