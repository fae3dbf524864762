// Sequences, lists, flattening and the mode built-ins: the colon operator,
// list and call construction, the combining and flattening of c() and
// unlist() with their generated names, the release of a frame's value and
// the small routines behind vector(), as.vector() and is.vector().
//
// Flattening makes two passes in the same order: one counts the values and
// finds the result mode, the other converts and copies them.  Both treat an
// element alike (its vector part, recursion into lists), so the counts agree.
#include "builtins/structure/seq.h"
#include "builtins/strings/string_class.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "language/language.h"
#include "storage/storage_types.h"

namespace {

inline bool has_element_name(const s_object *x) { return x && x->name && *x->name; }

// ---- the colon operator -------------------------------------------------------------

// The atomic data of an argument: structures followed to their data part.
s_object *colon_data(s_object *x, evaluator_record *ev) {
    while (x && x->mode == S_MODE_STRUCTURE) x = x_data_slot(x, nullptr, ev);
    return x;
}

bool whole_number(double v) {
    double a = std::fabs(v);
    return a <= 2147483647.0 && a - std::floor(a) <= std::ldexp(a, -52);
}

// ---- "named" objects ------------------------------------------------------------------

// A "named" structure holding data and no names.
s_object *new_named(s_object *data, evaluator_record *ev) {
    complete_class(s_named_class(), ev);
    s_object *s = new_structure(2, data, s_named_class(), ev);
    s->name = Empty_name->value.Char;
    s->Type = S_TYPE_OBJECT;
    s_object *d = s_header_for_object(data, nullptr, ev);
    d->name = Empty_name->value.Char;
    s->value.tree[0] = d;
    s->value.tree[1] = alcvec(S_MODE_CHAR, 0, ev);
    return s;
}

// ---- flattening -----------------------------------------------------------------------

// The object's class is the class of its mode (without the call for the
// common modes).
inline bool has_mode_class(const s_object *x, evaluator_record *ev) {
    long m = x->mode;
    if (m >= 0 && m <= S_MODE_STRUCTURE && tok_classes() && tok_classes()[m]) return x->Class == tok_classes()[m];
    return x->Class == token_class(m, ev);
}

// The class is "named" or extends it.
bool is_named_object(s_object *x, evaluator_record *ev) {
    if (!x->Class || has_mode_class(x, ev)) return false;
    return x->Class == s_named_class() || class_extends(x->Class, s_named_class(), ev);
}

// An element that is a frame's reference gets a header of its own.
s_object *own_header(s_object *el, evaluator_record *ev) {
    return el->Type == S_TYPE_REFERENCE ? s_header_for_object(el, nullptr, ev) : el;
}

// Copies n elements of a width; small runs without a library call.
inline void copy_values(char *to, const char *from, long n, size_t width) {
    if (n <= 8 && width == 8) {
        for (long k = 0; k < n; k++) std::memcpy(to + 8 * k, from + 8 * k, 8);
    } else if (n <= 8 && width == 4) {
        for (long k = 0; k < n; k++) std::memcpy(to + 4 * k, from + 4 * k, 4);
    } else {
        std::memcpy(to, from, static_cast<size_t>(n) * width);
    }
}

struct flattener {
    evaluator_record *ev;
    bool recursive = false;
    bool names_on = false;
    bool want_names = false;
    long mode = S_MODE_NULL;
    long count = 0;
    long raw_count = 0, raw_length = 0;
    s_object *result = nullptr;
    bool result_recursive = false;
    char **names = nullptr;
    long pos = 0;
    int string_flags = 0;  // what "string" elements brought (string_object_flags)

    // What an element contributes: itself for a plain vector, the vector
    // part of an object of a vector class, the data part of a structure.
    s_object *vector_part(s_object *el) {
        class_record *cl = el->Class;
        if (cl && !has_mode_class(el, ev)) {
            complete_class(cl, ev);
            bool plain = !class_has_slots(cl) || (cl->is_virtual && !cl->prototype);
            if (!plain) {
                if (!s_vector_class() || !isObjectIndex(el, s_vector_class()->number, cl, ev))
                    s_error(ev,
                            "combining objects of class \"%s\" is not defined (they aren't "
                            "vectors)",
                            class_name_of(el));
                bool string_object = is_string_object(el, ev);
                if (string_object) string_flags |= string_object_flags(el, ev);
                class_record *target = string_object ? s_character_class() : s_vector_class();
                if (s_object *v = as_class(el, target, 1, ev)) el = v;
            }
        }
        while (el->mode == S_MODE_STRUCTURE) el = x_data_slot(el, nullptr, ev);
        return el;
    }
    bool descend(const s_object *v) const { return recursive && mode_is_recursive(v->mode); }

    void count_items(s_object *const *items, long n) {
        for (long i = 0; i < n; i++) {
            // Headers lie apart: fetch a few ahead.
            if (i + 8 < n) __builtin_prefetch(items[i + 8]);
            s_object *el = items[i];
            if (names_on && !want_names &&
                (has_element_name(el) || is_named_object(el, ev) ||
                 (mode_is_recursive(el->mode) && has_names(el, ev))))
                want_names = true;
            s_object *v = vector_part(el);
            if (descend(v)) {
                count_items(v->value.tree, v->length);
                continue;
            }
            if (v->mode == S_MODE_RAW) {
                raw_count++;
                raw_length += v->length;
            }
            count += v->length;
            if (v->mode != mode) mode = coerce_to(mode, v->mode, ev);
        }
    }


    // The names an object gives the values of its elements, checked.
    s_object *prefixes_of(s_object *object, long n) {
        s_object *p = get_names(object);
        if (!p || p == blt_in_NULL || p->length == 0) return nullptr;
        if (p->mode != S_MODE_CHAR) p = coevec(p, S_MODE_CHAR, 0, 1, ev);
        if (p->length != n)
            s_error(ev, "internal error: bad names -- expected %ld names, got %ld", n,
                    static_cast<long>(p->length));
        return p;
    }

    // The name rule for the n values from `start`: prefix p, inner names q
    // (null for none).
    void name_values(const char *p, char *const *q, long start, long n) {
        if (!p || !*p) {
            if (q)
                for (long k = 0; k < n; k++) names[start + k] = q[k];
            return;
        }
        std::string text;
        for (long k = 0; k < n; k++) {
            const char *inner = q ? q[k] : nullptr;
            text.assign(p);
            if (inner && *inner) {
                text += '.';
                text += inner;
            } else if (n > 1) {
                text += std::to_string(k + 1);
            }
            names[start + k] = c_s_cpy(text.c_str(), ev);
        }
    }

    void fill_items(s_object *const *items, long count_items, s_object *prefixes) {
        size_t width = static_cast<size_t>(mode_size(mode));
        for (long i = 0; i < count_items; i++) {
            if (i + 8 < count_items) __builtin_prefetch(items[i + 8]);
            if (i + 4 < count_items) __builtin_prefetch(items[i + 4]->value.Ptr);
            s_object *el = items[i];
            const char *p = prefixes ? prefixes->value.String[i] : "";
            s_object *v = vector_part(el);
            long start = pos;
            if (descend(v)) {
                fill_items(v->value.tree, v->length, want_names ? prefixes_of(el, v->length) : nullptr);
                // The names the descent wrote get this element's prefix as well.
                if (want_names && pos > start && *p) name_values(p, names + start, start, pos - start);
                continue;
            }
            long n = v->mode == S_MODE_RAW && result_recursive ? 1 : v->length;
            if (n == 0) continue;
            s_object *c = v->mode == mode ? v : coevec(v, mode, 0, 1, ev);
            if (result_recursive) {
                for (long k = 0; k < n; k++) result->value.tree[pos + k] = own_header(c->value.tree[k], ev);
            } else if (width > 0) {
                copy_values(static_cast<char *>(result->value.Ptr) + static_cast<size_t>(pos) * width,
                            static_cast<const char *>(c->value.Ptr), n, width);
            }
            if (want_names) {
                s_object *q = get_names(el);
                char *const *inner = q && q != blt_in_NULL && q->mode == S_MODE_CHAR && q->length == n
                                         ? q->value.String
                                         : nullptr;
                name_values(p, inner, start, n);
            }
            pos += n;
        }
    }
};

// The element names of the items, or null when all are empty.
s_object *item_names(s_object *const *items, long n, evaluator_record *ev) {
    bool any = false;
    for (long i = 0; i < n && !any; i++) any = has_element_name(items[i]);
    if (!any) return nullptr;
    s_object *p = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++)
        if (has_element_name(items[i])) p->value.String[i] = items[i]->name;
    return p;
}

// Items that are all plain vectors of one mode of fixed-size atoms and
// have no element names (what lapply returns, or a loop's appends): their
// values in one pass, as the general walk would give them; null for any
// other items.
s_object *flatten_plain(s_object *const *items, long n, evaluator_record *ev) {
    constexpr unsigned fixed = (1u << S_MODE_LGL) | (1u << S_MODE_INT) | (1u << S_MODE_REAL) |
                               (1u << S_MODE_DOUBLE) | (1u << S_MODE_COMPLEX);
    if (n == 0 || !items[0]) return nullptr;
    const long mode = items[0]->mode;
    if (mode < 0 || mode > 31 || !((fixed >> mode) & 1)) return nullptr;
    long count = 0;
    for (long i = 0; i < n; i++) {
        const s_object *el = items[i];
        if (!el || el->mode != mode || has_element_name(el) || !has_mode_class(el, ev)) return nullptr;
        count += el->length;
    }
    s_object *result = alcvec_to_fill(mode, count, ev);
    const size_t width = static_cast<size_t>(mode_size(mode));
    char *to = static_cast<char *>(result->value.Ptr);
    for (long i = 0; i < n; i++) {
        const s_object *el = items[i];
        if (el->length == 0) continue;
        copy_values(to, static_cast<const char *>(el->value.Ptr), el->length, width);
        to += static_cast<size_t>(el->length) * width;
    }
    return result;
}

// Flattens the n items (the elements of a recursive object, or arguments).
// The top-level prefixes are given, or (null) the items' element names.
s_object *flatten(s_object *const *items, long n, s_object *prefixes, bool recursive,
                  bool names_on, bool object_has_names, evaluator_record *ev) {
    if (!(names_on && object_has_names))
        if (s_object *plain = flatten_plain(items, n, ev)) return plain;
    flattener f;
    f.ev = ev;
    f.recursive = recursive;
    f.names_on = names_on;
    f.want_names = names_on && object_has_names;
    f.count_items(items, n);
    if (n == 0 || f.mode == S_MODE_NULL) return blt_in_NULL;
    f.result_recursive = mode_is_recursive(f.mode);
    // In a recursive result each raw vector is one element (a list holding it).
    if (f.result_recursive) f.count = f.count - f.raw_length + f.raw_count;
    f.result = alcvec_to_fill(f.mode, f.count, ev);
    s_object *names = nullptr;
    if (f.want_names) {
        names = alcvec(S_MODE_CHAR, f.count, ev);
        f.names = names->value.String;
    }
    if (f.want_names && !prefixes) prefixes = item_names(items, n, ev);
    f.fill_items(items, n, f.want_names ? prefixes : nullptr);
    if (f.result->mode == S_MODE_CHAR) S_copy_strings(f.result, f.result, ev);
    // A named result stays character: the names would not survive the class.
    if (!names) f.result = string_flagged_result(f.result, f.string_flags, ev);
    if (names) {
        S_copy_strings(names, names, ev);
        set_names(f.result, names);
    }
    return f.result;
}

// The data part of the object to flatten.
s_object *flatten_data(s_object *object, evaluator_record *ev) {
    return object->mode == S_MODE_STRUCTURE ? x_data_slot(object, nullptr, ev) : object;
}

bool flattened_unchanged(s_object *object, evaluator_record *ev) {
    long m = Data_mode(object, ev);
    if (m < TOK_FIRST) return m != S_MODE_LIST && m != S_MODE_STRUCTURE;
    return is_leaf_language_mode(m);
}


// The flattening of S_unlist index 3 (one level, no names), for the labels
// of binding.
s_object *unlist_one_level(s_object *object, evaluator_record *ev) {
    if (flattened_unchanged(object, ev)) return object;
    s_object *data = flatten_data(object, ev);
    s_object *r = flatten(data->value.tree, data->length, nullptr, false, false, false, ev);
    // A list result from structures is itself a structure; an atomic result
    // keeps its mode (its values are no element pointers).
    if (data->length > 0 && data->value.tree[0]->mode == S_MODE_STRUCTURE && r != blt_in_NULL &&
        r->mode == S_MODE_LIST)
        r->mode = S_MODE_STRUCTURE;
    return r;
}

}  // namespace

extern "C" {

// ---- S_colon -----------------------------------------------------------------------

S_EXPORT s_object *S_colon(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length < 2) s_error(ev, "Not enough arguments to .Internal");
    s_object *a = colon_data(args->value.tree[0], ev);
    s_object *b = colon_data(args->value.tree[1], ev);
    if (a->mode == S_MODE_INT && b->mode == S_MODE_INT) {
        if (a->length == 0 || b->length == 0) s_error(ev, "zero long argument to ':'");
        if (a->length > 1 || b->length > 1)
            s_warning(ev, "argument to ':' has length %ld, using first value",
                      static_cast<long>(a->length > 1 ? a->length : b->length));
        int32_t from = a->value.Long[0], to = b->value.Long[0];
        if (from == static_cast<int32_t>(S_NA_WORD) || to == static_cast<int32_t>(S_NA_WORD))
            s_error(ev, "missing value not allowed in :");
        int64_t count = (to >= from ? int64_t{to} - from : int64_t{from} - to) + 1;
        if (count > 2147483647) s_error(ev, "Result too long");
        s_object *r = alcvec_u(S_MODE_INT, static_cast<long>(count), ev);
        int32_t step = from <= to ? 1 : -1;
        for (int64_t i = 0; i < count; i++)
            r->value.Long[i] = static_cast<int32_t>(from + i * step);
        return r;
    }
    long ma = mode_is_atomic(a->mode) ? a->mode : Data_mode(a, ev);
    long mb = mode_is_atomic(b->mode) ? b->mode : Data_mode(b, ev);
    if (coerce_to(ma, S_MODE_DOUBLE, ev) != S_MODE_DOUBLE)
        s_error_call(call, ev, "First argument isn't a number");
    if (coerce_to(mb, S_MODE_DOUBLE, ev) != S_MODE_DOUBLE)
        s_error_call(call, ev, "Second argument isn't a number");
    double from = double_value(a, ev), to = double_value(b, ev);
    // NA or NaN ends have no count.
    if (std::isnan(from) || std::isnan(to)) s_error(ev, "missing value not allowed in :");

    if (whole_number(from) && whole_number(to)) {
        int64_t step = from < to ? 1 : -1;
        int64_t first = from > 0 ? static_cast<int64_t>(from + 0.5)
                                 : from < 0 ? static_cast<int64_t>(from - 0.5) : 0;
        int64_t last = to > 0 ? static_cast<int64_t>(to + 5.960464477539062e-07)
                              : static_cast<int64_t>(to - 5.960464477539062e-07);
        int64_t count = (last - first) / step + 1;
        if (count > 2147483647) s_error(ev, "Result too long");
        if (count < 1) count = 1;
        s_object *r = alcvec_u(S_MODE_INT, static_cast<long>(count), ev);
        for (int64_t i = 0; i < count; i++)
            r->value.Long[i] = static_cast<int32_t>(first + i * step);
        return r;
    }
    double step = from < to ? 1.0 : -1.0;
    double dcount = (to - from) / step + 1 + 5.9604644775390625e-06;
    if (!(dcount <= 2147483647.0)) s_error(ev, "Result too long");
    long count = static_cast<long>(dcount);
    s_object *r = alcvec_u(S_MODE_DOUBLE, count, ev);
    for (long i = 0; i < count; i++) r->value.Double[i] = static_cast<double>(i) * step + from;
    return r;
}

// ---- S_list ----------------------------------------------------------------------

S_EXPORT s_object *S_list(s_object *call, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    if (index < 0 || index > 2) s_error_call(call, ev, "unknown index (%ld) in S_list", index);
    if (index == 2 && (args->length == 0 || (args->length == 1 && is_absent(args->value.tree[0]))))
        s_error_call(call, ev, "missing first argument");
    long kept = 0;
    for (long i = 0; i < args->length; i++)
        if (!is_absent(args->value.tree[i])) kept++;
    s_object *r = alcvec(index == 2 ? S_MODE_FUN_CALL : S_MODE_LIST, kept, ev);
    long k = 0;
    for (long i = 0; i < args->length; i++) {
        s_object *el = args->value.tree[i];
        if (!is_absent(el)) r->value.tree[k++] = own_header(el, ev);
    }
    if (index == 1) return r;
    if (index == 2) {
        s_object *first = r->value.tree[0];
        if (Data_mode(first, ev) != TOK_FUNCTION) {
            s_object *fn = alc_name(string_value(first, ev), ev);
            fn->name = first->name;
            r->value.tree[0] = fn;
        }
        return r;
    }
    if (kept == 0) return new_named(alcvec(S_MODE_LIST, 0, ev), ev);
    if (kept == 1 && !has_element_name(r->value.tree[0])) {
        s_object *x = r->value.tree[0];
        if (x->Class == s_named_class()) return x;
        if (x->length == 0) return new_named(x, ev);
        s_object *named = as_class(x, s_named_class(), 0, ev);
        if (!named) s_error(ev, "Unnamed argument to named cannot coerced to class \"named\"");
        return named;
    }
    s_object *names = alcvec(S_MODE_CHAR, kept, ev);
    for (long i = 0; i < kept; i++) {
        const char *n = r->value.tree[i]->name;
        names->value.String[i] = n ? const_cast<char *>(n) : Empty_name->value.Char;
    }
    set_names(r, names);
    return r;
}

// ---- S_unlist ------------------------------------------------------------------------

S_EXPORT s_object *S_unlist(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    long index = ev->internal_index;
    long n = args->length;
    s_object *object;
    bool recursive = false, names_on = false;
    s_object *prefixes = nullptr;
    if (index == 1) {
        if (n < 1) s_error(ev, "Not enough arguments to .Internal");
        recursive = logical_value(args->value.tree[n - 1], call, ev) != 0;
        // The arguments' names are the prefixes; the count notices them.
        return flatten(args->value.tree, n - 1, nullptr, recursive, true, false, ev);
    }
    if (index == 2) {
        if (n < 2) s_error(ev, "Not enough arguments to .Internal");
        names_on = logical_value(args->value.tree[n - 1], call, ev) != 0;
        recursive = logical_value(args->value.tree[n - 2], call, ev) != 0;
        n -= 2;
    } else if (index != 3) {
        s_error(ev, "unknown index (%ld) in S_unlist", index);
    }
    if (n != 1) s_error(ev, "can only unlist exactly one vector; %ld supplied", n);
    object = args->value.tree[0];
    if (index == 3) return unlist_one_level(object, ev);
    if (flattened_unchanged(object, ev)) return object;
    s_object *data = flatten_data(object, ev);
    bool object_named = false;
    if (names_on) {
        prefixes = [&]() -> s_object * {
            s_object *p = get_names(object);
            if (!p || p == blt_in_NULL || p->length == 0) return nullptr;
            if (p->mode != S_MODE_CHAR) p = coevec(p, S_MODE_CHAR, 0, 1, ev);
            if (p->length != data->length)
                s_error(ev, "internal error: bad names -- expected %ld names, got %ld",
                        static_cast<long>(data->length), static_cast<long>(p->length));
            return p;
        }();
        object_named = prefixes != nullptr;
    }
    return flatten(data->value.tree, data->length, prefixes, recursive, names_on, object_named,
                   ev);
}

// ---- S_unprotect ----------------------------------------------------------------------

S_EXPORT s_object *S_unprotect(s_object *call, s_object *args, evaluator_record *ev) {
    (void)args;
    s_object *name = call && call->length > 1 ? call->value.tree[1] : nullptr;
    if (!name || name->mode != S_MODE_NAME) s_error(ev, "argument must be a name");
    const char *text = name->value.Char;
    long f = ev->cur_frame;
    name_table *table = f >= 1 ? frame_table(f, ev) : nullptr;
    long position = table ? name_lookup(make_name(text, ev), table, nullptr) : 0;
    s_object *fo = f >= 1 ? get_frame_pointer(f, ev) : nullptr;
    s_object *old = fo && fo != blt_in_NULL && position >= 1 && position <= fo->length
                        ? fo->value.tree[position - 1]
                        : nullptr;
    if (!old || old == frame_unset_marker() || old == unset_variable())
        s_error(ev, "\"%s\" is not an object in the local frame", text);
    s_object *copy = New_vector(ev);
    copy_header(copy, old);
    if (old->frame == fo) set_precious(copy, fo, ev);
    // The binding goes without its count: the reference moves to the copy.
    fo->value.tree[position - 1] = frame_unset_marker();
    return copy;
}

// ---- mode built-ins --------------------------------------------------------------------

// A length of NA counts as 0 (long_value itself refuses missing values).
static long vector_length(s_object *x, s_object *call, evaluator_record *ev) {
    s_object *d = x->mode == S_MODE_STRUCTURE ? x_data_slot(x, nullptr, ev) : x;
    bool numeric = d && (d->mode == S_MODE_LGL || d->mode == S_MODE_INT ||
                         d->mode == S_MODE_REAL || d->mode == S_MODE_DOUBLE);
    if (numeric && d->length >= 1 &&
        test_na(d->value.Ptr, static_cast<int>(d->mode), ev) == NA_CODE_NA)
        return 0;
    return long_value(x, call, ev);
}

S_EXPORT s_object *S_new_vector(s_object *call, s_object *args, evaluator_record *ev) {
    long mode, length;
    if (args->length >= 2) {
        mode = mode_lookup(string_value(args->value.tree[0], ev), ev);
        length = vector_length(args->value.tree[1], call, ev);
    } else if (args->length == 1) {
        mode = ev->internal_index;
        length = vector_length(args->value.tree[0], call, ev);
    } else {
        s_error(ev, "Not enough arguments to .Internal");
    }
    long least = min_length(mode);
    if (length < least)
        s_error(ev, "length (%ld) less than the minimum (%ld) for mode \"%s\"", length, least,
                token_name(mode, ev));
    return alcvec(mode, length, ev);
}

S_EXPORT s_object *s_old_coerce(s_object *object, long mode, evaluator_record *ev) {
    // A "string" object with levels becomes its codes, else numbers through its strings.
    if (mode == S_MODE_DOUBLE && is_string_object(object, ev)) {
        if (s_object *codes = s_maybe_levels_index(object, 0, 0, ev)) return codes;
        object = coevec(object, S_MODE_CHAR, 0, 63, ev);
    }
    s_object *r = coevec(object, mode, 0, 63, ev);
    class_record *cl = token_class(mode == S_MODE_ANY ? r->mode : mode, ev);
    if (r->Class != cl) {
        // A bound object keeps its own class: the class goes on a new header.
        if (r->frame) r = s_header_for_object(r, nullptr, ev);
        r->Class = cl;
    }
    return r;
}

S_EXPORT s_object *As_vector(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    if (args->length < 1) s_error(ev, "Not enough arguments to .Internal");
    long mode = ev->internal_index;
    if (args->length >= 2 && !is_absent(args->value.tree[1]))
        mode = mode_lookup(string_value(args->value.tree[1], ev), ev);
    // A factor as text is its labels.
    if (mode == S_MODE_CHAR)
        if (s_object *labels = factor_labels(args->value.tree[0], ev)) return labels;
    return s_old_coerce(args->value.tree[0], mode, ev);
}

S_EXPORT s_object *Is_vector(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    if (args->length < 1) s_error(ev, "Not enough arguments to .Internal");
    long index = ev->internal_index;
    s_object *x = args->value.tree[0];
    if (x->mode == S_MODE_STRUCTURE) {
        // Names alone leave a vector a vector: a named number is numeric.
        const bool named_only = x->Class == s_named_class();
        if ((index == 1000 && !named_only) || x->length == 0) return blt_in_FALSE;
        x = x_data_slot(x, nullptr, ev);
    }
    long asked = index;
    const char *asked_name = nullptr;
    if (args->length >= 2 && !is_absent(args->value.tree[1])) {
        asked_name = string_value(args->value.tree[1], ev);
        asked = mode_lookup(asked_name, ev);
    } else if (index == 1000) {
        // is.numeric's quick call passes x alone: the mode "numeric", whose
        // number only an object of another class needs.
        asked_name = "numeric";
        asked = -1;
    }
    if (!x->Class || x->Class == token_class(x->mode, ev)) {
        if (index == 1000 && asked_name && std::strcmp(asked_name, "numeric") == 0)
            return x->mode == S_MODE_DOUBLE || x->mode == S_MODE_REAL || x->mode == S_MODE_INT
                       ? blt_in_TRUE
                       : blt_in_FALSE;
        return asked == S_MODE_ANY || asked == x->mode ? blt_in_TRUE : blt_in_FALSE;
    }
    if (asked == -1) asked = mode_lookup(asked_name, ev);
    class_record *target = asked == S_MODE_ANY ? s_vector_class() : token_class(asked, ev);
    if (!target || target->number <= 0) return blt_in_FALSE;
    return isObjectIndex(x, target->number, x->Class, ev) ? blt_in_TRUE : blt_in_FALSE;
}

}  // extern "C"

extern "C" S_EXPORT s_object *ASlist(s_object *object) {
    evaluator_record *ev = S_evaluator;
    class_record *cl = object->Class;
    complete_class(cl, ev);
    if (class_has_slots(cl) && !cl->is_virtual && object->mode == S_MODE_LIST) {
        insert_slot_names(object, cl, ev);
        return object;
    }
    return coevec(object, S_MODE_LIST, 0, 63, ev);
}
