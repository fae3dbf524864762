// Components of lists, structures and language objects: lookup by name with
// slots first, x$name and x[[i]] with their replacements, and recursive
// indexing x[[path]].  A structure keeps its names in a ".Names" component
// parallel to its data; every change of the data's length keeps it in step.
#include "builtins/components.h"

#include <cstring>

#include "builtins/attributes.h"
#include "builtins/dims.h"
#include "builtins/na.h"
#include "builtins/structure.h"
#include "classes/classes.h"
#include "db/frames.h"
#include "eval/argvalues.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "eval/evaluator.h"
#include "language/tokens.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/tables.h"

// Resolves a name or subscript to a position, then reads, stores or deletes the component found
// there. Lookups by text give 0-based positions with -1 for no match, while x_which_comp and the
// subscript code count from 1. For $<- and [[<- on lists, set_comp_at and delete_comp_at do the
// storing and keep a structure's names in step with its data. An absent value makes do_element and
// subtree read; otherwise they change the data in place, after a copy check in do_element, and
// return the value. Longer paths go from do_element to subtree, which walks one level per step.
int always_use_set_name_text = 1;

// While the flag is nonzero the result is the text held by make_name, whatever happens to the
// caller's buffer. With the flag at zero the caller's own pointer comes back, and must then live
// as long as the header that takes it.
char *set_name_text(const char *name, evaluator_record *ev) {
    if (!name) name = "";
    if (always_use_set_name_text) return make_name(name, ev)->value.Char;
    return const_cast<char *>(name);
}

// An exact match wins at once, even after prefixes were seen; a prefix counts only if it is the
// single one. With names "alpha" and "alto", "alp" gives 0 and "al" gives -1; with exact set,
// "alp" gives -1 too. Among duplicates the first is taken.
long name_position(const char *text, s_object *names, int exact) {
    if (!text || !*text || !names || names->mode != S_MODE_CHAR) return -1;
    size_t n = std::strlen(text);
    long prefix = -1, prefixes = 0;
    for (long i = 0; i < names->length; i++) {
        const char *name = names->value.String[i];
        // A missing name is known by its pointer, na_string, and is passed over before any
        // comparison, so text spelled like it cannot select it.
        if (!name || name == na_string) continue;
        if (name == text || std::strcmp(name, text) == 0) return i;
        if (std::strncmp(name, text, n) == 0) {
            prefix = i;
            prefixes++;
        }
    }
    return exact || prefixes != 1 ? -1 : prefix;
}

// Follows the matching rule of name_position, but reads the names from the components' own
// headers. Null components are skipped yet still count in the position.
long element_position(const char *text, s_object *x, int exact) {
    if (!text || !*text || !is_recursive(x)) return -1;
    size_t n = std::strlen(text);
    long prefix = -1, prefixes = 0;
    for (long i = 0; i < x->length; i++) {
        const char *name = x->value.tree[i] ? x->value.tree[i]->name : nullptr;
        if (!name) continue;
        if (name == text || std::strcmp(name, text) == 0) return i;
        if (std::strncmp(name, text, n) == 0) {
            prefix = i;
            prefixes++;
        }
    }
    return exact || prefixes != 1 ? -1 : prefix;
}

// ---- lookup by name ----------------------------------------------------------------

long x_which_comp(const char *name, s_object *x, evaluator_record *ev) {
    // Gives a 1-based position, or 0 for none. The result may exceed x->length when it comes from
    // the slot table, so callers compare it with the length before they index.
    if (!x || !name) return 0;
    class_record *cl = x->Class;
    complete_class(cl, ev);
    if (cl && cl->slot_table && cl->slot_table->count > 0) {
        int32_t hash = -1;
        long p = text_lookup(name, &hash, cl->slot_table, nullptr, ev);
        // The class defines more slots than the object holds. If the check returns, the slot's
        // position is still given back unchanged.
        if (p > x->length) verify_object_or_unclass(x, 2, ev);
        if (p > 0) return p;
        // For a class with slots that is not virtual the slot table has the last word; only a
        // virtual class goes on to the component names.
        if (!cl->is_virtual) return 0;
    }
    if (!is_recursive(x)) return 0;
    if (cl == s_named_class && !cl->slot_table && x->mode == S_MODE_STRUCTURE && x->length == 2) {
        // Without its definition "named" still has its two slots.
        if (std::strcmp(name, ".Data") == 0) return 1;
        if (std::strcmp(name, ".Names") == 0) return 2;
    }
    // The first pass compares pointers only, the second the text. A later component with the
    // identical pointer is therefore chosen before an earlier one that merely has equal text.
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && x->value.tree[i]->name == name) return i + 1;
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && name_eq(x->value.tree[i]->name, name, ev)) return i + 1;
    return 0;
}

// Null stands both for an unknown name and for a slot the object is too short to hold; only the
// second case warns, for example slot 3 of an object of length 2.
s_object *xact_comp(s_object *x, const char *name, evaluator_record *ev) {
    long p = x_which_comp(name, x, ev);
    if (p > x->length) {
        s_warning(ev, "selecting slot %d (class \"%s\") but the actual object has only %d",
                  static_cast<int>(p), class_name_of(x), static_cast<int>(x->length));
        p = 0;
    }
    return p >= 1 ? x->value.tree[p - 1] : nullptr;
}

void s_set_comp(s_object *x, const char *name, s_object *value, evaluator_record *ev) {
    if (!is_recursive(x))
        s_error(ev, "Can't set a component in non-list object of class \"%s\"", class_name_of(x));
    long p = x_which_comp(name, x, ev);
    // An unknown name goes to the end, so a list of length 3 grows to 4. A known slot beyond the
    // length also grows the object, up to that slot.
    if (p == 0) p = x->length + 1;
    if (x->length < p) set_length2(x, p, ev);
    // The name is set on a duplicated header, so the caller's value keeps its own name.
    s_object *h = duplicate_header(value, ev);
    h->name = set_name_text(name, ev);
    h->Type = S_TYPE_OBJECT;
    x->value.tree[p - 1] = h;
}

// ---- $ and $<- ---------------------------------------------------------------------

namespace {

// Positions of the names and data of a structure for $: 0 = none.
void dollar_positions(s_object *x, long *names_pos, long *data_pos, evaluator_record *ev) {
    class_record *cl = x->Class;
    if (cl == s_named_class) {
        *names_pos = 2;
        *data_pos = 1;
        return;
    }
    // A class that extends "named" may place these two slots elsewhere, so the positions come from
    // its own slot table instead of the fixed 2 and 1.
    if (class_has_slots(cl) && class_extends(cl, s_named_class, ev)) {
        int32_t hash = -1;
        *names_pos = text_lookup(".Names", &hash, cl->slot_table, nullptr, ev);
        // The hash is passed by address and belongs to one text, so it starts again at -1 before a
        // different name is looked up.
        hash = -1;
        *data_pos = text_lookup(".Data", &hash, cl->slot_table, nullptr, ev);
        return;
    }
    *names_pos = x_which_comp(".Names", x, ev);
    *data_pos = 1;
}

// The position is reported even when it lies beyond the object's length; the returned pointer is
// null in that case. A caller that needs no position passes null.
s_object *names_component(s_object *x, long *position, evaluator_record *ev) {
    long p = x_which_comp(".Names", x, ev);
    if (position) *position = p;
    return p > 0 && p <= x->length ? x->value.tree[p - 1] : nullptr;
}

// Converts atomic data to a list in place.
void data_to_list(s_object *data, evaluator_record *ev) {
    // The new header's contents are written over the old header, so whoever points at data, such
    // as the structure containing it, sees the list without being updated. Frame, name and Type
    // describe the binding and not the values, so they are put back.
    s_object *list = coevec(data, S_MODE_LIST, 0, 0, ev);
    if (list != data) {
        s_object *frame = data->frame;
        char *name = data->name;
        int32_t type = data->Type;
        *data = *list;
        data->frame = frame;
        data->name = name;
        data->Type = type;
    }
    set_precious(data, data->frame, ev);
}

}  // namespace

s_object *get_dollar(s_object *x, s_object *name, evaluator_record *ev) {
    if (is_absent(x)) return blt_in_NULL;
    const char *text = string_value(name, ev);
    if (x->mode == S_MODE_STRUCTURE) {
        long names_pos, data_pos;
        dollar_positions(x, &names_pos, &data_pos, ev);
        if (names_pos > 0 && names_pos <= x->length) {
            s_object *names = x->value.tree[names_pos - 1];
            // Reading accepts a unique prefix: x$al finds "alpha" if no other name starts with
            // "al". A name without a match gives NULL, not an error.
            long k = name_position(text, names, 0);
            if (k < 0) return blt_in_NULL;
            s_object *data = data_pos > 0 && data_pos <= x->length ? x->value.tree[data_pos - 1]
                                                                   : x_data_slot(x, nullptr, ev);
            // Names may outnumber the data. With three names and two elements, a match on the
            // third gives k = 2 and stops here before the read runs past the end.
            if (k >= data->length)
                s_error(ev, "inconsistent named object: wanted name %ld but length is only %ld",
                        k + 1, static_cast<long>(data->length));
            // Atomic data yields NULL even when the name was found; $ picks elements from
            // recursive data only.
            return is_recursive(data) ? data->value.tree[k] : blt_in_NULL;
        }
        // A structure without usable names is searched through the component names of its data.
        x = x_data_slot(x, nullptr, ev);
    }
    if (is_recursive(x)) {
        s_object *found = find_comp(x, text, ev);
        return found ? found : blt_in_NULL;
    }
    return blt_in_NULL;
}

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
        // The object returned by s_protect_object becomes the result, so the caller must keep what
        // this function returns and not rely on x.
        data = s_protect_object(x, ev);
        result = data;
    }
    if (!is_recursive(data)) {
        // Assigning NULL to atomic data has nothing to delete and leaves it atomic; any other
        // value turns the data into a list first.
        if (is_null_value(value)) return result;
        data_to_list(data, ev);
    }
    // Replacement matches names exactly: x$al <- v beside a component "alpha" adds "al" and does
    // not overwrite "alpha". Adding 1 turns the -1 of name_position into 0, the "not found" of
    // x_which_comp.
    long p = names ? name_position(text, names, 1) + 1 : x_which_comp(text, data, ev);
    if (is_null_value(value)) {
        if (p != 0) delete_comp_at(data, p, structure ? x : nullptr, ev);
        return result;
    }
    s_object *current = p >= 1 && p <= data->length ? data->value.tree[p - 1] : nullptr;
    // The value may already be the component, or a second header over the same vector. Then only
    // the header fields are refreshed, and set_comp_at with its count drop for the old component
    // is bypassed.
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

void set_comp_at(s_object *data, long p, s_object *x, const char *name, s_object *value,
                 evaluator_record *ev) {
    // A position below 1 means append. x is the structure whose names vector must follow the data,
    // or null when each component carries its name in its own header.
    s_object *v = prepare_replacement(value, data, ev);
    long names_pos = 0;
    s_object *names = x ? names_component(x, &names_pos, ev) : nullptr;
    if (p < 1) p = data->length + 1;
    if (p > data->length) {
        // Data and names grow to the same length. Storing at position 5 of three elements extends
        // both to 5 and writes the name at 5; position 4 gets no name here.
        set_length2(data, p, ev);
        if (names) {
            s_object *safe = s_protect_object(names, ev);
            if (safe->length < p) set_length2(safe, p, ev);
            if (name && *name) safe->value.String[p - 1] = make_name(name, ev)->value.Char;
            safe = prepare_replacement(safe, x, ev);
            // The prepared vector may have a different header, so the component name is carried
            // over; a lookup by name could not find the names vector otherwise.
            safe->name = names->name;
            x->value.tree[names_pos - 1] = safe;
        }
    } else if (data->frame) {
        s_object *old = data->value.tree[p - 1];
        // The overwritten component gives up its count, unless it is the very object being stored
        // again.
        if (old && old != v) decr_ref_count(old, 1, data->frame, ev);
    }
    // With a names vector the name belongs there, so the component's header is stored without
    // renaming.
    if (names) {
        data->value.tree[p - 1] = v;
        return;
    }
    const char *wanted = name ? name : "";
    // A null name and an empty one count as equal. Only a real difference costs a new header,
    // which keeps the rename away from other users of the value.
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
    // If del_comp removed nothing, the names must stay as they are, or they would shift against
    // the data.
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
    // coevec can hand back names itself. The shift below must work on a separate vector, because
    // names is still the one stored in x.
    if (copy == names) copy = copy_lev(names, 0, nullptr, ev);
    // Closes the gap: for names a, b, c and p = 2, c moves to the second place and the length
    // drops to 2.
    for (long i = p; i < copy->length; i++) copy->value.String[i - 1] = copy->value.String[i];
    copy->length--;
    copy = prepare_replacement(copy, x, ev);
    copy->name = names->name;
    // The old vector's count is dropped only after its last use above, since the drop may free it.
    if (x->frame) decr_ref_count(names, 0, x->frame, ev);
    x->value.tree[names_pos - 1] = copy;
}

// ---- positions of [[ ]] ----------------------------------------------------------------
// One subscript (or one per dimension) selecting the single element of
// x[[...]]: how many positions it selects, the one selected and, for a
// character subscript naming no element, the name of the new position.

namespace {

// The position is usable only when count is 1 and na is false, so callers test those first.
struct element_pick {
    long count = 0;              // positions selected, NA included
    long position = 0;           // the last position selected (1-based)
    bool na = false;             // that position is NA
    const char *name = nullptr;  // the name a character subscript gave it
};

element_pick vector_pick(s_object *s, long n, s_object *names, int exact, evaluator_record *ev) {
    element_pick pick;
    // An empty subscript selects all n positions, so it passes as a single element only when n is
    // 1.
    if (s->mode == S_MODE_MISSING) {
        pick.count = n;
        pick.position = n;
        return pick;
    }
    if (s->mode == S_MODE_LGL) {
        // The shorter of subscript and data is recycled: F, T over four elements selects 2 and 4,
        // a count of 2. A longer subscript can select past the end, as F, F, T does over two
        // elements. An empty one gives m = 0, which also keeps the remainder below from dividing
        // by zero.
        long m = s->length == 0 ? 0 : (n > s->length ? n : s->length);
        for (long p = 0; p < m; p++) {
            int32_t v = s->value.Long[p % s->length];
            if (v == 0) continue;
            pick.count++;
            pick.position = p + 1;
            pick.na = v == static_cast<int32_t>(S_NA_WORD);
        }
        return pick;
    }
    if (s->mode == S_MODE_CHAR) {
        // All strings count, but only the last is looked up; callers reject a count above 1
        // anyway.
        pick.count = s->length;
        if (s->length >= 1) {
            const char *text = s->value.String[s->length - 1];
            long k = name_position(text, names, exact);
            if (k < 0) {
                // An unmatched name points one past the end: a replacement appends there under
                // that name, and a read finds the position out of range.
                pick.position = n + 1;
                pick.name = text;
            } else {
                pick.position = k + 1;
            }
        }
        return pick;
    }
    s_object *numbers = mode_is_atomic(s->mode) ? coevec(s, S_MODE_INT, 0, 1, ev) : nullptr;
    if (!numbers || numbers == S_void || numbers->mode == S_MODE_MISSING)
        s_error(ev, "Invalid mode \"%s\" for vector subscript",
                token_name(numbers ? numbers->mode : s->mode, ev));
    long negatives = 0, zeros = 0;
    for (long i = 0; i < numbers->length; i++) {
        int32_t v = numbers->value.Long[i];
        if (v == static_cast<int32_t>(S_NA_WORD)) {
            pick.count++;
            pick.na = true;
        } else if (v == 0) {
            // Zeros select nothing, so the subscript 0, 2 still picks the single element 2.
            zeros++;
        } else if (v < 0) {
            negatives++;
        } else {
            pick.count++;
            pick.position = v;
            pick.na = false;
        }
    }
    if (negatives) {
        // An NA or a positive number among negatives also makes this sum fall short, and so ends
        // in the error.
        if (negatives + zeros != numbers->length)
            s_error(ev, "Only 0's may be mixed with negative subscripts");
        // Negative subscripts are counted afresh by what they leave. With n = 2, -1 leaves
        // position 2 alone; with n = 3 it leaves two positions, which callers refuse. Repeated or
        // out-of-range exclusions do no harm, because the count runs over positions.
        pick = element_pick();
        for (long p = 1; p <= n; p++) {
            bool excluded = false;
            for (long i = 0; i < numbers->length && !excluded; i++)
                excluded = numbers->value.Long[i] == -p;
            if (!excluded) {
                pick.count++;
                pick.position = p;
            }
        }
    }
    return pick;
}

// The element of x[[subscripts]]: count and position over data.
element_pick element_position_of(s_object *x, s_object *data, s_object **subscripts, long n,
                                 int replacing, evaluator_record *ev) {
    if (n == 1) {
        s_object *s = subscripts[0];
        s_object *names = nullptr;
        if (s->mode == S_MODE_CHAR) {
            // A plain list has its names in the component headers; a structure or atomic object is
            // asked through get_names.
            if (is_recursive(data) && x->mode != S_MODE_STRUCTURE)
                names = element_names(data, nullptr, ev);
            else
                names = get_names(x);
        }
        // The replacing flag serves as the exact flag: reads may use a unique prefix, replacements
        // may not.
        return vector_pick(s, data->length, names, replacing, ev);
    }
    s_object *dim = get_dim(x);
    if (!dim || dim->mode == S_MODE_NULL || dim->mode == S_MODE_MISSING)
        s_error(ev, "No dim attribute for array subset of object of class \"%s\"",
                class_name_of(x));
    if (dim->length != n)
        s_error(ev, "Using %ld subscripts for %ld-way array", n, static_cast<long>(dim->length));
    s_object *dimnames = get_dimnames(x);
    element_pick total;
    total.count = 1;
    long linear = 0, stride = 1;
    for (long k = 0; k < n; k++) {
        long extent = dim->value.Long[k];
        s_object *names = nullptr;
        if (subscripts[k]->mode == S_MODE_CHAR && is_recursive(dimnames) &&
            dimnames->length > k)
            names = dimnames->value.tree[k];
        // Dimension names must match exactly, even when reading.
        element_pick one = vector_pick(subscripts[k], extent, names, 1, ev);
        // The counts multiply, so a dimension that selects none or several makes the total differ
        // from 1, and the callers then refuse the subscript.
        total.count *= one.count;
        if (one.na) total.na = true;
        if (one.count == 1 && !one.na) {
            // Without this check a subscript too large would land in the next column: [[4, 1]] on
            // a 3 by 4 array would reach position 4, which is [[1, 2]]. An unmatched dimension
            // name arrives as extent + 1 and stops here as well.
            if (one.position > extent)
                s_error(ev, "Array subscript (%ld) out of bounds, should be at most %ld",
                        one.position, extent);
            // The first subscript varies fastest. For [[2, 3]] on a 3 by 4 array, 1 * 1 + 2 * 3 =
            // 7, so the position is 8.
            linear += (one.position - 1) * stride;
        }
        stride *= extent;
    }
    total.position = linear + 1;
    return total;
}

// One missing element of a mode at position i of v.
void set_missing(s_object *v, long i, evaluator_record *ev) {
    // The index i is 0-based. Raw data has no missing value and gets 0; a mode without a case
    // keeps what the allocation put there.
    switch (v->mode) {
    case S_MODE_CHAR:
        v->value.String[i] = na_string;
        break;
    case S_MODE_RAW:
        v->value.Raw[i] = 0;
        break;
    case S_MODE_LGL:
    case S_MODE_INT:
        v->value.Long[i] = static_cast<int32_t>(S_NA_WORD);
        break;
    case S_MODE_REAL:
        set_na(v->value.Float + i, S_MODE_REAL, ev);
        break;
    case S_MODE_DOUBLE:
        set_na(v->value.Double + i, S_MODE_DOUBLE, ev);
        break;
    case S_MODE_COMPLEX:
        set_na(v->value.Complex + i, S_MODE_COMPLEX, ev);
        break;
    default:
        break;
    }
}

// Element p (1-based, or NA) of atomic data as a vector of length 1.
s_object *atomic_element(s_object *data, const element_pick &pick, evaluator_record *ev) {
    s_object *v = alcvec(data->mode, 1, ev);
    // Reading past the end of atomic data gives a missing value, not an error.
    if (pick.na || pick.position > data->length) {
        set_missing(v, 0, ev);
        return v;
    }
    long size = mode_size(data->mode);
    // Copies one element as bytes: with a size of 8, position 3 starts at byte 16. For character
    // data that is the pointer, so the text itself is shared.
    std::memcpy(static_cast<char *>(v->value.Ptr),
                static_cast<char *>(data->value.Ptr) + (pick.position - 1) * size,
                static_cast<size_t>(size));
    return v;
}

// Replaces the header of data by that of converted, keeping its binding.
void take_values(s_object *data, s_object *converted) {
    // Writing into the existing header keeps every pointer to data valid, including the one in the
    // structure that contains it.
    if (converted == data) return;
    s_object *frame = data->frame;
    char *name = data->name;
    int32_t type = data->Type;
    *data = *converted;
    data->frame = frame;
    data->name = name;
    data->Type = type;
}

// x[[p]] <- v for atomic data: v atomic of length 1, or a one-element list.
void replace_atomic_element(s_object *x, s_object *data, long p, s_object *v,
                            evaluator_record *ev) {
    // A list value forces the data to become a list; otherwise coerce_to picks a mode that can
    // hold both. The data is converted before the store, so both sides have the same element size
    // below.
    long mode = v->mode == S_MODE_LIST ? long{S_MODE_LIST} : coerce_to(data->mode, v->mode, ev);
    if (mode == TOK_UNKNOWN)
        s_error(ev, "\"%s\" data can't be combined with \"%s\" data", token_name(v->mode, ev),
                token_name(data->mode, ev));
    if (data->mode != mode) take_values(data, coevec(data, mode, 0, 0, ev));
    if (p > data->length) {
        bool with_names = x->mode == S_MODE_STRUCTURE && names_component(x, nullptr, ev);
        // With names present the structure as a whole is lengthened, not just its data. The data
        // is then fetched again, because the old pointer may no longer be the structure's data.
        set_length2(with_names ? x : data, p, ev);
        if (with_names) data = x_data_slot(x, nullptr, ev);
    }
    if (mode == S_MODE_LIST) {
        data->value.tree[p - 1] = prepare_replacement(v->value.tree[0], data, ev);
        return;
    }
    s_object *value = coevec(v, mode, 0, 1, ev);
    if (mode == S_MODE_CHAR) {
        const char *text = value->value.String[0];
        // The missing string is recognised by its pointer, so it is stored as na_string itself; a
        // copy of its text would become an ordinary string.
        data->value.String[p - 1] =
            text == na_string ? na_string : make_name(text, ev)->value.Char;
        return;
    }
    long size = mode_size(mode);
    std::memcpy(static_cast<char *>(data->value.Ptr) + (p - 1) * size, value->value.Ptr,
                static_cast<size_t>(size));
}

// Equal vector and length are enough, even under different headers. do_element then only refreshes
// the header and does not drop the old component's count.
bool shares_element(const s_object *element, const s_object *value) {
    return element == value ||
           (element->value.Ptr == value->value.Ptr && element->length == value->length);
}

}  // namespace

// ---- [[ and [[<- ---------------------------------------------------------------------------

s_object *do_element(s_object *x, s_object **subscripts, long n, s_object *value,
                     evaluator_record *ev) {
    if (is_absent(x)) return blt_in_NULL;
    bool replacing = !is_absent(value);
    bool structure = x->mode == S_MODE_STRUCTURE;
    if (structure && replacing) s_copy_check(x, ev);
    s_object *data = structure && x->length >= 1 ? x->value.tree[0] : x;
    if (data->mode == TOK_NAME || data->mode == TOK_SYSTEM)
        s_error(ev, "Can't take elements of objects with mode  \"%s\"", token_name(data->mode, ev));
    // Without subscripts x itself comes back, also when a value was given.
    if (n == 0) return x;
    if (is_string_object(x, ev)) return subset_string(data, subscripts[0], value, ev);
    if (!mode_is_atomic(data->mode) && is_leaf_language_mode(data->mode))
        s_error(ev, "Can't take elements of objects with mode  \"%s\"", token_name(data->mode, ev));
    if (is_recursive(data) && n == 1) {
        s_object *s = subscripts[0];
        // On a list, a single subscript that is longer than 1 or not atomic is a path: x[[c(2,
        // 1)]] takes element 1 of element 2. On atomic data the same subscript goes on and fails
        // for selecting two elements.
        if (s->mode != S_MODE_STRUCTURE && (!mode_is_atomic(s->mode) || s->length > 1))
            return subtree(x, s, value, ev);
    }
    element_pick pick = element_position_of(x, data, subscripts, n, replacing, ev);
    if (pick.count > 1) s_error_call(x, ev, "Attempt to select more than one element");
    if (pick.count < 1) s_error_call(x, ev, "Attempt to select zero elements");
    long p = pick.position;
    if (!replacing) {
        if (mode_is_atomic(data->mode)) return atomic_element(data, pick, ev);
        // For a list, NA or a position past the end reads as NULL, where atomic data gives a
        // missing value.
        if (pick.na || p > data->length || p < 1) return blt_in_NULL;
        return data->value.tree[p - 1];
    }
    if (mode_is_atomic(data->mode)) {
        if (pick.na) s_error(ev, "Missing value for index of element to be replaced");
        s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
        s_object *v = value;
        // Anything but a single atomic value is wrapped in a one-element list, which makes the
        // data a list. Storing three numbers at position 2 of a numeric vector thus puts them
        // there as one component.
        if (!(mode_is_atomic(value->mode) && value->length == 1)) {
            v = alcvec(S_MODE_LIST, 1, ev);
            v->value.tree[0] = prepare_replacement(value, v, ev);
        }
        replace_atomic_element(x, data, p, v, ev);
        return value;
    }
    if (is_leaf_language_mode(data->mode))
        s_error(ev, "Can't replace elements in object of mode \"%s\"", token_name(data->mode, ev));
    if (pick.na) s_error(ev, "Missing value for index of element to be replaced");
    s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
    s_object *x_names = structure ? x : nullptr;
    // Storing NULL in a list deletes the component, and its name too when x is a structure.
    if (value->mode == S_MODE_NULL) {
        delete_comp_at(data, p, x_names, ev);
        return value;
    }
    s_object *current = p <= data->length ? data->value.tree[p - 1] : nullptr;
    if (current && shares_element(current, value)) {
        current->length = value->length;
        current->mode = value->mode;
        current->Class = value->Class;
        return value;
    }
    // The existing name is passed along when the subscript gives none, because set_comp_at would
    // otherwise rename the component to the empty string.
    const char *name = pick.name ? pick.name : (current && current->name ? current->name : "");
    set_comp_at(data, p, x_names, name, value, ev);
    if (structure) x->value.tree[0] = data;
    return value;
}

// ---- recursive [[ ]] -------------------------------------------------------------------------

s_object *subtree(s_object *x, s_object *path, s_object *value, evaluator_record *ev) {
    bool replacing = !is_absent(value);
    // As a list, the path yields one subscript per level. For the path 2, 1 the first step selects
    // element 2 and the second step selects element 1 inside it.
    s_object *steps = coevec(path, S_MODE_LIST, 0, 1, ev);
    s_object *current = x;
    for (long k = 0; k < steps->length; k++) {
        bool last = k == steps->length - 1;
        s_object *data = current->mode == S_MODE_STRUCTURE ? x_data_slot(current, nullptr, ev)
                                                           : current;
        if (data->mode == TOK_NAME || data->mode == TOK_SYSTEM)
            s_error(ev, "Can't take subtree of objects with mode \"%s\"", token_name(data->mode, ev));
        if (!mode_is_atomic(data->mode) && is_leaf_language_mode(data->mode))
            s_error(ev, "Can't take subtree of objects with mode  \"%s\"",
                    token_name(data->mode, ev));
        s_object *s = steps->value.tree[k];
        // An absent step ends the walk, and the object reached so far is the result.
        if (is_absent(s)) break;
        s_object *subscripts[1] = {s};
        element_pick pick = element_position_of(current, data, subscripts, 1, replacing, ev);
        if (pick.count > 1) s_error_call(current, ev, "Attempt to select more than one element");
        if (pick.count < 1) s_error_call(current, ev, "Attempt to select zero elements");
        long p = pick.position;
        bool beyond = pick.na || p > data->length;
        if (replacing && (last || beyond)) {
            // A step before the last that points past the end gets an empty list to walk into.
            // With two elements and the path 3, 1, the first step stores that list at 3 and the
            // second stores the value as its element 1.
            s_object *fresh = last ? value : alcvec(S_MODE_LIST, 0, ev);
            if (fresh->frame && is_recursive(data)) fresh = copy_data(fresh, nullptr, ev);
            if (mode_is_atomic(data->mode)) {
                s_object *v = fresh;
                if (!(mode_is_atomic(fresh->mode) && fresh->length == 1)) {
                    v = alcvec(S_MODE_LIST, 1, ev);
                    v->value.tree[0] = prepare_replacement(fresh, v, ev);
                }
                if (pick.na) s_error(ev, "Missing value for index of element to be replaced");
                replace_atomic_element(current, data, p, v, ev);
                if (last) return value;
                // The wrapped empty list has turned the data into a list, so its tree can be read.
                // The data is fetched again because growth may have replaced it.
                data = current->mode == S_MODE_STRUCTURE ? x_data_slot(current, nullptr, ev)
                                                         : current;
                current = data->value.tree[p - 1];
                continue;
            }
            if (is_leaf_language_mode(data->mode))
                s_error(ev, "Can't replace subtree in object of mode \"%s\"",
                        token_name(data->mode, ev));
            // In a list an NA step appends, while in atomic data it is an error.
            if (pick.na) p = data->length + 1;
            if (fresh->mode == S_MODE_NULL) {
                del_comp(data, p, ev);
                return value;
            }
            if (p > data->length) set_length2(data, p, ev);
            const char *name = pick.name ? pick.name
                                         : (data->value.tree[p - 1]->name
                                                ? data->value.tree[p - 1]->name
                                                : "");
            s_object *stored = prepare_replacement(fresh, data, ev);
            if (!name_eq(stored->name, name, ev)) {
                stored = duplicate_header(stored, ev);
                stored->name = set_name_text(name, ev);
            }
            data->value.tree[p - 1] = stored;
            if (last) return value;
            current = stored;
            continue;
        }
        if (mode_is_atomic(data->mode)) {
            // NULL has no elements to descend into, so the remaining steps leave it as the result.
            if (data->mode == S_MODE_NULL) continue;
            current = atomic_element(data, pick, ev);
        } else if (pick.na || p > data->length) {
            current = blt_in_NULL;
        } else {
            if (current->frame) set_precious(data->value.tree[p - 1], current->frame, ev);
            current = data->value.tree[p - 1];
        }
    }
    return current;
}
