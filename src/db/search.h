// The search list and database positions: the initial list (working
// database, standard libraries or SV4_SEARCH_PATH), insertion and removal
// of positions, the position index, and the naming of a database by an S
// value (position, name, chapter path, "attached" object, list).
//
// Search position p counts from 1 (the working database); 0 is the session
// database.  Routines that name a database return its index + 1 (0 for the
// session database in slot -1) and -3 for none.
#pragma once
#ifndef KELB_IN_DB
#error "db/search.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

