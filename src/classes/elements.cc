// Elements of objects by position and the worker of as().
//
// set_element keeps the reference counts of a bound container right: the
// new element gains a binding in the container's frame, the old one loses
// it.  Strings are shared pointers (interned or the NA string), so atomic
// elements are copied by their element width.
#include "classes/elements.h"

#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "storage/storage_types.h"

#include <cstring>

namespace {

// Bytes of one element of the atomic modes element_at and set_element know.
long atomic_width(s_object *x, evaluator_record *ev) {
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
        return 4;
    case S_MODE_CHAR:
        return sizeof(char *);
    case S_MODE_DOUBLE:
        return 8;
    case S_MODE_COMPLEX:
        return sizeof(s_complex);
    default:
        s_error(ev, "Unrecognized atomic vector, \"%s\"", token_name(x->mode, ev));
    }
}

int count_level(const s_object *obj) { return mode_is_recursive(obj->mode) ? 1 : 0; }

}  // namespace

s_object *element_at(s_object *x, long i, evaluator_record *ev) {
    if (x->mode == S_MODE_NULL || x->mode == S_MODE_NAME || x->mode == TOK_SYSTEM)
        s_error(ev, "Invalid object (\"%s\") to take elements", token_name(x->mode, ev));
    if (mode_is_atomic(x->mode)) {
        long width = atomic_width(x, ev);
        s_object *out = alcvec(x->mode, 1, ev);
        if (i >= 0 && i < x->length)
            std::memcpy(out->value.Raw, x->value.Raw + i * width, width);
        else if (x->mode == S_MODE_CHAR)
            out->value.String[0] = const_cast<char *>("");
        else
            set_na(out->value.Ptr, x->mode, ev);
        return out;
    }
    if (i < 0 || i >= x->length) return blt_in_NULL;
    return x->value.tree[i];
}

s_object *set_element(s_object *x, long i, s_object *value, int keep_name, evaluator_record *ev) {
    if (mode_is_atomic(x->mode)) {
        if (mode_is_atomic(value->mode) && value->length == 1) {
            long mode = coerce_to(x->mode, value->mode, ev);
            if (mode != x->mode) x = coevec(x, mode, 0, 1, ev);
            if (value->mode != mode) value = coevec(value, mode, 0, 1, ev);
        } else {
            x = coevec(x, S_MODE_LIST, 0, 1, ev);
        }
    }
    bool append = i < 0 || i >= x->length;
    if (i < 0) i = x->length;
    if (i >= x->length) {
        if (i + 1 > INT32_MAX) s_error(ev, "Result too long");
        x = set_length2(x, i + 1, ev);
    }
    if (mode_is_atomic(x->mode)) {
        long width = atomic_width(x, ev);
        std::memcpy(x->value.Raw + i * width, value->value.Raw, width);
        return x;
    }
    s_object *old = x->value.tree[i];
    if (value->frame) value = copy_lev(value, 1, nullptr, ev);
    if (keep_name && !append && old && value->name != old->name) value->name = old->name;
    if (append && !keep_name) value->name = Empty_name->value.Char;
    if (x->frame) {
        incr_ref_count(value, count_level(value), x->frame, ev);
        if (old && has_counted_values(old)) decr_ref_count(old, count_level(old), x->frame, ev);
    }
    x->value.tree[i] = value;
    return x;
}

s_object *delete_element(s_object *x, long i, evaluator_record *ev) {
    if (i < 0 || i >= x->length) return x;
    if (x->frame) x = copy_lev(x, 1, nullptr, ev);
    long width = mode_is_atomic(x->mode) ? atomic_width(x, ev) : (long)sizeof(s_object *);
    long after = x->length - i - 1;
    if (after > 0)
        std::memmove(x->value.Raw + i * width, x->value.Raw + (i + 1) * width, after * width);
    x->length--;
    return x;
}

void s_set_element(s_object *list, long position, s_object *value, evaluator_record *ev) {
    if (list->Type == S_TYPE_REFERENCE) list = s_protect_object(list, ev);
    else if (list->frame && multiple_ref_count(list, ev))
        s_warning(ev, "unsafe use of SET_ELEMENT macro on non-assigned object with multiple references");
    set_element(list, position, value, 1, ev);
}

s_object *doAsObject(s_object *object, s_object *class_name, s_object *strict) {
    evaluator_record *ev = S_evaluator;
    const char *name = string_value(class_name, ev);
    class_record *target = make_class_and_rep(name, ev);
    class_record *from = object->Class;
    if (from == target) return object;
    // Strict unless told otherwise; a strict conversion needs no is-relation.
    bool strict_on = !strict || strict->mode == S_MODE_NULL || strict->length == 0 ||
                     logical_value(strict, nullptr, ev) != 0;
    s_object *result = as_class(object, target, strict_on ? 0 : 1, ev);
    if (!result) {
        if (strict_on)
            s_error(ev, "Can't coerce object from class \"%s\" to class \"%s\"",
                    from && from->name ? from->name : "<unknown>", name);
        s_error(ev, "object has no `is' relation to class \"%s\"", name);
    }
    return result;
}
