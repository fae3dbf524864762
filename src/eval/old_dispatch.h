// Old-style methods, found by name ("generic.class", then
// "generic.default") through function lookup, and the dispatch values of
// the method's frame.  The names and signatures are those the evaluator
// calls.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/old_dispatch.h is private to src/eval/: include eval/eval.h"
#endif

#include <S.h>

#include <cstdint>

#include "classes/classes.h"

struct evaluator_record;
struct name_table;
struct class_record;

// Old-style method search along *classes (then the default): the method's
// name or null; *classes becomes the classes from the one that matched on
// ("default" for the default method), *group 1 for a group method;
// *definition and *formals the method.
const char *find_method(const char *generic, const char *alternative, s_object **classes,
                        int *group, s_object **definition, name_table **formals,
                        evaluator_record *ev);
// The next method for NextMethod, or null (context left for set_for_method).
s_object *get_next_method(const char *generic, s_object *object, s_object *current_call,
                          s_object *new_call, evaluator_record *ev);
// Remembers (classes non-null) or reuses the dispatch values; with assign
// set, assigns .Group .Generic .Method .Class in the current frame.
void set_for_method(int assign, s_object *classes, const char *method, const char *generic,
                    const char *group, evaluator_record *ev);
// Old-style dispatch of an internal call on the class of object (default the
// first argument): the method, or null; *method_call the call naming it.
s_object *class_fun(const char *group, const char *name, s_object *call, s_object *arglist,
                    s_object *object, s_object **method_call, evaluator_record *ev);
// The same on the classes of both operands (all arguments with all set).
s_object *class_op(const char *group, const char *name, s_object *call, s_object *arglist,
                   s_object **method_call, int all, evaluator_record *ev);
extern "C" {
// The name of the old-style method a generic would choose for the class
// vector (the generic's group tried too), or an empty character vector.
S_EXPORT s_object *s_old_method_class(s_object *generic, s_object *classes);
}
s_object *promote_contained_replacement(s_object *object, s_object *value, evaluator_record *ev);
