// Making the built-in constant objects and built-in classes: once in S_init,
// in the constant frame -2, made permanent.
#pragma once

#include "core/constants.h"

struct evaluator_record;

// Once per process; a second call raises "System error: first_init_data: recalled".
void first_init_data(evaluator_record *ev);
void classes_init(evaluator_record *ev);
void set_mode_classes(evaluator_record *ev);
void reset_builtin_classes(evaluator_record *ev);
// Clears the pointers for a new start-up in the same process (tests).
void first_init_dataCleanup();

