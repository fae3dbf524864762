// Storage allocation as a whole: the allocation services (allocation.h), the
// storage frames (frames.h) and what storage keeps of the databases
// (db_frames.h).  Include the narrow header where one concern is enough.
#pragma once

#include "storage/allocation.h"
#include "storage/db_frames.h"
#include "storage/frames.h"
