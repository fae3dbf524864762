// Weak stand-ins for search-list services of the database layer that are
// declared but not defined yet: the search list holds no databases beyond
// the session database, so functions are found among the task's pending
// assignments, and the function-definition cache stays empty.  Each
// definition gives way to the database layer's own.
#include "db/search_stub.h"

#include "db/frames.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "eval/evaluator.h"
#include "eval/replace.h"
#include "storage/alloc.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/tables.h"

#define KELB_STAND_IN __attribute__((weak))
