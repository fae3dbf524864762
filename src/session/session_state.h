// The session state: the mutable state of src/session/ that belongs to
// one engine, reached through session_st().  Every field carries its initial value;
// drop_session_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct session_state {
};

KELB_STATE_ACCESSOR(session_state, session, session_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_session_state(engine_record &engine);
