// Method services of the classes layer in their minimal form, until the
// method tables are in: no generic functions, and old-style methods found
// by name ("generic.class", then "generic.default") through function
// lookup.  The names and signatures are those the evaluator calls.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct name_table;
struct class_record;

// A generic function's method table as the evaluator reads it.
struct methods_generic {
    s_object *name;               // the generic's name object
    s_object *function;           // the generic function definition
    name_table *formals;          // its formals table
    int32_t n_signature;          // number of signature arguments
    int32_t *signature_positions; // 1-based formal position of each
    s_object *body;               // the body; null when absent (methods only)
};

// The generic of that name, or null.
methods_generic *get_generic(s_object *name, evaluator_record *ev);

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
// Signature selection (none without method tables).
s_object *method_body_signature(class_record **classes, long count, s_object **values,
                                methods_generic *generic, name_table **formals,
                                evaluator_record *ev);
s_object *method_def_signature(class_record **classes, long count, s_object **values,
                               methods_generic *generic, int inherited, evaluator_record *ev);
s_object *method_sig_signature(class_record **classes, long count, s_object **values,
                               methods_generic *generic, evaluator_record *ev);
s_object *find_default_method(methods_generic *generic, name_table **formals,
                              evaluator_record *ev);
s_object *promote_contained_replacement(s_object *object, s_object *value, evaluator_record *ev);
// The slot assignment object@slot <- value.
s_object *do_AT_GETS(s_object *object, s_object *slot, s_object *value, evaluator_record *ev);
