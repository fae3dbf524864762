// The routines that evaluate an S expression for each part of an object in
// a frame of the caller's: over a list's elements and over a tree's nodes.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/apply_in_frame.h is private to src/eval/: include eval/eval.h"
#endif

#include <S.h>

extern "C" {
// .Call: the list with each element replaced by the value of the
// expression evaluated with the element assigned to name in frame.
S_EXPORT s_object *S_qapply(s_object *list, s_object *expression, s_object *name, s_object *frame);
// .Call: the expression's values at the nodes of the classes (collect), or
// the tree with those nodes replaced by the values (replace).
S_EXPORT s_object *s_tree_apply(s_object *tree, s_object *expression, s_object *classes,
                                s_object *name, s_object *replace, s_object *default_value);
}
