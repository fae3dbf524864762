// Dump and restore operations: dumping named objects of a database to a
// connection, restoring a dump file into a database or an evaluation frame,
// putting and getting one object on a connection, and the boot restore of
// "all.Sdata" and "meta.Sdata".
#pragma once
#ifndef KELB_IN_DB
#error "db/dump_restore.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

