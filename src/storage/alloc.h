// Storage allocation as a whole: the allocation services (allocation.h), the
// storage frames (frames.h) and what storage asks of the database layer
// (db_services.h).  Include the narrow header where one concern is enough.
#pragma once

#include "storage/allocation.h"
#include "storage/db_services.h"
#include "storage/frames.h"
