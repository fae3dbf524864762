// Missing values in the values of a vector.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// 1 when the values hold NA or NaN.
S_EXPORT int s_has_nas(s_object *object, evaluator_record *ev);
// 0, or raises "Missing values not allowed".
S_EXPORT int no_nas_allowed(s_object *object, evaluator_record *ev);
}
