// Reading objects from databases: read_data along the search list or in one
// database (pending assignments first, then the name table, the __Objects
// index, the object file, or the S functions of a user-defined database),
// the removable cache of objects read during a task and the list of
// objects dropped from name tables, both emptied at the end of the task.
#pragma once
#ifndef KELB_IN_DB
#error "db/dbread.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

