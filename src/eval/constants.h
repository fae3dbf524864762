// The classes of the modes put back in the token tables.  The class records
// and the constant objects are made by storage (storage/builtin_classes.h,
// storage/constant_objects.h), completed by the class system
// (classes/builtin_class_reset.h).
#pragma once

#include "classes/classes.h"
#include "core/constants.h"
#include "storage/builtin_classes.h"
#include "storage/constant_objects.h"

struct evaluator_record;

// number_mode_classes, and after start-up the class of names put back in
// the token tables.
void set_mode_classes(evaluator_record *ev);

