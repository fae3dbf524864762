// The data part of an object (a structure's data, a string object's
// strings): its mode and length, the class tests they need, and the guard
// against self-containing objects.
#pragma once

#include <S.h>
#include "storage/switches.h"

struct evaluator_record;
struct class_record;

// The object is of the string class or extends it.
bool is_string_object(s_object *object, evaluator_record *ev);
// The object's class is cl or extends it.
bool object_is_class(s_object *object, class_record *cl, evaluator_record *ev);

extern "C" {
// Mode and length of the data part.
S_EXPORT long Data_mode(s_object *object, evaluator_record *ev);
S_EXPORT long Data_length(s_object *object, evaluator_record *ev);
// 1 when the data part is atomic (code 0), recursive (1), numeric-like (2).
S_EXPORT int s_check_data(s_object *object, int code, evaluator_record *ev);
// Occurrences of object (or of its values block) inside container, at any
// depth; with stop_at_first, 1 at the first one.
S_EXPORT long found_in(s_object *container, s_object *object, int stop_at_first, evaluator_record *ev);
// Raises "Bad S object, contains pointer to itself, in %s" for a self-containing object.
S_EXPORT void rec_check(s_object *object, const char *label, evaluator_record *ev);
}
