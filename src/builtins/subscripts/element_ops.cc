// el, elNamed and their replacement forms: elements of an object by
// position or by element name.  A structure has its elements read and set
// in its data part; a "named" object keeps its names as long as its data.
#include "builtins/subscripts/element_ops.h"

#include <cstring>

#include "storage/storage.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "storage/storage_types.h"

namespace {

// An argument that was not supplied reads as blt_in_NULL, so callers can ask for optional ones
// without testing the count first.
s_object *argument(s_object *args, long i) {
    return args && args->length > i ? args->value.tree[i] : blt_in_NULL;
}

// The pointer comparison settles the exact class before the costlier walk through class_extends;
// an object without a class is not "named".
bool is_named_class(s_object *x, evaluator_record *ev) {
    return x->Class && (x->Class == s_named_class() || class_extends(x->Class, s_named_class(), ev));
}

// The value with an empty element name (a copy when it has one).
s_object *unnamed(s_object *value, evaluator_record *ev) {
    if (!value->name || !*value->name) return value;
    // The name is cleared in a copy, so the caller's value keeps its own.
    value = copy_lev(value, 1, nullptr, ev);
    value->name = Empty_name->value.Char;
    return value;
}

// Where the data of x sits: the component index of a structure, -1 for x
// itself.
long data_index(s_object *x, evaluator_record *ev) {
    if (x->mode != S_MODE_STRUCTURE) return -1;
    int32_t position = 0;
    x_data_slot(x, &position, ev);
    // x_data_slot reports a position counted from 1, so 3 becomes component 2; a position of 0 or
    // less falls back to component 0.
    return position > 0 ? position - 1 : 0;
}

// Stores value as element i of the data of x; returns the object.
s_object *store_in_data(s_object *x, long i, s_object *value, int keep_name, evaluator_record *ev) {
    long d = data_index(x, ev);
    // Values held elsewhere too (k <- l; el(k, 1) <- v) are copied first.
    if (d < 0) return set_element(s_protect_object(x, ev), i, value, keep_name, ev);
    // A bound structure is changed in a copy of its own: its components
    // stay with its frame.
    if (x->frame) x = copy_data(x, nullptr, ev);
    // Read after the copy above, so that the store goes into the copy's component and not the
    // bound original's.
    s_object *data = x->value.tree[d];
    // Taken before the store, because set_element may hand back data itself, already longer.
    long before = data->length;
    s_object *stored = set_element(data, i, value, keep_name, ev);
    // A different object has to be put back in the structure, under the component name the old
    // data had, or the structure would go on holding the old data.
    if (stored != data) {
        stored->name = data->name;
        set_element(x, d, stored, 1, ev);
    }
    // An element appended to a "named" object gets an empty name.
    if (stored->length > before && is_named_class(x, ev)) {
        s_object *names = get_names(x);
        if (names->mode == S_MODE_CHAR && names->length < stored->length) {
            s_object *grown = alcvec(S_MODE_CHAR, stored->length, ev);
            // With names "a", "b" and data grown from 2 to 4 elements, k = 0 and 1 copy the old
            // names and k = 2 and 3 get "".
            for (long k = 0; k < grown->length; k++)
                grown->value.String[k] = c_s_cpy(k < names->length ? names->value.String[k] : "", ev);
            set_names(x, grown);
        }
    }
    // This may be a copy rather than the x passed in, so callers must go on with the result.
    return x;
}

}  // namespace

// The position is checked once for both forms; ev->internal_index then picks reading or
// replacement.
s_object *S_element(s_object *, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    s_object *x = argument(args, 0);
    int32_t position = long_value(argument(args, 1), nullptr, ev);
    // A missing position is turned into 0, so the range test below rejects it along with zero and
    // negative ones.
    long i = static_cast<uint32_t>(position) == na_pattern ? 0 : position;
    if (i < 1) s_error(ev, "Element position (%ld) should have been >0", i);
    if (x->Class && class_has_slots(x->Class) && !is_vector_class(x, ev))
        s_error(ev, "%s \"el\" not defined for non-vector class \"%s\"",
                index == 0 ? "function" : "replacement with", x->Class->name);
    switch (index) {
    case 0: {
        // Subscripts count from 1 and element_at from 0: el(x, 3) asks for element 2. A position
        // past the end is left to element_at.
        long d = data_index(x, ev);
        return element_at(d < 0 ? x : x->value.tree[d], i - 1, ev);
    }
    case 17:
        if (!args || args->length < 3) s_error(ev, "Argument where missing");
        // The new value is the last argument, wherever that falls.
        return store_in_data(x, i - 1, unnamed(argument(args, args->length - 1), ev), 1, ev);
    default:
        s_error(ev, "Invalid internal index (%d)", static_cast<int>(index));
    }
}

// The name is looked up once, before the form is chosen; every form then works from position,
// which stays -1 when the name is absent or x has no names.
s_object *S_el_named(s_object *, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    s_object *x = argument(args, 0);
    const char *name = string_value(argument(args, 1), ev);
    if (!name) s_error(ev, "element name must be a character string");
    s_object *names = get_names(x);
    if (names->mode != S_MODE_NULL && names->mode != S_MODE_CHAR)
        s_error(ev, "Got a \"%s\" object for names, expected strings", token_name(names->mode, ev));
    long position = -1;
    // The first match wins: with names "a", "b", "a", asking for "a" gives 0. Null strings are
    // skipped.
    for (long k = 0; names->mode == S_MODE_CHAR && k < names->length && position < 0; k++)
        if (names->value.String[k] && std::strcmp(names->value.String[k], name) == 0) position = k;
    bool with_value = index == 9;
    // The replacement's value is not counted, so it can't be read as the "required" flag:
    // elNamed(x, "a", TRUE) gives 3, while elNamed(x, "a") <- v has three arguments and gives 2.
    long last = args ? args->length - (with_value ? 1 : 0) : 0;
    if (last >= 3 && position < 0 && logical_value(argument(args, 2), nullptr, ev) == 1)
        s_error(ev, "Failed to find required slot \"%s\"", name);
    long d = data_index(x, ev);
    s_object *data = d < 0 ? x : x->value.tree[d];
    // Such a structure keeps names apart from its data, so the two must be changed together below.
    bool structure_names = d >= 0 && names->mode == S_MODE_CHAR;
    switch (index) {
    case 0:
        return element_at(data, position, ev);
    case 2:
        return position >= 0 ? blt_in_TRUE : blt_in_FALSE;
    case 3:
        // Deleting a name that isn't there returns x itself, uncopied.
        if (position < 0) return x;
        if (structure_names) {
            if (!is_named_class(x, ev))
                s_error(ev, "can't use deleteElNamed to replace elements of an object that is not of class \"named\"");
            s_object *copy = copy_lev(x, 1, nullptr, ev);
            long dc = data_index(copy, ev);
            // The same position goes from names and data, which keeps them in step; the names are
            // copied first because they still belong to x.
            s_object *kept = delete_element(copy_data(names, nullptr, ev), position, ev);
            s_object *rest = delete_element(copy->value.tree[dc], position, ev);
            rest->name = copy->value.tree[dc]->name;
            set_element(copy, dc, rest, 1, ev);
            set_names(copy, kept);
            return copy;
        }
        return delete_element(x, position, ev);
    case 9: {
        if (!args || args->length < 3) s_error(ev, "Argument where missing");
        s_object *value = argument(args, args->length - 1);
        if (structure_names) {
            if (!is_named_class(x, ev))
                s_error(ev, "can't use elNamed to replace elements of an object that is not of class \"named\"");
            value = unnamed(value, ev);
            // An existing name keeps the data's length, so the names need no change.
            if (position >= 0) return store_in_data(x, position, value, 0, ev);
            if (x->frame) x = copy_data(x, nullptr, ev);
            // For a new name, built from the names as they were before the store: "a", "b" plus
            // "c" gives three.
            s_object *grown = alcvec(S_MODE_CHAR, names->length + 1, ev);
            for (long k = 0; k < names->length; k++) grown->value.String[k] = c_s_cpy(names->value.String[k], ev);
            grown->value.String[names->length] = c_s_cpy(name, ev);
            // Position -1 appends. The names are set only afterwards, since store_in_data pads
            // them with an empty one that grown must replace.
            x = store_in_data(x, -1, value, 0, ev);
            set_names(x, grown);
            return x;
        }
        // An empty atomic x gives way to a copy of the value, so the result has the value's mode
        // and not that of x.
        if (mode_is_atomic(x->mode) && x->length == 0) {
            s_object *r = copy_lev(value, 1, nullptr, ev);
            s_object *n = alcvec(S_MODE_CHAR, 1, ev);
            n->value.String[0] = c_s_cpy(name, ev);
            set_names(r, n);
            return r;
        }
        // Outside a structure with names the element carries its name in its own header; the copy
        // keeps the caller's value from being renamed.
        value = copy_lev(value, 1, nullptr, ev);
        value->name = c_s_cpy(name, ev);
        return set_element(s_protect_object(x, ev), position, value, 1, ev);
    }
    default:
        s_error(ev, "Invalid internal index (%d)", static_cast<int>(index));
    }
}
