// Time-series parameters and levels as the built-ins use them: storage's
// rules (storage/attributes.h), with the levels of a "string" object read
// and set by the string class.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/tsp.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include "storage/storage.h"

struct evaluator_record;

// levels(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_levels(s_object *x);
// levels(x) <- levels: the stored levels, or the given NULL.
s_object *set_levels(s_object *x, s_object *levels, evaluator_record *ev);
// The levels of a "string" object (what storage's levels rule leaves):
// read when levels is null, else set.
s_object *string_class_levels(s_object *string, s_object *levels, evaluator_record *ev);
