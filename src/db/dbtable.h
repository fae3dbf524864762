// Database records and the process-wide database table: one record per
// attached database (session databases, chapter directories, lists,
// user-defined database objects, tables), the lookups from names and
// identities back to indices, what storage keeps of the records (the
// lookups from frame objects and storage frames are storage's,
// storage/db_frames.h), the thread databases and globals, and the
// database-list lock word.
//
// A database index is a slot of the table, from -1 (the session database).
// Records move when the table grows: hold indices, never record pointers,
// across anything that can attach.
#pragma once
#ifndef KELB_IN_DB
#error "db/dbtable.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

