// Vector allocation and growth: objects with values (alcvec), the values
// blocks themselves, their growth (S_realloc_values, append_data), the
// length limits, the time-series builder alctss, and three small .C
// routines on strings and standard descriptors.
#include "core/evaluator.h"
#include "storage/class_hooks.h"
#include "storage/alloc.h"

#include <climits>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "storage/check.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/names.h"
#include "storage/pool_buckets.h"
#include "storage/quick_blocks.h"
#include "storage/refcount.h"

namespace {

// What new character slots point to.
char empty_string[1] = "";

// Element sizes of the data modes 0..9 (mode_size's answers), without a call.
constexpr int data_mode_sizes[10] = {0, 4, 4, 4, 8, sizeof(char *), sizeof(s_object *), sizeof(s_complex), 0, 1};
inline int element_size(long mode) {
    return static_cast<unsigned long>(mode) < 10 ? data_mode_sizes[mode] : mode_size(mode);
}

size_t element_bytes(long mode, long length, evaluator_record *ev, int size = -1) {
    size_t bytes = 0;
    if (size < 0) size = element_size(mode);
    if (length < 0 || __builtin_mul_overflow(static_cast<size_t>(size), static_cast<size_t>(length), &bytes))
        s_error(ev, "Cannot allocate %ld bytes: options(\"object.size\") is %ld", LONG_MAX,
                s_object_size(ev));
    return bytes;
}

// Modes of fixed-size atoms: logical, integer, single, double, complex, raw.
constexpr unsigned FIXED_ATOM_MODES = (1u << S_MODE_LGL) | (1u << S_MODE_INT) | (1u << S_MODE_REAL) |
                                      (1u << S_MODE_DOUBLE) | (1u << S_MODE_COMPLEX) | (1u << S_MODE_RAW);
inline bool fixed_size_atoms(long mode) {
    return static_cast<unsigned long>(mode) < 10 && ((FIXED_ATOM_MODES >> mode) & 1);
}

// What the values block of the mode holds; WHY_UNSET for modes without one.
inline int32_t values_why(long mode) {
    if (mode_is_atomic(mode)) return WHY_ATOMIC;
    if (mode_is_recursive(mode)) return WHY_RECURSIVE;
    return WHY_UNSET;
}

inline void *finish_values(S_arena *a, int32_t why, bool clear) {
    if (clear && !(a->flags & ARENA_ZEROED)) std::memset(arena_data(a), 0, a->size);
    a->why = why;
    return arena_data(a);
}

// Every case: the errors, the general road of new_block_arena, the heap
// before the allocator is set up.
[[gnu::noinline]] void *alloc_values_general(long mode, long length, bool clear, evaluator_record *ev,
                                             int size) {
    int32_t why = values_why(mode);
    if (why == WHY_UNSET)
        s_error(ev, "internal error: mode \"%s\" isn't suitable for vector allocation",
                token_name(mode, ev));
    size_t bytes = element_bytes(mode, length, ev, size);
    S_arena *a = quick_block_arena(bytes, ev);
    if (!a) {
        if (!s_ensure_current_arena(ev)) return S_ok_calloc(1, bytes ? bytes : 1, ev);
        // A block the caller fills is not cleared first, when its elements
        // hold no pointers: a text or element pointer must never be garbage,
        // since an error before the filling ends leaves the block to be
        // walked.
        a = new_block_arena(bytes, ev, clear || !fixed_size_atoms(mode));
    }
    return finish_values(a, why, clear);
}

// A small block of a suitable mode is taken inline from slab space.
[[gnu::always_inline]] inline void *alloc_values(long mode, long length, bool clear, evaluator_record *ev, int size = -1) {
    int32_t why = values_why(mode);
    if (why != WHY_UNSET && length >= 0 && length <= 64) {
        size_t bytes = static_cast<size_t>(size < 0 ? element_size(mode) : size) * static_cast<size_t>(length);
        if (S_arena *a = quick_block_arena(bytes, ev)) return finish_values(a, why, clear);
    }
    return alloc_values_general(mode, length, clear, ev, size);
}

// Fills elements [from, to) of a values block with the missing value of the mode.
void fill_missing(long mode, void *values, long from, long to, evaluator_record *ev) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = from; i < to; i++) static_cast<int32_t *>(values)[i] = static_cast<int32_t>(S_NA_WORD);
        return;
    case S_MODE_REAL:
        for (long i = from; i < to; i++) set_na3(static_cast<float *>(values) + i, S_MODE_REAL, NA_CODE_NA, ev);
        return;
    case S_MODE_DOUBLE:
        for (long i = from; i < to; i++)
            set_na3(static_cast<double *>(values) + i, S_MODE_DOUBLE, NA_CODE_NA, ev);
        return;
    case S_MODE_COMPLEX:
        for (long i = from; i < to; i++)
            set_na3(static_cast<s_complex *>(values) + i, S_MODE_COMPLEX, NA_CODE_NA, ev);
        return;
    case S_MODE_RAW:
        std::memset(static_cast<unsigned char *>(values) + from, 48, static_cast<size_t>(to - from));
        return;
    case S_MODE_CHAR:
        for (long i = from; i < to; i++) static_cast<char **>(values)[i] = empty_string;
        return;
    default:
        break;
    }
    if (mode_is_recursive(mode)) {
        s_object *fill = mode_fills_void(mode) ? S_void : blt_in_NULL;
        for (long i = from; i < to; i++) static_cast<s_object **>(values)[i] = fill;
    }
}

// The count word of a values block; null when the block has no arena.
int32_t *count_word(void *values) {
    S_arena *a = storage_arena_of(values);
    return a && a->Type == ARENA_TYPE ? &a->refCount : nullptr;
}

// The new block replaces the old one: it takes an unshared count (and the
// hold of the elements, which it has now) and the old block goes; a shared
// (or permanent) old block loses one count, and the new one, with its own
// count, holds its first `held` elements too.
void hand_over_count(void *old_values, void *new_values, long held, evaluator_record *ev) {
    int32_t *fresh = count_word(new_values);
    int32_t *old = old_values ? count_word(old_values) : nullptr;
    if (!old || *old == 0 || *old == 1) {
        if (fresh) *fresh = old ? *old : 0;
        if (fresh && old) storage_arena_of(new_values)->flags |= storage_arena_of(old_values)->flags & ARENA_HOLDS;
        if (old_values) free_block(old_values, ev);
    } else {
        bool holds = (storage_arena_of(old_values)->flags & ARENA_HOLDS) != 0;
        if (*old > 0) (*old)--;
        if (fresh) *fresh = 1;
        if (fresh && holds) {
            S_arena *a = storage_arena_of(new_values);
            a->flags |= ARENA_HOLDS;
            s_object *fo = get_frame_pointer(a->frame, ev);
            s_object **elements = static_cast<s_object **>(new_values);
            for (long i = 0; i < held; i++) incr_ref_count(elements[i], 1, fo, ev);
        }
    }
}

s_object *make_vector(long mode, long length, bool fill, evaluator_record *ev) {
    if (fixed_size_atoms(mode) &&
        static_cast<unsigned long>(length) <= 64 && length <= s_object_size(ev)) {
        // A short vector of atoms that quick_short_atoms left (the first
        // header of a frame, a full bucket, ...) without the general checks.
        s_object *obj = New_vector(ev);
        obj->mode = static_cast<int32_t>(mode);
        obj->Class = mode_class(mode, ev);
        obj->length = static_cast<int32_t>(length);
        long nalloc = length < 5 ? 4 : length;
        obj->nalloc = static_cast<int32_t>(nalloc);
        obj->value.Ptr = alloc_values(mode, nalloc, fill, ev, data_mode_sizes[mode]);
        return obj;
    }
    if (length > s_object_size(ev))
        s_error(ev, "Trying to allocate a vector with too many elements (%ld)", length);
    if (length < 0) s_error(ev, "Trying to allocate vector with %ld elements", length);
    // No element is larger than 16 bytes, so a shorter vector than this
    // never passes the limit of its mode.
    int size = element_size(mode);
    if (size == 0 || length > 2147483647L / 16) check_data_overflow(mode, length, 0, 0, 1, ev);
    if (mode == S_MODE_NAME)
        s_error(ev, "\"name\" objects are not vectors & must be created with a name in them");
    if (!mode_has_block(mode) && length > 0)
        s_error(ev, "Objects of mode %s can't have length >0", token_name(mode, ev));
    s_object *obj = New_vector(ev);
    obj->mode = static_cast<int32_t>(mode);
    obj->Class = mode_class(mode, ev);
    obj->length = static_cast<int32_t>(length);
    if (!mode_has_block(mode)) {
        obj->nalloc = 0;
        obj->length = 0;
        return obj;
    }
    long nalloc = length < 5 ? 4 : length;
    obj->nalloc = static_cast<int32_t>(nalloc);
    obj->value.Ptr = alloc_values(mode, nalloc, fill, ev, size);
    if (fill && (mode == S_MODE_CHAR || mode_is_recursive(mode)))
        fill_missing(mode, obj->value.Ptr, 0, nalloc, ev);
    return obj;
}

// The common case, a short vector of fixed-size atoms (a scalar result),
// inline in alcvec and alcvec_u: its values from slab space and its header
// from the current bucket of the allocation frame, or from the frame's pool
// bucket when it has none yet (a call's first result).  The conditions are
// read first; null when make_vector must decide, with nothing changed but
// the pool bucket started.
[[gnu::always_inline]] inline s_object *quick_short_atoms(long mode, long length, bool fill, evaluator_record *ev) {
    if (!fixed_size_atoms(mode) || static_cast<unsigned long>(length) > 64)
        return nullptr;
    long nalloc = length < 5 ? 4 : length;
    // No shorter block than the vector's length: its size limit holds too.
    size_t bytes = static_cast<size_t>(data_mode_sizes[mode]) * static_cast<size_t>(nalloc);
    header_bucket *b = ev->cur_bucket;
    class_record *cl = tok_classes() ? tok_classes()[mode] : nullptr;
    if (!cl || !quick_block_allowed(bytes, ev) || (b && !bucket_has_room(b))) return nullptr;
    if (!b && !(b = start_frame_pool_bucket(ev))) return nullptr;
    size_t size = bytes < 16 ? 16 : bytes;
    bool zero = s_switches.zero_new_blocks != 0;
    S_arena *a = slab_take_arena_quick(size, zero);
    if (!a) return nullptr;
    void *values = finish_values(link_quick_block(a, size, zero, ev), WHY_ATOMIC, fill);
    // Every word written here, the others as the template has them.
    s_object *obj = take_bucket_header<false>(b);
    obj->value.Ptr = values;
    obj->nalloc = static_cast<int32_t>(nalloc);
    obj->Class = cl;
    obj->length = static_cast<int32_t>(length);
    obj->map = nullptr;
    obj->frame = nullptr;
    obj->Type = S_TYPE_OBJECT;
    obj->name = s_header_making.header_template.name;
    obj->mode = static_cast<int32_t>(mode);
    obj->spare = 0;
    return obj;
}

}  // namespace

bool s_ensure_current_arena(evaluator_record *ev) {
    s_ensure_frame_arrays(ev);
    if (ev->cur_arena) return true;
    if (!storage_initialised() && ev->alloc_frame == CONSTANT_FRAME) return false;
    S_malloc(0, ev);  // opens a standard arena
    return true;
}

extern "C" S_EXPORT s_object *alcvec(long mode, long length, evaluator_record *ev) {
    if (s_object *obj = quick_short_atoms(mode, length, true, ev)) return obj;
    return make_vector(mode, length, true, ev);
}

extern "C" S_EXPORT s_object *alcvec_u(long mode, long length, evaluator_record *ev) {
    if (s_object *obj = quick_short_atoms(mode, length, false, ev)) return obj;
    return make_vector(mode, length, false, ev);
}

s_object *slot_scalar_copy(const s_object *value, evaluator_record *ev) {
    if (value->length != 1 || !slot_value_mode(value->mode) || value->map || !value->value.Ptr) return nullptr;
    s_object *h = New_vector(ev);
    h->mode = value->mode;
    h->Class = value->Class;
    start_slot_value(h);
    std::memcpy(slot_value_address(h), value->value.Ptr, sizeof(int32_t));
    return h;
}

void give_values_block(s_object *x, evaluator_record *ev) {
    if (!has_slot_value(x)) return;
    void *values = alloc_values(x->mode, 4, true, ev);
    std::memcpy(values, slot_value_address(x), sizeof(int32_t));
    if (int32_t *count = count_word(values)) *count = slot_count(x);
    x->value.Ptr = values;
    x->nalloc = 4;
}

extern "C" S_EXPORT s_object *alcvec_to_fill(long mode, long length, evaluator_record *ev) {
    return fixed_size_atoms(mode) ? alcvec_u(mode, length, ev) : alcvec(mode, length, ev);
}

void *S_alloc_values(long mode, long length, evaluator_record *ev) {
    return alloc_values(mode, length, true, ev);
}

void *S_alloc_values_u(long mode, long length, evaluator_record *ev) {
    return alloc_values(mode, length, false, ev);
}

namespace {
void *realloc_values(void *values, long new_length, long mode, long old_length, bool clear,
                     evaluator_record *ev) {
    if (new_length <= old_length) return values;
    S_arena *old = nullptr;
    if (values) {
        old = storage_arena_of(values);
        if (!old || old->Type != ARENA_TYPE)
            s_error(ev, "internal error: vector to be resized has invalid data pointer");
    }
    void *fresh = alloc_values(mode, new_length, clear, ev);
    if (!values) return fresh;
    size_t bytes = element_bytes(mode, old_length < 0 ? 0 : old_length, ev);
    if (bytes > old->size) bytes = old->size;
    std::memcpy(fresh, values, bytes);
    hand_over_count(values, fresh, old_length < 0 ? 0 : old_length, ev);
    return fresh;
}
}  // namespace

void *S_realloc_values(void *values, long new_length, long mode, long old_length,
                       evaluator_record *ev) {
    return realloc_values(values, new_length, mode, old_length, true, ev);
}

void *S_realloc_values_u(void *values, long new_length, long mode, long old_length,
                         evaluator_record *ev) {
    return realloc_values(values, new_length, mode, old_length, false, ev);
}

int check_data_overflow(long mode, long length, long added, long kept, int raise, evaluator_record *ev) {
    long m = max_length(mode);
    if (length <= m - added && added + length <= m - kept) return 0;
    if (!raise) return 1;
    s_error(ev, "Cannot %s - data would have length greater than %ld (.Machine$integer.max/sizeof(%s))",
            added || kept ? "append" : "create", m, token_name(mode, ev));
}

s_object *append_data(s_object *obj, long where, long count, const void *data,
                      evaluator_record *ev) {
    if (!obj) s_error(ev, "Can't append to null vector pointer");
    long mode = obj->mode;
    if (mode == S_MODE_NAME || mode == TOK_BREAK || mode == TOK_NEXT ||
        (mode != S_MODE_NULL && mode != S_MODE_MISSING && !mode_has_block(mode)))
        s_error(ev, "Meaningless to append to mode \"%s\"", token_name(mode, ev));
    if (where < 0) where = 0;
    if (count < 0) count = 0;
    long length = obj->length;
    long front = where < length ? where : length;
    long kept = length - front;
    long eval_mode = mode == S_MODE_NULL || mode == S_MODE_MISSING ? long{S_MODE_LGL} : mode;
    check_data_overflow(eval_mode, where, count, kept, 1, ev);
    if (eval_mode != mode) {
        // NULL and missing become an empty logical vector first.
        obj->mode = S_MODE_LGL;
        obj->Class = mode_class(S_MODE_LGL, ev);
        obj->value.Ptr = alloc_values(S_MODE_LGL, 4, true, ev);
        obj->nalloc = 4;
        obj->length = 0;
        obj->map = nullptr;
        mode = S_MODE_LGL;
        length = 0;
        front = 0;
        kept = 0;
    }
    long new_length = where + count + kept;
    long size = mode_size(mode);
    void *old_values = obj->value.Ptr;
    // A value in the header's own slot is reached through this header only:
    // its count passes to the block that replaces it, and it is never a
    // block shared with another header.
    const bool in_slot = old_values && has_slot_value(obj);
    int32_t slot_held = in_slot ? slot_count(obj) : 0;
    int32_t *old_count = old_values && !in_slot ? count_word(old_values) : nullptr;
    bool packed = mode == S_MODE_CHAR && length > 0 && S_is_env_removable_char() &&
                  S_is_removable_char(obj, ev);
    char *old_strings = packed ? obj->value.String[0] : nullptr;

    void *values = old_values;
    long nalloc = obj->nalloc;
    if (new_length > nalloc || !old_values) {
        long grown = new_length + nalloc + 4;
        long limit = max_length(mode);
        nalloc = grown > limit ? limit : grown;
        values = alloc_values(mode, nalloc, false, ev);
    } else if (old_count && (*old_count < 0 || *old_count >= 2)) {
        if (s_check_level(ev) > 0)
            s_warning(ev, "append_data called on multiple ref. count object of mode \"%s\" (will copy)",
                      token_name(mode, ev));
        values = alloc_values(mode, nalloc, false, ev);
    }
    bool in_place = values == old_values;
    char *to = static_cast<char *>(values);
    const char *from = static_cast<const char *>(old_values);
    if (!in_place && front > 0) std::memcpy(to, from, static_cast<size_t>(front * size));
    if (kept > 0)
        std::memmove(to + (where + count) * size, from + front * size, static_cast<size_t>(kept * size));
    if (count > 0 && data) std::memcpy(to + where * size, data, static_cast<size_t>(count * size));
    if (where > length) fill_missing(mode, values, length, where, ev);
    if (count > 0 && !data) fill_missing(mode, values, where, where + count, ev);
    if (!in_place && nalloc > new_length) {
        // The spare slots of a fresh block are cleared like those of alcvec.
        std::memset(to + new_length * size, 0, static_cast<size_t>((nalloc - new_length) * size));
        if (mode == S_MODE_CHAR || mode_is_recursive(mode)) fill_missing(mode, values, new_length, nalloc, ev);
    }

    obj->length = static_cast<int32_t>(new_length);
    if (!in_place) {
        obj->value.Ptr = values;
        obj->nalloc = static_cast<int32_t>(nalloc);
        if (in_slot) {
            if (int32_t *fresh = count_word(values)) *fresh = slot_held;
        } else {
            hand_over_count(old_values, values, new_length, ev);
        }
        // A bound object that had no values (an empty list read from its
        // file) gets its first block counted by the binding, as a block
        // bound with it would have been: else the frame frees it unasked.
        if (!old_values && obj->frame && obj->Type == S_TYPE_REFERENCE)
            if (int32_t *fresh = count_word(values); fresh && *fresh == 0) *fresh = 1;
    }
    if (packed && new_length > 0 && (count > 0 || kept > 0 || where > length || !in_place)) {
        S_copy_strings(obj, obj, ev);
        if (in_place && old_strings) free_block(old_strings, ev);
    }
    return obj;
}

extern "C" S_EXPORT s_object *alctss(s_object *data, double start, double end, double frequency,
                                     evaluator_record *ev) {
    if (s_check_level(ev) > 0) {
        Sanity(data, "data argument to alctss", ev);
        double need = std::floor((end - start) * frequency + 1.5);
        if (!(static_cast<double>(data->length) >= need))
            s_error_call(data, ev, "alctss: data vector too short");
    }
    s_object *ts = alcvec(S_MODE_STRUCTURE, 2, ev);
    s_object *d = data->frame ? copy_data(data, nullptr, ev) : data;
    d->name = make_name(".Data", ev)->value.Char;
    s_object *tsp = alcvec(S_MODE_DOUBLE, 3, ev);
    tsp->value.Double[0] = start;
    tsp->value.Double[1] = end;
    tsp->value.Double[2] = frequency;
    tsp->name = make_name(".Tsp", ev)->value.Char;
    ts->value.tree[0] = d;
    ts->value.tree[1] = tsp;
    return ts;
}

extern "C" S_EXPORT void S_white_strings(char **strings, int *count, int *empty_value, int *result) {
    for (int i = 0; i < *count; i++) {
        const char *s = strings[i];
        if (!s || !*s) {
            result[i] = *empty_value;
            continue;
        }
        result[i] = 1;
        for (; *s; s++)
            if (*s != ' ' && *s != '\t') {
                result[i] = 0;
                break;
            }
    }
}

extern "C" S_EXPORT void S_casefold(char **strings, int *count, int *upper) {
    for (int i = 0; i < *count; i++) {
        char *s = strings[i];
        if (!s) continue;
        std::mblen(nullptr, 0);
        while (*s) {
            int n = std::mblen(s, MB_LEN_MAX);
            if (n > 1) {  // both bytes of a double-byte character stay
                s += n;
                continue;
            }
            int c = static_cast<unsigned char>(*s);
            *s = static_cast<char>(*upper ? std::toupper(c) : std::tolower(c));
            s++;
        }
    }
}
