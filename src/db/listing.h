// Listing databases and their contents: S_dictionary and its codes, the
// object names of a database, masked names, counts and purposes for the
// front end, the object files of a directory, and moves on the search list.
#pragma once
#ifndef KELB_IN_DB
#error "db/listing.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

