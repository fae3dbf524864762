// Entry points of compiled routines called from S by name: one record per
// routine name and language, made on first use and kept for the process,
// holding the decorated symbol, the address found in the load table, the
// argument count fixed by the first call (or a registered interface), and
// the per-call merge of COPY=, CLASSES= and NAOK= with the count check.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/entry_points.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
