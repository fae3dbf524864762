// Components of lists, structures and language objects: lookup by name with
// slots first, x$name and x[[i]] with their replacements, and recursive
// indexing x[[path]].  A structure keeps its names in a ".Names" component
// parallel to its data; every change of the data's length keeps it in step.
#include "builtins/subscripts/components.h"
#include "builtins/builtins_state.h"

#include <cstring>

#include "builtins/structure/attributes.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "builtins/strings/string_class.h"
#include "builtins/subscripts/subscript.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "storage/storage_types.h"

// ---- $ and $<- ---------------------------------------------------------------------

namespace {

// Positions of the names and data of a structure for $: 0 = none.
void dollar_positions(s_object *x, long *names_pos, long *data_pos, evaluator_record *ev) {
    // The plain named class has fixed places. A class extending it may order its slots
    // differently, so its slot table is searched; anything else is searched by component name,
    // with the data taken as the first component.
    class_record *cl = x->Class;
    if (cl == s_named_class()) {
        *names_pos = 2;
        *data_pos = 1;
        return;
    }
    if (class_has_slots(cl) && class_extends(cl, s_named_class(), ev)) {
        int32_t hash = -1;
        *names_pos = text_lookup(".Names", &hash, cl->slot_table, nullptr, ev);
        // The hash is passed by address and belongs to one name, so it is reset before the next
        // lookup.
        hash = -1;
        *data_pos = text_lookup(".Data", &hash, cl->slot_table, nullptr, ev);
        return;
    }
    *names_pos = x_which_comp(".Names", x, ev);
    *data_pos = 1;
}

s_object *names_component(s_object *x, long *position, evaluator_record *ev) {
    // The position is 1-based and is reported even when it lies outside x; the returned pointer is
    // then null.
    long p = x_which_comp(".Names", x, ev);
    if (position) *position = p;
    return p > 0 && p <= x->length ? x->value.tree[p - 1] : nullptr;
}

// Converts atomic data to a list in place.
void data_to_list(s_object *data, evaluator_record *ev) {
    s_object *list = coevec(data, S_MODE_LIST, 0, 0, ev);
    // become keeps the header's address, so a structure that holds this data, or a caller that
    // kept the pointer, sees the list without being updated.
    if (list != data) {
        become(data, list);
    }
    set_precious(data, data->frame, ev);
}

}  // namespace

// An absent x, an unknown name and atomic data all give NULL, not an error.
s_object *get_dollar(s_object *x, s_object *name, evaluator_record *ev) {
    if (is_absent(x)) return blt_in_NULL;
    const char *text = string_value(name, ev);
    if (x->mode == S_MODE_STRUCTURE) {
        long names_pos, data_pos;
        dollar_positions(x, &names_pos, &data_pos, ev);
        if (names_pos > 0 && names_pos <= x->length) {
            s_object *names = x->value.tree[names_pos - 1];
            long k = name_position(text, names, 0);
            if (k < 0) return blt_in_NULL;
            s_object *data = data_pos > 0 && data_pos <= x->length ? x->value.tree[data_pos - 1]
                                                                   : x_data_slot(x, nullptr, ev);
            // Names longer than the data would lead past its end, so a hit there is an error.
            if (k >= data->length)
                s_error(ev, "inconsistent named object: wanted name %ld but length is only %ld",
                        k + 1, static_cast<long>(data->length));
            return is_recursive(data) ? data->value.tree[k] : blt_in_NULL;
        }
        // A structure without a names component is searched through its data, by the names the
        // elements carry themselves.
        x = x_data_slot(x, nullptr, ev);
    }
    if (is_recursive(x)) {
        s_object *found = find_comp(x, text, ev);
        return found ? found : blt_in_NULL;
    }
    return blt_in_NULL;
}

// The caller must use the result: for a plain list it is what s_protect_object returned, which
// need not be x.
s_object *set_dollar(s_object *x, s_object *name, s_object *value, evaluator_record *ev) {
    const char *text = string_value(name, ev);
    bool structure = x->mode == S_MODE_STRUCTURE;
    s_object *data, *names = nullptr, *result;
    if (structure) {
        s_copy_check(x, ev);
        data = x_data_slot(x, nullptr, ev);
        names = names_component(x, nullptr, ev);
        result = x;
    } else {
        data = s_protect_object(x, ev);
        result = data;
    }
    if (!is_recursive(data)) {
        // Assigning NULL deletes, and atomic data has no component to delete, so it is returned
        // before the conversion to a list.
        if (is_null_value(value)) return result;
        data_to_list(data, ev);
    }
    // Both branches give a 1-based position with 0 for not found; name_position counts from 0 and
    // gives a negative value, hence the + 1.
    long p = names ? name_position(text, names, 1) + 1 : x_which_comp(text, data, ev);
    if (is_null_value(value)) {
        if (p != 0) delete_comp_at(data, p, structure ? x : nullptr, ev);
        return result;
    }
    s_object *current = p >= 1 && p <= data->length ? data->value.tree[p - 1] : nullptr;
    // The value may already be in place, as the same object or through the same storage and
    // length. Then only the header fields are brought up to date and nothing is stored or
    // released.
    bool same = current && (current == value || (current->value.Ptr == value->value.Ptr &&
                                                 current->length == value->length));
    if (p == 0 || !same) {
        set_comp_at(data, p, structure ? x : nullptr, text, value, ev);
    } else {
        current->length = value->length;
        current->mode = value->mode;
        current->Class = value->Class;
    }
    return result;
}

// ---- storing and deleting components -----------------------------------------------

void release_replaced_element(s_object *data, long p, s_object *old, evaluator_record *ev) {
    constexpr long MOST_READ = 16;
    decr_ref_count(old, 1, data->frame, ev);
    // The header is freed early only where the proof is cheap: atomic, unmapped data in a short
    // list that itself has a single reference.
    if (old->Type == S_TYPE_FREED || !mode_is_atomic(old->mode) || old->map || data->length > MOST_READ ||
        s_check_on(ev) || !elements_held(data) || get_ref_count(data, ev) != 1)
        return;
    long count = get_ref_count(old, ev);
    if (count < 0 || !old->value.Ptr) return;
    long others = 0;
    // Counts the siblings that use the same storage. If they account for all remaining references,
    // nobody else needs this header: count 2 with two siblings frees it, count 3 means another
    // holder and keeps it.
    for (long i = 0; i < data->length; i++) {
        const s_object *e = data->value.tree[i];
        if (i == p - 1 || !e) continue;
        if (e == old) return;  // the same header at another position
        if (e->value.Ptr == old->value.Ptr) others++;
    }
    if (others == count) free_header(old, ev);
}

void set_comp_at(s_object *data, long p, s_object *x, const char *name, s_object *value,
                 evaluator_record *ev) {
    // Stores value at p; a p below 1 appends. With x given, its names component grows along with
    // the data.
    s_object *v = prepare_replacement(value, data, ev);
    long names_pos = 0;
    s_object *names = x ? names_component(x, &names_pos, ev) : nullptr;
    if (p < 1) p = data->length + 1;
    if (p > data->length) {
        set_length2(data, p, ev);
        if (names) {
            // The names are lengthened on a protected object, which is then put back into x at the
            // same position.
            s_object *safe = s_protect_object(names, ev);
            if (safe->length < p) set_length2(safe, p, ev);
            if (name && *name) safe->value.String[p - 1] = make_name(name, ev)->value.Char;
            safe = prepare_replacement(safe, x, ev);
            safe->name = names->name;
            x->value.tree[names_pos - 1] = safe;
        }
    } else if (data->frame) {
        // An element replaced by itself must not be released.
        s_object *old = data->value.tree[p - 1];
        if (old && old != v) release_replaced_element(data, p, old, ev);
    }
    if (names) {
        data->value.tree[p - 1] = v;
        return;
    }
    const char *wanted = name ? name : "";
    // Without parallel names the element carries its own name. A differing name goes on a
    // duplicate header, so other holders of v do not see it change. No name and an empty name
    // count as equal.
    if (!name_eq(v->name, wanted, ev) && !(!v->name && !*wanted)) {
        s_object *h = duplicate_header(v, ev);
        h->name = make_name(wanted, ev)->value.Char;
        v = h;
    }
    data->value.tree[p - 1] = v;
}

void delete_comp_at(s_object *data, long p, s_object *x, evaluator_record *ev) {
    long before = data->length;
    del_comp(data, p, ev);
    // The names are touched only if the data really became shorter.
    if (data->length >= before || !x) return;
    long names_pos = 0;
    s_object *names = names_component(x, &names_pos, ev);
    if (!names || names->length == 0) return;
    if (s_check_on(ev) && (multiple_ref_count(x, ev) || multiple_ref_count(names, ev)))
        s_error(ev, " the data for deleting component wasn't protected properly");
    if (p > names->length)
        s_error(ev, "inconsistent names: trying to delete component %ld but only %ld names", p,
                static_cast<long>(names->length));
    s_object *copy = coevec(names, S_MODE_CHAR, 0, 1, ev);
    // coevec returns the same object when no conversion was needed; the shift below must not alter
    // names held elsewhere, so a copy is made.
    if (copy == names) copy = copy_lev(names, 0, nullptr, ev);
    // Closes the gap: deleting 2 from a, b, c moves c to the second place, and the length drops to
    // 2.
    for (long i = p; i < copy->length; i++) copy->value.String[i - 1] = copy->value.String[i];
    copy->length--;
    copy = prepare_replacement(copy, x, ev);
    copy->name = names->name;
    // The old names are released only after their name was read for the copy.
    if (x->frame) decr_ref_count(names, 0, x->frame, ev);
    x->value.tree[names_pos - 1] = copy;
}

// ---- [[ and [[<- ---------------------------------------------------------------------------
// The subscript code resolves [[ ]] positions (vectors, dimensions and
// recursive paths); these are the component layer's names for it.

s_object *do_element(s_object *x, s_object **subscripts, long n, s_object *value,
                     evaluator_record *ev) {
    return do_element_ix(x, subscripts, n, value, ev);
}

s_object *subtree(s_object *x, s_object *path, s_object *value, evaluator_record *ev) {
    return subtree_ix(x, path, value, ev);
}
