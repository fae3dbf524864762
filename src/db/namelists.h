// Name tables of named lists.
//
// Owns list_name_table: a name table of a list's component names.
#pragma once
#ifndef KELB_IN_DB
#error "db/namelists.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

