// The error-message package of numerical code (the XERROR design): reports
// with levels, print limits, a summary table and output units, routed by a
// control flag that follows the option warn until a routine sets it.  A
// fatal report ends in an S error; at control flag 0 what would go to the
// standard error unit becomes an S warning.  Also the integer machine
// constants i1mach_.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/error_package.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
