// Components of recursive objects by name: the slots of a class first, then
// the named elements.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// The component (slot or named element) called name, or null.
S_EXPORT s_object *xact_comp(s_object *x, const char *name, evaluator_record *ev);
}

// 1-based position of the slot or element called name; 0 when none.
long x_which_comp(const char *name, s_object *x, evaluator_record *ev);
