// .C and .Fortran: the .Internal routine S_interface.  Each argument's data
// part is checked (Fortran modes and lengths, missing values, NaN and
// infinite values), copied when shared, laid out as one data pointer per
// argument (each Fortran character argument adds a hidden length after
// the pointers, as gfortran takes them), and the
// routine's results come back as the list of the arguments it wrote into.
// The routine works on guarded copies of the data, never on the engine's
// storage itself: each argument costs one copy in and at most one copy
// back, a shared argument's copy going straight from the caller's data into
// the guarded block and, when the routine changed it, into a new object.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/arg_signatures.h"
#include "ffi/dot_c.h"
#include "ffi/entry_points.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

bool atomic_mode(long mode) {
    switch (mode) {
    case S_MODE_NULL: case S_MODE_LGL: case S_MODE_INT: case S_MODE_REAL: case S_MODE_DOUBLE:
    case S_MODE_CHAR: case S_MODE_COMPLEX: case S_MODE_RAW: return true;
    default: return false;
    }
}

// The mode a per-call interface class stands for; -1 keeps the mode.
long class_mode(const char *cls) {
    struct row { const char *name; long mode; } rows[] = {
        {"numeric", S_MODE_DOUBLE}, {"single", S_MODE_REAL}, {"integer", S_MODE_INT},
        {"logical", S_MODE_LGL},    {"list", S_MODE_LIST},   {"character", S_MODE_CHAR},
        {"complex", S_MODE_COMPLEX}, {"raw", S_MODE_RAW},
    };
    for (const row &r : rows)
        if (std::strcmp(r.name, cls) == 0) return r.mode;
    return -1;
}

// Whether x holds at least one value and every one is true (NA is not).
bool all_true(s_object *x, evaluator_record *ev) {
    if (!x || x->length <= 0) return false;
    s_object *v = coevec(x, S_MODE_LGL, 0, 1, ev);
    for (long i = 0; i < v->length; i++)
        if (v->value.Long[i] == 0 || v->value.Long[i] == na_integer) return false;
    return true;
}

bool flag(const s_object *flags, long i, bool absent) {
    return flags ? flags->value.Long[i] != 0 : absent;
}

// Whole-vector scans without an early exit inside a stretch of fixed
// length, which the compiler turns into vector code: most arguments have no
// value to report, and only then is each element classified.
constexpr long SCAN_STRETCH = 256;

// Bit 63 of the result is set when some double of v[0, count) has every
// exponent bit set (infinite or NaN): one more unit of exponent carries out
// of the exponent only then.  Written on pairs of words, since the bytes of
// a double are read as a word, which the vectorizer does not take.
template <long count>
uint64_t exponents_full(const double *v) {
    typedef uint64_t pair __attribute__((vector_size(16)));
    constexpr uint64_t exponent = 0x7ff0000000000000ull, unit = 0x0010000000000000ull;
    pair carry = {0, 0};
    long i = 0;
    for (; i + 2 <= count; i += 2) {
        pair w;
        std::memcpy(&w, v + i, sizeof w);
        carry |= (w & exponent) + unit;
    }
    uint64_t out = carry[0] | carry[1];
    for (; i < count; i++) {
        uint64_t w;
        std::memcpy(&w, v + i, sizeof w);
        out |= (w & exponent) + unit;
    }
    return out;
}

bool all_finite(const double *v, long n) {
    long at = 0;
    for (; at + SCAN_STRETCH <= n; at += SCAN_STRETCH)
        if (exponents_full<SCAN_STRETCH>(v + at) >> 63) return false;
    for (; at < n; at++)
        if (exponents_full<1>(v + at) >> 63) return false;
    return true;
}

template <long count>
bool holds_word(const int32_t *v, int32_t word) {
    int found = 0;
    for (long i = 0; i < count; i++) found |= v[i] == word;
    return found != 0;
}

bool any_word(const int32_t *v, long n, int32_t word) {
    long at = 0;
    for (; at + SCAN_STRETCH <= n; at += SCAN_STRETCH)
        if (holds_word<SCAN_STRETCH>(v + at, word)) return true;
    for (; at < n; at++)
        if (v[at] == word) return true;
    return false;
}

// Counts the NaN (not NA) and the infinite values of an argument's data.
void count_specials(const s_object *x, long *nans, long *infs, evaluator_record *ev) {
    *nans = *infs = 0;
    auto one = [&](const void *p, int mode) {
        if (test_na(p, mode, ev) == NA_CODE_NAN) ++*nans;
        else if (test_inf(p, mode)) ++*infs;
    };
    // A finite value is neither NaN nor infinite: only the others are
    // classified, with the mode known outside the loop.
    const long n = x->length;
    if (x->mode == S_MODE_DOUBLE) {
        if (all_finite(x->value.Double, n)) return;
        for (long i = 0; i < n; i++)
            if (!std::isfinite(x->value.Double[i])) one(x->value.Double + i, S_MODE_DOUBLE);
    } else if (x->mode == S_MODE_REAL) {
        for (long i = 0; i < n; i++)
            if (!std::isfinite(x->value.Float[i])) one(x->value.Float + i, S_MODE_REAL);
    } else if (x->mode == S_MODE_COMPLEX) {
        for (long i = 0; i < n; i++) {
            int code = test_na(x->value.Complex + i, S_MODE_COMPLEX, ev);
            if (code & (NA_CODE_NAN | NA_CODE_NAN_IM)) ++*nans;
            else if (test_inf(x->value.Complex + i, S_MODE_COMPLEX)) ++*infs;
        }
    }
}

bool any_missing(const s_object *x, evaluator_record *ev) {
    size_t size = 0;
    const char *base = nullptr;
    switch (x->mode) {
    case S_MODE_LGL: case S_MODE_INT: size = sizeof(int32_t); base = reinterpret_cast<const char *>(x->value.Long); break;
    case S_MODE_REAL: size = sizeof(float); base = reinterpret_cast<const char *>(x->value.Float); break;
    case S_MODE_DOUBLE: size = sizeof(double); base = reinterpret_cast<const char *>(x->value.Double); break;
    case S_MODE_COMPLEX: size = sizeof(s_complex); base = reinterpret_cast<const char *>(x->value.Complex); break;
    case S_MODE_CHAR: size = sizeof(char *); base = reinterpret_cast<const char *>(x->value.String); break;
    default: return false;
    }
    // NA is a NaN in both floating modes, so finite values need no test.
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT)
        return any_word(x->value.Long, x->length, static_cast<int32_t>(S_NA_WORD));
    if (x->mode == S_MODE_DOUBLE) {
        if (all_finite(x->value.Double, x->length)) return false;
        for (long i = 0; i < x->length; i++)
            if (!std::isfinite(x->value.Double[i]) && test_na(x->value.Double + i, S_MODE_DOUBLE, ev) == NA_CODE_NA)
                return true;
        return false;
    }
    if (x->mode == S_MODE_REAL) {
        for (long i = 0; i < x->length; i++)
            if (!std::isfinite(x->value.Float[i]) && test_na(x->value.Float + i, S_MODE_REAL, ev) == NA_CODE_NA)
                return true;
        return false;
    }
    for (long i = 0; i < x->length; i++)
        if (test_na(base + i * size, static_cast<int>(x->mode), ev) == NA_CODE_NA) return true;
    return false;
}

// The largest reference count of an object and its elements; a permanent
// one (negative) answers at once.
long s_max_ref_count(const s_object *top, evaluator_record *ev) {
    long c = get_ref_count(top, ev);
    walk_list<const s_object *> todo;
    todo.push(top);
    const s_object *x;
    while (todo.pop(x)) {
        if (!x) continue;
        long d = x == top ? c : get_ref_count(x, ev);
        if (d < 0) return d;
        if (d > c) c = d;
        if (mode_is_recursive(x->mode) && x->value.tree)
            for (int32_t i = x->length; i-- > 0;) todo.push(x->value.tree[i]);
    }
    return c;
}

// A plain header sharing the values of a reference header.  A value held
// in the header's own slot moves to a block first, so that what the
// routine writes under COPY=F reaches the caller's object.
s_object *plain_header(s_object *x, evaluator_record *ev) {
    if (x->Type != S_TYPE_REFERENCE) return x;
    if (has_slot_value(x)) {
        scoped_alloc_frame in_own(slot_value_frame(x), ev);
        give_values_block(x, ev);
    }
    s_object *h = New_vector(ev);
    copy_header(h, x);
    h->Type = S_TYPE_OBJECT;
    return h;
}

// The object to pass: a copy when its data is shared (a count of 2 or more,
// 1 or more in a quick call, or permanent).  Under COPY=F the routine writes
// into the caller's object, but never into permanent data nor into data
// held in the session, constant or a database frame.
bool s_interface_shared(s_object *x, bool copy_flag, int quick, evaluator_record *ev) {
    long c = mode_is_recursive(x->mode) ? s_max_ref_count(x, ev) : get_ref_count(x, ev);
    return copy_flag ? c < 0 || c + quick >= 2
                     : c < 0 || x->Type == S_TYPE_REFERENCE || (x->value.Ptr && get_storage_frame(x, ev) < 1);
}

s_object *s_interface_arg(s_object *x, bool copy_flag, int quick, evaluator_record *ev) {
    s_object *out = s_interface_shared(x, copy_flag, quick, ev) ? copy_data(x, nullptr, ev) : plain_header(x, ev);
    if (out->mode == S_MODE_CHAR) S_set_arena_why(out, 2, ev);
    return out;
}

// Names the routine in error and warning reports while it runs, unless an
// error is being handled (a routine run by an error action).
class subroutine_naming {
  public:
    explicit subroutine_naming(const char *name) : set_(error_nesting() <= 0) {
        if (set_) subroutine_name() = name;
    }
    ~subroutine_naming() {
        if (set_) subroutine_name() = nullptr;
    }
    subroutine_naming(const subroutine_naming &) = delete;
    subroutine_naming &operator=(const subroutine_naming &) = delete;

  private:
    bool set_;
};

// ---- guarded copies of the arguments ----------------------------------------

// The routine gets each argument's data in a block of its own, between a
// zone before it and a zone after it filled with GUARD_BYTE.  The zones are
// checked before anything is copied back, so a routine that wrote outside
// its argument leaves the engine's objects as they were.  After 32-bit
// elements (logical, integer, single) the zone is as long as the data, up
// to MAX_GUARD: such a vector taken for doubles, the commonest mistake, is
// caught whole, not only an off-by-one.  The texts of a C character
// vector are copied too, each followed by a zone of its own.
constexpr size_t GUARD = 64;  // the zone before, and the least zone after
constexpr size_t TEXT_GUARD = 32;
constexpr size_t MAX_GUARD = size_t{16} << 20;
constexpr unsigned char GUARD_BYTE = 0xA5;

struct guarded_copy {
    void *original;        // the engine's data the copy stands for
    size_t bytes;          // data bytes copied in
    size_t back;           // of them, the bytes copied back
    size_t guard;          // bytes of the zone after the data
    size_t offset;         // of the front zone in the block
    long arg;              // first argument number (from 1) that uses it
    long mode, length;     // the argument's data part, for the report
    bool mapped;           // the data is mapped from a file: written only when changed
    bool own;              // stands for a private copy of shared data: never
                           // another argument's, never written back into it
    size_t first_text;     // its texts' entries in guarded_args::texts_
    size_t n_texts;
};

// A text of a C character vector, copied behind the vector's data.
struct guarded_text {
    char *original;        // the engine's text
    size_t offset;         // of the copy in the block
    size_t length;         // characters, without the terminating zero
};

// A zone is read a word at a time with no early exit, which the compiler
// turns into vector code.
bool zone_intact(const unsigned char *p, size_t n) {
    constexpr uint64_t pattern = 0x0101010101010101ull * GUARD_BYTE;
    uint64_t diff = 0;
    size_t words = n / sizeof(uint64_t);
    for (size_t i = 0; i < words; i++) {
        uint64_t w;
        std::memcpy(&w, p + i * sizeof w, sizeof w);
        diff |= w ^ pattern;
    }
    for (size_t i = words * sizeof(uint64_t); i < n; i++) diff |= p[i] ^ GUARD_BYTE;
    return diff == 0;
}

size_t zone_after(long mode, size_t bytes) {
    bool narrow = mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL;
    return narrow ? std::clamp(bytes, GUARD, MAX_GUARD) : GUARD;
}

// The copies of one call, laid out in one block: add() every argument,
// allocate(), then the routine gets data(k) for copy k.
class guarded_args {
  public:
    static constexpr size_t NONE = SIZE_MAX;

    guarded_args() = default;
    guarded_args(const guarded_args &) = delete;
    guarded_args &operator=(const guarded_args &) = delete;
    ~guarded_args() { std::free(block_); }

    // Room for the copies of n arguments, made once.
    void reserve(long n) { copies_.reserve(static_cast<size_t>(n)); }

    // A copy of `bytes` bytes at `original`, of which the first `back` come
    // back; with `texts` they are an array of text pointers whose texts are
    // copied as well.  One copy serves every argument over the same data,
    // so aliasing stays visible.
    // An own copy serves its argument alone, as a private copy would.
    size_t add(void *original, size_t bytes, size_t back, bool texts, long arg, const s_object *data,
               bool own = false) {
        if (!original) return NONE;
        for (size_t k = 0; k < copies_.size() && !own; k++)
            if (copies_[k].original == original && copies_[k].bytes == bytes && !copies_[k].own) return k;
        guarded_copy g{original, bytes, back, zone_after(data->mode, bytes), size_, arg, data->mode,
                       data->length, data->map != nullptr, own, texts_.size(), 0};
        size_ += GUARD + bytes + g.guard;
        char **from = static_cast<char **>(original);
        for (size_t i = 0, n = texts ? bytes / sizeof(char *) : 0; i < n; i++) {
            if (!from[i]) continue;
            size_t len = std::strlen(from[i]);
            texts_.push_back({from[i], size_, len});
            size_ += len + 1 + TEXT_GUARD;
        }
        g.n_texts = texts_.size() - g.first_text;
        size_ = (size_ + 15) & ~size_t{15};
        copies_.push_back(g);
        return copies_.size() - 1;
    }

    void allocate(evaluator_record *ev) {
        if (copies_.empty()) return;
        block_ = static_cast<unsigned char *>(std::malloc(size_));
        if (!block_) s_error(ev, "Unable to obtain requested dynamic memory");
        for (const guarded_copy &g : copies_) {
            unsigned char *d = data(g);
            std::memset(d - GUARD, GUARD_BYTE, GUARD);
            std::memcpy(d, g.original, g.bytes);
            std::memset(d + g.bytes, GUARD_BYTE, g.guard);
            char **from = static_cast<char **>(g.original), **to = reinterpret_cast<char **>(d);
            for (size_t k = g.first_text, i = 0; k < g.first_text + g.n_texts; k++, i++) {
                const guarded_text &t = texts_[k];
                while (from[i] != t.original) i++;
                std::memcpy(block_ + t.offset, t.original, t.length + 1);
                std::memset(block_ + t.offset + t.length + 1, GUARD_BYTE, TEXT_GUARD);
                to[i] = reinterpret_cast<char *>(block_ + t.offset);
            }
        }
    }

    void *data(size_t k) const { return data(copies_[k]); }

    // Checks every zone, then copies back into the engine's storage what
    // the routine wrote; own copies stay for changed() and copy_out().
    void finish(const char *routine, evaluator_record *ev) {
        for (const guarded_copy &g : copies_) {
            unsigned char *d = data(g);
            bool after = !zone_intact(d + g.bytes, g.guard);
            for (size_t k = g.first_text; !after && k < g.first_text + g.n_texts; k++)
                after = !zone_intact(block_ + texts_[k].offset + texts_[k].length + 1, TEXT_GUARD);
            if (after || !zone_intact(d - GUARD, GUARD))
                s_error(ev, "routine %s wrote %s argument %ld (%s, length %ld)", routine,
                        after ? "past the end of" : "before the start of", g.arg,
                        token_name(g.mode, ev), g.length);
        }
        for (const guarded_copy &g : copies_) {
            if (g.own) continue;
            unsigned char *d = data(g);
            char **from = static_cast<char **>(g.original), **to = reinterpret_cast<char **>(d);
            for (size_t k = g.first_text, i = 0; k < g.first_text + g.n_texts; k++, i++) {
                const guarded_text &t = texts_[k];
                char *copy = reinterpret_cast<char *>(block_ + t.offset);
                while (from[i] != t.original) i++;
                // A text the routine replaced keeps its new pointer; one it
                // wrote into comes back in place, its terminating zero kept.
                // Texts may be shared, so only a changed one is written.
                if (to[i] == copy) {
                    if (std::memcmp(t.original, copy, t.length) != 0) std::memcpy(t.original, copy, t.length);
                    to[i] = t.original;
                }
            }
            if (!g.mapped || std::memcmp(g.original, d, g.back) != 0) std::memcpy(g.original, d, g.back);
        }
    }

    // Whether the routine changed the values of copy k.
    bool changed(size_t k) const {
        const guarded_copy &g = copies_[k];
        return std::memcmp(g.original, data(g), g.back) != 0;
    }
    void copy_out(size_t k, void *to) const { std::memcpy(to, data(copies_[k]), copies_[k].back); }

  private:
    unsigned char *data(const guarded_copy &g) const { return block_ + g.offset + GUARD; }

    std::vector<guarded_copy> copies_;
    std::vector<guarded_text> texts_;
    unsigned char *block_ = nullptr;
    size_t size_ = 0;
};

// The bytes of the data the word of an argument points to; 0 for a word
// that is not a data pointer (the value word of other modes).
size_t data_bytes(const s_object *data) {
    size_t n = data->length > 0 ? static_cast<size_t>(data->length) : 0;
    switch (data->mode) {
    case S_MODE_LGL: case S_MODE_INT: return n * sizeof(int32_t);
    case S_MODE_REAL: return n * sizeof(float);
    case S_MODE_DOUBLE: return n * sizeof(double);
    case S_MODE_COMPLEX: return n * sizeof(s_complex);
    case S_MODE_RAW: return n;
    case S_MODE_CHAR: case S_MODE_LIST: return n * sizeof(void *);
    default: return 0;
    }
}

bool data_pointer_word(const s_object *data) {
    switch (data->mode) {
    case S_MODE_LGL: case S_MODE_INT: case S_MODE_REAL: case S_MODE_DOUBLE: case S_MODE_COMPLEX:
    case S_MODE_RAW: case S_MODE_CHAR: case S_MODE_LIST: return true;
    default: return false;
    }
}

// The private copy of a shared argument that the routine changed: a new
// object like it, its values those of the routine's copy k, and, for a
// structure, its other elements copied as they are.
s_object *private_result(s_object *obj, const guarded_args &guarded, size_t k, evaluator_record *ev) {
    bool structure = obj->mode == S_MODE_STRUCTURE;
    s_object *data = structure ? obj->value.tree[0] : obj;
    s_object *fresh = alcvec_u(data->mode, data->length, ev);
    fresh->name = data->name;
    fresh->Class = data->Class;
    guarded.copy_out(k, fresh->value.Ptr);
    if (!structure) return fresh;
    s_object *copy = copy_lev(obj, 0, nullptr, ev);
    copy->value.tree[0] = fresh;
    for (long j = 1; j < copy->length; j++)
        if (copy->value.tree[j]) copy->value.tree[j] = copy_data(copy->value.tree[j], nullptr, ev);
    return copy;
}

}  // namespace

void s_interface_error(const char *message, long k, const char *routine, evaluator_record *ev) {
    char text[256];
    std::snprintf(text, sizeof text, message, k);
    s_error(ev, "subroutine %s: %s", routine, text);
}

bool s_contains_object(const s_object *container, const s_object *x) {
    if (container->value.Ptr == x->value.Ptr) return true;
    if (!mode_is_recursive(container->mode) || !container->value.tree) return false;
    for (long i = 0; i < container->length; i++) {
        const s_object *e = container->value.tree[i];
        if (e == x || (e && e->value.Ptr == x->value.Ptr)) return true;
    }
    return false;
}

s_object *s_interface_result(s_object *obj, long frame, evaluator_record *ev) {
    bool structure = obj->mode == S_MODE_STRUCTURE && obj->length > 0;
    s_object *data = structure ? obj->value.tree[0] : obj;
    if (data->mode != S_MODE_CHAR || data->length == 0 || data->map) return obj;
    long held = get_storage_frame(data, ev);
    if (held < 1 && frame >= 1) {
        // Session or permanent storage outlives this frame's texts: the
        // result is a new vector here, the strings copied.
        s_object *fresh = alcvec(S_MODE_CHAR, data->length, ev);
        fresh->name = data->name;
        fresh->Class = data->Class;
        copy_strings(fresh->value.String, data->value.String, data->length, ev);
        if (!structure) return fresh;
        obj->value.tree[0] = fresh;
        return obj;
    }
    std::optional<scoped_alloc_frame> in_frame;
    if (held >= 1) switch_alloc_frame(in_frame, held, ev);
    copy_strings(data->value.String, data->value.String, data->length, ev);
    return obj;
}

extern "C" S_EXPORT s_object *S_interface(s_object *, s_object *args, evaluator_record *ev) {
    long language = ev->internal_index == ENTRY_FORTRAN ? ENTRY_FORTRAN : ENTRY_C;
    bool fortran = language == ENTRY_FORTRAN;
    long n = args->length - 5;
    // A quick .Internal call runs in the caller's frame: only the registered
    // interface applies, and counts are judged one higher.
    int quick = ev->quick_frame == ev->cur_frame ? 1 : 0;
    if (n < 0) {
        // The quick road hands over the function's own arguments, whatever
        // the .Internal form names.
        const char *form = fortran ? ".Fortran" : ".C";
        if (quick)
            s_error(ev,
                    "a function whose whole body is .Internal(%s(...)) passes its own arguments, which must be NAME, "
                    "..., NAOK, specialsok, COPY and CLASSES; it has %ld",
                    form, static_cast<long>(args->length));
        s_error(ev, ".Internal(%s(...)) needs NAME, the routine's arguments, NAOK, specialsok, COPY and CLASSES; it has %ld",
                form, static_cast<long>(args->length));
    }
    s_object **a = args->value.tree;
    // specialsok's default (NA) follows NAOK: special values are let through
    // where every missing value is.
    s_object *given = a[n + 2];
    bool follows = given && given->mode == S_MODE_LGL && given->length == 1 && given->value.Long[0] == na_integer;
    double specials = follows ? (all_true(a[n + 1], ev) ? 1 : 0) : double_value(given, ev);
    s_object *naok = nullptr, *copy = nullptr, *classes = nullptr;
    if (!quick) {
        naok = a[n + 1] && a[n + 1]->length > 0 ? a[n + 1] : nullptr;
        copy = a[n + 3] && a[n + 3]->length > 0 ? coevec(a[n + 3], S_MODE_LGL, 0, 1, ev) : nullptr;
        classes = a[n + 4] && a[n + 4]->length > 0 ? a[n + 4] : nullptr;
    }
    std::string routine = string_value(a[0], ev);
    entry_point *stored = s_entry_point_named(routine.c_str(), language, ev);
    pending_argument_count count(stored, ev);
    entry_point *r = s_merge_interface_info(stored, language, n, copy, classes, naok, ev);
    bool nan_ok = specials == 1;
    bool inf_ok = nan_ok || specials == dPosInf || specials == dNegInf;

    auto *words = static_cast<uintptr_t *>(S_alloc(fortran ? 2 * n + 1 : n + 1, sizeof(uintptr_t), ev));
    long nwords = 0, nlengths = 0;
    auto *lengths = fortran ? static_cast<uintptr_t *>(S_alloc(n + 1, sizeof(uintptr_t), ev)) : nullptr;
    s_object *result = alcvec(S_MODE_LIST, n, ev);
    guarded_args guarded;
    guarded.reserve(n);
    // The copy each word stands for, until the copies are made.
    auto *copy_of = static_cast<size_t *>(S_alloc(fortran ? 2 * n + 1 : n + 1, sizeof(size_t), ev));
    // The own copy of each argument whose private copy waits until the
    // routine has changed its values.
    auto *own = static_cast<size_t *>(S_alloc(n + 1, sizeof(size_t), ev));
    for (long i = 0; i < n; i++) {
        s_object *obj = a[i + 1];
        bool structure = obj->mode == S_MODE_STRUCTURE && obj->length > 0;
        s_object *data = structure ? obj->value.tree[0] : obj;
        bool copy_it = flag(r->copy, i, true);
        // A class the data has already (or ANY) takes the plain path, with
        // the Fortran tests; a coercion to another class makes none.
        long mode = r->classes ? class_mode(r->classes->value.String[i]) : -1;
        bool coerce = mode >= 0 && mode != data->mode;
        // Values of fixed size that need a private copy get it from the
        // routine's own copy after the call, and only if it changed them.
        bool later = copy_it && !coerce && data_pointer_word(data) && data->mode != S_MODE_CHAR &&
                     data->mode != S_MODE_LIST && data->length > 0 && data->value.Ptr;
        own[i] = guarded_args::NONE;
        bool deferred = false;
        if (structure) {
            if (copy_it && s_max_ref_count(data, ev) != 0) {
                if (later) {
                    obj = plain_header(obj, ev);
                    deferred = true;
                } else {
                    obj = copy_data(obj, nullptr, ev);
                    data = obj->value.tree[0];
                }
            } else if (!copy_it && s_interface_arg(data, false, quick, ev) != data) {
                // Shared data under COPY=F: the routine gets a private copy.
                obj = copy_data(obj, nullptr, ev);
                data = obj->value.tree[0];
            } else {
                obj = plain_header(obj, ev);
            }
        } else if (later && s_interface_shared(obj, true, quick, ev)) {
            obj = data = plain_header(obj, ev);
            deferred = true;
        } else {
            obj = data = s_interface_arg(obj, copy_it, quick, ev);
        }
        if (coerce) {
            s_object *converted = coevec(data, mode, 0, 1, ev);
            converted->name = data->name;
            if (structure) obj->value.tree[0] = converted;
            else if (!s_contains_object(obj, converted)) obj = converted;
            data = converted;
        } else if (fortran) {
            if (!atomic_mode(data->mode)) s_interface_error("Argument %ld is not a Fortran mode", i + 1, routine.c_str(), ev);
            if (data->length < 1) s_interface_error("Argument %ld has zero length", i + 1, routine.c_str(), ev);
        }
        result->value.tree[i] = obj;
        bool check_na = !flag(r->naok, i, false);
        // Doubles that are all finite hold neither missing nor special
        // values: one scan answers both checks.
        bool finite = (check_na || !nan_ok) && data->mode == S_MODE_DOUBLE &&
                      all_finite(data->value.Double, data->length);
        if (check_na && !finite && any_missing(data, ev))
            s_interface_error("Missing values in argument %ld", i + 1, routine.c_str(), ev);
        if (!nan_ok && !finite) {
            long nans, infs;
            count_specials(data, &nans, &infs, ev);
            if (nans > 0) {
                std::string m = std::to_string(nans) + " NaN value(s) in argument %ld";
                s_interface_error(m.c_str(), i + 1, routine.c_str(), ev);
            }
            if (!inf_ok && infs > 0) {
                std::string m = std::to_string(infs) + " Inf value(s) in argument %ld";
                s_interface_error(m.c_str(), i + 1, routine.c_str(), ev);
            }
        }
        if (fortran && data->mode == S_MODE_CHAR) {
            // gfortran takes the hidden lengths after all the data pointers.
            // The copy keeps the terminating zero; only the characters
            // come back.
            char *s = data->value.String[0];
            size_t len = s ? std::strlen(s) : 0;
            words[nwords] = 0;
            copy_of[nwords++] = guarded.add(s, len + 1, len, false, i + 1, data);
            lengths[nlengths++] = len;
        } else if (data_pointer_word(data)) {
            size_t bytes = data_bytes(data);
            words[nwords] = 0;
            copy_of[nwords++] =
                guarded.add(data->value.Ptr, bytes, bytes, !fortran && data->mode == S_MODE_CHAR, i + 1, data, deferred);
            if (deferred) own[i] = copy_of[nwords - 1];
        } else {
            copy_of[nwords] = guarded_args::NONE;
            words[nwords++] = reinterpret_cast<uintptr_t>(data->value.Ptr);
        }
    }
    guarded.allocate(ev);
    for (long w = 0; w < nwords; w++)
        if (copy_of[w] != guarded_args::NONE) words[w] = reinterpret_cast<uintptr_t>(guarded.data(copy_of[w]));
    for (long i = 0; i < nlengths; i++) words[nwords++] = lengths[i];
    check_arg_signature(r->name, result->value.tree, n, ev);
    // The arguments stay counted while the routine runs.
    for (long i = 0; i < n; i++) incr_ref_count(result->value.tree[i], 1, ev->cur_frame_obj, ev);
    {
        subroutine_naming naming(r->name);
        count.called();
        do_x(r->symbol, words, nwords, ev);
    }
    for (long i = 0; i < n; i++) decr_ref_count(result->value.tree[i], 1, nullptr, ev);
    guarded.finish(routine.c_str(), ev);
    for (long i = 0; i < n; i++)
        if (own[i] != guarded_args::NONE && guarded.changed(own[i]))
            result->value.tree[i] = private_result(result->value.tree[i], guarded, own[i], ev);
    for (long i = 0; i < n; i++) {
        s_object *obj = result->value.tree[i];
        if (!flag(r->copy, i, true)) continue;
        result->value.tree[i] = s_interface_result(obj, ev->alloc_frame, ev);
    }
    return result;
}
