// Expression names and argument-name tables.
//
// Owns the walker that collects the names of an S expression into the
// evaluator's working name table, the argument-name tables of functions and
// methods.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/exprnames.h is private to src/eval/: include eval/eval.h"
#endif

#include "storage/storage.h"

#include <cstdint>

extern "C" {
// .Internal: names of an expression; internal_index 0 every name, 1 names
// other than called functions, 2 assigned names, 3 the names of a function.
S_EXPORT s_object *s_c_names(s_object *call, s_object *arglist, evaluator_record *ev);
// .C: collects the name texts (and objects) of an expression; 1 when all fitted
// (*capacity = count), else 0 (*capacity = -1).
S_EXPORT int all_names(s_object *expr, int32_t *functions, char **names, int32_t *capacity,
                       s_object **objects, int32_t *unique);
}

// Table of the formal argument names (value = position), with scan_body also
// the names assigned in the body.
name_table *function_name_table(s_object *function, int scan_body, evaluator_record *ev);
// A copy of the generic's table extended by the names assigned in the method
// body, or 0 when the method adds none.
name_table *method_name_table(name_table *generic, s_object *body);
