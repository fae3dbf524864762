// Real-number formatting of compiled code: single-precision values laid out
// in fixed or exponential form in the output line, the choice of one format
// for a vector, and the element encoder of the four basic modes.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/real_format.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
