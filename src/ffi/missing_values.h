// Missing-value routines of compiled code: the element tests and the vector
// routines that skip, copy and range over values that are not missing (NA
// or another NaN).
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/missing_values.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
