// Time-series parameters and levels: the ".Tsp" and ".Label" components
// with their checks (the tsp length rule, category codes within the levels).
#pragma once

#include <S.h>

struct evaluator_record;


// tsp(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_tsp(s_object *x);
// tsp(x) <- value: the stored three-element vector, or the given NULL.
s_object *set_tsp(s_object *x, s_object *value, evaluator_record *ev);
// levels(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_levels(s_object *x);
// levels(x) <- levels: the stored levels, or the given NULL.
s_object *set_levels(s_object *x, s_object *levels, evaluator_record *ev);
