// The class system's state: the mutable state of src/classes/ that belongs to
// one engine, reached through class_st().  Every field carries its initial value;
// drop_classes_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"

struct class_state {
};

KELB_STATE_ACCESSOR(class_state, classes, class_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_classes_state(engine_record &engine);
