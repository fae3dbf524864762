// The names of the database storage frames, as storage finds them through
// the database layer's entries of the upcall table (core/upcalls.h); with
// those entries empty there are no databases.
#pragma once

#include "core/evaluator.h"

// Name of the database whose storage frame this is, or null.
const char *s_db_frame_name(long frame, evaluator_record *ev);
