// Making the built-in classes: once in S_init, in the constant frame -2, made
// permanent.  The constant objects are storage's (storage/constant_objects.h).
#pragma once

#include "core/constants.h"
#include "storage/constant_objects.h"

struct evaluator_record;

void classes_init(evaluator_record *ev);
void set_mode_classes(evaluator_record *ev);
void reset_builtin_classes(evaluator_record *ev);

