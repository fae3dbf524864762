// Sequences, lists, flattening and the mode built-ins: the colon operator,
// list and call construction, c() and unlist() with generated names, the
// release of a frame's value, and vector(), as.vector(), is.vector().
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: from:to, integer when both ends are whole numbers.
S_EXPORT s_object *S_colon(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: index 0 a list with names, 1 a plain list, 2 a call.
S_EXPORT s_object *S_list(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: index 1 combines the arguments (last: recursive), 2 flattens one
// vector (x, recursive, use.names), 3 flattens one level without names.
S_EXPORT s_object *S_unlist(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the object named by the call's first argument, taken out of the
// current frame.
S_EXPORT s_object *S_unprotect(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: a new vector (length; the mode is the index) or (mode, length).
S_EXPORT s_object *S_new_vector(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: as.vector(x, mode); without the mode name the mode is the index.
S_EXPORT s_object *As_vector(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: is.vector(x, mode); index 1000 with "numeric" is is.numeric.
S_EXPORT s_object *Is_vector(s_object *call, s_object *args, evaluator_record *ev);
// The object's data in a mode, with the class of that mode.
S_EXPORT s_object *s_old_coerce(s_object *object, long mode, evaluator_record *ev);
}

// The object as a list (slot names as element names for a class with slots).
extern "C" S_EXPORT s_object *ASlist(s_object *object);

