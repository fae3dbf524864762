// One scalar read from the first element of an S object, with the errors for
// no data, missing values and unconvertible modes.  They convert through
// coercion only, so every layer from storage up reads its arguments here.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// 0 or 1.
S_EXPORT int logical_value(s_object *object, s_object *call, evaluator_record *ev);
// 32-bit integer; doubles truncated toward zero and saturated.
S_EXPORT int32_t long_value(s_object *object, s_object *call, evaluator_record *ev);
S_EXPORT double double_value(s_object *object, evaluator_record *ev);
S_EXPORT float real_value(s_object *object, evaluator_record *ev);
// The first string (a pointer into the object or into its coerced copy).
S_EXPORT char *string_value(s_object *object, evaluator_record *ev);
}

// The object converted to `mode` as a copy; null when the conversion gives
// nothing (the caller's own failure).
s_object *coerced_scalar_copy(s_object *x, long mode, evaluator_record *ev);
