// The reversal of a plain vector, behind rev().
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: the elements of a plain atomic vector (no attributes; not
// character) in reverse order, or NULL for any other object, which rev()
// then reverses by subscripting.
S_EXPORT s_object *S_rev(s_object *call, s_object *args, evaluator_record *ev);
}
