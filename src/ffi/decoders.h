// Decoders of compiled code: one field of the input line each, turned into
// an integer, a single-precision real, a name or a string (names and strings
// are new strings on the storage stack, given by character index).
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/decoders.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
