// Elements of objects by position: reading one (element_at), storing one
// with the reference counts of a bound container (set_element,
// s_set_element) and deleting one; and the worker of as().
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/elements.h is private to src/classes/: include classes/classes.h"
#endif

#include "classes/classes.h"

#include <S.h>

struct evaluator_record;

// as(object, Class, strict): the object converted to the class named by the
// one-string vector Class.
extern "C" S_EXPORT s_object *doAsObject(s_object *object, s_object *class_name, s_object *strict);
