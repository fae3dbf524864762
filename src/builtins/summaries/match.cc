// Matching and hashing: the chained hash tables keyed by element pointers,
// string pointers or row numbers of lists of columns, and the routines
// behind match() and duplicated().
//
// A table is an array of chain heads in the current frame's storage; it is
// sized once (at least 23 slots, about 1.5 keys a slot) and never grows.
// Numeric keys point at the elements in place, so the vectors a table was
// built from must not change while it is in use.  A value is entered only
// once, so a chain holds one entry per distinct key and lookups stay linear
// however often a value repeats.
#include "builtins/summaries/match.h"
#include "builtins/builtins_state.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// builtin_st().last_found is the entry the last successful lookup found
// (S_hash_ex, do_hash); hash_enter_ex reads it right after such a lookup.

// ---- keys of one mode ------------------------------------------------------

inline uint32_t abs_word(int32_t w) {
    // The most negative word is its own absolute value.
    return w < 0 ? 0u - static_cast<uint32_t>(w) : static_cast<uint32_t>(w);
}

// Opposite numbers such as 5 and -5 hash alike and share a chain; same_word compares the signed
// bits and tells them apart.
inline uint32_t hash_word(const void *p) {
    int32_t w;
    std::memcpy(&w, p, sizeof w);
    return abs_word(w);
}

inline uint32_t hash_single(const void *p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    // Values that same_single calls equal must get one hash, or a lookup would search the wrong
    // chain. NaNs all go to 0 as well, but same_single still separates those whose bits differ.
    if (f == 0.0f || std::isnan(f)) return 0;  // +0 and -0 must hash alike
    return hash_word(p);
}

inline uint32_t hash_double(const void *p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    if (d == 0.0 || std::isnan(d)) return 0;
    uint32_t w[2];
    std::memcpy(w, p, sizeof w);
    // Both halves are mixed because small whole numbers leave one of them zero: 1.0 is made of
    // 0x3ff00000 and 0, which gives 0x3ff00000 in either word order.
    return w[0] ^ w[1];
}

inline uint32_t hash_complex(const void *p) {
    const char *c = static_cast<const char *>(p);
    // Equal parts cancel, so 1+1i and 2+2i both hash to 0. That only lengthens a chain, as
    // same_complex compares the parts themselves.
    return hash_double(c) ^ hash_double(c + sizeof(double));
}

inline uint32_t hash_string(const void *p) {
    return p ? static_cast<uint32_t>(charmash(static_cast<const char *>(p))) : 0u;
}

inline bool same_word(const void *a, const void *b) { return std::memcmp(a, b, 4) == 0; }

// Zeros equal each other only; anything else (NA and NaN included) by bits.
inline bool same_single(const void *a, const void *b) {
    float x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    bool zx = x == 0.0f, zy = y == 0.0f;
    if (zx || zy) return zx && zy;
    return std::memcmp(a, b, sizeof x) == 0;
}

inline bool same_double(const void *a, const void *b) {
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    bool zx = x == 0.0, zy = y == 0.0;
    if (zx || zy) return zx && zy;
    return std::memcmp(a, b, sizeof x) == 0;
}

inline bool same_complex(const void *a, const void *b) {
    const char *x = static_cast<const char *>(a), *y = static_cast<const char *>(b);
    return same_double(x, y) && same_double(x + sizeof(double), y + sizeof(double));
}

// A null string equals nothing; the missing string equals itself only.
inline bool same_string(const void *a, const void *b) {
    // The missing string is known by its address, so a string that merely spells the same
    // characters does not match it. Because a null key matches nothing, each null string in a
    // table vector gets an entry of its own and is never marked as a repeat.
    if (a == na_string || b == na_string) return a == b;
    return a && b &&
           name_eq(static_cast<const char *>(a), static_cast<const char *>(b), nullptr) != 0;
}

// The modes whose elements hash directly.
inline bool atomic_match_mode(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL ||
           mode == S_MODE_DOUBLE || mode == S_MODE_CHAR || mode == S_MODE_COMPLEX;
}

// The key of element i of an atomic vector of a hashable mode.
inline void *element_key(s_object *v, long i) {
    // For strings the key is the stored char pointer itself; for the other modes it is the address
    // of the element inside the vector. hash_string and same_string count on that difference.
    // Neither the mode nor the index is checked here.
    switch (v->mode) {
    case S_MODE_CHAR: return v->value.String[i];
    case S_MODE_DOUBLE: return v->value.Double + i;
    case S_MODE_COMPLEX: return v->value.Complex + i;
    default: return v->value.Long + i;  // logical, integer, single: 4-byte words
    }
}

const char *mode_text(long mode) { return token_name(mode, S_evaluator); }

// In list mode a key is a row number carried in a pointer and must never be dereferenced. Row 0 is
// a valid key, so a null test on keys would be wrong in that mode.
inline void *row_key(long row) { return reinterpret_cast<void *>(static_cast<intptr_t>(row)); }
inline long key_row(void *key) { return static_cast<long>(reinterpret_cast<intptr_t>(key)); }

uint32_t hash_row(long row, s_object *list) {
    uint32_t h = 0;
    for (long c = 0; c < list->length; c++) {
        s_object *col = list->value.tree[c];
        if (!atomic_match_mode(col->mode))
            s_error(S_evaluator, "Internal error in hash_function: Illegal mode (%s) in column %ld",
                    mode_text(col->mode), c);
        uint32_t e = hash_function(element_key(col, row), col->mode, nullptr);
        // The rotation by two bits makes column order count. Column hashes 1 and 2 give 1, then 4
        // ^ 2 = 6; in the other order they give 2, then 8 ^ 1 = 9.
        h = ((h << 2) | (h >> 30)) ^ e;
    }
    return h;
}

// Row a is read from x and row b from list, so the two cannot be swapped when the lists differ.
// Columns are compared left to right and the first unequal pair ends the work.
int same_row(long a, long b, s_object *x, s_object *list) {
    evaluator_record *ev = S_evaluator;
    if (!list) s_error(ev, "Internal error in find_any: list not set");
    if (!x) s_error(ev, "Internal error in find_any: x not set");
    if (x->length != list->length)
        s_error(ev, "Internal error in find_any: x and list have different lengths (%ld, %ld)",
                static_cast<long>(list->length), static_cast<long>(x->length));
    for (long c = 0; c < x->length; c++) {
        s_object *xc = x->value.tree[c], *lc = list->value.tree[c];
        if (xc->mode != lc->mode)
            s_error(ev, "Internal error in find_any: mode difference (%s,%s) in column %ld",
                    mode_text(xc->mode), mode_text(lc->mode), c);
        if (!atomic_match_mode(xc->mode))
            s_error(ev, "Internal error in find_any: illegal mode (%s) for column %ld",
                    mode_text(xc->mode), c);
        if (!find_any(element_key(xc, a), element_key(lc, b), xc->mode, nullptr, nullptr))
            return 0;
    }
    return 1;
}

// ---- tables ------------------------------------------------------------------

// A table of S_match: chain heads plus a pool for the entries it will need
// (one per key at most), both in the current frame.
struct match_table {
    hash_entry **slots = nullptr;
    long size = 0;
    // Entries are handed out from this array in order; used is the index of the next free one.
    hash_entry *pool = nullptr;
    long used = 0;
};

// keys is an upper limit on the entries, and enter_at does not check it. With no keys the pool
// stays null, so nothing may be entered.
match_table new_table(long keys, evaluator_record *ev) {
    match_table t;
    t.size = match_table_size(keys);
    // A null head means an empty chain. The array is not cleared here, so lookups rely on S_alloc
    // handing out zeroed storage.
    t.slots = static_cast<hash_entry **>(S_alloc(t.size, sizeof(hash_entry *), ev));
    if (keys > 0) t.pool = static_cast<hash_entry *>(S_alloc(keys, sizeof(hash_entry), ev));
    return t;
}

// The caller must have just missed this key in the same table: bucket comes from that lookup, and
// no test for duplicates is made here. The entry goes to the head of its chain.
inline void enter_at(match_table &t, long bucket, void *key, long value) {
    hash_entry *e = &t.pool[t.used++];
    e->key = key;
    e->value = value;
    e->next = t.slots[bucket];
    t.slots[bucket] = e;
}

// Lookup specialised by mode (the hot loops); same rules as S_hash_ex.
template <uint32_t (*Hash)(const void *), bool (*Same)(const void *, const void *)>
inline hash_entry *find_key(const match_table &t, void *key, long *bucket) {
    *bucket = static_cast<long>(Hash(key) % static_cast<uint32_t>(t.size));
    for (hash_entry *e = t.slots[*bucket]; e; e = e->next)
        if (Same(key, e->key)) return e;
    return nullptr;
}

// Which elements are kept out of the table.
enum exclusion_kind { EXCLUDE_NONE, EXCLUDE_SET, EXCLUDE_MISSING };

// Any NaN counts as missing here, not just the NA value, and a complex number is missing if either
// part is NaN.
bool is_missing_key(void *key, long mode) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: {
        int32_t w;
        std::memcpy(&w, key, sizeof w);
        return w == static_cast<int32_t>(S_NA_WORD);
    }
    case S_MODE_REAL: {
        float f;
        std::memcpy(&f, key, sizeof f);
        return std::isnan(f);
    }
    case S_MODE_DOUBLE: {
        double d;
        std::memcpy(&d, key, sizeof d);
        return std::isnan(d);
    }
    case S_MODE_COMPLEX: {
        double p[2];
        std::memcpy(p, key, sizeof p);
        return std::isnan(p[0]) || std::isnan(p[1]);
    }
    default: return true;  // no missing-value test: every element is kept out
    }
}

// The check made before the elements of a mode without direct hashing reach
// hash_function (which then rejects them with its own message).
void check_matchable(long mode, evaluator_record *ev) {
    bool leaf = is_language_mode(mode) && (token_info(mode) & TOKEN_IS_LEAF);
    if ((mode < TOK_FIRST && mode != S_MODE_LIST && mode != S_MODE_STRUCTURE) || leaf)
        s_error(ev, "Matching not defined for mode \"%s\"", token_name(mode, ev));
}

// The key of element i of a vector of any mode, for hash_function to judge.
void *any_key(s_object *v, long i) {
    if (atomic_match_mode(v->mode)) return element_key(v, i);
    if (mode_is_recursive(v->mode) && v->value.tree) return v->value.tree + i;
    return v->value.Ptr;
}

// Lookups and entries of one hashable mode.
template <uint32_t (*Hash)(const void *), bool (*Same)(const void *, const void *)>
struct kernel {
    // Only the presence of a key in this table is ever asked for; the position stored with it is
    // not read.
    static void build_exclusions(match_table &t, s_object *v) {
        long bucket;
        for (long i = 0; i < v->length; i++) {
            void *key = element_key(v, i);
            if (!find_key<Hash, Same>(t, key, &bucket)) enter_at(t, bucket, key, i + 1);
        }
    }
    // Enters the table vector; with repeats set marks each repeated element.
    static void build(match_table &t, s_object *v, exclusion_kind kind, const match_table *ex,
                      int32_t *repeats) {
        // The two buckets belong to different tables. With one shared variable, the exclusion
        // lookup would overwrite the slot found for t, and the key would be filed in the wrong
        // chain.
        long bucket, b2;
        for (long i = 0; i < v->length; i++) {
            void *key = element_key(v, i);
            // An excluded value is never entered, so it is never found again and never marked. For
            // 1, 1, 2 the second element is marked; with 1 excluded none is.
            if (find_key<Hash, Same>(t, key, &bucket)) {
                if (repeats) repeats[i] = 1;
                continue;
            }
            if (kind == EXCLUDE_MISSING && is_missing_key(key, v->mode)) continue;
            if (kind == EXCLUDE_SET && find_key<Hash, Same>(*ex, key, &b2)) continue;
            // Positions count from 1. Later repeats were skipped above, so an entry keeps the
            // first position of its value.
            enter_at(t, bucket, key, i + 1);
        }
    }
    // With a table built from 7, 3, 7, looking up 3, 7, 9 gives 2, 1 and nomatch. Elements of x
    // equal to an excluded value also get nomatch, since the table does not hold them.
    static void lookup(const match_table &t, s_object *x, int32_t nomatch, int32_t *out) {
        long bucket;
        for (long i = 0; i < x->length; i++) {
            hash_entry *e = find_key<Hash, Same>(t, element_key(x, i), &bucket);
            out[i] = e ? static_cast<int32_t>(e->value) : nomatch;
        }
    }
};

// Picks the hash and equality functions once per vector, so the loops need not switch on the mode
// for each element. For a mode without a kernel f is silently not called, which is why callers
// test atomic_match_mode first.
template <typename F>
void by_mode(long mode, F &&f) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: f(kernel<hash_word, same_word>{}); break;
    case S_MODE_REAL: f(kernel<hash_single, same_single>{}); break;
    case S_MODE_DOUBLE: f(kernel<hash_double, same_double>{}); break;
    case S_MODE_COMPLEX: f(kernel<hash_complex, same_complex>{}); break;
    case S_MODE_CHAR: f(kernel<hash_string, same_string>{}); break;
    default: break;
    }
}

// ---- lists of columns ------------------------------------------------------------

// The common column length of a list of columns (the table's checks).
long table_rows(s_object *list, evaluator_record *ev) {
    if (list->length < 1) s_error(ev, "No columns in list");
    long rows = list->value.tree[0]->length;
    // A row number indexes all columns without a bounds check, so a shorter column would be read
    // past its end.
    for (long c = 1; c < list->length; c++)
        if (list->value.tree[c]->length != rows)
            s_error(ev, "Different lengths of columns in list (%ld, %ld)", rows,
                    static_cast<long>(list->value.tree[c]->length));
    return rows;
}

// The number of rows may differ between x and list, but the columns must agree in number and mode.
// They are not coerced here, and an integer 1 and a double 1 have different bits and hashes.
long x_rows(s_object *x, s_object *list, evaluator_record *ev) {
    if (x->length < 1) s_error(ev, "No columns in x");
    if (x->length != list->length)
        s_error(ev, "Number of columns in x and list not the same (%ld, %ld)",
                static_cast<long>(x->length), static_cast<long>(list->length));
    long rows = x->value.tree[0]->length;
    for (long c = 1; c < x->length; c++)
        if (x->value.tree[c]->length != rows)
            s_error(ev, "Different lengths of columns in ist (%ld, %ld)", rows,
                    static_cast<long>(x->value.tree[c]->length));
    for (long c = 0; c < x->length; c++)
        if (x->value.tree[c]->mode != list->value.tree[c]->mode)
            s_error(ev, "Modes do not match in column %ld of x and list", c);
    return rows;
}

s_object *match_rows(s_object *x, s_object *table, long index, int32_t nomatch,
                     evaluator_record *ev) {
    long trows = table_rows(table, ev);
    long xrows = index == 0 ? x_rows(x, table, ev) : trows;
    s_object *result = alcvec(index == 0 ? S_MODE_INT : S_MODE_LGL, xrows, ev);
    match_table t = new_table(trows, ev);
    long value, bucket;
    for (long r = 0; r < trows; r++) {
        // Here the table is matched against itself; the pass below hashes rows of x and compares
        // them with the stored table rows. Equal rows land in the same chain because modes and
        // size are the same in both passes.
        if (S_hash_ex(row_key(r), S_MODE_LIST, &value, &bucket, t.slots, t.size, table, table)) {
            if (index == 1) result->value.Long[r] = 1;
        } else {
            enter_at(t, bucket, row_key(r), r + 1);
        }
    }
    // With table columns 1, 2, 1 and 5, 6, 5, the row 1, 5 of x gives 1: the third table row was
    // already found and not entered.
    if (index == 0)
        for (long r = 0; r < xrows; r++)
            result->value.Long[r] = S_hash_ex(row_key(r), S_MODE_LIST, &value, &bucket, t.slots,
                                              t.size, x, table)
                                        ? static_cast<int32_t>(value)
                                        : nomatch;
    return result;
}

// ---- the routine ---------------------------------------------------------------------

s_object *match_worker(s_object *call, s_object *args, bool columns, evaluator_record *ev) {
    (void)call;
    // Index 0 asks for the position in the table of each element of x, with arguments x, table,
    // nomatch and optional exclusions. Index 1 asks which elements of x repeat an earlier one,
    // with arguments x and optional exclusions.
    long index = ev->internal_index;
    long nargs = args->length;
    if (s_check_on(ev)) Sanity(args, "vector arg to match", ev);
    if (nargs < 1 || (index == 0 && nargs < 3))
        s_error(ev, "Not enough arguments to .Internal");
    s_object **a = args->value.tree;

    s_object *x = coevec(a[0], S_MODE_ANY, 0, 63, ev);
    s_object *table = x;
    s_object *exclusions = nullptr;
    int32_t nomatch = 0;
    long mode = x->mode;
    if (index == 1) {
        if (nargs >= 2) exclusions = a[1];
        // A name is one element and never a repeat.
        if (mode == S_MODE_NAME) return alcvec(S_MODE_LGL, 1, ev);
    } else {
        table = coevec(a[1], S_MODE_ANY, 0, 63, ev);
        // Keys are compared by their stored form, so both vectors must reach one common mode
        // before any hashing; otherwise an integer 1 would not match a double 1. Names are matched
        // as strings.
        mode = coerce_to(x->mode, table->mode, ev);
        if (mode == S_MODE_NAME || mode == TOK_SYSTEM) mode = S_MODE_CHAR;
        if (x->mode != mode) x = coevec(x, mode, 0, 63, ev);
        if (table->mode != mode) table = coevec(table, mode, 0, 63, ev);
        s_object *nm = coevec(a[2], S_MODE_INT, 0, 63, ev);
        if (nm->length < 1) s_error(ev, "Need one integer value for nomatch argument");
        nomatch = nm->value.Long[0];
        if (nargs >= 4) exclusions = a[3];
    }

    // The exclusions: a switch, or a set of values kept out of the table.
    exclusion_kind kind = EXCLUDE_NONE;
    match_table ex;
    if (exclusions) {
        s_object *e = coevec(exclusions, S_MODE_ANY, 0, 63, ev);
        // A logical whose first element is not missing acts as a switch, read from that element
        // alone: TRUE keeps missing values out, FALSE excludes nothing. A logical NA, or an empty
        // logical, is a set of values like a vector of any other mode.
        if (e->mode == S_MODE_LGL && e->length > 0 &&
            e->value.Long[0] != static_cast<int32_t>(S_NA_WORD)) {
            kind = e->value.Long[0] ? EXCLUDE_MISSING : EXCLUDE_NONE;
        } else {
            kind = EXCLUDE_SET;
            // The set is searched with the hash of the common mode, so it must be coerced to that
            // mode first.
            if (e->mode != mode) e = coevec(e, mode, 0, 63, ev);
            ex = new_table(e->length, ev);
            if (atomic_match_mode(mode)) {
                by_mode(mode, [&](auto k) { k.build_exclusions(ex, e); });
            } else if (e->length > 0) {
                check_matchable(mode, ev);
                hash_function(any_key(e, 0), mode, nullptr);
            }
        }
    }

    // With columns set, lists are matched row by row across their columns. Otherwise they go on to
    // the refusal below.
    if (columns && mode == S_MODE_LIST) return match_rows(x, table, index, nomatch, ev);

    s_object *result = alcvec(index == 0 ? S_MODE_INT : S_MODE_LGL, x->length, ev);
    if (!atomic_match_mode(mode)) {
        // Modes without direct hashing: checked, then refused by hash_function.
        if (table->length > 0) {
            check_matchable(mode, ev);
            hash_function(any_key(table, 0), mode, nullptr);
        }
        // x is tested as well because the table may be empty. If neither has elements, no error is
        // raised.
        if (index == 0 && x->length > 0) hash_function(any_key(x, 0), mode, nullptr);
        return result;
    }
    match_table t = new_table(table->length, ev);
    // A null pointer turns marking off in build. For index 1 the table is x itself, and only
    // repeats are written, so the other elements keep what alcvec gave them.
    int32_t *repeats = index == 1 ? result->value.Long : nullptr;
    by_mode(mode, [&](auto k) {
        k.build(t, table, kind, &ex, repeats);
        if (index == 0) k.lookup(t, x, nomatch, result->value.Long);
    });
    return result;
}

}  // namespace

long match_table_size(long n) {
    // Ten keys ask for 15 slots and are raised to 20; 100 keys ask for 150. The limit below keeps
    // the number within the int32_t that nprime works on in place.
    long want = n > 0 ? n + n / 2 : 0;
    if (want < 20) want = 20;
    if (want <= 0x3fffffffL) {
        int32_t size = static_cast<int32_t>(want);
        nprime(&size);
        return size;
    }
    // Beyond 32-bit primes: an odd count is spread well enough.
    return want | 1;
}

extern "C" {

// The key is an element's address, the text pointer for strings, or a row number for lists. Only
// list mode uses the list argument, which must be the one the row belongs to.
S_EXPORT uint32_t hash_function(void *key, long mode, s_object *list) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return hash_word(key);
    case S_MODE_REAL: return hash_single(key);
    case S_MODE_DOUBLE: return hash_double(key);
    case S_MODE_CHAR: return hash_string(key);
    case S_MODE_COMPLEX: return hash_complex(key);
    case S_MODE_LIST:
        if (!list) s_error(S_evaluator, "Internal error in hash_function: list not set");
        return hash_row(key_row(key), list);
    default:
        s_error(S_evaluator, "mode \"%s\" not valid for matching", mode_text(mode));
    }
}

S_EXPORT int find_any(void *a, void *b, long mode, s_object *x, s_object *list) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return same_word(a, b);
    case S_MODE_REAL: return same_single(a, b);
    case S_MODE_DOUBLE: return same_double(a, b);
    case S_MODE_CHAR: return same_string(a, b);
    case S_MODE_COMPLEX: return same_complex(a, b);
    case S_MODE_LIST: return same_row(key_row(a), key_row(b), x, list);
    default:
        s_error(S_evaluator, "mode \"%s\" not valid for matching", mode_text(mode));
    }
}

S_EXPORT int S_hash_ex(void *key, long mode, long *value_out, long *bucket_out,
                       hash_entry **table, long size, s_object *x, s_object *list) {
    // The key belongs to x and is hashed with its columns, while stored keys belong to list;
    // find_any takes them in that order. The bucket is reported on a miss too, but value_out and
    // last_found then keep their old contents. The size must not be 0.
    long bucket = static_cast<long>(hash_function(key, mode, x) % static_cast<uint32_t>(size));
    *bucket_out = bucket;
    for (hash_entry *e = table[bucket]; e; e = e->next)
        if (find_any(key, e->key, mode, x, list)) {
            *value_out = e->value;
            builtin_st().last_found = e;
            return 1;
        }
    return 0;
}

S_EXPORT int S_hash(void *key, long mode, long *value_out, long *bucket_out, hash_entry **table,
                    long size) {
    return S_hash_ex(key, mode, value_out, bucket_out, table, size, nullptr, nullptr);
}

S_EXPORT void hash_enter_ex(void *key, long mode, long value, long bucket, hash_entry **table,
                            long size, s_object *x, s_object *list) {
    // A bucket of 0 or more is trusted to come from the hash of this key and is reduced if too
    // large: 50 in a table of 23 slots becomes 4. A wrong one would put the key in a chain that
    // lookups do not search. A negative bucket is computed here.
    if (bucket >= 0) {
        if (bucket >= size) bucket %= size;
        for (hash_entry *e = table[bucket]; e; e = e->next)
            if (find_any(key, e->key, mode, x, list)) {
                e->value = value;
                return;
            }
    } else {
        long found;
        if (S_hash_ex(key, mode, &found, &bucket, table, size, x, list)) {
            // The lookup just made has set last_found, so no other lookup may come between the
            // two.
            builtin_st().last_found->value = value;
            return;
        }
    }
    hash_entry *e = static_cast<hash_entry *>(S_alloc(1, sizeof(hash_entry), S_evaluator));
    // The key is kept as a pointer, not copied, so what it points at must last as long as the
    // entry.
    e->key = key;
    e->value = value;
    e->next = table[bucket];
    table[bucket] = e;
}

S_EXPORT void hash_enter(void *key, long mode, long value, long bucket, hash_entry **table,
                         long size) {
    hash_enter_ex(key, mode, value, bucket, table, size, nullptr, nullptr);
}

// Keys must be strings, as the second search compares them by name. An absent key gives 0 and
// leaves the table alone.
S_EXPORT int un_hash(void *key, long mode, hash_entry **table, long size, evaluator_record *ev) {
    long value, bucket;
    if (!S_hash(key, mode, &value, &bucket, table, size)) return 0;
    const char *text = static_cast<const char *>(key);
    // Walking the links instead of the entries lets one assignment remove the head of a chain as
    // well as a later entry.
    for (hash_entry **link = &table[bucket]; *link; link = &(*link)->next)
        if (name_eq(text, static_cast<const char *>((*link)->key), ev)) {
            // S_hash has just set last_found, so it is cleared here to keep later code from using
            // an entry that has left the table.
            if (builtin_st().last_found == *link) builtin_st().last_found = nullptr;
            *link = (*link)->next;
            return 1;
        }
    s_error(ev, "System error: un_hash(): cant find \"%s\"", text ? text : "");
}

S_EXPORT int do_hash(const char *name, hash_entry **entry_out, int32_t *hash_io,
                     hash_entry **table, long size, char **key_out) {
    if (size < 1) return 0;
    // A negative value means the hash is not known yet. It is written back before the remainder is
    // taken, so the caller can reuse it for the same name in a table of any size.
    if (*hash_io < 0) *hash_io = charmash(name);
    long bucket = static_cast<long>(static_cast<uint32_t>(*hash_io) % static_cast<uint64_t>(size));
    for (hash_entry *e = table[bucket]; e; e = e->next)
        if (name_eq(name, static_cast<const char *>(e->key), nullptr)) {
            if (key_out) *key_out = static_cast<char *>(e->key);
            builtin_st().last_found = e;
            if (entry_out) *entry_out = e;
            return 1;
        }
    return 0;
}

S_EXPORT void hash_dump(hash_entry **table, long size, int keys_are_strings) {
    if (size <= 0) return;
    S_newio_stream *out = S_newio_stderr;
    // Entries beyond the first in a chain count as collisions: 5 entries in 4 chains give 20%.
    long entries = 0, chains = 0;
    for (long i = 0; i < size; i++) {
        if (table[i]) chains++;
        for (hash_entry *e = table[i]; e; e = e->next) entries++;
    }
    // An empty table has no collisions (not 0/0).
    double percent = entries ? 100.0 * static_cast<double>(entries - chains) /
                                   static_cast<double>(entries)
                             : 0.0;
    S_newio_fprintf(out, "Table length %d, %d entries in %d chains (%g%% collisions)\n",
                    static_cast<int>(size), static_cast<int>(entries), static_cast<int>(chains),
                    percent);
    for (long i = 0; i < size; i++) {
        if (!table[i]) continue;
        S_newio_fprintf(out, "Chain at %d: ", static_cast<int>(i));
        for (hash_entry *e = table[i]; e; e = e->next) {
            if (keys_are_strings)
                S_newio_fprintf(out, " %s", e->key ? static_cast<const char *>(e->key) : "");
            else
                S_newio_fprintf(out, " %ld", static_cast<long>(reinterpret_cast<intptr_t>(e->key)));
        }
        S_newio_fprintf(out, "\n");
    }
    S_newio_fflush(out);
}

// Takes a list as a table of columns and matches whole rows.
S_EXPORT s_object *S_match(s_object *call, s_object *args, evaluator_record *ev) {
    return match_worker(call, args, true, ev);
}

// Does not take a list as columns, so hash_function refuses a list that has elements.
S_EXPORT s_object *S_match_list(s_object *call, s_object *args, evaluator_record *ev) {
    return match_worker(call, args, false, ev);
}

}  // extern "C"
