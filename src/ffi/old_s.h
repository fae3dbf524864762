// Old-S objects in the shared index memory: 4-word entries (name, mode,
// length, value) and directories (an 8-word header, then entry slots), the
// routines that make them, the allocators of vectors, structures, matrices
// and time series, and the command reports.  Every argument is passed by
// reference; the results are item indices.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/old_s.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
