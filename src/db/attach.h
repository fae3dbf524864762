// Attaching and detaching databases: the .Internal S_database, the making
// of a record from an S value (chapter path, named list, "database" object,
// table), its meta-data database, the objects of class "attached", the
// databases attached on the fly for one frame, and the method-table upkeep
// that attaching and detaching require.
#pragma once
#ifndef KELB_IN_DB
#error "db/attach.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

