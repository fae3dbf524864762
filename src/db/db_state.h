// The database state: the mutable state of src/db/ that belongs to
// one engine, reached through db_st().  Every field carries its initial value;
// drop_db_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct db_state {
};

KELB_STATE_ACCESSOR(db_state, db, db_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_db_state(engine_record &engine);
