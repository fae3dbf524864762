// Slots and new objects: slot positions by name, the slot operators, new
// objects from the class prototypes, the validity check and valid arrays.
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/slots.h is private to src/classes/: include classes/classes.h"
#endif

#include "classes/classes.h"

#include <S.h>

#include <string>

#include "classes/paths.h"

struct evaluator_record;
struct class_record;

// A copy of the class's prototype with the class; a mode class gives an
// empty vector of its mode.  With strict, an undefined class is an error.
s_object *prototype_object(class_record *cl, int strict, evaluator_record *ev);
// For a mode class an empty vector of its mode (its minimum length); for
// a connection class the list (description, pars, mode); with the class.
// Null for other classes.
s_object *mode_class_object(class_record *cl, evaluator_record *ev);
// The 0-based position of a slot of the class; an error for a class
// without slots or without that slot.
long get_slot_offset(class_record *cl, const char *slot_name, evaluator_record *ev);
// The slot names in slot order, read back from the slot table.
s_object *get_slot_names(class_record *cl, evaluator_record *ev);
// For compiled code: the class record with its definition read, and for
// each (slot name, int32_t *) pair up to a null name the 1-based position
// of the slot stored through the pointer.  A class without slots gives
// null when may_lack_slots is set, else an error.
class_record *get_class_slots(const char *class_name, int may_lack_slots, evaluator_record *ev, ...);
// The full check of an object against its class: old forms modernised
// first, then the class's validity method when it has one, else the slot
// count and the class of every slot, recursively under the slot (or
// element) names.  With repair, the checked elements are written back and
// old language forms converted.  The empty string when valid, else the
// message, prefixed by the name.
std::string validity_check(s_object *object, const char *name, bool repair, evaluator_record *ev);
// The slot count and slot classes alone, recursively: no validity method,
// no repairs.
std::string validity_check_light(s_object *object, const char *name, evaluator_record *ev);
// An object made a valid "matrix" (two dims) or "array", returning that
// class or null: an old structure (.Data, .Dim and perhaps .Dimnames) is
// given its class and, with set, the three elements data, integer dims and
// dimnames; another object is given the dims or, without them, the dims
// the dimnames imply.  An object of an array class with slots is checked
// when set.  Objects bound to a frame are refused with set.
class_record *make_valid_array(s_object *object, int set, s_object *dims, s_object *dimnames,
                               evaluator_record *ev);

extern "C" {
// object@name.
S_EXPORT s_object *do_AT(s_object *object, s_object *name);
S_EXPORT s_object *do_AT_Internal(s_object *call, s_object *arguments, evaluator_record *ev);
S_EXPORT s_object *s_has_slot(s_object *object, s_object *name);
// slot(object, name) <- value on a copy of a bound object.
S_EXPORT s_object *s_set_slot(s_object *object, s_object *name, s_object *value);
// A new object of the named class, or NULL for a class that has no
// prototype and is no mode class.
S_EXPORT s_object *s_class_prototype(s_object *class_name);
// A new object of the named class.
S_EXPORT s_object *new_object(s_object *class_name);
// The slot names of the named class.
S_EXPORT s_object *s_slot_names(s_object *class_name);
// The prototype of the named class (NULL for none); that of a class with
// slots held in a structure comes back as a list of its elements.
S_EXPORT s_object *s_prototype(s_object *class_name);
// An object of the named class made of the elements start ..
// start + length - 1 (1-based) of a recursive object.
S_EXPORT s_object *containedObject(s_object *object, s_object *class_name, s_object *start,
                                   s_object *length);
// Slot i (1-based) of an object, read or replaced in place (the object is
// returned).
S_EXPORT s_object *get_dot_data(s_object *object, s_object *i);
S_EXPORT s_object *set_dot_data(s_object *object, s_object *i, s_object *value);
// For compiled code: element i (1-based) of an object with slots.
S_EXPORT s_object *getSlotNumber(s_object *object, int32_t i);
// The validity method of the named class, or NULL.
S_EXPORT s_object *s_validity_method(s_object *class_name);
// The full check: with test TRUE, TRUE or the message; else the object,
// repaired (a copy when shared), or the error.
S_EXPORT s_object *S_c_validObject(s_object *object, s_object *test);
}
