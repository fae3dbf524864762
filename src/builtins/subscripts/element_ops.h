// el and elNamed: elements by position or by element name, read and set.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/element_ops.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: el(x, i) (0), el(x, i) <- value (17).
S_EXPORT s_object *S_element(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: elNamed(x, name, required) (0), exists (2), deleteElNamed (3),
// elNamed(x, name) <- value (9).
S_EXPORT s_object *S_el_named(s_object *call, s_object *args, evaluator_record *ev);
}
