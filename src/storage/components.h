// Components of recursive objects by name: the slots of a class first, then
// the named elements; name positions, attribute components, removal.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// The component (slot or named element) called name, or null.
S_EXPORT s_object *xact_comp(s_object *x, const char *name, evaluator_record *ev);
}

// 1-based position of the slot or element called name; 0 when none.
long x_which_comp(const char *name, s_object *x, evaluator_record *ev);

// Name matching of the reading operators: an equal name first, else (unless
// exact) the single name the text abbreviates; an empty or missing text,
// and missing names, never match.
// 0-based position in a character vector / among the element names of a
// recursive object, or -1.
long name_position(const char *text, s_object *names, int exact);
long element_position(const char *text, s_object *x, int exact);
// The component of a recursive object selected by name (exact, else a
// unique prefix), or null.
s_object *find_comp(s_object *list, const char *name, evaluator_record *ev);

// The component of a structure called name (by_slot: slots first, exact;
// else an equal name or the single name it abbreviates); blt_in_NULL when none.
s_object *get_attr_comp(s_object *x, const char *name, int by_slot, evaluator_record *ev);
// dim(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_dim(s_object *x);
// Removes component i (1-based) of a recursive object; nothing outside 1..length.
void del_comp(s_object *x, long i, evaluator_record *ev);
