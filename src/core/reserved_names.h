// The built-in constant names (T, TRUE, F, FALSE, NA, NULL, NaN, Inf): no
// binding can hide them and no assignment may use them.
#pragma once

#include <S.h>

struct evaluator_record;

// The built-in constant named by the text, else null.
s_object *cons_object(const char *text, evaluator_record *ev);
