// The data part of an object: its mode and length (a structure's data, a
// string object's strings), the class tests they need, and the guard
// against self-containing objects.
#include "storage/data_part.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/class_hooks.h"
#include "storage/class_table.h"
#include "storage/components.h"
#include "storage/object.h"
#include "storage/structure.h"

#include <cstring>

namespace {

// The object's class is the class of its mode: no class system needed.
bool plain_class(const s_object *object, evaluator_record *ev) {
    return object->Class == mode_class(object->mode, ev);
}

}  // namespace

bool object_is_class(s_object *object, class_record *cl, evaluator_record *ev) {
    if (!object || !cl || !object->Class) return false;
    if (object->Class == cl) return true;
    if (cl->number <= 0) return false;
    return upcalls().is_object_index(object, cl->number, object->Class, ev) == 1;
}

bool is_string_object(s_object *object, evaluator_record *ev) {
    if (!object || !object->Class || plain_class(object, ev)) return false;
    class_record *string_class = get_s_class("string", ev);
    return string_class && object_is_class(object, string_class, ev);
}


namespace {

// Number of strings of a string-class object: the length of its offsets
// slot, found by name among the string class's slots (the object's own
// length when the class has no such slot or the object lacks it).
long string_count(s_object *object, evaluator_record *ev) {
    class_record *cl = get_s_class("string", ev);
    complete_class_record(cl, ev);
    s_object *names = cl ? cl->slot_names : nullptr;
    if (!names || names->mode != S_MODE_CHAR || !mode_is_recursive(object->mode)) return object->length;
    for (long p = 0; p < names->length && p < object->length; p++)
        if (std::strcmp(names->value.String[p], "offsets") == 0) return object->value.tree[p]->length;
    return object->length;
}

// A structure's data part: by name for a virtual class, else the first
// element; null when there is none (never raises).
s_object *data_part_or_null(s_object *object, evaluator_record *ev) {
    if (object->length < 1 || !object->value.Ptr) return nullptr;
    class_record *cl = object->Class;
    if (cl && cl->is_virtual) {
        long pos = x_which_comp(".Data", object, ev);
        return pos >= 1 && pos <= object->length ? object->value.tree[pos - 1] : nullptr;
    }
    return object->value.tree[0];
}

}  // namespace


extern "C" {

S_EXPORT long Data_mode(s_object *object, evaluator_record *ev) {
    while (object->mode == S_MODE_STRUCTURE) {
        if (object->length < 1) s_error_call(object, ev, "Invalid structure: no data");
        s_object *data = object->Class && object->Class->is_virtual
                             ? x_data_slot(object, nullptr, ev)
                             : object->value.tree[0];
        if (mode_is_atomic(data->mode)) return data->mode;
        object = data;
    }
    if (plain_class(object, ev)) return object->mode;
    if (is_string_object(object, ev)) return S_MODE_CHAR;
    if (object_is_class(object, s_vector_class(), ev)) {
        s_object *v = object->Class == s_vector_class() ? object
                                                      : upcalls().as_class(object, s_vector_class(), 1, ev);
        if (v && plain_class(v, ev)) return v->mode;
    }
    return object->mode;
}

S_EXPORT int s_check_data(s_object *object, int code, evaluator_record *ev) {
    long m = mode_is_atomic(object->mode) ? object->mode : Data_mode(object, ev);
    switch (code) {
    case 0: return mode_is_atomic(m);
    case 1: return mode_is_recursive(m);
    case 2: return m == S_MODE_LGL || m == S_MODE_INT || m == S_MODE_REAL || m == S_MODE_DOUBLE;
    default: s_error(ev, "internal error: bad code (%d) to s_check_data", code);
    }
}

S_EXPORT long Data_length(s_object *object, evaluator_record *ev) {
    while (object->mode == S_MODE_STRUCTURE) {
        s_object *data = data_part_or_null(object, ev);
        if (!data) return 0;
        if (mode_is_atomic(data->mode)) return data->length;
        object = data;
    }
    if (is_string_object(object, ev)) return string_count(object, ev);
    return object->length;
}

S_EXPORT long found_in(s_object *container, s_object *object, int stop_at_first, evaluator_record *ev) {
    if (!container || !mode_is_recursive(container->mode) || !container->value.tree) return 0;
    long count = 0;
    long start = container->Class == s_replace_class() ? 1 : 0;
    for (long i = start; i < container->length; i++) {
        s_object *el = container->value.tree[i];
        if (!el) continue;
        if (el == object || (el->value.Ptr && object && el->value.Ptr == object->value.Ptr)) {
            if (stop_at_first) return 1;
            count++;
        } else if (mode_is_recursive(el->mode) && el->value.Ptr) {
            long inner = found_in(el, object, stop_at_first, ev);
            if (inner && stop_at_first) return 1;
            count += inner;
        }
    }
    return count;
}

S_EXPORT void rec_check(s_object *object, const char *label, evaluator_record *ev) {
    if (!object || !mode_is_recursive(object->mode) || !object->value.Ptr) return;
    if (found_in(object, object, 1, ev) > 0)
        s_error(ev, "Bad S object, contains pointer to itself, in %s", label ? label : "");
}
}  // extern "C"
