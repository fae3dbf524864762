// get, exists and synchronisation: the .Internal routines that fetch or test
// an object by name with explicit control over where to look, the classes
// of stored objects read without their values, synchronize, and the
// consistency checks of database indices.
#pragma once
#ifndef KELB_IN_DB
#error "db/get_exists.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

