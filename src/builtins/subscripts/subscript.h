// The extraction and replacement switchboards S_extract and S_replace behind
// [, [[, $, attr, mode, length, names, dim, dimnames, tsp, levels and
// attributes; the [ and [[ drivers; and the switches that tune subscripting.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Operator names by operation index (18 entries), used in messages, and the
// indices allowed on objects of non-vector classes.
extern const char *const subset_index_names[18];
extern const int32_t non_vector_ok[18];

extern "C" {
// .Internal routines; the operation index is the evaluator's internal_index.
S_EXPORT s_object *S_extract(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_replace(s_object *call, s_object *args, evaluator_record *ev);

// .C switch setters: *value receives the previous setting; a value of 0 or
// more becomes the new one.
S_EXPORT void s_set_int_index_shortcut(int32_t *value);
S_EXPORT void s_set_always_use_set_name_text(int32_t *value);
S_EXPORT void s_set_arr_index_shortcut(int32_t *value);
S_EXPORT void s_set_fix_23883(int32_t *value);
}

// The [ and [<- driver: for extraction (value absent) the last of the count
// arguments is the drop flag; for replacement all are subscripts.
s_object *do_subset(s_object *x, s_object **subscripts, long count, s_object *value,
                    evaluator_record *ev);
// x[[...]] (value absent) and x[[...]] <- value through index records.
s_object *do_element_ix(s_object *x, s_object **subscripts, long n, s_object *value,
                        evaluator_record *ev);
// x[i] <- value (element false) and x[[i]] <- value for one positive
// numeric subscript into a plain logical, integer or double vector, or (for
// [[) a plain list, without an index record; false, with nothing changed,
// for every other form, which the switchboard then serves.
bool replace_one_element(s_object *x, s_object *subscript, s_object *value, bool element,
                         evaluator_record *ev);
// replace_one_element with the subscript's position p given (0 and below:
// the switchboard serves the form).
bool replace_element_at(s_object *x, long p, s_object *value, bool element, evaluator_record *ev);
// The position a plain numeric subscript of length 1 with this number
// selects (mode integer: i; double: d, truncated); 0 when the index record
// must decide (NA, zero, negative, too large, another mode).
long number_position(long mode, int32_t i, double d);
// Recursive x[[path]] and x[[path]] <- value through index records.
s_object *subtree_ix(s_object *x, s_object *path, s_object *value, evaluator_record *ev);
