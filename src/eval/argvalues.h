// Argument value conversions: one scalar read from the first element of an
// S object, with the errors for no data, missing values and unconvertible
// modes, and the three-valued condition of && and ||.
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
// 0, 1 or the NA word: the condition of && and ||.
S_EXPORT int32_t condition_value(s_object *expr, s_object *call, evaluator_record *ev);
}
