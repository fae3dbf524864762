// Elements of objects by position: reading one (element_at), storing one
// with the reference counts of a bound container (set_element,
// s_set_element) and deleting one; and the worker of as().
#pragma once

#include <S.h>

struct evaluator_record;

// Element i (0-based) of x: a one-element vector of an atomic x (NA when out
// of range), the element itself of a recursive x (NULL when out of range).
s_object *element_at(s_object *x, long i, evaluator_record *ev);
// Stores value as element i of x (negative i appends); returns x, which is a
// new vector when its mode had to change.
s_object *set_element(s_object *x, long i, s_object *value, int keep_name, evaluator_record *ev);
// Removes element i of x (a bound x is copied first); returns the result.
s_object *delete_element(s_object *x, long i, evaluator_record *ev);

// The element store compiled code uses (SET_ELEMENT).
void s_set_element(s_object *list, long position, s_object *value, evaluator_record *ev);
// as(object, Class, strict): the object converted to the class named by the
// one-string vector Class.
extern "C" S_EXPORT s_object *doAsObject(s_object *object, s_object *class_name, s_object *strict);
