// The application of an S expression to the nodes of a tree.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// .Call: the expression's values at the nodes of the classes (collect), or
// the tree with those nodes replaced by the values (replace).
S_EXPORT s_object *s_tree_apply(s_object *tree, s_object *expression, s_object *classes,
                                s_object *name, s_object *replace, s_object *default_value);
// .Call: the lengths of the elements of a list, NA for an element that is
// not a vector or a list (the test sapply simplifies by).
S_EXPORT s_object *s_list_lengths(s_object *list);
}
