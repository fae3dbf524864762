// The compiled-code interface state: the mutable state of src/ffi/ that belongs to
// one engine, reached through ffi_st().  Every field carries its initial value;
// drop_ffi_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct ffi_state {
};

KELB_STATE_ACCESSOR(ffi_state, ffi, ffi_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_ffi_state(engine_record &engine);
