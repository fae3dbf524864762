// Subset replacement x[...] <- value from an index record: the object and
// the value brought to a common mode, the object lengthened to the record's
// max, the value recycled over the positions (block moves for runs), and the
// element names and names attribute kept in step.
#include "builtins/subscripts/subassign.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "builtins/structure/attributes.h"
#include "builtins/subscripts/components.h"
#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "builtins/subscripts/subindex.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage_types.h"

namespace {

bool null_or_missing(const s_object *v) {
    return !v || v->mode == S_MODE_NULL || v->mode == S_MODE_MISSING;
}

// Replaces the header of data by that of converted, keeping its binding; a
// bound object's new values block takes the one count of the binding.
void adopt_values(s_object *data, s_object *converted, evaluator_record *ev) {
    if (converted == data) return;
    become(data, converted);
    if (data->frame && has_counted_values(data) && get_ref_count(data, ev) == 0)
        set_ref_count(data, 1, ev);
}

const char *text_or_empty(const char *text) { return text ? text : ""; }

bool empty_text(const char *text) { return !text || !*text || text == na_string; }

bool any_name(const s_object *names) {
    if (names->mode != S_MODE_CHAR) return false;
    for (long k = 0; k < names->length; k++)
        if (!empty_text(names->value.String[k])) return true;
    return false;
}

// Assigns the value elements src[0 .. vlen) to the record's positions of
// dst, recycling the value; fix(p) normalises an element written at a
// single position.  Returns the cursor over the value after the walk.
template <typename T, typename Fix>
long assign_values(T *dst, long dlen, const T *src, long vlen, const ix *record, Fix fix) {
    long cursor = 0;
    walk_ix_codes(
        record,
        [&](long p) {
            if (p <= dlen) {
                dst[p - 1] = src[cursor];
                fix(dst + (p - 1));
            }
            if (++cursor == vlen) cursor = 0;
        },
        [] {},
        [&](long count, long s) {
            if (s < 1 || s > dlen) return;
            if (count > dlen - s + 1) count = dlen - s + 1;
            T *to = dst + (s - 1);
            if (vlen == 1) {
                std::fill(to, to + count, src[0]);
                return;
            }
            // Chunks end where the value ends, so recycling needs no test inside.
            while (count > 0) {
                long take = vlen - cursor < count ? vlen - cursor : count;
                std::memcpy(to, src + cursor, static_cast<size_t>(take) * sizeof(T));
                to += take;
                count -= take;
                cursor += take;
                if (cursor == vlen) cursor = 0;
            }
        });
    return cursor;
}

// The value as prepare_replacement may take it: that may move its data to
// the target's frame, so a value bound in a frame is first given a header
// and values of its own (sharing its elements), freed with the conversions.
s_object *unbound_value(s_object *v, s_object *value, s_object **converted,
                        evaluator_record *ev) {
    if (v == *converted || (!v->frame && !value->frame)) return v;
    s_object *copy = copy_lev(v, 0, nullptr, ev);
    *converted = copy;
    return copy;
}

struct no_fix {
    template <typename T>
    void operator()(T *) const {}
};

// Holds a count on an object for a scope, also when an error unwinds.
struct held_object {
    s_object *object = nullptr;
    evaluator_record *ev = nullptr;
    void hold(s_object *x, s_object *frame_object, evaluator_record *e) {
        object = x;
        ev = e;
        incr_ref_count(x, 1, frame_object, e);
    }
    ~held_object() {
        if (object) decr_ref_count(object, 1, nullptr, ev);
    }
};

// Names made for the record share the old names' strings, and those go
// with the old names: new ones get copies in the object's frame first.
void set_grown_names(s_object *x, s_object *names, evaluator_record *ev) {
    if (names != get_names(x) && names->mode == S_MODE_CHAR && names->length > 0) {
        scoped_alloc_frame in_x(get_storage_frame(x, ev), ev);
        S_copy_strings(names, names, ev);
    }
    set_names(x, names);
}

}  // namespace

int values_overlap(const s_object *a, const s_object *b) {
    if (!a || !b || !a->value.Ptr || !b->value.Ptr) return 0;
    size_t size = static_cast<size_t>(mode_size(a->mode));
    if (size == 0) return 0;
    uintptr_t a0 = reinterpret_cast<uintptr_t>(a->value.Ptr);
    uintptr_t b0 = reinterpret_cast<uintptr_t>(b->value.Ptr);
    uintptr_t a1 = a0 + static_cast<size_t>(a->length) * size;
    uintptr_t b1 = b0 + static_cast<size_t>(b->length) * size;
    if (b0 >= a0) return b0 < a1 ? 1 : 0;
    return b1 > a0 ? 1 : 0;
}

s_object *ix_names(ix *record, evaluator_record *ev) {
    long max = record->max;
    if (ix_names_empty(record)) {
        record->names = alcvec(S_MODE_CHAR, max, ev);
        return record->names;
    }
    s_object *names = record->names;
    if (names->mode != S_MODE_CHAR) names = coevec(names, S_MODE_CHAR, 0, 1, ev);
    if (names->length >= max) {
        record->names = s_protect_object(names, ev);
        return record->names;
    }
    // Padding goes into a vector of its own: the names may be another
    // object's component.
    s_object *padded = alcvec(S_MODE_CHAR, max, ev);
    for (long k = 0; k < names->length; k++) padded->value.String[k] = names->value.String[k];
    record->names = padded;
    return padded;
}

s_object *replace_subset(s_object *x, ix *record, s_object *value, evaluator_record *ev) {
    if (is_absent(x) || !record || record == no_ix) return S_void;
    complete_class(x->Class, ev);
    s_object *v = coevec(value, S_MODE_ANY, 0, 0, ev);
    if (is_absent(v) || v->length == 0) return value;
    s_object *converted = nullptr;  // a conversion of the value made here, freed at the end

    bool structure = x->mode == S_MODE_STRUCTURE;
    s_object *data;
    s_object *names = nullptr;
    if (structure) {
        // The record was made on x's names before the copy below, which
        // gives x names of its own: those, not the copy, are the record's.
        s_object *names_seen = get_names(x);
        s_copy_check_data(x, ev);
        if (x->length < 1) return S_void;
        data = x->value.tree[0];
        class_record *cl = x->Class;
        // Names the subscripts neither grew nor padded are x's own as they
        // are (atomic data gives them no element names): setting them again
        // would copy them each time.
        bool own_names = !mode_is_recursive(data->mode) && record->max <= data->length &&
                         (record->names == get_names(x) || record->names == names_seen);
        if (!own_names && (object_is_class(x, s_named_class(), ev) ||
                           (cl && cl->is_virtual && !ix_names_empty(record))))
            names = ix_names(record, ev);
    } else {
        s_copy_if_needed(x, x->Type == S_TYPE_REFERENCE, ev);
        data = x;
        if (!ix_names_empty(record)) names = record->names;
    }

    if (data->mode >= S_MODE_LIST && is_string_object(data, ev)) {
        s_object *changed = string_subset(data, record, string_offsets(data, ev), value, ev);
        if (structure) {
            x->value.tree[0] = changed;
            if (names) set_grown_names(x, names, ev);
        } else {
            adopt_values(x, changed, ev);
        }
        return value;
    }

    // Common mode.
    if (data->mode != v->mode) {
        long m = coerce_to(data->mode, v->mode, ev);
        if (m == TOK_UNKNOWN)
            s_error(ev, "\"%s\" data can't be combined with \"%s\" data", token_name(v->mode, ev),
                    token_name(data->mode, ev));
        if (data->mode != m) adopt_values(data, coevec(data, m, 0, 0, ev), ev);
        // The value is converted in place only when nothing else can see it.
        if (v->mode != m) {
            s_object *c = coevec(v, m, 0, ix_reusable_temporary(v, ev) ? 0 : 1, ev);
            if (c != v && c != value) converted = c;
            v = c;
        }
    }
    s_copy_if_needed(data, data->Type == S_TYPE_REFERENCE, ev);
    long mode = data->mode;

    if (mode == S_MODE_RAW) {
        bool na = false;
        walk_ix_codes(record, [](long) {}, [&] { na = true; }, [](long, long) {});
        if (na) s_error(ev, "NA's meaningless in raw data");
    }

    // A value sharing storage with the target is read from a copy.
    std::vector<unsigned char> aside;
    held_object held_value;
    const void *source = v->value.Ptr;
    if (values_overlap(data, v)) {
        size_t bytes = static_cast<size_t>(v->length) * static_cast<size_t>(mode_size(mode));
        aside.assign(static_cast<const unsigned char *>(v->value.Ptr),
                     static_cast<const unsigned char *>(v->value.Ptr) + bytes);
        source = aside.data();
        if (mode_is_recursive(mode))
            held_value.hold(v, data->frame ? data->frame : ev->cur_frame_obj, ev);
    }

    long old_length = data->length;
    if (record->max > data->length) set_length2(data, record->max, ev);

    long vlen = v->length;
    long cursor = 0;
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        cursor = assign_values(data->value.Long, data->length, static_cast<const int32_t *>(source),
                               vlen, record, no_fix{});
        break;
    case S_MODE_REAL:
        cursor = assign_values(data->value.Float, data->length, static_cast<const float *>(source),
                               vlen, record, [ev](float *p) {
                                   if (int code = kernel_na_code_single(p))
                                       set_na3(p, S_MODE_REAL, code, ev);
                               });
        break;
    case S_MODE_DOUBLE:
        cursor = assign_values(data->value.Double, data->length,
                               static_cast<const double *>(source), vlen, record, [ev](double *p) {
                                   if (int code = kernel_na_code_double(p))
                                       set_na3(p, S_MODE_DOUBLE, code, ev);
                               });
        break;
    case S_MODE_COMPLEX:
        cursor = assign_values(data->value.Complex, data->length,
                               static_cast<const s_complex *>(source), vlen, record,
                               [ev](s_complex *p) {
                                   if (int code = test_na(p, S_MODE_COMPLEX, ev))
                                       set_na3(p, S_MODE_COMPLEX, code, ev);
                               });
        break;
    case S_MODE_RAW:
        cursor = assign_values(data->value.Raw, data->length,
                               static_cast<const unsigned char *>(source), vlen, record, no_fix{});
        break;
    case S_MODE_CHAR: {
        if (!S_is_env_removable_char()) {
            v = prepare_replacement(unbound_value(v, value, &converted, ev), data, ev);
            if (aside.empty()) source = v->value.Ptr;
        }
        std::vector<char *> stored;
        if (S_is_env_removable_char() && vlen > 0) {
            // Only the stored strings are copied, into the data's own
            // storage frame; the others stay where they are, so the cost
            // follows the store, not the data's length.  The data's strings
            // are no longer one packed block, which the block's why says.
            stored.resize(static_cast<size_t>(vlen));
            scoped_alloc_frame in_data(get_storage_frame(data, ev), ev);
            store_strings(stored.data(), static_cast<char *const *>(source), vlen, ev);
            source = stored.data();
        }
        cursor = assign_values(data->value.String, data->length,
                               static_cast<char *const *>(source), vlen, record, no_fix{});
        if (S_is_env_removable_char()) S_set_arena_why(data, WHY_ATOMIC, ev);
        break;
    }
    default: {
        if (!mode_is_recursive(mode)) break;
        s_object *value_names = get_names(value);
        if (null_or_missing(value_names) || (value_names->mode != S_MODE_CHAR &&
                                             !class_extends(value_names->Class, s_character_class(), ev)))
            value_names = nullptr;
        s_object *prepared = prepare_replacement(unbound_value(v, value, &converted, ev), data, ev);
        if (aside.empty()) source = prepared->value.Ptr;
        s_object *const *elements = static_cast<s_object *const *>(source);
        s_object *frame = data->frame;
        long dlen = data->length;
        bool second_pass = false;
        auto store = [&](long p, bool single) {
            if (p < 0 || p >= dlen) return;
            s_object *el = elements[cursor];
            const char *wanted = "";
            if (structure) {
                if (single && names && p < names->length && empty_text(names->value.String[p]) &&
                    !empty_text(el->name))
                    names->value.String[p] = make_name(el->name, ev)->value.Char;
            } else {
                s_object *current = data->value.tree[p];
                if (p < old_length) wanted = text_or_empty(current ? current->name : nullptr);
                else if (names && p < names->length) wanted = text_or_empty(names->value.String[p]);
                if (single && empty_text(wanted) && value_names && cursor < value_names->length &&
                    !empty_text(value_names->value.String[cursor]))
                    wanted = value_names->value.String[cursor];
            }
            if (wanted == na_string) wanted = "";
            s_object *old = data->value.tree[p];
            if (frame && old && old != el) decr_ref_count(old, 1, frame, ev);
            if (!name_eq(text_or_empty(el->name), wanted, ev)) {
                s_object *h = duplicate_header(el, ev);
                h->name = set_name_text(wanted, ev);
                el = h;
            }
            data->value.tree[p] = el;
            if (second_pass && frame) incr_ref_count(el, 1, frame, ev);
            if (++cursor == vlen) {
                cursor = 0;
                second_pass = true;
            }
        };
        walk_ix_codes(
            record, [&](long p) { store(p - 1, true); }, [] {},
            [&](long count, long s) {
                for (long j = 0; j < count; j++) store(s - 1 + j, false);
            });
        break;
    }
    }

    if (cursor != 0) s_warning(ev, "Replacement length not a multiple of number of elements to replace");

    if (structure && names) set_grown_names(x, names, ev);
    // A plain vector subscripted by new names becomes a named one; lists
    // took theirs in the element headers above.
    if (!structure && names && !mode_is_recursive(mode) && any_name(names)) {
        s_object *all = ix_names(record, ev);
        if (all->length == data->length) set_names(x, all);
    }
    if (converted && converted != data) try_to_free(converted, 0, ev->alloc_frame, ev);
    return value;
}
