// The frame objects of the session storage frame 0 and of the session
// meta-data frame -1, which get_frame_pointer and which_frame report
// (storage/frames.h holds them).  The database layer builds the rest of the
// session databases on these.
#pragma once
#ifndef KELB_IN_DB
#error "db/session.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

