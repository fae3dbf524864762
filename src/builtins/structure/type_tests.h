// Data-type tests (atomic, language, recursive), the search of a function
// definition for the calls of a named function, and the complex-warning
// switch.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/type_tests.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// .Internal, index 0 atomic, 1 language, 2 recursive: a logical of length 1.
S_EXPORT s_object *S_dtype(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the calls of a name in a function definition, as a list of
// copies (listing) or their count; with replacement, only the calls on the
// left of assignments (listed as the whole assignments).
S_EXPORT s_object *S_find_calls(s_object *call, s_object *args);
// Switch setter: the previous value through value and as the result; a
// value of 0 or more becomes the new one.
S_EXPORT int S_set_complex_warn(int32_t *value);
}
// The current complex-warning switch (initially 1).
int complex_warn_switch();
