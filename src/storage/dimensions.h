// Names, dim and dimnames: the getters (NULL when absent), the setters that
// check the value against the data and turn plain vectors into structures,
// element names of recursive objects and the dimnames check.
#pragma once

#include <S.h>

#include "storage/components.h"

struct evaluator_record;

// These use S_evaluator where no evaluator is passed.
// names(x) as a character vector, or blt_in_NULL.
s_object *get_names(s_object *x);
// 1 when x has names.
int has_names(s_object *x, evaluator_record *ev);
// names(x) <- names; returns the names set (or the given NULL).
s_object *set_names(s_object *x, s_object *names);
// The element names of a recursive object, or blt_in_NULL when all are
// empty; *found_names (when given) is set when one of them is ".Names".
s_object *element_names(s_object *x, int *found_names, evaluator_record *ev);

// The product of integer dims, saturating just above the largest length;
// *bad is the 0-based index of the first NA or negative dim, else -1.
long dims_product(s_object *dims, long *bad);
// dim(x) <- dim returns the stored dim vector (get_dim is in components.h).
s_object *set_dim(s_object *x, s_object *dim);
// dimnames(x), or blt_in_NULL; dimnames(x) <- value returns the stored list.
s_object *get_dimnames(s_object *x);
s_object *set_dimnames(s_object *x, s_object *dimnames);
