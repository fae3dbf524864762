// The input line buffer of compiled code and its field reading: one shared
// line, given as a string (string mode) or read from a descriptor with
// further lines read as the fields run on; the search for fields, the taking
// of raw characters, quoted strings, and the decoding-error report with a
// caret line under the offending field.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/input_line.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
