// Components of lists, structures and language objects: lookup by name
// (slots first), the $ and [[ operators with their replacements, and
// recursive indexing along a vector of subscripts.
#pragma once

#include <S.h>

#include "storage/components.h"
#include "storage/structure.h"

struct evaluator_record;


// x$name and x$name <- value (name's first string is used); set_dollar
// returns the modified object.
s_object *get_dollar(s_object *x, s_object *name, evaluator_record *ev);
s_object *set_dollar(s_object *x, s_object *name, s_object *value, evaluator_record *ev);
// x[[...]] (value null, S_void or missing) and x[[...]] <- value.
s_object *do_element(s_object *x, s_object **subscripts, long n, s_object *value,
                     evaluator_record *ev);
// Stores value as component p (p < 1: append) of data, keeping x's ".Names"
// in step when x is given.
void set_comp_at(s_object *data, long p, s_object *x, const char *name, s_object *value,
                 evaluator_record *ev);
// The binding bound list data gave its element old at p goes, old being
// replaced there.  When all that still counts old's values is other
// elements of the same small list (a header another list shared would
// count them once more), the header old goes back too.
void release_replaced_element(s_object *data, long p, s_object *old, evaluator_record *ev);
// Removes component p of data, and its name from x's ".Names".
void delete_comp_at(s_object *data, long p, s_object *x, evaluator_record *ev);
// Recursive x[[path]] (value absent) and x[[path]] <- value.
s_object *subtree(s_object *x, s_object *path, s_object *value, evaluator_record *ev);
