// Method tables of generic functions and the selection of a method by the
// classes of the signature arguments: tables built from the M#<generic>
// meta-objects of every meta database, keyed by the whole tuple of class
// numbers, with the inherited selections cached beside the real entries.
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/methods.h is private to src/classes/: include classes/classes.h"
#endif

#include "classes/classes.h"

#include <S.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct evaluator_record;
struct name_table;
struct class_record;

// The ordinary function of that name along the search list, or null.
s_object *find_s_function(const char *name, evaluator_record *ev);

// Resolves a method reference held in a definitions slot into the body of
// the function it names; returns the slot's content.
s_object *ensure_method_body(s_object **slot, evaluator_record *ev);
// The integer key of a signature with the key base (the class count + 1
// when the table was keyed): n[0] + sum of base^j * (n[j] - 1), unsigned.
uint32_t signature_key(const signature_tuple &numbers, uint32_t base);
// Steps through the signature index from *slot (-1 to start): 1 with the
// class numbers of the next entry (at most max of them) and its value, 0
// and *slot -1 at the end.  The index must not change during a walk.
int mtable_walk(methods_generic *table, int32_t *numbers, long max, long *slot, long *value);
// A "methodsGeneric" made from an ordinary function: the function is the
// default, and the generic has its formals with a body that dispatches.
s_object *methods_generic_from_function(s_object *name, s_object *function, s_object *name_object,
                                        evaluator_record *ev);

// Frees every table built in the session (session end).
void method_tablesCleanup(evaluator_record *ev);

extern "C" {
// Switches: may selections of the default be cached (initially 1); skip the
// coercion of inherited arguments that need none (initially 0).
S_EXPORT int S_set_can_store_flag(int32_t *value);
S_EXPORT int s_set_use_needs_coerce_for_dispatch(int32_t *value);
// Marks the generics named to have their tables built again on their next
// call (after their methods changed); TRUE.
S_EXPORT s_object *s_c_reset_generic(s_object *names);
// For a generic, the list (generic, keys, database, signatures, methods,
// table, position) with one element per method; else a warning and the
// empty list.
S_EXPORT s_object *s_c_mtable_summary(s_object *name);
// The "methodsGeneric" of a generic made from the function definition.
S_EXPORT s_object *s_c_f_to_gen(s_object *name, s_object *definition);
// One-string vector with the group generic of a generic ("" for none).
S_EXPORT s_object *s_c_get_group(s_object *name);
}
