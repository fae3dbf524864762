// The pieces of .C and .Fortran (S_interface) that callers and tests reach:
// the per-argument error, the containment test of the coercion path and
// the settling of an argument after the routine ran.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/dot_c.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <S.h>

struct evaluator_record;

// Raises "subroutine NAME: " and the message, its one %ld given the
// argument number k; the name is plain text, never a format.
[[noreturn]] void s_interface_error(const char *message, long k, const char *routine,
                                    evaluator_record *ev);
// Whether x is the container's data or one of its elements (by the object
// or by its values).
bool s_contains_object(const s_object *container, const s_object *x);
// What stands in the result list for an argument after the call: the texts
// the routine stored in a character argument are copied into the frame
// holding the vector; a vector held below the evaluation frames (frame is
// the allocation frame in force) is replaced by a copy made there.
s_object *s_interface_result(s_object *obj, long frame, evaluator_record *ev);
