// The call form of a replacement assignment: f(x, ...) <- v as the call
// f(x, ..., v) with the right side as its last element.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/replace_expr.h is private to src/language/: include language/language.h"
#endif

#include <S.h>

struct evaluator_record;

// The left side's call with one more element, the assignment's right side.
s_object *s_replace_expression(s_object *assignment, evaluator_record *ev);
