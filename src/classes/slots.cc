// This file implements slots and new objects: an object of a class with
// slots is a list whose elements are the slot values in slot order, made
// from a copy of the class's prototype.  It holds the slot operators @ and
// @<-, new(), and the validity check with the class's validity method.
#include "classes/slots.h"

#include <string>

#include "classes/classes.h"
#include "classes/elements.h"
#include "classes/paths.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/tokens.h"
#include "language/token_classes.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/scalars.h"

namespace {

const char *slot_text(s_object *slot, evaluator_record *ev) {
    if (slot && slot->mode == S_MODE_NAME) return slot->value.Char;
    const char *t = slot && slot->mode != S_MODE_NULL ? string_value(slot, ev) : nullptr;
    if (!t) s_error(ev, "slot name must be a character string");
    return t;
}

const char *class_name_of(s_object *x) { return x && x->Class && x->Class->name ? x->Class->name : "NULL"; }

// The element of a recursive object with that element name, -1 when none.
long element_named(s_object *x, const char *name) {
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i]->name && std::string(x->value.tree[i]->name) == name) return i;
    return -1;
}

// The structure of an object against its class: the slot count and the
// class of every slot, recursively.  The validity method is the S
// function's to call.
std::string validity_check(s_object *object, const std::string &name, int depth, evaluator_record *ev) {
    class_record *K = object->Class;
    if (!K) return "";
    complete_class(K, ev);
    if (!mode_is_recursive(object->mode) || depth > 100) return "";
    if (K == s_matrix_class && object->mode == S_MODE_STRUCTURE) return "";
    bool slots = class_has_slots(K);
    if (slots && !K->is_virtual && object->length != K->slot_count)
        return " " + name + ": Expected " + std::to_string(K->slot_count) + " slots, got " +
               std::to_string(object->length);
    for (long i = 0; i < object->length; i++) {
        s_object *el = object->value.tree[i];
        std::string el_name = slots && i < K->slot_count ? K->slot_names->value.String[i]
                                                         : (el->name ? el->name : "");
        if (slots && i < K->slot_count) {
            class_record *S = K->slot_classes[i];
            complete_class(S, ev);
            if (el->Class != S && !(S->number && isObjectIndex(el, S->number, el->Class, ev)))
                return name + " (Slot " + el_name + "): class \"" + class_name_of(el) + "\" (wanted \"" +
                       S->name + "\")";
        }
        std::string inner = validity_check(el, el_name, depth + 1, ev);
        if (!inner.empty()) return name + ": " + inner;
    }
    return "";
}

}  // namespace

long find_slot_position(s_object *object, s_object *slot, evaluator_record *ev) {
    class_record *K = object->Class;
    if (!K) return 0;
    complete_class(K, ev);
    if (!K->slot_table) return 0;
    s_object *n = slot && slot->mode == S_MODE_NAME ? slot : make_name(slot_text(slot, ev), ev);
    long p = name_lookup(n, K->slot_table, nullptr);
    if (p > 0 && p > object->length)
        s_error(ev, "Invalid object from class \"%s\", should have %d slots, has %d", K->name,
                static_cast<int>(K->slot_count), static_cast<int>(object->length));
    return p;
}

s_object *prototype_object(class_record *cl, int strict, evaluator_record *ev) {
    complete_class(cl, ev);
    if (!cl->number || !cl->prototype) {
        long mode = token_class_mode(cl, ev);
        if (mode >= 0 && mode < 22 && (mode_is_atomic(mode) || mode == S_MODE_LIST)) {
            s_object *v = alcvec(mode, min_length(mode), ev);
            v->Class = cl;
            return v;
        }
        if (strict) s_error(ev, "No definition for class \"%s\"; can't generate new object", cl->name);
        s_object *v = alcvec(S_MODE_STRUCTURE, 0, ev);
        v->Class = cl;
        return v;
    }
    s_object *copy = copy_data(cl->prototype, nullptr, ev);
    if (class_extends(cl, s_structure_class, ev) && mode_is_recursive(copy->mode)) copy->mode = S_MODE_STRUCTURE;
    if (!cl->is_virtual) copy->Class = cl;
    return copy;
}

s_object *new_S_object(class_record *cl, evaluator_record *ev) { return prototype_object(cl, 1, ev); }

// A part of a bound object given back by a .Call entry is a copy of its own.
s_object *own_value(s_object *x, s_object *container, evaluator_record *ev) {
    return container->frame ? copy_data(x, nullptr, ev) : x;
}

// The 1-based position of a slot the object's class must have; 0 for a
// class without slots.
long required_slot(s_object *object, s_object *slot, const char *name, evaluator_record *ev) {
    class_record *K = object->Class;
    if (K) complete_class(K, ev);
    if (!K || !K->slot_table) return 0;
    long p = find_slot_position(object, slot, ev);
    if (!p) s_error(ev, "Class \"%s\" has no \"%s\" slot", K->name, name);
    return p;
}

s_object *do_AT(s_object *object, s_object *slot) {
    evaluator_record *ev = S_evaluator;
    const char *name = slot_text(slot, ev);
    if (long p = required_slot(object, slot, name, ev)) {
        return own_value(object->value.tree[p - 1], object, ev);
    }
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Invalid use of @ with a \"%s\" object w/o representation", token_name(object->mode, ev));
    long i = element_named(object, name);
    if (i < 0) s_error(ev, "No representation for class \"%s\" and no element named \"%s\"", class_name_of(object), name);
    return own_value(object->value.tree[i], object, ev);
}

s_object *do_AT_Internal(s_object *, s_object *arguments, evaluator_record *ev) {
    if (!arguments || arguments->length < 2) s_error(ev, "Argument where missing");
    return do_AT(arguments->value.tree[0], arguments->value.tree[1]);
}

s_object *do_AT_GETS(s_object *object, s_object *slot, s_object *value, evaluator_record *ev) {
    const char *name = slot_text(slot, ev);
    if (long p = required_slot(object, slot, name, ev)) {
        class_record *K = object->Class;
        class_record *S = K->slot_classes[p - 1];
        complete_class(S, ev);
        if (value->Class != S && !(S->is_virtual && S->number && isObjectIndex(value, S->number, value->Class, ev))) {
            if (value->mode == S_MODE_NULL || value->mode == S_MODE_MISSING) {
                value = K->prototype && p <= K->prototype->length ? K->prototype->value.tree[p - 1] : value;
            } else {
                s_object *v = as_class(value, S, 0, ev);
                if (!v)
                    s_error(ev, "invalid object for slot \"%s\", had class \"%s\", wanted \"%s\"", name,
                            class_name_of(value), S->name);
                value = v;
            }
        }
        // A converted value may live in storage of the conversion's frames.
        value = s_copy_for_replace(object, value, ev);
        set_element(object, p - 1, value, 1, ev);
        return object;
    }
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Invalid use of @<- with a \"%s\" object w/o representation", token_name(object->mode, ev));
    long i = element_named(object, name);
    if (i < 0) s_error(ev, "No representation and no element named \"%s\"", name);
    set_element(object, i, value, 1, ev);
    return object;
}

s_object *s_has_slot(s_object *object, s_object *name) {
    return find_slot_position(object, name, S_evaluator) ? blt_in_TRUE : blt_in_FALSE;
}

s_object *new_object(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    return new_S_object(make_class_and_rep(slot_text(class_name, ev), ev), ev);
}

s_object *s_slot_names(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    if (!K->slot_names) return alcvec(S_MODE_CHAR, 0, ev);
    return copy_data(K->slot_names, nullptr, ev);
}

s_object *S_c_validObject(s_object *object, s_object *test) {
    evaluator_record *ev = S_evaluator;
    std::string message = validity_check(object, "", 0, ev);
    if (logical_value(test, nullptr, ev) == 1) {
        if (message.empty()) return blt_in_TRUE;
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        v->value.String[0] = c_s_cpy(message.c_str(), ev);
        return v;
    }
    if (!message.empty()) s_error(ev, "invalid object: %s", message.c_str());
    // The result is a value of its own: the argument stays with its frame.
    return object->frame ? copy_data(object, nullptr, ev) : object;
}

s_object *s_set_slot(s_object *object, s_object *name, s_object *value) {
    evaluator_record *ev = S_evaluator;
    if (object->frame) object = copy_data(object, nullptr, ev);
    return do_AT_GETS(object, name, value, ev);
}

s_object *s_class_prototype(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *cl = make_class_and_rep(slot_text(class_name, ev), ev);
    if (!cl->prototype && token_class_mode(cl, ev) < 0) return blt_in_NULL;
    return prototype_object(cl, 0, ev);
}

s_object *s_validity_method(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    class_record *K = make_class_and_rep(slot_text(class_name, ev), ev);
    return K->validity ? K->validity : blt_in_NULL;
}
