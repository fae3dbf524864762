// Start-up and shut-down of the compiled-code interface, in the order the
// session calls them.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/startup.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
