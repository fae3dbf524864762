// String utilities of compiled code: lengths, comparison, copying, character
// classes and strings stored as character indices of the shared index memory.
// Every scan stops at the hidden length of its character argument.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/string_utils_f.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
