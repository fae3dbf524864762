// The function cache of an evaluator: the function definitions found on
// databases with the parts every call needs (body, method object, formals
// table), indexed by name and by definition, and read_fun, the lookup of
// functions by name along the search list with the conflict warning.
//
// Entries are never removed, only invalidated (function 0) when a database
// store or removal replaces a function; an invalidated name keeps its entry
// number and is filled again by the next entry.  The evaluator's
// f_def_generation changes with every entry made, refilled or invalidated
// by name, so that what was concluded from the entries can be kept.
#pragma once
#ifndef KELB_IN_DB
#error "db/fcache.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

