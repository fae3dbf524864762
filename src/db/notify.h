// The notification state: the state that makes the database code report
// stores, removals, attaches, moves and detaches to the front end, and the
// search-list length.
#pragma once
#ifndef KELB_IN_DB
#error "db/notify.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

