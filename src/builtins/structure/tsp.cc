// Levels as the built-ins read and set them: storage's rule over integer
// codes, the levels of a "string" object from the string class, and the
// class system's check of a structure whose levels went.
#include "builtins/structure/tsp.h"

#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "builtins/strings/string_class.h"
#include "storage/storage_types.h"

s_object *string_class_levels(s_object *string, s_object *levels, evaluator_record *ev) {
    if (!levels) return get_string_levels(string, ev);
    return set_string_levels(string, levels, ev);
}

s_object *get_levels(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (!x) return blt_in_NULL;
    attribute_need need;
    s_object *levels = get_attribute(x, "levels", &need, ev);
    if (need.step == attribute_step::string_levels) return string_class_levels(need.object, nullptr, ev);
    return levels;
}

s_object *set_levels(s_object *x, s_object *levels, evaluator_record *ev) {
    attribute_need need;
    s_object *stored = store_levels(x, levels, &need, ev);
    if (need.step == attribute_step::string_levels) return string_class_levels(need.object, levels, ev);
    return finish_attribute(x, stored, need, ev);
}
