// The process's first engine record and the current-engine pointer.  The
// first record is constant-initialised (all pointers null), so no code runs
// before main to make it.
#include "core/engine.h"

namespace {
constinit engine_record first_engine;
}  // namespace

constinit engine_record *S_engine = &first_engine;
