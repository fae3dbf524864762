// The compiled library "S.so" beside an attached chapter's .Data: opened
// when the chapter is attached for its functions, closed when it is
// detached.  The database record holds it; the load table searches it after
// the libraries opened from S and learns of each open and close from the
// counts in the database state.
#pragma once
#ifndef KELB_IN_DB
#error "db/chapter_libraries.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

