// Path comparison and canonical paths for the database layer and the
// routines that match file names (library look-up, path tables).
#pragma once
#ifndef KELB_IN_DB
#error "db/paths.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

