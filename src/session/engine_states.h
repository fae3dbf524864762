// Making and dropping whole engines: every folder's state record at once.
#pragma once

#include "core/engine.h"

// Gives back every folder's record of the engine; each is made anew with its
// initial values on its next use.  The test fixtures' reset.
void drop_engine_states(engine_record &engine);
