// Array utilities of compiled code: copying, filling, repeating, reversing
// and packing the lower triangle of arrays, and scaling by an integer power.
// (The storage-stack statistics jstkst_ live with the storage stack.)
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/array_utils.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
