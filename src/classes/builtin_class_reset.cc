// The built-in classes once the class system is up.
#include "classes/classes.h"

#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"

void reset_builtin_classes(evaluator_record *ev) {
    class_record *vector_class = get_s_class("vector", ev);
    if (vector_class && !vector_class->meta_name) find_class_rep(vector_class, ev);
    for (const char *name : {"string", "structure", "array", "matrix"})
        if (class_record *cl = get_s_class(name, ev); cl && cl->meta_name) unset_class_rep(cl, ev);
    token_classes_init(ev);
    // The count is taken after the token classes are made, so their numbers fall within it and
    // find_class_rep treats them as the engine's own, not as undefined classes.
    if (!s_init_state) set_builtin_class_count(class_count());
}
