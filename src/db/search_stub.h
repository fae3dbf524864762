// The search-list services the evaluator calls, declared by the database
// layer's own headers; search_stub.cc gives them weak stand-ins (no
// databases beyond the session database, no function cache) that the
// database layer's definitions replace as they land.
#pragma once

#include "db/dbtable.h"
#include "db/fcache.h"
#include "db/get_exists.h"
#include "db/listing.h"
#include "db/search.h"
#include "db/store_format.h"
