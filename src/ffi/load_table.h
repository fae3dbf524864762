// The load table: the process-wide cache from a decorated symbol text to a
// routine address, the list of opened libraries (newest first) and the
// look-up order behind a miss: opened libraries, the libraries of attached
// databases, then the host program and the engine itself.  A hit counts for
// a library only when that library defines the symbol; the host program and
// the engine answer only for the engine's own exported routines.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/load_table.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <string>
#include <unordered_set>

#include "ffi/ffi.h"

// Drops the cached symbols that a closing library provided, and empties
// the set of them.
void dl_unhash(std::unordered_set<std::string> &symbols);
