// Attributes: attr(x, which) and its replacement, the attribute store
// set_attr with the class settled, attributes(x) and its replacement, and
// mode(x) <- value: storage's rules (storage/attributes.h, where mode,
// storage mode and length are read) with the class system and the string
// class doing what they leave.
#pragma once

#include <S.h>

#include "storage/attributes.h"
#include "storage/components.h"
#include "storage/structure.h"

struct evaluator_record;

extern "C" {
// attr(x, which) with value absent (S_void or missing); else attr(x, which) <- value.
// Uses S_evaluator.
S_EXPORT s_object *S_attribute(s_object *x, s_object *which, s_object *value);
// Sets, or with a NULL/absent/missing value deletes, attribute `name`
// (store_attribute), then settles the class of an old-style structure;
// returns the stored value.
S_EXPORT s_object *set_attr(s_object *x, const char *name, s_object *value,
                            evaluator_record *ev);
// attributes(x) as a named list.  Uses S_evaluator.
S_EXPORT s_object *S_get_attrs(s_object *x);
}

// attributes(x) <- value; returns the value as a list.
s_object *set_attributes(s_object *x, s_object *value, evaluator_record *ev);

// mode(x) <- value; returns the character value.
s_object *set_mode_from_name(s_object *x, s_object *value, evaluator_record *ev);
