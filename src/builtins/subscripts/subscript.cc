// The extraction and replacement switchboards: S_extract and S_replace check
// their arguments and dispatch by operation index; do_subset drives [ and
// [<-, do_element_ix and subtree_ix drive [[ and [[<-; and the setters of
// the switches that tune subscripting.
#include "builtins/subscripts/subscript.h"
#include "builtins/builtins_state.h"

#include "builtins/structure/attributes.h"
#include "builtins/subscripts/arraysub.h"
#include "builtins/subscripts/components.h"
#include "storage/storage.h"
#include "builtins/structure/structure.h"
#include "builtins/subscripts/subassign.h"
#include "builtins/subscripts/subindex.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage_types.h"

const char *const subset_index_names[18] = {
    "<undefined>", "[",      "@",    "[[",       "attr",   "mode",       "length",
    "$",           "names",  "[",    "dim",      "dimnames", "tsp",      "levels",
    "attributes",  "storage.mode", "class", "el"};
const int32_t non_vector_ok[18] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};

namespace {

constexpr long N_INDICES = 18;

const char *index_name(long index) {
    return index >= 0 && index < N_INDICES ? subset_index_names[index] : subset_index_names[0];
}

bool null_or_missing(const s_object *v) {
    return !v || v->mode == S_MODE_NULL || v->mode == S_MODE_MISSING;
}

// The class of x is one the vector operations serve.  The structure classes
// the engine makes itself (names, dim, tsp, levels) count as vectors also
// while their definitions have not been read.
bool vector_class_ok(s_object *x, long index, bool use_flags, evaluator_record *ev) {
    class_record *cl = x->Class;
    if (!cl) return true;
    if (x->mode >= 0 && x->mode <= TOK_LAST && cl == token_class(x->mode, ev)) return true;
    if (cl->is_virtual) return true;
    if (use_flags && index >= 0 && index < N_INDICES && non_vector_ok[index]) return true;
    if (cl == s_vector_class() || object_is_class(x, s_vector_class(), ev)) return true;
    return cl == s_structure_class() || cl == s_named_class() || cl == s_matrix_class() ||
           cl == s_array_class() || cl == s_ts_class() || cl == s_category_class();
}

// Attribute operations answered with NULL (or an empty list) on non-vector classes.
bool attribute_index(long index) {
    switch (index) {
    case 4:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

void check_arguments(s_object *args, evaluator_record *ev) {
    if (!s_check_on(ev)) return;
    for (long k = 0; k < args->length; k++)
        if (const char *problem = check_object(args->value.tree[k], ev))
            s_error(ev, "Bad object in argument %ld: %s", k + 1, problem);
}

// The drop flag: TRUE and NA drop, FALSE keeps; a flag not given drops.
int drop_flag(s_object *flag, evaluator_record *ev) {
    if (is_absent(flag) || flag->mode == S_MODE_NULL || flag->length < 1) return 1;
    if (flag->mode == S_MODE_LGL || flag->mode == S_MODE_INT) return flag->value.Long[0] != 0;
    s_object *l = coevec(flag, S_MODE_LGL, 0, 1, ev);
    return is_absent(l) || l->length < 1 || l->value.Long[0] != 0;
}

void swap_switch(int *setting, int32_t *value) {
    if (!value) return;
    int32_t previous = *setting;
    if (*value >= 0) *setting = *value;
    *value = previous;
}

// The single position a record selects: false when it is NA.
bool only_position(ix *record, long *position) {
    bool na = false, found = false;
    walk_ix_codes(
        record,
        [&](long p) {
            if (!found) *position = p;
            found = true;
        },
        [&] {
            if (!found) na = true;
            found = true;
        },
        [&](long, long s) {
            if (!found) *position = s;
            found = true;
        });
    return !na;
}

bool same_values(const s_object *element, const s_object *value) {
    return element == value || (element->value.Ptr && element->value.Ptr == value->value.Ptr &&
                                element->length == value->length);
}

// A value to put at one position of atomic data: itself when it is one
// atomic element, else a one-element list holding it.
s_object *element_value(s_object *value, evaluator_record *ev) {
    if (mode_is_atomic(value->mode) && value->length == 1) return value;
    s_object *v = alcvec(S_MODE_LIST, 1, ev);
    v->value.tree[0] = prepare_replacement(value, v, ev);
    return v;
}

}  // namespace

// ---- switches ---------------------------------------------------------------------------

extern "C" S_EXPORT void s_set_int_index_shortcut(int32_t *value) {
    swap_switch(&builtin_st().int_index_shortcut, value);
}
extern "C" S_EXPORT void s_set_always_use_set_name_text(int32_t *value) {
    swap_switch(set_name_text_switch(), value);
}
extern "C" S_EXPORT void s_set_arr_index_shortcut(int32_t *value) {
    swap_switch(&builtin_st().arr_index_shortcut, value);
}
extern "C" S_EXPORT void s_set_fix_23883(int32_t *value) { swap_switch(tsp_class_switch(), value); }

// ---- [ and [<- -------------------------------------------------------------------------

s_object *do_subset(s_object *x, s_object **subscripts, long count, s_object *value,
                    evaluator_record *ev) {
    if (is_absent(x)) return blt_in_NULL;
    bool replacing = !is_absent(value);
    int string_object = x->mode >= S_MODE_LIST && is_string_object(x, ev);
    int drop = 1;
    long n = count;
    if (!replacing && count >= 1) {
        drop = drop_flag(subscripts[count - 1], ev);
        n = count - 1;
    }
    s_object *dim = x->mode == S_MODE_STRUCTURE ? get_dim(x) : nullptr;
    if (null_or_missing(dim)) dim = nullptr;
    if (string_object && n <= 1)
        return subset_string(x, n == 1 ? subscripts[0] : nullptr, replacing ? value : nullptr, ev);
    if (replacing && x->mode == S_MODE_STRUCTURE) set_levels(x, blt_in_NULL, ev);
    long data_mode = Data_mode(x, ev);
    if (data_mode == TOK_NAME || data_mode == TOK_SYSTEM) {
        s_warning_call(x, ev, "Subsets not meaningful for mode \"%s\"", token_name(x->mode, ev));
        return x;
    }
    if (!replacing && n == 0) return x;
    ix_holder record(make_ix(x, subscripts, n, replacing, 1, dim == nullptr, ev));
    if (record.get() == no_ix) {
        record.release();
        return x;
    }
    if (!replacing) return extract_subset(x, record.get(), drop, string_object, dim, ev);
    return replace_subset(x, record.get(), value, ev);
}

// ---- [[ and [[<- ------------------------------------------------------------------------

s_object *do_element_ix(s_object *x, s_object **subscripts, long n, s_object *value,
                        evaluator_record *ev) {
    if (is_absent(x)) return blt_in_NULL;
    bool replacing = !is_absent(value);
    bool structure = x->mode == S_MODE_STRUCTURE;
    if (structure && replacing) s_copy_check(x, ev);
    s_object *data = structure && x->length >= 1 ? x->value.tree[0] : x;
    if (data->mode == TOK_NAME || data->mode == TOK_SYSTEM)
        s_error(ev, "Can't take elements of objects with mode  \"%s\"", token_name(data->mode, ev));
    if (n == 0) return x;
    if (is_string_object(x, ev)) return subset_string(data, subscripts[0], value, ev);
    if (!mode_is_atomic(data->mode) && is_leaf_language_mode(data->mode))
        s_error(ev, "Can't take elements of objects with mode  \"%s\"", token_name(data->mode, ev));
    if (is_recursive(data) && n == 1) {
        s_object *s = subscripts[0];
        if (!is_absent(s) && s->mode != S_MODE_STRUCTURE &&
            (!mode_is_atomic(s->mode) || s->length > 1))
            return subtree_ix(x, s, value, ev);
    }
    // A plain list replaced at a numeric position keeps the name of the
    // element there, so its names need not be gathered (a walk of the list).
    bool numeric_in_list = replacing && !structure && n == 1 && !is_absent(subscripts[0]) &&
                           (subscripts[0]->mode == S_MODE_INT || subscripts[0]->mode == S_MODE_DOUBLE);
    bool with_names = (replacing && !numeric_in_list) || !is_recursive(data);
    ix_holder record(make_ix(x, subscripts, n, replacing, with_names, 1, ev));
    if (record.get() == no_ix) {
        record.release();
        return x;
    }
    if (record->len > 1) s_error(ev, "Attempt to select more than one element");
    if (record->len < 1) s_error(ev, "Attempt to select zero elements");
    long p = 0;
    bool na = !only_position(record.get(), &p);

    if (!replacing) {
        if (mode_is_atomic(data->mode)) {
            // An element comes without the names it had in the vector (or
            // the dimnames of an array); the result is a new object.
            s_object *r = extract_subset(x, record.get(), 1, 0, nullptr, ev);
            if (r && r->mode == S_MODE_STRUCTURE) set_names(r, blt_in_NULL);
            return r;
        }
        if (na || p > data->length) return blt_in_NULL;
        return data->value.tree[p - 1];
    }
    if (mode_is_atomic(data->mode)) {
        replace_subset(x, record.get(), element_value(value, ev), ev);
        return value;
    }
    if (is_leaf_language_mode(data->mode))
        s_error(ev, "Can't replace elements in object of mode \"%s\"", token_name(data->mode, ev));
    if (na) s_error(ev, "Missing value for index of element to be replaced");
    s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
    s_object *names_of = structure ? x : nullptr;
    if (value->mode == S_MODE_NULL) {
        delete_comp_at(data, p, names_of, ev);
        return value;
    }
    s_object *current = p <= data->length ? data->value.tree[p - 1] : nullptr;
    if (current && same_values(current, value)) {
        current->length = value->length;
        current->mode = value->mode;
        current->Class = value->Class;
        return value;
    }
    const char *name = "";
    s_object *names = record->names;
    if (!ix_names_empty(record.get()) && names->mode == S_MODE_CHAR && p <= names->length)
        name = names->value.String[p - 1];
    else if (current && current->name)
        name = current->name;
    set_comp_at(data, p, names_of, name, value, ev);
    if (structure) x->value.tree[0] = data;
    // A plain list's names were gathered for this record only (a vector of
    // the element names, or those grown by the new name) and were read for
    // the one name kept: they go now, not with the frame.
    else if (names && names->mode == S_MODE_CHAR && !names->frame && get_ref_count(names, ev) == 0) {
        record->names = S_void;
        try_to_free(names, 0, ev->alloc_frame, ev);
    }
    return value;
}

s_object *subtree_ix(s_object *x, s_object *path, s_object *value, evaluator_record *ev) {
    bool replacing = !is_absent(value);
    s_object *steps = coevec(path, S_MODE_LIST, 0, 1, ev);
    s_object *current = x;
    for (long k = 0; k < steps->length; k++) {
        bool last = k == steps->length - 1;
        s_object *data =
            current->mode == S_MODE_STRUCTURE ? x_data_slot(current, nullptr, ev) : current;
        if (data->mode == TOK_NAME || data->mode == TOK_SYSTEM)
            s_error(ev, "Can't take subtree of objects with mode \"%s\"", token_name(data->mode, ev));
        if (!mode_is_atomic(data->mode) && is_leaf_language_mode(data->mode))
            s_error(ev, "Can't take subtree of objects with mode  \"%s\"",
                    token_name(data->mode, ev));
        s_object *s = steps->value.tree[k];
        ix_holder record(make_ix(current, &s, 1, replacing, 0, 1, ev));
        if (record.get() == no_ix) {
            record.release();
            break;
        }
        if (record->len > 1) s_error(ev, "Attempt to select more than one element");
        if (record->len < 1) s_error(ev, "Attempt to select zero elements");
        long p = 0;
        bool na = !only_position(record.get(), &p);

        if (replacing && (last || na || p > data->length)) {
            s_object *fresh = last ? value : alcvec(S_MODE_LIST, 0, ev);
            if (fresh->frame && is_recursive(data)) fresh = copy_data(fresh, nullptr, ev);
            if (mode_is_atomic(data->mode)) {
                // The branch goes into the atomic data as a one-element list,
                // which turns the data into a list the walk can go on in.
                if (na) s_error(ev, "Missing value for index of element to be replaced");
                replace_subset(current, record.get(), element_value(fresh, ev), ev);
                if (last) return value;
                data = current->mode == S_MODE_STRUCTURE ? x_data_slot(current, nullptr, ev)
                                                         : current;
                current = is_recursive(data) && p <= data->length ? data->value.tree[p - 1]
                                                                   : blt_in_NULL;
                continue;
            }
            if (is_leaf_language_mode(data->mode))
                s_error(ev, "Can't replace subtree in object of mode \"%s\"",
                        token_name(data->mode, ev));
            if (na) p = data->length + 1;
            s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
            if (fresh->mode == S_MODE_NULL) {
                del_comp(data, p, ev);
                return value;
            }
            if (p > data->length) set_length2(data, p, ev);
            const char *name = "";
            s_object *names = record->names;
            if (!ix_names_empty(record.get()) && names->mode == S_MODE_CHAR &&
                p <= names->length)
                name = names->value.String[p - 1];
            else if (data->value.tree[p - 1]->name)
                name = data->value.tree[p - 1]->name;
            s_object *stored = prepare_replacement(fresh, data, ev);
            if (!name_eq(stored->name ? stored->name : "", name, ev)) {
                stored = duplicate_header(stored, ev);
                stored->name = set_name_text(name, ev);
            }
            s_object *old = data->value.tree[p - 1];
            if (data->frame && old && old != stored && elements_held(data))
                decr_ref_count(old, 1, data->frame, ev);
            data->value.tree[p - 1] = stored;
            if (last) return value;
            current = stored;
            continue;
        }
        if (mode_is_atomic(data->mode)) {
            if (data->mode == S_MODE_NULL) continue;
            current = extract_subset(current, record.get(), 1, 0, nullptr, ev);
        } else if (na || p > data->length) {
            current = blt_in_NULL;
        } else if (replacing) {
            // The walk changes this element in place: the data gets values of
            // its own and the element a header of its own, so that objects
            // sharing them keep theirs.
            s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
            s_object *element = duplicate_header(data->value.tree[p - 1], ev);
            element->Type = S_TYPE_OBJECT;
            data->value.tree[p - 1] = element;
            current = element;
        } else {
            if (current->frame) set_precious(data->value.tree[p - 1], current->frame, ev);
            current = data->value.tree[p - 1];
        }
    }
    return current;
}

// ---- one element ------------------------------------------------------------------------

namespace {

bool plain_class(const s_object *x, evaluator_record *ev) {
    if (!x->Class) return true;
    // The data modes' classes come from the token table without a call.
    long mode = x->mode;
    return x->Class == (static_cast<unsigned long>(mode) < 10 ? mode_class(mode, ev) : token_class(mode, ev));
}

// The one position a plain numeric subscript of length 1 selects; 0 when the
// index record must decide (NA, zero, negative, out of range, other forms).
long single_position(const s_object *s, evaluator_record *ev) {
    if (!s || s->length != 1 || !s->value.Ptr || s->map || !plain_class(s, ev)) return 0;
    if (s->mode == S_MODE_INT) return number_position(S_MODE_INT, s->value.Long[0], 0.0);
    if (s->mode == S_MODE_DOUBLE) return number_position(S_MODE_DOUBLE, 0, s->value.Double[0]);
    return 0;
}

bool number_mode(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_DOUBLE;
}

// The arena of x's values, a: the one the caller found (null: looked up).
S_arena *values_arena(s_object *x, S_arena *a) {
    return a ? a : x->map ? nullptr : storage_arena_of(x->value.Ptr);
}

// x, a list whose values are its own, lengthened to p: one more slot in the
// room earlier growth left, else through append_data (which leaves room).
// a: the arena of x's values when the caller found it, else null.  Returns
// the arena of the values now when it is known (the block stayed), else null.
S_arena *lengthen_list(s_object *x, long p, S_arena *a, evaluator_record *ev) {
    a = values_arena(x, a);
    bool own = a && a->Type == ARENA_TYPE && a->refCount >= 0 && a->refCount < 2;
    if (p == x->length + 1 && p <= x->nalloc && own) {
        x->value.tree[p - 1] = blt_in_NULL;
        x->length = static_cast<int32_t>(p);
        return a;
    }
    append_data(x, x->length, p - x->length, nullptr, ev);
    return nullptr;
}

// set_comp_at(x, p, no names, h's name, h) in its common case, where the
// value stored is h itself: x is a bound list whose values are its own
// (checked before), allocating in the current frame, and h, a fresh header,
// has values no younger than x's.  False, with nothing changed, otherwise.
// xa: the arena of x's values when the caller found it, else null.
bool store_own_header(s_object *x, long p, s_object *h, S_arena *xa, evaluator_record *ev) {
    if (x->Type != S_TYPE_REFERENCE || ev->alloc_frame != ev->cur_frame || h->map || x->map ||
        s_check_on(ev) || p > x->length)
        return false;
    s_object *here = ev->cur_frame_obj;
    if (here && here->Class == s_replace_class()) return false;
    S_arena *ta = values_arena(x, xa);
    // As the copy before the change left them: a second look finds nothing to do.
    if (!ta || ta->Type != ARENA_TYPE || ta->refCount < 0 || ta->refCount > 1 ||
        ta->frame > ev->alloc_frame)
        return false;
    bool counted = has_counted_values(h);
    bool in_slot = counted && has_slot_value(h);
    S_arena *va = counted && !in_slot ? storage_arena_of(h->value.Ptr) : nullptr;
    if (counted && !in_slot && (!va || va->Type != ARENA_TYPE)) return false;
    long vf = !counted ? ev->alloc_frame : in_slot ? slot_value_frame(h) : va->frame;
    if (vf > ta->frame || vf < ev->alloc_frame) return false;
    if (x->frame && counted) {
        s_object *frame = h->frame ? h->frame : get_frame_pointer(vf, ev);
        if (frame && frame != blt_in_NULL) incr_ref_count(h, 1, frame, ev);
    }
    s_object *old = x->value.tree[p - 1];
    // An uncounted old element (NULL, a constant) has no count to give back.
    if (x->frame && old && old != h && (old->map || has_counted_values(old)))
        release_replaced_element(x, p, old, ev);
    x->value.tree[p - 1] = h;
    return true;
}

}  // namespace

long number_position(long mode, int32_t i, double d) {
    if (mode == S_MODE_INT) return i != ix_na_code && i >= 1 ? i : 0;
    // As the conversion to integer of the subscript: truncated.
    if (mode == S_MODE_DOUBLE) return d >= 1.0 && d < 2147483647.0 ? double_to_int32(d) : 0;
    return 0;
}

bool replace_one_element(s_object *x, s_object *subscript, s_object *value, bool element,
                         evaluator_record *ev) {
    return replace_element_at(x, single_position(subscript, ev), value, element, ev);
}

bool replace_element_at(s_object *x, long p, s_object *value, bool element, evaluator_record *ev) {
    if (p < 1) return false;
    if (!x || x->map || !x->value.Ptr || !plain_class(x, ev) || is_null_value(value)) return false;
    bool list = element && x->mode == S_MODE_LIST;
    if (!list && !number_mode(x->mode)) return false;
    if (x->Class) complete_class(x->Class, ev);
    if (list) {
        // The arena found by the copy serves the growth and the store, while
        // the block stays (nothing between them moves x's values).
        S_arena *xa;
        s_copy_if_needed(x, x->Type == S_TYPE_REFERENCE, &xa, ev);
        s_object *current = p <= x->length ? x->value.tree[p - 1] : nullptr;
        if (current && same_values(current, value)) {
            current->length = value->length;
            current->mode = value->mode;
            current->Class = value->Class;
            return true;
        }
        // The element gets a header of its own, already carrying the name
        // kept at the position.  The values are the list's own by now, so
        // it grows in place (into room left by earlier growth).
        if (p > x->length) xa = lengthen_list(x, p, xa, ev);
        // A one-element vector of four-byte atoms is held with its value
        // in the element's own header: no block, and the value's block
        // (a loop variable's, say) stays the value's own.
        s_object *h = slot_scalar_copy(value, ev);
        if (!h) h = s_header_for_object(value, nullptr, ev);
        const char *kept = current && current->name ? current->name : "";
        h->name = *kept ? make_name(kept, ev)->value.Char : Empty_name->value.Char;
        if (!store_own_header(x, p, h, xa, ev)) set_comp_at(x, p, nullptr, h->name, h, ev);
        if (x->value.tree[p - 1] != h) free_header(h, ev);
        return true;
    }
    if (value->length != 1 || !value->value.Ptr || !number_mode(value->mode) ||
        !plain_class(value, ev) || coerce_to(x->mode, value->mode, ev) != x->mode)
        return false;
    // The value is read before the data may move or grow.
    int32_t word = value->mode == S_MODE_DOUBLE ? 0 : value->value.Long[0];
    double number = value->mode == S_MODE_DOUBLE ? value->value.Double[0] : 0.0;
    s_copy_if_needed(x, x->Type == S_TYPE_REFERENCE, ev);
    if (p > x->length) append_data(x, x->length, p - x->length, nullptr, ev);
    if (x->mode != S_MODE_DOUBLE) {
        x->value.Long[p - 1] = word;
        return true;
    }
    double *to = x->value.Double + (p - 1);
    if (value->mode != S_MODE_DOUBLE && static_cast<uint32_t>(word) == ix_na_code) {
        set_na3(to, S_MODE_DOUBLE, NA_CODE_NA, ev);
        return true;
    }
    *to = value->mode == S_MODE_DOUBLE ? number : static_cast<double>(word);
    if (int code = kernel_na_code_double(to)) set_na3(to, S_MODE_DOUBLE, code, ev);
    return true;
}

// ---- the switchboards --------------------------------------------------------------------

extern "C" S_EXPORT s_object *S_extract(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    long n = args ? args->length : 0;
    s_object *x = n >= 1 ? args->value.tree[0] : blt_in_NULL;
    long index = ev->internal_index;
    // The length of a plain vector or list is its own: nothing to check.
    if (index == 6 && n == 1 && !s_check_on(ev) && plain_class(x, ev) &&
        (x->mode == S_MODE_LIST || (x->mode != S_MODE_NULL && mode_is_atomic(x->mode)))) {
        s_object *r = alcvec(S_MODE_INT, 1, ev);
        r->value.Long[0] = x->length;
        return r;
    }
    if (!vector_class_ok(x, index, true, ev)) {
        if (attribute_index(index)) return index == 14 ? alcvec(S_MODE_LIST, 0, ev) : blt_in_NULL;
        s_error(ev, "function \"%s\" not defined for non-vector class \"%s\"", index_name(index),
                class_name_of(x));
    }
    if (args) check_arguments(args, ev);
    s_object *second = n >= 2 ? args->value.tree[1] : S_void;
    s_object **rest = n >= 2 ? args->value.tree + 1 : nullptr;
    s_object *result;
    switch (index) {
    case 1:
        result = do_subset(x, rest, n - 1 > 0 ? n - 1 : 0, nullptr, ev);
        break;
    case 3:
        result = do_element_ix(x, rest, n - 1 > 0 ? n - 1 : 0, nullptr, ev);
        break;
    case 4:
        result = S_attribute(x, second, S_void);
        break;
    case 5:
    case 15:
        result = get_mode_name(x, index == 15, ev);
        break;
    case 6:
        result = get_length_vector(x, ev);
        break;
    case 7:
        result = get_dollar(x, second, ev);
        break;
    case 8:
        result = get_names(x);
        break;
    case 10:
        result = get_dim(x);
        break;
    case 11:
        result = get_dimnames(x);
        break;
    case 12:
        result = get_tsp(x, ev);
        break;
    case 13:
        result = get_levels(x);
        break;
    case 14:
        result = S_get_attrs(x);
        break;
    default:
        s_error(ev, "Unknown internal index (%d) in extract", static_cast<int>(index));
    }
    if (result && result->mode == S_MODE_STRUCTURE && result->length == 1)
        result = result->value.tree[0];
    if (s_check_on(ev) && result)
        if (const char *problem = check_object(result, ev))
            s_error(ev, "Bad object in result: %s", problem);
    if (result) {
        long least = min_length(result->mode);
        if (result->length < least)
            s_error(ev, "value of mode \"%s\" should have length %ld, has %ld",
                    token_name(result->mode, ev), least, static_cast<long>(result->length));
    }
    return result;
}

extern "C" S_EXPORT s_object *S_replace(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    long n = args ? args->length : 0;
    if (n < 1) return blt_in_NULL;
    s_object *x = args->value.tree[0];
    s_object *value = args->value.tree[n - 1];
    long index = ev->internal_index;
    check_arguments(args, ev);
    if (x->Class) complete_class(x->Class, ev);
    if (!vector_class_ok(x, index, false, ev)) {
        if (is_null_value(value) && attribute_index(index)) return x;
        s_error(ev, "replacement using function \"%s\" not defined for non-vector class \"%s\"",
                index_name(index), class_name_of(x));
    }
    bool was_bound = !is_absent(value) && x->frame;
    s_object *second = n >= 3 ? args->value.tree[1] : S_void;
    s_object **between = n >= 3 ? args->value.tree + 1 : nullptr;
    long n_between = n >= 3 ? n - 2 : 0;
    s_object *result = x;
    switch (index) {
    case 1:
        do_subset(x, between, n_between, value, ev);
        break;
    case 3:
        do_element_ix(x, between, n_between, value, ev);
        break;
    case 4:
        if (n < 3) s_error(ev, "No attribute name specified in replacement");
        S_attribute(x, second, value);
        break;
    case 5:
    case 15:
        set_mode_from_name(x, value, ev);
        break;
    case 6:
        set_length_from_value(x, value, ev);
        break;
    case 7: {
        // $<- may have worked on a copy of a bound object; that copy is the result.
        s_object *changed = set_dollar(x, second, value, ev);
        if (changed) result = changed;
        break;
    }
    case 8:
        set_names(x, value);
        break;
    case 10:
        set_dim(x, value);
        break;
    case 11:
        set_dimnames(x, value);
        break;
    case 12:
        set_tsp(x, value, ev);
        break;
    case 13:
        set_levels(x, value, ev);
        break;
    case 14:
        set_attributes(x, value, ev);
        break;
    default:
        s_error(ev, "Error in replacement: unknown index %d", static_cast<int>(index));
    }
    if (result->mode == S_MODE_STRUCTURE && result->length == 1)
        become(result, result->value.tree[0]);
    if (was_bound && result == x && !x->frame)
        s_warning(ev, "looks like the internal reference count was not updated");
    return result;
}
