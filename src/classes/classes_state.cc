// Dropping the class system's state.
#include "classes/classes_state.h"

#include "storage/storage.h"

// Makes the name ".Class" at most once per class state; drop_classes_state deletes that state and
// nulls the engine's pointer.
s_object *dot_class_name(evaluator_record *ev) {
    s_object *&name = class_st().class_name;
    if (!name) name = make_name(".Class", ev);
    return name;
}

void drop_classes_state(engine_record &engine) {
    delete engine.classes;
    engine.classes = nullptr;
}
