// The evaluator's engine state: the mutable state of src/eval/ that belongs to
// one engine, reached through eval_st().  Every field carries its initial value;
// drop_eval_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct eval_state {
};

KELB_STATE_ACCESSOR(eval_state, eval, eval_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_eval_state(engine_record &engine);
