// The search-list services the evaluator and the storage layer call, now
// provided by the database layer itself; this header only gathers them.
#pragma once

#include "db/dbtable.h"
#include "db/fcache.h"
#include "db/get_exists.h"
#include "db/listing.h"
#include "db/search.h"
#include "db/store_format.h"
