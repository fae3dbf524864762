// The output line buffer of compiled code and its text encoders: routines
// compose one printed line at a time by appending fields (integers, octal
// integers, logicals, strings) and print it with prtfil_, which empties it.
//
// Invariant: every position past fill_count holds a blank, since encoders
// skip positions they leave blank.  Every encoder clamps fill_count to
// 0..256 and drops what would pass position 256.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/encoders.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
