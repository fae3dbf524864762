// Time-series parameters (".Tsp": start, end, frequency) and levels
// (".Label" over integer codes): the getters and the setters with their
// checks.
#include "builtins/tsp.h"
#include "builtins/builtins_state.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <functional>
#include <vector>
#include <utility>

#include "builtins/attributes.h"
#include "builtins/components.h"
#include "builtins/na.h"
#include "builtins/structure.h"
#include "classes/classes.h"
#include "core/constants.h"
#include "core/evaluator.h"
#include "core/errors.h"
#include "core/upcalls.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/text_join.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/tables.h"

namespace {

// Stores value at 1-based position p of structure x (0: appended), the old
// component losing its reference when x is bound.
void store_at(s_object *x, long p, s_object *value, evaluator_record *ev) {
    // Position 0 is what comp_position and x_which_comp lead to when the component is absent, so
    // the callers pass it on without a test. The vector grows by one and the value takes the new
    // last place.
    if (p < 1) {
        append_data(x, x->length, 1, nullptr, ev);
        x->value.tree[x->length - 1] = value;
        return;
    }
    s_object *old = x->value.tree[p - 1];
    // Storing the component that is already there must not cost it a count. No count is added for
    // value here; a caller that needs one takes it beforehand, as set_levels does for a
    // prototype's fill.
    if (x->frame && old != value) decr_ref_count(old, 1, x->frame, ev);
    x->value.tree[p - 1] = value;
}

// x becomes a structure of its data (".Data") and one more component.
void wrap_with(s_object *x, s_object *value, evaluator_record *ev) {
    if (!is_vector_class(x, ev)) make_data_vector(x, ev);
    s_object *s = new_structure(2, x, nullptr, ev);
    // The header of x is duplicated before become replaces the contents of x, so the data lives on
    // as the first component. x keeps its address, and callers that hold it see the structure.
    s_object *data = duplicate_header(x, ev);
    data->Type = S_TYPE_OBJECT;
    data->name = make_name(".Data", ev)->value.Char;
    data->frame = x->frame;
    s->value.tree[0] = data;
    s->value.tree[1] = value;
    become(x, s);
}

// A value about to be stored: a fresh header when it is bound or a structure.
s_object *own_header(s_object *v, evaluator_record *ev) {
    // The setters go on to change the name, and set_tsp the length, of what they store. On a bound
    // value that would alter the caller's object, so it gets a header of its own, marked as
    // unbound.
    if (v->frame || v->mode == S_MODE_STRUCTURE) {
        v = duplicate_header(v, ev);
        v->frame = nullptr;
    }
    return v;
}


// 1-based position of the element whose name equals name by text; 0 when none.
long comp_position(const char *name, s_object *x, evaluator_record *ev) {
    // An object that is not recursive has no components to search, and null elements are passed
    // over before their name is read.
    if (!is_recursive(x)) return 0;
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && name_eq(x->value.tree[i]->name, name, ev)) return i + 1;
    return 0;
}

}  // namespace

// ---- tsp --------------------------------------------------------------------------------

s_object *get_tsp(s_object *x) {
    // A plain vector carries no components, so it has no parameters to look up and gives NULL.
    if (!x || x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    return get_attr_comp(x, ".Tsp", 1, S_evaluator);
}

s_object *set_tsp(s_object *x, s_object *value, evaluator_record *ev) {
    // An absent or NULL value removes the parameters. An x that is not a structure has none, and
    // is left as it is.
    if (is_absent(value) || value->mode == S_MODE_NULL) {
        if (x->mode != S_MODE_STRUCTURE) return value;
        s_object *target = s_protect_object(x, ev);
        // The name is read before the deletions, so that it can be put back afterwards.
        char *name = target->name;
        long p = x_which_comp(".Tsp", target, ev);
        if (p > 0) del_comp(target, p, ev);
        if (builtin_st().fix_23883) {
            // The position is looked up anew, since deleting .Tsp may have moved the components
            // behind it.
            p = x_which_comp("class", target, ev);
            if (p > 0) del_comp(target, p, ev);
            target->name = make_name(name ? name : "", ev)->value.Char;
        }
        return value;
    }
    s_object *tsp = coevec(value, S_MODE_DOUBLE, 0, 1, ev);
    if (tsp->length < 3) s_error_call(tsp, ev, "Need three values for time-series parameters");
    // NA has to be refused before the comparison below: a NaN compares false, so start > end would
    // let it through. Values after the third are ignored and cut off when the length is set to 3.
    for (int i = 0; i < 3; i++)
        if (test_na(tsp->value.Double + i, S_MODE_DOUBLE, ev))
            s_error_call(tsp, ev, "NAs not allowed in time-series parameters");
    double start = tsp->value.Double[0], end = tsp->value.Double[1];
    double frequency = tsp->value.Double[2];
    if (start > end)
        s_error_call(tsp, ev, "Start may not be larger than end in time-series parameters");
    // The 0.01 margin keeps a product just below a whole number from losing
    // an observation to rounding.
    double observations = std::trunc((end - start) * frequency + 1.01);
    // Converting a double outside the range of the integer type is undefined, so the value is
    // clamped before the cast.
    long implied = observations > 2147483647.0 ? 2147483647L
                   : observations < -2147483647.0 ? -2147483647L
                                                   : static_cast<long>(observations);
    long length;
    s_object *dim = x->mode == S_MODE_STRUCTURE ? xact_comp(x, ".Dim", ev) : nullptr;
    // For a matrix the observations are its rows: with .Dim 8, 3 the parameters must imply 8, not
    // 24.
    if (dim && dim->length >= 1 && dim->mode == S_MODE_INT)
        length = dim->value.Long[0];
    else
        length = get_length2(x, ev);
    // The last check. Nothing above has changed x, so refused parameters leave it as it was.
    if (length != implied)
        s_error(ev, "Length of data is %ld; time-series parameters imply %ld", length, implied);
    tsp = own_header(tsp, ev);
    tsp = prepare_replacement(tsp, x, ev);
    tsp->length = 3;
    tsp->name = make_name(".Tsp", ev)->value.Char;
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *target = s_protect_object(x, ev);
        // An existing .Tsp is replaced in its place, and a missing one is appended.
        store_at(target, comp_position(".Tsp", target, ev), tsp, ev);
        return tsp;
    }
    wrap_with(x, tsp, ev);
    return tsp;
}

// ---- levels ------------------------------------------------------------------------------

namespace {

// NA is allowed as a code. With 3 levels the codes 1 to 3 pass, while 0 and 4 are refused.
void check_category_codes(s_object *codes, long count, evaluator_record *ev) {
    for (long i = 0; i < codes->length; i++) {
        int32_t code = codes->value.Long[i];
        if (code == static_cast<int32_t>(S_NA_WORD)) continue;
        if (code < 1 || code > count)
            s_error(ev, "Invalid data (%ld) in category; must be between 1 and %ld",
                    static_cast<long>(code), count);
    }
}

}  // namespace

// Two levels with one label could not be told apart: refuse repeats.
// Levels are checked as they are set, on every factor made: a flat table
// of each text's hash and address (open addressing, linear probes), with
// no allocation per level.
static void check_distinct_levels(const s_object *labels, evaluator_record *ev) {
    // The capacity is a power of two, so a mask can stand in for the remainder, and at least twice
    // n, so the table is never more than half full and each probe meets an empty slot. 20 levels
    // give 64 slots.
    size_t n = static_cast<size_t>(labels->length), capacity = 16;
    while (capacity < 2 * n) capacity *= 2;
    std::vector<std::pair<size_t, const char *>> table(capacity, {0, nullptr});
    bool missing_seen = false;  // the missing string, told by identity
    for (size_t i = 0; i < n; i++) {
        const char *s = labels->value.String[i];
        bool repeated = false;
        if (s == na_string) {
            // exchange returns the earlier state, so the first missing string passes and the
            // second counts as a repeat. An ordinary string with the text NA goes through the
            // table and may stand beside it.
            repeated = std::exchange(missing_seen, true);
        } else {
            // A null address marks an empty slot, so the text entered must not be null.
            const char *text = s ? s : "";
            size_t hash = std::hash<std::string_view>{}(text);
            for (size_t k = hash & (capacity - 1);; k = (k + 1) & (capacity - 1)) {
                auto &slot = table[k];
                if (!slot.second) {
                    slot = {hash, text};
                    break;
                }
                // The hashes are compared first, so strcmp runs just for texts whose hashes agree.
                if (slot.first == hash && std::strcmp(slot.second, text) == 0) {
                    repeated = true;
                    break;
                }
            }
        }
        if (repeated)
            s_error(ev, "duplicated levels in the replacement value: %s", s == na_string ? "NA" : s);
    }
}

s_object *get_levels(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (!x) return blt_in_NULL;
    // String objects are answered through a hook. Without one the search goes on to .Label below,
    // while set_levels raises an error.
    if (is_string_object(x, ev) && upcalls().get_string_levels)
        return upcalls().get_string_levels(x, ev);
    if (x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    return get_attr_comp(x, ".Label", 1, ev);
}

s_object *set_levels(s_object *x, s_object *levels, evaluator_record *ev) {
    // Either x itself or the data part of a structure may be the string object, and the hook
    // receives whichever one is.
    s_object *string_part = x;
    if (x->mode == S_MODE_STRUCTURE && x->length >= 1) string_part = x_data_slot(x, nullptr, ev);
    if (is_string_object(x, ev) || is_string_object(string_part, ev)) {
        if (!upcalls().set_string_levels)
            s_error(ev, "internal error: the string class is not available");
        return upcalls().set_string_levels(is_string_object(x, ev) ? x : string_part, levels, ev);
    }
    class_record *cl = x->Class;
    complete_class(cl, ev);
    // For a class with slots p comes from the slot table, otherwise from the component names. In
    // both cases 0 means that there is no .Label.
    bool slotted = class_has_slots(cl) && !cl->is_virtual;
    long p = 0;
    if (slotted) {
        int32_t hash = -1;
        p = text_lookup(".Label", &hash, cl->slot_table, nullptr, ev);
    } else if (x->mode == S_MODE_STRUCTURE) {
        p = x_which_comp(".Label", x, ev);
    }
    if (is_null_value(levels)) {
        if (p > 0) {
            s_object *target = s_protect_object(x, ev);
            if (slotted) {
                // Slots are found by position, so removing one would shift the others. The
                // prototype's value fills the place instead, or NULL when the prototype has none
                // there.
                s_object *proto = cl->prototype;
                s_object *fill = proto && is_recursive(proto) && proto->length >= p
                                     ? proto->value.tree[p - 1]
                                     : blt_in_NULL;
                // The fill gets its count here because store_at only releases the old component.
                if (target->frame) incr_ref_count(fill, 1, target->frame, ev);
                store_at(target, p, fill, ev);
            } else {
                del_comp(target, p, ev);
                verify_object(target, nullptr, ev);
            }
        }
        return levels;
    }
    s_object *labels = coevec(levels, S_MODE_CHAR, 0, 1, ev);
    check_distinct_levels(labels, ev);
    labels = own_header(labels, ev);
    labels->name = make_name(".Label", ev)->value.Char;
    labels = prepare_replacement(labels, x, ev);
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *target = s_protect_object(x, ev);
        if (p == 0) {
            if (slotted) {
                // The class has no .Label slot, so the object cannot keep it. The slots become
                // named components of a plain structure, where .Label can be added.
                insert_slot_names(target, cl, ev);
                target->Class = s_structure_class();
            }
            p = x_which_comp(".Label", target, ev);
        }
        s_object *data = x_data_slot(target, nullptr, ev);
        if (data->mode != S_MODE_INT) {
            s_object *codes = nullptr;
            // Codes must be integers to index the levels. The data part is fetched again when no
            // codes come back, since the conversion may have replaced it.
            coeves(target, S_MODE_INT, 0, 0, &codes, ev);
            data = codes ? codes : x_data_slot(target, nullptr, ev);
        }
        // The codes are checked against the new number of levels before the labels are stored.
        check_category_codes(data, labels->length, ev);
        store_at(target, p, labels, ev);
        return labels;
    }
    // A plain vector is converted in place, so x keeps its address, and is then wrapped with the
    // labels as its second component.
    if (x->mode != S_MODE_INT) become(x, coevec(x, S_MODE_INT, 0, 0, ev));
    check_category_codes(x, labels->length, ev);
    wrap_with(x, labels, ev);
    return labels;
}
