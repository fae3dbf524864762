// Attributes: attr(x, which) and its replacement, the attribute store
// set_attr with the class settled, attributes(x) and its replacement, mode
// and storage mode, and length(x) with its replacement.
#pragma once

#include <S.h>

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

// The new attribute name for an old one (".Dim" -> "dim" ...), the text
// itself for any other name; null for ".Data" and for a null text.
const char *new_attr_name(const char *text, evaluator_record *ev);
// attributes(x) <- value; returns the value as a list.
s_object *set_attributes(s_object *x, s_object *value, evaluator_record *ev);

// mode(x) (storage 0) or storage.mode(x) (storage 1) as a one-string vector.
s_object *get_mode_name(s_object *x, int storage, evaluator_record *ev);
// mode(x) <- value; returns the character value.
s_object *set_mode_from_name(s_object *x, s_object *value, evaluator_record *ev);
// Converts x's data to the mode (text names it for messages).
void set_mode2(s_object *x, long mode, const char *text, evaluator_record *ev);

// get_length2 as a one-element integer vector.
s_object *get_length_vector(s_object *x, evaluator_record *ev);
// length(x) <- value; returns value.
s_object *set_length_from_value(s_object *x, s_object *value, evaluator_record *ev);
