// The session's class records: one record per class name, made on first
// use in the long-lived heap, and the class numbers the method tables and
// is-relations key on.  The definitions are the class system's.
#pragma once

#include <S.h>

#include "core/evaluator.h"

#include <cstdint>
#include <unordered_map>

struct evaluator_record;

// The record of a class name, made on first use in the long-lived heap;
// with_number nonzero also numbers it.  Never reads the definition.
class_record *make_s_class(const char *name, int with_number, evaluator_record *ev);
// The record of a class name, or null; never creates one.
class_record *get_s_class(const char *name, evaluator_record *ev);
// The record's permanent one-string name vector (made once, kept on the record).
s_object *make_class_as_char(class_record *cl, evaluator_record *ev);
// The name vector of a class, made when missing.
inline s_object *class_name_vector(class_record *cl, evaluator_record *ev) {
    return cl->name_vector ? cl->name_vector : make_class_as_char(cl, ev);
}

// Class count and records by number (1-based; null outside 1..count).
int32_t class_count();
// The classes numbered by the engine's start-up (1..n) are its own classes;
// records numbered later name classes the engine does not define.  Setting
// the count also marks the records there are as those a reset keeps.
void set_builtin_class_count(int32_t n);
int32_t builtin_class_count();
class_record *class_by_number(int32_t number);
// Old-style inheritance by number: the null-terminated superclass array and
// the class vector; null when none is recorded.
class_record **get_old_inheritance(int32_t number);
s_object *old_inheritance_vector(int32_t number);
void set_old_inheritance(int32_t number, class_record **records, s_object *vector);
// The definitions-changed flag (set when a class is unset; read back by
// s_get_classes_def) and the permanent name vector in number order.
void set_classes_changed(bool changed = true);
bool classes_changed();
s_object *class_names_vector();

// The code (a token or mode) each class stands for, + 1: filled for the
// classes of the token codes when they are made, and on first question for
// the others.
std::unordered_map<const class_record *, long> &class_modes();
// The code a class stands for, or -1: the mode its name names, none for a
// virtual class.
long token_class_mode(class_record *cl, evaluator_record *ev);
// The class record of a token code or mode, made on first use for a code
// that has none yet.  A code outside 0 .. token_code_count()-1 gives null
// during start-up and is an error after it.
class_record *token_code_class(long code, evaluator_record *ev);

// Frees every record and the tables (session end).
void class_tableCleanup(evaluator_record *ev);
// Forgets the records made since the built-in class count was last set
// (the end of start-up): freed, their numbers and old-style inheritance
// given up.  The records kept are left as they are.
void class_tableReset(evaluator_record *ev);

