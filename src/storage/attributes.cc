// Attributes by name: the old names, attr(x, name) and its replacement for
// the attributes that are components and for those with rules of their own
// (mode, length, time-series parameters ".Tsp", levels ".Label" over
// integer codes).  Nothing here asks a folder above storage: what the class
// system or the "string" class must do comes back to the caller as an
// attribute_need.
#include "storage/attributes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/allocation.h"
#include "storage/class_hooks.h"
#include "storage/coerce.h"
#include "storage/components.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/dimensions.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/scalars.h"
#include "storage/storage_state.h"
#include "storage/structure.h"
#include "storage/text_join.h"

namespace {

// Old attribute names and their new names.
struct attribute_name_entry {
    const char *old_name;
    const char *new_name;
};
// The row of null pointers ends the table: new_attr_name stops at the first null old_name, so a
// new pair must go before it.
constexpr attribute_name_entry attribute_name_table[] = {
    {".Dim", "dim"}, {".Dimnames", "dimnames"}, {".Tsp", "tsp"},
    {".Names", "names"}, {".Label", "levels"}, {nullptr, nullptr},
};

// The element points at the characters of the name that make_name returns, not at the caller's
// text.
s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = make_name(text, ev)->value.Char;
    return v;
}

// Hands the step back with the object it is about; the rule answers null.
s_object *leave(attribute_need *need, attribute_step step, s_object *object) {
    // Only step and object are written. The rules clear *need on entry, and set_attribute relies
    // on the other fields staying put when it fills in the name just before calling here.
    need->step = step;
    need->object = object;
    return nullptr;
}

// Stores value at 1-based position p of structure x (0: appended), the old
// component losing its reference when x is bound.
void store_at(s_object *x, long p, s_object *value, evaluator_record *ev) {
    // Position 0 is what comp_position and x_which_comp give for a missing component, so a failed
    // search turns into an append. The slot is taken from the length after append_data: with two
    // components before, the value lands in tree[2].
    if (p < 1) {
        append_data(x, x->length, 1, nullptr, ev);
        x->value.tree[x->length - 1] = value;
        return;
    }
    // No reference is added for value here. Callers settle that first, through prepare_replacement
    // or, for a prototype's fill, incr_ref_count.
    s_object *old = x->value.tree[p - 1];
    if (x->frame && old != value) decr_ref_count(old, 1, x->frame, ev);
    x->value.tree[p - 1] = value;
}

// A value about to be stored: a fresh header when it is bound or a structure.
s_object *own_header(s_object *v, evaluator_record *ev) {
    // Callers go on to change the name, and for time-series parameters the length, of what they
    // get back. Doing that on the header of a bound object would alter the object its owner still
    // sees. An unbound plain vector is returned as it is.
    if (v->frame || v->mode == S_MODE_STRUCTURE) {
        v = duplicate_header(v, ev);
        v->frame = nullptr;
    }
    return v;
}

// 1-based position of the element whose name equals name by text; 0 when none.
long comp_position(const char *name, s_object *x, evaluator_record *ev) {
    // An x that is not recursive has no components to search. Empty (null) elements are skipped
    // below, and the first match wins.
    if (!is_recursive(x)) return 0;
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && name_eq(x->value.tree[i]->name, name, ev)) return i + 1;
    return 0;
}

bool is_name(const char *name, const char *wanted) { return std::strcmp(name, wanted) == 0; }

}  // namespace

// ---- names ------------------------------------------------------------------------------

const char *new_attr_name(const char *text, evaluator_record *) {
    // Null means that there is no such attribute, both for null text and for ".Data". Old names
    // are translated (".Label" gives "levels"), and a dotted name that is not in the table comes
    // back unchanged.
    if (!text) return nullptr;
    if (text[0] != '.') return text;
    if (std::strcmp(text, ".Data") == 0) return nullptr;
    for (const attribute_name_entry *e = attribute_name_table; e->old_name; e++)
        if (std::strcmp(text, e->old_name) == 0) return e->new_name;
    return text;
}

// The text is read from chars, or from which when chars is null, while errors and the step refer
// to which. A null result goes with the character step in need: the caller has to supply a
// character version.
const char *attribute_name(s_object *which, s_object *chars, attribute_need *need,
                           evaluator_record *ev) {
    *need = {};
    if (!chars) chars = which;
    if (chars->mode != S_MODE_CHAR) {
        leave(need, attribute_step::character, which);
        return nullptr;
    }
    if (chars->length != 1) s_error_call(which, ev, "Exactly one attribute must be specified");
    const char *name = new_attr_name(chars->value.String[0], ev);
    if (!name) s_error_call(which, ev, "No attribute name");
    return name;
}

// ---- mode --------------------------------------------------------------------------------

s_object *get_mode_name(s_object *x, int storage, evaluator_record *ev) {
    // A structure is not atomic, so its mode is that of its data, found by Data_mode. With storage
    // zero, integer, real and double data all answer "numeric"; with storage nonzero they keep
    // separate names, double being spelled "double".
    long mode = mode_is_atomic(x->mode) ? x->mode : Data_mode(x, ev);
    const char *name;
    if (storage)
        name = mode == S_MODE_DOUBLE ? "double" : token_name(mode, ev);
    else
        name = mode == S_MODE_INT || mode == S_MODE_REAL || mode == S_MODE_DOUBLE
                   ? "numeric"
                   : token_name(mode, ev);
    return one_string(name, ev);
}

s_object *store_mode(s_object *x, s_object *value, attribute_need *need, evaluator_record *ev) {
    *need = {};
    // Null is returned only with the character step, before x is touched; otherwise the result is
    // the replacement value, not x.
    if (value->mode != S_MODE_CHAR) return leave(need, attribute_step::character, value);
    if (value->length != 1) s_error(ev, "Replacement mode not character string");
    const char *text = value->value.String[0];
    set_mode2(x, mode_lookup(text, ev), text, ev);
    return value;
}

void set_mode2(s_object *x, long mode, const char *text, evaluator_record *ev) {
    // Equal modes return before the copy check, so setting the mode x already has changes nothing.
    // The text argument serves only the error message.
    long current = mode_is_atomic(x->mode) ? x->mode : Data_mode(x, ev);
    if (current == mode) return;
    if (mode == TOK_UNKNOWN) s_error(ev, "Unknown replacement mode: \"%s\"", text);
    s_copy_check(x, ev);
    // With no elements there is nothing to convert, so x takes over a new empty vector and the
    // class belonging to the mode. A mode that demands at least one element is refused.
    if (x->length == 0) {
        if (min_length(mode) > 0)
            s_error(ev, "Trying to set too short a length for mode \"%s\"", token_name(mode, ev));
        become(x, alcvec(mode, 0, ev));
        x->Class = mode_class(mode, ev);
        return;
    }
    // Only the data part is converted; the other components of the structure stay in place.
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *data = x_data_slot(x, nullptr, ev);
        s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
        if (data->mode == mode) return;
        long length = data->length;
        s_object *converted = coevec(data, mode, 0, 0, ev);
        converted = prepare_replacement(converted, x, ev);
        x->value.tree[0] = converted;
        // The structure's other components describe the old number of elements, so when the
        // conversion yields another count, the data's name is emptied and its length is put back.
        if (converted->length != length) {
            converted->name = set_name_text("", ev);
            set_length2(converted, length, ev);
        }
        return;
    }
    become(x, coevec(x, mode, 0, 0, ev));
}

// ---- length -------------------------------------------------------------------------------

s_object *get_length_vector(s_object *x, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    v->value.Long[0] = static_cast<int32_t>(get_length2(x, ev));
    return v;
}

s_object *set_length_from_value(s_object *x, s_object *value, evaluator_record *ev) {
    // The result is the replacement value, as with the other setters; x itself is changed in
    // place.
    set_length_data(x, long_value(value, nullptr, ev), ev);
    return value;
}

// ---- tsp --------------------------------------------------------------------------------

int *tsp_class_switch() { return &storage_st().tsp_deletes_class; }

s_object *get_tsp(s_object *x, evaluator_record *ev) {
    if (!x || x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    return get_attr_comp(x, ".Tsp", 1, ev);
}

s_object *set_tsp(s_object *x, s_object *value, evaluator_record *ev) {
    // An absent or null value removes the parameters; for an x that is not a structure there is
    // nothing to remove.
    if (is_absent(value) || value->mode == S_MODE_NULL) {
        if (x->mode != S_MODE_STRUCTURE) return value;
        s_object *target = s_protect_object(x, ev);
        // The name is remembered before any component is deleted, so that it can be put back once
        // "class" has gone.
        char *name = target->name;
        long p = x_which_comp(".Tsp", target, ev);
        if (p > 0) del_comp(target, p, ev);
        if (storage_st().tsp_deletes_class) {
            // This search must follow the first deletion, since removing ".Tsp" can shift the
            // later components: a "class" at position 3 moves to 2 when ".Tsp" was at 2.
            p = x_which_comp("class", target, ev);
            if (p > 0) del_comp(target, p, ev);
            target->name = make_name(name ? name : "", ev)->value.Char;
        }
        return value;
    }
    s_object *tsp = coevec(value, S_MODE_DOUBLE, 0, 1, ev);
    if (tsp->length < 3) s_error_call(tsp, ev, "Need three values for time-series parameters");
    // Missing values are caught before any arithmetic. A comparison with a NaN is false, so the
    // start > end test below would let one through.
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
    // Clamping comes before the cast because converting a double outside the range of long is
    // undefined. For start 1, end 3 and frequency 4 the product is 8, 8 + 1.01 truncates to 9, and
    // 9 observations are implied.
    long implied = observations > 2147483647.0 ? 2147483647L
                   : observations < -2147483647.0 ? -2147483647L
                                                   : static_cast<long>(observations);
    long length;
    // For a matrix the observations are its rows, so the first extent counts: 9 by 2 data must
    // match 9, not 18. Without a usable integer ".Dim" the full length is compared.
    s_object *dim = x->mode == S_MODE_STRUCTURE ? xact_comp(x, ".Dim", ev) : nullptr;
    if (dim && dim->length >= 1 && dim->mode == S_MODE_INT)
        length = dim->value.Long[0];
    else
        length = get_length2(x, ev);
    if (length != implied)
        s_error(ev, "Length of data is %ld; time-series parameters imply %ld", length, implied);
    // The header is made the structure's own before its length and name are set below, so a bound
    // value passed in keeps both. Setting the length to 3 drops any further values.
    tsp = own_header(tsp, ev);
    tsp = prepare_replacement(tsp, x, ev);
    tsp->length = 3;
    tsp->name = make_name(".Tsp", ev)->value.Char;
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *target = s_protect_object(x, ev);
        store_at(target, comp_position(".Tsp", target, ev), tsp, ev);
        return tsp;
    }
    // A plain vector has no components to hold the parameters, so it is wrapped in a structure
    // together with them.
    wrap_in_structure(x, tsp, ev);
    return tsp;
}

// ---- levels ------------------------------------------------------------------------------

namespace {

// The codes must already be of integer mode, as they are read through value.Long. Missing codes
// pass; with three levels only 1, 2 and 3 do besides, and with no levels only missing codes.
void check_category_codes(s_object *codes, long count, evaluator_record *ev) {
    for (long i = 0; i < codes->length; i++) {
        int32_t code = codes->value.Long[i];
        if (code == static_cast<int32_t>(S_NA_WORD)) continue;
        if (code < 1 || code > count)
            s_error(ev, "Invalid data (%ld) in category; must be between 1 and %ld",
                    static_cast<long>(code), count);
    }
}

// Two levels with one label could not be told apart: refuse repeats.
// Levels are checked as they are set, on every factor made: a flat table
// of each text's hash and address (open addressing, linear probes), with
// no allocation per level.
void check_distinct_levels(const s_object *labels, evaluator_record *ev) {
    // The capacity is a power of two, so that the mask below can replace a remainder, and at least
    // twice n, so that every probe run meets an empty slot and ends. For 20 levels it grows from
    // 16 to 64.
    size_t n = static_cast<size_t>(labels->length), capacity = 16;
    while (capacity < 2 * n) capacity *= 2;
    std::vector<std::pair<size_t, const char *>> table(capacity, {0, nullptr});
    bool missing_seen = false;  // the missing string, told by identity
    for (size_t i = 0; i < n; i++) {
        const char *s = labels->value.String[i];
        bool repeated = false;
        // Comparing addresses keeps the missing string apart from a level whose text happens to be
        // "NA"; the two may stand side by side.
        if (s == na_string) {
            repeated = std::exchange(missing_seen, true);
        } else {
            // A null pointer counts as the empty text, so it repeats a "" level.
            const char *text = s ? s : "";
            size_t hash = std::hash<std::string_view>{}(text);
            for (size_t k = hash & (capacity - 1);; k = (k + 1) & (capacity - 1)) {
                auto &slot = table[k];
                // A null text marks a free slot; the hash cannot, as 0 is a possible hash value.
                if (!slot.second) {
                    slot = {hash, text};
                    break;
                }
                // Different texts can share a hash, so equal hashes still need the text
                // comparison; unequal ones skip it.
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

// The "string" object whose levels x's are: x, or the data part of a
// structure x; null when neither is one.
s_object *string_of_levels(s_object *x, evaluator_record *ev) {
    if (is_string_object(x, ev)) return x;
    if (x->mode != S_MODE_STRUCTURE || x->length < 1) return nullptr;
    s_object *data = x_data_slot(x, nullptr, ev);
    return is_string_object(data, ev) ? data : nullptr;
}

}  // namespace

s_object *store_levels(s_object *x, s_object *levels, attribute_need *need, evaluator_record *ev) {
    *need = {};
    // The string object is handed back before anything in x changes, and this is the one case
    // where null is returned.
    if (s_object *string = string_of_levels(x, ev)) return leave(need, attribute_step::string_levels, string);
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    // Objects of such a class find ".Label" by its position in the class's slot table; other
    // structures are searched by component name.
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
            // A slot keeps its place, since the positions of the others depend on it. It is
            // refilled with the prototype's value at the same position, or with the null object
            // when the prototype has none there.
            if (slotted) {
                s_object *proto = cl->prototype;
                s_object *fill = proto && is_recursive(proto) && proto->length >= p
                                     ? proto->value.tree[p - 1]
                                     : blt_in_NULL;
                // The fill is shared with the prototype, and store_at adds no reference, so a
                // bound target has to count it here.
                if (target->frame) incr_ref_count(fill, 1, target->frame, ev);
                store_at(target, p, fill, ev);
            } else {
                del_comp(target, p, ev);
                // The null from leave is dropped: the function still returns levels, and the
                // verify step reaches the caller through need alone.
                leave(need, attribute_step::verify, target);
            }
        }
        return levels;
    }
    s_object *labels = coevec(levels, S_MODE_CHAR, 0, 1, ev);
    // Repeats are refused while x is still untouched.
    check_distinct_levels(labels, ev);
    labels = own_header(labels, ev);
    labels->name = make_name(".Label", ev)->value.Char;
    labels = prepare_replacement(labels, x, ev);
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *target = s_protect_object(x, ev);
        if (p == 0) {
            // The class has no ".Label" slot, so the object stops being an instance of it. Its
            // slots first get their names from cl, then it becomes a plain structure to which the
            // labels can be added by name.
            if (slotted) {
                insert_slot_names(target, cl, ev);
                target->Class = s_structure_class();
            }
            p = x_which_comp(".Label", target, ev);
        }
        s_object *data = x_data_slot(target, nullptr, ev);
        if (data->mode != S_MODE_INT) {
            s_object *codes = nullptr;
            coeves(target, S_MODE_INT, 0, 0, &codes, ev);
            // When coeves hands back no codes, the data slot is read again, because data still
            // points at the object from before the conversion.
            data = codes ? codes : x_data_slot(target, nullptr, ev);
        }
        check_category_codes(data, labels->length, ev);
        store_at(target, p, labels, ev);
        return labels;
    }
    // Conversion, check and wrapping must keep this order: the check reads integer codes directly
    // from x, which after the wrapping is a structure holding components.
    if (x->mode != S_MODE_INT) become(x, coevec(x, S_MODE_INT, 0, 0, ev));
    check_category_codes(x, labels->length, ev);
    wrap_in_structure(x, labels, ev);
    return labels;
}

// ---- attr(x, name) and its replacement ------------------------------------------------

s_object *get_attribute(s_object *x, const char *name, attribute_need *need, evaluator_record *ev) {
    *need = {};
    // Only a class stored as a component is answered here. Otherwise the caller must work out the
    // class words, and null is returned with that step.
    if (is_name(name, "class")) {
        s_object *comp = x->mode == S_MODE_STRUCTURE ? get_attr_comp(x, "class", 0, ev) : blt_in_NULL;
        if (comp != blt_in_NULL) return comp;
        return leave(need, attribute_step::class_words, x);
    }
    if (is_name(name, "dim")) return get_dim(x);
    if (is_name(name, "dimnames")) return get_dimnames(x);
    if (is_name(name, "names")) return get_names(x);
    if (is_name(name, "length")) return get_length_vector(x, ev);
    if (is_name(name, "levels")) {
        // A string object comes first, since its levels are not looked up as a ".Label" component.
        if (is_string_object(x, ev)) return leave(need, attribute_step::string_levels, x);
        return x->mode == S_MODE_STRUCTURE ? get_attr_comp(x, ".Label", 1, ev) : blt_in_NULL;
    }
    if (is_name(name, "tsp")) return get_tsp(x, ev);
    if (is_name(name, "mode")) return get_mode_name(x, 0, ev);
    // Names without a rule of their own are looked up as components; an x that is not a structure
    // has none and gives the null object.
    if (x->mode == S_MODE_STRUCTURE) return get_attr_comp(x, name, 0, ev);
    return blt_in_NULL;
}

s_object *set_attribute(s_object *x, const char *name, s_object *value, attribute_need *need,
                        evaluator_record *ev) {
    *need = {};
    // The tests know only the new names, so an old one such as ".Tsp" must have gone through
    // new_attr_name first; otherwise it ends up in store_attribute.
    if (is_name(name, "levels")) {
        store_levels(x, value, need, ev);
        // A verify step may accompany a result that is not null, so callers have to look at
        // need->step as well as at the result.
        return need->step == attribute_step::string_levels ? nullptr : value;
    }
    if (is_name(name, "mode")) return store_mode(x, value, need, ev);
    if (is_name(name, "dim")) set_dim(x, value);
    else if (is_name(name, "dimnames")) set_dimnames(x, value);
    else if (is_name(name, "names")) set_names(x, value);
    else if (is_name(name, "length")) set_length_from_value(x, value, ev);
    else if (is_name(name, "tsp")) set_tsp(x, value, ev);
    else {
        class_step step = class_step::none;
        s_object *stored = store_attribute(x, name, value, &step, ev);
        // The settle step concerns x, the other two the stored object. For settle and set_class
        // the stored object is still returned; as_slot_class returns null and also passes on the
        // attribute's name.
        if (step == class_step::settle) leave(need, attribute_step::settle, x);
        else if (step == class_step::set_class) leave(need, attribute_step::set_class, stored);
        else if (step == class_step::as_slot_class) {
            need->name = name;
            return leave(need, attribute_step::as_slot_class, stored);
        }
        return stored;
    }
    return value;
}
