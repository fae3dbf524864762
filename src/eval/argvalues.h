// Argument value conversions: the scalar reads of storage/scalars.h, and the
// three-valued condition of && and ||, which evaluates its operand.
#pragma once

#include "storage/scalars.h"

extern "C" {
// 0, 1 or the NA word: the condition of && and ||.
S_EXPORT int32_t condition_value(s_object *expr, s_object *call, evaluator_record *ev);
}
