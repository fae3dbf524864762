// Names, dim and dimnames.  A plain atomic vector with names becomes a
// structure of class "named" (data, names); one with dim becomes a "matrix"
// or "array" structure (data, dim, dimnames place).  Lists keep their names
// in the element headers.
#include "storage/dimensions.h"

#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/allocation.h"
#include "storage/check.h"
#include "storage/class_hooks.h"
#include "storage/class_paths.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/storage_state.h"
#include "storage/structure.h"
#include "storage/tables.h"

namespace {

// Classes extending character pass too, so their objects are used as dimnames components without
// conversion.
bool is_char_class(s_object *v, evaluator_record *ev) {
    return v->Class == s_character_class() || class_extends(v->Class, s_character_class(), ev);
}

// Slot position of a name in a class with slots, 0 when none.
long slot_position(class_record *cl, const char *name, evaluator_record *ev) {
    // The position counts from 1, as the callers subtract 1 to index the elements.
    if (!cl || !cl->slot_table) return 0;
    int32_t hash = -1;
    return text_lookup(name, &hash, cl->slot_table, nullptr, ev);
}

// old, a component, already is value: the same values, length, mode, class
// and name.
bool same_component(const s_object *old, const s_object *value) {
    // Compares addresses, not contents: equal strings in another block count as different and are
    // stored. Null values never count as the same.
    return old->value.Ptr && old->value.Ptr == value->value.Ptr && old->length == value->length &&
           old->mode == value->mode && old->Class == value->Class && old->name == value->name &&
           old->map == value->map;
}

// A new plain header over x's values (the data component of a new structure).
s_object *plain_header(s_object *x, const char *name, evaluator_record *ev) {
    // The values stay shared with x; only the header is new. A null name keeps the name of x.
    // Callers that build a structure set the frame of this header afterwards.
    s_object *h = duplicate_header(x, ev);
    h->Type = S_TYPE_OBJECT;
    h->name = name ? make_name(name, ev)->value.Char : x->name;
    return h;
}

// Stores value at 1-based position p of a structure (p beyond its length:
// appended); value comes counted for a bound x (prepare_replacement).  A
// component that is the value already in all but its header (names(x) <-
// nm again) stays, and the value's count goes back: the header the
// replacement made for the value is then held by nothing.
void store_component(s_object *x, long p, s_object *value, evaluator_record *ev) {
    // Position 0, the answer of a failed search by name, lands here too, so callers can pass a
    // search result straight on. The last place is then the one to fill.
    if (p < 1 || p > x->length) {
        append_data(x, x->length, 1, nullptr, ev);
        p = x->length;
    } else if (x->frame) {
        // Only a bound structure holds counts on its components, so only there is the count of the
        // displaced one given back.
        s_object *old = x->value.tree[p - 1];
        if (old && old != value && same_component(old, value)) {
            unprepare_replacement(value, x, ev);
            return;
        }
        if (old && old != value) decr_ref_count(old, 1, x->frame, ev);
    }
    x->value.tree[p - 1] = value;
}

// An array whose class is "matrix", "array" or extends "array", in the
// layout where data, dim and dimnames sit at 1, 2 and 3.
bool new_style_arrays(evaluator_record *ev) {
    // Both records are completed first because the slot table and slot count are read from them
    // below and by the callers' later class tests.
    complete_class_record(s_array_class(), ev);
    complete_class_record(s_matrix_class(), ev);
    return s_array_class()->slot_table && s_array_class()->slot_count == 3;
}

bool array_class(class_record *cl, evaluator_record *ev) {
    return cl == s_matrix_class() || cl == s_array_class() || class_extends(cl, s_array_class(), ev);
}

s_object *null_if_empty(s_object *v) {
    // Callers can read the mode and length of the result without testing for a null pointer.
    return !v || v->mode == S_MODE_NULL || v->mode == S_MODE_MISSING ? blt_in_NULL : v;
}

}  // namespace

long dims_product(s_object *dims, long *bad) {
    // Saturates just above the largest length: no data matches it.
    constexpr long too_long = 2147483648L;
    // Dims 2, 3, 4 give 24; 65536, 65536 give 4294967296, which is cut to too_long; 3, 0 gives 0.
    // *bad stays -1 for all of these.
    long product = 1;
    bool zero = false;
    *bad = -1;
    for (long i = 0; i < dims->length; i++) {
        int32_t v = dims->value.Long[i];
        // NA and negative extents stop the product. *bad is the position counted from 0, so
        // set_dim adds 1 for its message; the returned 0 means nothing then, and callers must look
        // at *bad.
        if (v == static_cast<int32_t>(S_NA_WORD) || v < 0) {
            *bad = i;
            return 0;
        }
        if (v == 0) zero = true;
        if (__builtin_mul_overflow(product, static_cast<long>(v), &product) || product > too_long)
            product = too_long;
    }
    return zero ? 0 : product;
}

// ---- names -----------------------------------------------------------------------

s_object *element_names(s_object *x, int *found_names, evaluator_record *ev) {
    // Set before the early returns, so the caller's flag is defined even when there are no names.
    if (found_names) *found_names = 0;
    if (!is_recursive(x) || x->length == 0) return blt_in_NULL;
    // In a bare structure the first element is the data part: its own name is passed over, and it
    // is reported as ".Data" if some other element has a name.
    long start = x->Class == s_structure_class() && class_has_slots(x->Class) ? 1 : 0;
    bool any = false;
    for (long i = start; i < x->length; i++) {
        const char *name = x->value.tree[i] ? x->value.tree[i]->name : nullptr;
        if (name && *name) any = true;
    }
    // The first pass only looks for a nonempty name, so wholly unnamed lists cost no allocation
    // and give NULL rather than a vector of empty strings.
    if (!any) return blt_in_NULL;
    s_object *v = alcvec(S_MODE_CHAR, x->length, ev);
    if (start) v->value.String[0] = make_name(".Data", ev)->value.Char;
    for (long i = start; i < x->length; i++) {
        char *name = x->value.tree[i] ? x->value.tree[i]->name : nullptr;
        if (!name) name = Empty_name->value.Char;
        // Stores the pointer held by the element header; the text is not copied. Null elements and
        // null names give the empty name, so the result is as long as x.
        v->value.String[i] = name;
        if (found_names && std::strcmp(name, ".Names") == 0) *found_names = 1;
    }
    return v;
}

s_object *get_names(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (is_absent(x) || !is_recursive(x)) return blt_in_NULL;
    if (x->mode == S_MODE_STRUCTURE) {
        // The "named" layout holds names second, so no search by name is needed.
        if (x->Class == s_named_class() && x->length == 2) return null_if_empty(x->value.tree[1]);
        s_object *names = get_attr_comp(x, ".Names", 1, ev);
        if (names != blt_in_NULL) return null_if_empty(names);
        // A one-way array (a table of one factor too) is named by its dimnames.
        s_object *dim = get_dim(x), *dimnames = get_dimnames(x);
        // Reached only without a ".Names" component, which therefore wins over the dimnames.
        if (dim->length == 1 && is_recursive(dimnames) && dimnames->length == 1)
            return null_if_empty(dimnames->value.tree[0]);
        s_object *data = x_data_slot(x, nullptr, ev);
        // A structure over a list, such as a data frame, has its names in the headers of the
        // data's elements. Atomic data has no such place and gives NULL.
        if (is_recursive(data)) return null_if_empty(element_names(data, nullptr, ev));
        return blt_in_NULL;
    }
    return null_if_empty(element_names(x, nullptr, ev));
}

int has_names(s_object *x, evaluator_record *ev) {
    if (is_absent(x) || !is_recursive(x)) return 0;
    if (x->mode == S_MODE_STRUCTURE) {
        // Presence of the component is enough, whatever it holds. Dimnames are not consulted, so a
        // one-way array over atomic data can answer 0 here although get_names finds names for it.
        if (x_which_comp(".Names", x, ev) > 0) return 1;
        return has_names(x_data_slot(x, nullptr, ev), ev);
    }
    for (long i = 0; i < x->length; i++) {
        const char *name = x->value.tree[i] ? x->value.tree[i]->name : nullptr;
        if (name && *name) return 1;
    }
    return 0;
}

namespace {

// Every element gets a new header named by the corresponding string.
void set_element_names(s_object *x, s_object *names, evaluator_record *ev) {
    for (long i = 0; i < x->length && i < names->length; i++) {
        const char *text = names->value.String[i];
        // The old header may also be an element of another list, and renaming it in place would
        // rename the element there. The new header shares the values.
        s_object *h = duplicate_header(x->value.tree[i], ev);
        h->name = set_name_text(text == na_string ? "" : text, ev);
        x->value.tree[i] = h;
    }
}


// Every named element gets a new header with the empty name.
void clear_element_names(s_object *x, evaluator_record *ev) {
    if (!is_recursive(x)) return;
    for (long i = 0; i < x->length; i++) {
        s_object *el = x->value.tree[i];
        // Elements without a name keep their headers, so only the named ones cost a new one.
        if (!el || !el->name || !*el->name) continue;
        s_object *h = duplicate_header(el, ev);
        h->name = Empty_name->value.Char;
        x->value.tree[i] = h;
    }
}

}  // namespace

// Changes x and returns the names as given or as stored. A null value removes names. Otherwise
// they go to a fixed slot, a ".Names" component, the element headers, or a new "named" structure,
// depending on the class and mode of x.
s_object *set_names(s_object *x, s_object *names) {
    evaluator_record *ev = S_evaluator;
    if (is_absent(x)) s_error(ev, "No data to assign names attribute");
    // Functions, bare or as the data of a structure, are left unchanged.
    if (x->mode == TOK_FUNCTION ||
        (x->mode == S_MODE_STRUCTURE && x->length >= 1 &&
         x->value.tree[0]->mode == TOK_FUNCTION))
        return names;
    complete_class_record(s_named_class(), ev);
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    bool has_slots = cl != s_structure_class() && class_has_slots(cl);
    // Above 0 when the class itself fixes a place for names: second in "named", or wherever an
    // extending class has its ".Names" slot.
    long names_pos = 0;
    if (cl == s_named_class())
        names_pos = 2;
    else if (has_slots && class_has_slots(s_named_class()) && class_extends(cl, s_named_class(), ev))
        names_pos = slot_position(cl, ".Names", ev);

    if (is_null_value(names)) {
        if (cl == s_named_class()) {
            // Without its second component the object no longer has the "named" layout, so it goes
            // back to the bare structure class.
            x->Class = s_structure_class();
            del_comp(x, 2, ev);
        } else if (names_pos > 0) {
            // A slot fixed by the class cannot be deleted, so it takes the prototype's value for
            // that position, or NULL when the prototype has none.
            s_object *fill = cl->prototype && is_recursive(cl->prototype) &&
                                     cl->prototype->length >= names_pos
                                 ? cl->prototype->value.tree[names_pos - 1]
                                 : blt_in_NULL;
            // store_component expects a value already counted for a bound x; the other path gets
            // this from prepare_replacement.
            if (x->frame) incr_ref_count(fill, 1, x->frame, ev);
            store_component(x, names_pos, fill, ev);
        } else if (has_slots) {
            // no ".Names" slot: nothing to remove
        } else if (x->mode == S_MODE_STRUCTURE) {
            s_object *safe = s_protect_object(x, ev);
            long p = x_which_comp(".Names", safe, ev);
            if (p > 0) del_comp(safe, p, ev);
        } else if (is_recursive(x) && !is_leaf_language_mode(x->mode)) {
            clear_element_names(x, ev);
        }
        return names;
    }

    // Names that are not of class character are converted by class first; coevec serves when that
    // gives nothing.
    s_object *chars = names->Class == s_character_class() ? names
                                                        : upcalls().as_class(names, s_character_class(), 0, ev);
    if (!chars) chars = coevec(names, S_MODE_CHAR, 0, 1, ev);
    names = chars;
    // x must be private before the names are prepared, since the preparation counts them for the
    // object that will hold them.
    s_object *target = s_protect_object(x, ev);
    names = prepare_replacement(names, target, ev);

    if (names_pos > 0) {
        store_component(target, names_pos, names, ev);
        return names;
    }

    if (target->mode == S_MODE_STRUCTURE) {
        long data_pos = 0;
        long npos = 0;
        if (has_slots && !cl->is_virtual) {
            // A class with slots but none for names cannot hold them. The object becomes its
            // vector form and the assignment starts over, this time with the class of the vector.
            npos = slot_position(cl, ".Names", ev);
            if (npos == 0) {
                s_object *v = upcalls().as_class(target, s_vector_class(), 0, ev);
                if (!v)
                    s_error(ev, "can't interpret object of class \"%s\" as vector", cl->name);
                become(target, v);
                return set_names(target, names);
            }
            data_pos = slot_position(cl, ".Data", ev);
        } else {
            // A result of 0 is kept: store_component then appends the names as a new component.
            npos = x_which_comp(".Names", target, ev);
            if (has_slots) {
                data_pos = 1;
            } else {
                // An unnamed first component or one called ".Data" is taken as the data; otherwise
                // ".Data" is searched for by name.
                s_object *first = target->length >= 1 ? target->value.tree[0] : nullptr;
                if (first && (!first->name || !*first->name ||
                              std::strcmp(first->name, ".Data") == 0))
                    data_pos = 1;
                else
                    data_pos = x_which_comp(".Data", target, ev);
            }
        }
        // Data first, names second and nothing else is exactly the "named" layout, so the class
        // follows.
        if (data_pos == 1 && npos == 2 && target->length == 2) target->Class = s_named_class();
        if (data_pos == 0) {
            s_warning(ev, "Couldn't identify data slot in class \"%s\": assuming 1",
                      class_name_of(target));
            data_pos = 1;
        }
        s_object *data = target->value.tree[data_pos - 1];
        // Names are measured against the data, not against the number of components: a structure
        // over 3 values needs 3 names.
        if (get_length2(names, ev) != data->length)
            s_error_call(target, ev, "Invalid length for names attribute");
        if (data->mode == S_MODE_LIST && !has_slots) {
            // The components of a list with attributes (a data frame) carry
            // the names, so every reader of the components sees them.
            unprepare_replacement(names, target, ev);
            // The new list gets the renamed headers, so the old data, which other objects may
            // share, keeps its elements as they were.
            s_object *renamed = alcvec(S_MODE_LIST, data->length, ev);
            for (long i = 0; i < data->length; i++) renamed->value.tree[i] = data->value.tree[i];
            set_element_names(renamed, names, ev);
            renamed->name = data->name;
            renamed = prepare_replacement(renamed, target, ev);
            store_component(target, data_pos, renamed, ev);
            // get_names looks at ".Names" before the element headers, so a component left here
            // would hide the names just set.
            if (npos > 0) del_comp(target, npos, ev);
            return names;
        }
        // Outside the "named" class the component is found by its header name, so it needs one; in
        // that class its position is enough.
        if (target->Class != s_named_class()) names->name = make_name(".Names", ev)->value.Char;
        store_component(target, npos, names, ev);
        return names;
    }

    long length = get_length2(target, ev);
    if (get_length2(names, ev) != length) {
        // Here the slots are the elements of a non-structure object. Their names are put in place
        // and the class drops to that of the mode before the assignment is tried again; without
        // slots the mismatch is an error.
        if (has_slots) {
            insert_slot_names(target, cl, ev);
            target->Class = mode_class(target->mode, ev);
            return set_names(target, names);
        }
        s_error(ev, "supplied %ld names for a vector of length %d", get_length2(names, ev),
                static_cast<int>(length));
    }
    // Calls and other code with elements are named like lists, through the headers of their
    // elements.
    if (is_code_mode(target->mode) && !is_leaf_language_mode(target->mode)) {
        set_element_names(target, names, ev);
        return names;
    }
    if (is_recursive(target)) {
        // Lists carry their names in the element headers.
        set_element_names(target, names, ev);
        return names;
    }
    if (!is_vector_class(target, ev)) make_data_vector(target, ev);
    clear_element_names(target, ev);
    // What remains is atomic or leaf data, which has no element headers to carry names, so it is
    // wrapped in a structure of data and names.
    s_object *s = new_structure(2, target, s_named_class(), ev);
    // Must be taken before become, which overwrites the target's header; this one goes on holding
    // the original values and frame.
    s->value.tree[0] = plain_header(target, nullptr, ev);
    s->value.tree[0]->frame = target->frame;
    s->value.tree[1] = names;
    // Turns the target's own header into the structure, so pointers to it that callers hold now
    // see the named object.
    become(target, s);
    return names;
}

// ---- dim and dimnames -----------------------------------------------------------------

s_object *get_dimnames(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (!x || x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    s_object *dimnames = get_attr_comp(x, ".Dimnames", 1, ev);
    // The mode is tested only while checking is on; otherwise the component is returned as found.
    if (s_check_on(ev) && dimnames->mode != S_MODE_NULL && dimnames->mode != S_MODE_LIST)
        s_error_call(dimnames, ev, "Invalid (non-list) dimnames");
    return dimnames;
}

namespace {

// Null when the dimnames fit x, else the message.
const char *check_dimnames(s_object *x, s_object *dimnames, int new_style_array,
                           evaluator_record *ev) {
    if (dimnames->mode != S_MODE_LIST)
        return encs1("Invalid mode (%s) for dimnames attribute", token_name(dimnames->mode, ev),
                     ev);
    s_object *dim;
    if (new_style_array) {
        // An array keeps dim second, so it is read by position; other structures go through
        // get_dim.
        dim = x->length >= 2 ? x->value.tree[1] : blt_in_NULL;
    } else {
        if (x->mode != S_MODE_STRUCTURE) return "Cannot have dimnames for nonarray";
        dim = get_dim(x);
    }
    // One component is needed for each dimension: a 2 by 3 matrix takes a list of 2.
    if (dimnames->length != dim->length)
        return enci2("Invalid length (%ld) for dimnames attribute; needs to be %ld",
                     static_cast<long>(dimnames->length), static_cast<long>(dim->length), ev);
    for (long i = 0; i < dimnames->length; i++) {
        s_object *c = dimnames->value.tree[i];
        if (c->mode == S_MODE_NULL) continue;  // no names for this dimension
        if (!is_char_class(c, ev)) {
            // The doubled percent sign survives the first formatting as a plain one, so the class
            // name is filled in by the second.
            char *text = enci1("Component %ld of dimnames has class \"%%s\", should be character",
                               i + 1, ev);
            return encs1(text, class_name_of(c), ev);
        }
        long length = get_length2(c, ev);
        // An empty component passes like NULL. For an extent of 3, a component of length 3 fits
        // and one of length 2 gives the message.
        if (length != 0 && length != dim->value.Long[i]) {
            char *text = enci2("Component %ld of dimnames has length %ld, should be %%ld", i + 1,
                               length, ev);
            return enci1(text, static_cast<long>(dim->value.Long[i]), ev);
        }
    }
    return nullptr;
}

}  // namespace

// Changes x and returns the dim stored, or the dim given when it is removed. Plain data becomes a
// matrix or array structure; an existing structure has its dim replaced and its dimnames tested
// against the new extents.
s_object *set_dim(s_object *x, s_object *dim) {
    evaluator_record *ev = S_evaluator;
    if (is_absent(dim) || dim->mode == S_MODE_NULL || dim->length == 0) {
        // Only structures can hold a dim, so on other data there is nothing to remove.
        if (x->mode != S_MODE_STRUCTURE) return dim;
        s_object *target = s_protect_object(x, ev);
        class_record *cl = target->Class;
        if (cl == s_structure_class()) {
            long p = x_which_comp(".Dim", target, ev);
            if (p > 0) del_comp(target, p, ev);
            // Searched for only now, since deleting ".Dim" can shift the positions. Dimnames mean
            // nothing without a dim, so they go too.
            p = x_which_comp(".Dimnames", target, ev);
            if (p > 0) del_comp(target, p, ev);
        } else if (cl != mode_class(target->mode, ev) && cl != s_named_class() &&
                   !(cl && cl->is_virtual)) {
            s_object *v = upcalls().as_class(target, s_vector_class(), 0, ev);
            if (v) {
                // copy_header overwrites the target's header, name included, so the name is saved
                // and put back.
                char *name = target->name;
                copy_header(target, v);
                target->name = storage_st().always_use_set_name_text && name
                                   ? make_name(name, ev)->value.Char
                                   : name;
            }
        }
        return dim;
    }
    bool new_style = new_style_arrays(ev);
    class_record *cl = x->Class;
    bool is_array = new_style && array_class(cl, ev);
    bool has_slots = cl != s_structure_class() && class_has_slots(cl);

    // dims_product reads 32-bit integers, so other modes are converted first.
    s_object *given = coevec(dim, S_MODE_INT, 0, 1, ev);
    if (is_absent(given) || given->length < 1) s_error(ev, "Invalid dimension vector");
    s_object *d = given, *made = nullptr;  // made: a header of this call's own
    if (d->frame || d->mode == S_MODE_STRUCTURE) {
        // The header is about to be named ".Dim" and counted for x, which must not happen to a
        // header that is bound elsewhere.
        d = made = duplicate_header(d, ev);
        d->frame = nullptr;
    }
    d = prepare_replacement(d, x, ev);

    long dim_pos = 0;
    if (is_array)
        dim_pos = 2;
    else if (x->mode == S_MODE_STRUCTURE)
        dim_pos = x_which_comp(".Dim", x, ev);
    if (dim_pos > 0 && dim_pos <= x->length) {
        s_object *old = x->value.tree[dim_pos - 1];
        if (old == d) return d;
        // Compares the address of the values and the length, not the extents, so an equal dim held
        // in another block is stored as a new one.
        if (old->value.Ptr == d->value.Ptr && old->length == d->length) {
            // The dim it has already (dim(x) <- 3 again): nothing is stored,
            // so the count prepare_replacement gave the value goes back, and
            // the headers made for it with it.
            unprepare_replacement(d, x, ev);
            // Each header is freed only if it is neither the stored one nor the caller's; the
            // tests also keep one header from being freed twice when these pointers coincide.
            if (made && made != old) free_header(made, ev);
            if (d != made && d != given && d != old && d != dim) free_header(d, ev);
            if (given != dim && given != old && !given->frame) try_to_free(given, 1, ev->alloc_frame, ev);
            return old;
        }
    }

    long bad;
    long implied = dims_product(d, &bad);
    if (bad >= 0) s_error_call(d, ev, "Invalid value for dimension %ld", bad + 1);

    if (x->mode == S_MODE_STRUCTURE) {
        s_object *target = s_protect_object(x, ev);
        s_object *data;
        if (is_array) {
            data = target->value.tree[0];
            // The class follows the number of dimensions: a matrix given 3 extents becomes an
            // array, an array given 2 becomes a matrix. Classes extending array keep their own
            // class.
            if (target->Class == s_array_class() && d->length == 2) target->Class = s_matrix_class();
            else if (target->Class == s_matrix_class() && d->length != 2) target->Class = s_array_class();
        } else if (!new_style || !has_slots) {
            s_object *found = xact_comp(target, ".Data", ev);
            data = found ? found : x_data_slot(target, nullptr, ev);
        } else {
            // A slotted structure that is no array is rebuilt as one: only its data survives. The
            // other components give back their counts before the resize drops them.
            for (long i = 1; i < target->length; i++)
                if (target->frame) decr_ref_count(target->value.tree[i], 1, target->frame, ev);
            set_length2(target, 3, ev);
            target->length = 3;
            // NULL holds the places of dim and dimnames, so later reads of these positions find an
            // object.
            target->value.tree[1] = blt_in_NULL;
            target->value.tree[2] = blt_in_NULL;
            target->Class = d->length == 2 ? s_matrix_class() : s_array_class();
            dim_pos = 2;
            is_array = true;
            data = target->value.tree[0];
        }
        if (implied != data->length)
            s_error(ev, "dim implies length of %ld, data has length %ld", implied,
                    static_cast<long>(data->length));
        d->name = make_name(".Dim", ev)->value.Char;
        // A dim_pos of 0 means there was no ".Dim" yet, and the component is appended.
        store_component(target, dim_pos, d, ev);
        long names_pos = 0;
        s_object *dimnames = nullptr;
        if (is_array) {
            if (target->length >= 3 && target->value.tree[2]->mode != S_MODE_NULL) {
                names_pos = 3;
                dimnames = target->value.tree[2];
            }
        } else {
            names_pos = x_which_comp(".Dimnames", target, ev);
            // An old structure made an array keeps an empty place for them.
            if (names_pos > 0 && target->value.tree[names_pos - 1]->mode != S_MODE_NULL)
                dimnames = target->value.tree[names_pos - 1];
        }
        if (dimnames) {
            // Runs after the store because the test reads the dim from the target. Old dimnames
            // that no longer fit are dropped with a warning instead of failing the assignment.
            const char *message = check_dimnames(target, dimnames, is_array, ev);
            if (message) {
                if (is_array)
                    target->value.tree[2] = blt_in_NULL;
                else
                    del_comp(target, names_pos, ev);
                s_warning(ev, "Invalid dimnames deleted (%s)", message);
            }
        }
        return d;
    }

    long length = get_length2(x, ev);
    // A vector of 6 accepts 2 by 3 or 6 alone; 2 by 4 implies 8 and is an error.
    if (implied != length)
        s_error(ev, "Length of data (%ld) doesn't match product of dimensions (%ld)", length,
                implied);
    if (!is_vector_class(x, ev)) make_data_vector(x, ev);
    // The old layout finds dimnames by name, so it keeps no empty third place.
    class_record *shape = d->length == 2 ? s_matrix_class() : s_array_class();
    s_object *s = new_structure(new_style ? 3 : 2, x, shape, ev);
    // The old layout looks its data up as ".Data", so the header needs that name; the new one goes
    // by position.
    s->value.tree[0] = plain_header(x, new_style ? nullptr : ".Data", ev);
    s->value.tree[0]->frame = x->frame;
    if (!new_style) d->name = make_name(".Dim", ev)->value.Char;
    s->value.tree[1] = d;
    // Comes last: until here x still holds the data whose header and frame were read above.
    become(x, s);
    return d;
}

// Changes x and returns the list stored. The value is made a list of character vectors or NULLs
// and tested against the dim before it is stored; a null or empty value removes the dimnames.
s_object *set_dimnames(s_object *x, s_object *dimnames) {
    evaluator_record *ev = S_evaluator;
    bool new_style = new_style_arrays(ev);
    bool is_array = new_style && array_class(x->Class, ev);
    long pos = 0;
    if (is_array)
        pos = 3;
    else if (x->mode == S_MODE_STRUCTURE)
        pos = x_which_comp(".Dimnames", x, ev);
    s_object *old = pos > 0 && pos <= x->length ? x->value.tree[pos - 1] : nullptr;
    bool old_present = old && old->mode != S_MODE_NULL;

    if (is_null_value(dimnames) || dimnames->length == 0) {
        if (old_present) {
            s_object *target = s_protect_object(x, ev);
            // An array always keeps its third place, so removal fills it with NULL; in other
            // structures the component is deleted.
            if (is_array)
                target->value.tree[2] = blt_in_NULL;
            else
                del_comp(target, pos, ev);
        }
        return dimnames;
    }
    // Data_mode looks through a structure to its data, so a list with attributes is accepted while
    // an atomic vector is refused.
    long mode = mode_is_atomic(dimnames->mode) ? dimnames->mode : Data_mode(dimnames, ev);
    if (!mode_is_recursive(mode))
        s_error(ev, "data of mode %s can't be used as dimnames (need a list)",
                token_name(mode, ev));
    // The same values are there already, so x is neither copied nor changed.
    if (old_present && (old == dimnames || (old->value.Ptr == dimnames->value.Ptr &&
                                            old->length == dimnames->length)))
        return dimnames;

    s_object *target = s_protect_object(x, ev);
    s_object *list = coevec(dimnames, S_MODE_LIST, 0, 1, ev);
    if (list->frame || list->mode == S_MODE_STRUCTURE) {
        // The header is renamed and counted below, so a bound one is replaced by a private header
        // over the same values.
        list = duplicate_header(list, ev);
        list->frame = nullptr;
    }
    if (list->length < 1) s_error(ev, "Invalid dimnames vector");
    bool all_char = true;
    for (long i = 0; i < list->length; i++) {
        s_object *c = list->value.tree[i];
        if (c->mode != S_MODE_NULL && !is_char_class(c, ev)) all_char = false;
    }
    if (!all_char) {
        // Converted components go into a new list, since the old elements may belong to the
        // caller's value. NULL components stay NULL.
        s_object *fresh = alcvec(S_MODE_LIST, list->length, ev);
        for (long i = 0; i < list->length; i++) {
            s_object *c = list->value.tree[i];
            if (c->mode != S_MODE_NULL && !is_char_class(c, ev)) {
                s_object *chars = upcalls().as_class(c, s_character_class(), 0, ev);
                c = chars ? chars : coevec(c, S_MODE_CHAR, 0, 1, ev);
            }
            fresh->value.tree[i] = c;
        }
        list = fresh;
    }
    list = prepare_replacement(list, target, ev);
    // Also what stops a plain vector, since a target that is no structure gives a message here
    // before store_component is reached.
    if (const char *message = check_dimnames(target, list, is_array, ev)) s_error(ev, "%s", message);
    // Arrays with slot names find dimnames by position; elsewhere the header name is what
    // x_which_comp searches for.
    if (!(is_array && target->Class && target->Class->slot_names))
        list->name = make_name(".Dimnames", ev)->value.Char;
    // A pos of 0, for a structure without dimnames so far, appends the list.
    store_component(target, pos, list, ev);
    return list;
}
