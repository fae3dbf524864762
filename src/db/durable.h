// Durable file replacement for the database directories: uniquely named
// temporaries ("___" prefix, created exclusively) in the target directory,
// flushing to the disk, backups made by links, renames that replace a name
// in one step, and the advisory lock of a .Data directory.
//
// The rule every writer keeps: a name holds either its old or its new
// contents at every moment; the old file is never unlinked before the new
// one has taken its name.
#pragma once
#ifndef KELB_IN_DB
#error "db/durable.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

