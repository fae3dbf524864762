// Name lookup and assignment in frames: finding the object a name refers to
// (frames, session database, search list), binding values into a frame's
// slots, the reserved names, the special names .Random.seed and .Options,
// removal of names, object sizes, and the hooks of the database layer.
#pragma once
#ifndef KELB_IN_DB
#error "db/frame_names.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

