// Run-time line output and the error exit of compiled code: ptline_ writes
// one text as one line to a descriptor, zzabt_ ends the running routine with
// an S error.  An error of compiled code is an "Error: " line on unit 2
// followed by zzabt_, or rtl_abort, which makes the line the message.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/line_output.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
