// Assignment into databases, removal, and the end-of-task commit: storing
// one object by the database's kind, removing one, committing the pending
// top-level assignments to the working database, the end-of-task
// maintenance of databases, re-reading a directory and saving modified
// list and user-defined databases.
//
// A top-level assignment or removal reaches the disk only at the commit,
// so a task that fails leaves the databases as they were.
#pragma once
#ifndef KELB_IN_DB
#error "db/commit.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

