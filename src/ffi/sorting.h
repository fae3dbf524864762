// Sorting routines of compiled code: in-place ascending sorts of single,
// double and integer keys, with one companion vector carried along, the
// ordering permutation, a comparison-routine sort of 32-bit items and the
// partial sorts.  All share Singleton's quicksort in one exact form, so
// equal keys and their companions end where that form puts them.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/sorting.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
