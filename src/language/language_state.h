// The language state: the mutable state of src/language/ that belongs to
// one engine, reached through language_st().  Every field carries its initial value;
// drop_language_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct language_state {
};

KELB_STATE_ACCESSOR(language_state, language, language_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_language_state(engine_record &engine);
