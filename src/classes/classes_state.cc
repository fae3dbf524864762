// Dropping the class system's state.
#include "classes/classes_state.h"

void drop_classes_state(engine_record &engine) {
    delete engine.classes;
    engine.classes = nullptr;
}
