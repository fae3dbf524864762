// Ordering and sorting: a stable radix sort of (key, index) pairs for
// complete orderings of numbers, a stable three-way quicksort of element
// indices for the rest (partial orderings, strings, complex, NaN), the
// routines behind order() and sort(), and the in-place sorts of integer,
// single and double arrays.
//
// The quicksort never moves values, only 32-bit indices.  Each level compares
// every element of the range with one pivot, then rearranges the range into
// less, equal and greater groups, each in its previous order; that is what
// keeps equal elements in the order of the data.
#include "builtins/summaries/sort.h"
#include "builtins/builtins_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "builtins/subscripts/components.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"

namespace {

// ---- comparisons ---------------------------------------------------------------

// Unordered pairs (a NaN on either side) compare -1 both ways; the ordering
// below stays finite on them because the pivot always joins the equal group.
template <typename T>
inline int compare_real(T a, T b) {
    // Without branches: random data would mispredict them.
    return static_cast<int>(a > b) - static_cast<int>(!(a >= b));
}

struct int_less {
    const int32_t *v;
    int operator()(int32_t i, int32_t j) const {
        return static_cast<int>(v[i] > v[j]) - static_cast<int>(v[i] < v[j]);
    }
};
struct single_cmp {
    const float *v;
    int operator()(int32_t i, int32_t j) const { return compare_real(v[i], v[j]); }
};
struct double_cmp {
    const double *v;
    int operator()(int32_t i, int32_t j) const { return compare_real(v[i], v[j]); }
};
struct complex_cmp {
    const s_complex *v;
    int operator()(int32_t i, int32_t j) const { return cmpx_cmp(v + i, v + j); }
};
struct string_cmp {
    char *const *v;
    int operator()(int32_t i, int32_t j) const {
        int r = std::strcoll(v[i] ? v[i] : "", v[j] ? v[j] : "");
        return r < 0 ? -1 : r > 0;
    }
};

// A private generator for the re-pivot (the S generator is not touched).
inline uint32_t next_random() {
    uint32_t &x = builtin_st().repivot_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Scratch of one ordering: comparison results and the rearranged range.
struct scratch {
    int16_t *result;  // not a char type: stores into it alias nothing
    int32_t *moved;
};

constexpr long SMALL_RANGE = 15;

template <typename Cmp>
void order_small(int32_t *idx, long len, const Cmp &cmp) {
    // Adjacent passes; each stops where the pass before made its last swap.
    long limit = len - 1;
    while (limit > 0) {
        long last = 0;
        for (long i = 0; i < limit; i++)
            if (cmp(idx[i], idx[i + 1]) > 0) {
                std::swap(idx[i], idx[i + 1]);
                last = i;
            }
        limit = last;
    }
}

// Compares the range with the pivot element; returns the less and greater counts.
template <typename Cmp>
void compare_with(const int32_t *idx, long len, int32_t pivot, const Cmp &cmp, int16_t *r,
                  long *less, long *greater) {
    long l = 0, g = 0;
    for (long i = 0; i < len; i++) {
        int c = idx[i] == pivot ? 0 : cmp(idx[i], pivot);
        r[i] = static_cast<int16_t>(c);
        l += c < 0;
        g += c > 0;
    }
    *less = l;
    *greater = g;
}

// Orders order[start, start + len).  The requested ranks are absolute and
// ascending, [pb, pe) being those inside the range; complete asks for all.
// The larger outer group is handled by the loop and the smaller by
// recursion, so the stack stays logarithmic.
template <typename Cmp>
void order_range(int32_t *order, long start, long len, const int32_t *pb, const int32_t *pe,
                 bool complete, const Cmp &cmp, scratch &s) {
    while (len > 1 && (complete || pb != pe)) {
        int32_t *idx = order + start;
        if (len < SMALL_RANGE) {
            order_small(idx, len, cmp);
            return;
        }
        int16_t *r = s.result;
        long less, greater;
        int32_t pivot = idx[len / 2];
        compare_with(idx, len, pivot, cmp, r, &less, &greater);
        if (std::max(less, greater) > 5 * std::min(less, greater)) {
            // One retry with a random pivot bounds the damage of a bad middle one.
            pivot = idx[next_random() % static_cast<uint32_t>(len)];
            compare_with(idx, len, pivot, cmp, r, &less, &greater);
        }
        long equal = len - less - greater;
        // Each element goes to the next place of its group (less, equal,
        // greater), chosen by its comparison result without a branch.
        int32_t *cursor[3] = {s.moved, s.moved + less, s.moved + less + equal};
        for (long i = 0; i < len; i++) *cursor[r[i] + 1]++ = idx[i];
        std::memcpy(idx, s.moved, static_cast<size_t>(len) * sizeof(int32_t));

        long hstart = start + less + equal;
        const int32_t *le = pe, *hb = pb;
        if (!complete) {
            le = std::lower_bound(pb, pe, static_cast<int32_t>(start + less));
            hb = std::lower_bound(le, pe, static_cast<int32_t>(hstart));
        }
        bool do_less = less > 1 && (complete || pb != le);
        bool do_greater = greater > 1 && (complete || hb != pe);
        if (less <= greater) {
            if (do_less) order_range(order, start, less, pb, le, complete, cmp, s);
            if (!do_greater) return;
            start = hstart;
            len = greater;
            pb = hb;
        } else {
            if (do_greater) order_range(order, hstart, greater, hb, pe, complete, cmp, s);
            if (!do_less) return;
            len = less;
            pe = le;
        }
    }
}

// A scratch array freed on every way out (an error unwinds through it).
template <typename T>
struct heap_array {
    T *data;
    evaluator_record *ev;
    // Uncleared when the caller writes every element before reading one.
    heap_array(long n, evaluator_record *e, bool cleared = true)
        : data(static_cast<T *>(cleared ? S_ok_calloc(static_cast<size_t>(n), sizeof(T), e)
                                        : S_ok_malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(T), e))),
          ev(e) {}
    ~heap_array() { S_ok_free(data, ev); }
    heap_array(const heap_array &) = delete;
    heap_array &operator=(const heap_array &) = delete;
    T &operator[](long i) { return data[i]; }
};

template <typename Cmp>
void order_with(const Cmp &cmp, long n, const int32_t *positions, long npositions, int32_t *order,
                evaluator_record *ev) {
    for (long i = 0; i < n; i++) order[i] = static_cast<int32_t>(i);
    if (n < 2) return;
    heap_array<int16_t> results(n, ev);
    heap_array<int32_t> moved(n, ev);
    scratch s{results.data, moved.data};
    bool complete = npositions < 0;
    const int32_t *pb = complete ? nullptr : positions;
    const int32_t *pe = complete ? nullptr : positions + npositions;
    order_range(order, 0, n, pb, pe, complete, cmp, s);
}

// Moves the NaNs of a block to its end (in order) and returns how many
// others there are, so that the sorts see a strict weak ordering.
template <typename T>
long nans_last(T *v, long n) {
    long k = 0;
    for (long i = 0; i < n; i++)
        if (!std::isnan(v[i])) std::swap(v[k++], v[i]);
    // The swap loop keeps the non-NaN values in order but rotates the NaNs;
    // their order carries no meaning for values.
    return k;
}

// ---- complete orderings of numbers: (key, index) pairs ------------------------
//
// Each value becomes an unsigned key whose order is the numeric order, paired
// with its index; a least-significant-digit radix sort of the pairs is stable,
// so equal keys keep the order of the data, and it never compares values.

struct keyed {
    uint64_t key;
    int32_t index;
};

constexpr int RADIX_BITS = 11;
constexpr uint32_t RADIX_SIZE = 1u << RADIX_BITS;

// Sorts pairs[0, n) by key bits [0, key_bits); the result is left in pairs.
// Only the stretch of bits where some keys differ is sorted on: the bits
// outside it are the same in every key.
void radix_pairs(keyed *pairs, long n, int key_bits, evaluator_record *ev) {
    if (n < 2) return;
    uint64_t varying = 0;
    for (long i = 1; i < n; i++) varying |= pairs[i].key ^ pairs[0].key;
    if (key_bits < 64) varying &= (uint64_t{1} << key_bits) - 1;
    if (varying == 0) return;
    const int low = std::countr_zero(varying);
    const int width = 64 - std::countl_zero(varying) - low;
    const int passes = (width + RADIX_BITS - 1) / RADIX_BITS;
    auto digit = [low](const keyed &e, int d) {
        return static_cast<uint32_t>((e.key >> (low + d * RADIX_BITS)) & (RADIX_SIZE - 1));
    };
    heap_array<uint32_t> counts(static_cast<long>(passes) * RADIX_SIZE, ev);
    for (long i = 0; i < n; i++)
        for (int d = 0; d < passes; d++) counts[d * RADIX_SIZE + digit(pairs[i], d)]++;
    heap_array<keyed> other(n, ev, false);
    keyed *from = pairs, *to = other.data;
    for (int d = 0; d < passes; d++) {
        uint32_t *c = counts.data + d * RADIX_SIZE;
        // A digit the same in every key leaves the order as it is.
        if (c[digit(from[0], d)] == static_cast<uint32_t>(n)) continue;
        uint32_t at = 0;
        for (uint32_t b = 0; b < RADIX_SIZE; b++) {
            uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (long i = 0; i < n; i++) {
            const keyed &e = from[i];
            to[c[digit(e, d)]++] = e;
        }
        std::swap(from, to);
    }
    if (from != pairs) std::memcpy(pairs, from, static_cast<size_t>(n) * sizeof(keyed));
}

// Integers: the word with its sign bit flipped (NA, the smallest word, comes
// first, as in int_less).
void order_ints(const int32_t *v, long n, int32_t *order, evaluator_record *ev) {
    heap_array<keyed> pairs(n, ev, false);
    for (long i = 0; i < n; i++)
        pairs[i] = keyed{static_cast<uint32_t>(v[i]) ^ 0x80000000u, static_cast<int32_t>(i)};
    radix_pairs(pairs.data, n, 32, ev);
    for (long i = 0; i < n; i++) order[i] = pairs[i].index;
}

// ---- long complete orderings of numbers: in place, high digits first ------
//
// The keys and the indices in two arrays (the indices in the result), sorted
// together in place by 8-bit digits from the highest (American flag sort),
// each bucket on its own; a bucket of few pairs, or of equal keys, is
// finished by (key, index), so equal keys keep the order of the data: the
// same ordering as the stable radix sort of the pairs, in a third of its
// memory (one key per value beside the result, where the pairs and their
// copy took four words).

constexpr long SMALL_BUCKET = 32;
constexpr long IN_PLACE_FROM = 1L << 20;  // values; fewer go the pairs' way

void insert_pairs(uint64_t *key, int32_t *index, long n) {
    for (long i = 1; i < n; i++) {
        const uint64_t k = key[i];
        const int32_t x = index[i];
        long j = i;
        for (; j > 0 && (key[j - 1] > k || (key[j - 1] == k && index[j - 1] > x)); j--) {
            key[j] = key[j - 1];
            index[j] = index[j - 1];
        }
        key[j] = k;
        index[j] = x;
    }
}

// The indices of a bucket of equal keys in increasing order: many of them
// by their digits (three passes of 11 bits), a few by comparison.
void sort_indices(int32_t *index, long n) {
    if (n < 4096) return std::sort(index, index + n);
    std::vector<int32_t> other(static_cast<size_t>(n));
    int32_t *from = index, *to = other.data();
    for (int d = 0; d < 3; d++) {
        auto digit = [d](int32_t x) { return (static_cast<uint32_t>(x) >> (d * RADIX_BITS)) & (RADIX_SIZE - 1); };
        long count[RADIX_SIZE + 1] = {};
        for (long i = 0; i < n; i++) count[digit(from[i]) + 1]++;
        for (uint32_t b = 1; b <= RADIX_SIZE; b++) count[b] += count[b - 1];
        for (long i = 0; i < n; i++) to[count[digit(from[i])]++] = from[i];
        std::swap(from, to);
    }
    if (from != index) std::memcpy(index, from, static_cast<size_t>(n) * sizeof *index);
}

// Sorts the n pairs by key bits shift + 7 down to 0, then by index.
void flag_sort(uint64_t *key, int32_t *index, long n, int shift) {
    if (n > SMALL_BUCKET) {
        long i = 1;
        while (i < n && key[i] == key[0]) i++;
        if (i == n) return sort_indices(index, n);  // equal keys: the data's order
    }
    for (;;) {
        if (n <= SMALL_BUCKET) return insert_pairs(key, index, n);
        if (shift < 0) return sort_indices(index, n);  // equal keys
        long count[256] = {};
        for (long i = 0; i < n; i++) count[(key[i] >> shift) & 255]++;
        if (count[(key[0] >> shift) & 255] == n) {  // one digit for all: the next
            shift -= 8;
            continue;
        }
        long next[256], end[256];
        for (long b = 0, at = 0; b < 256; b++) {
            next[b] = at;
            at += count[b];
            end[b] = at;
        }
        for (long b = 0; b < 256; b++)
            while (next[b] < end[b]) {
                const long i = next[b];
                const long d = static_cast<long>((key[i] >> shift) & 255);
                if (d == b) {
                    next[b]++;
                    continue;
                }
                const long j = next[d]++;
                std::swap(key[i], key[j]);
                std::swap(index[i], index[j]);
            }
        for (long b = 0, at = 0; b < 256; at += count[b], b++)
            if (count[b] > 1) flag_sort(key + at, index + at, count[b], shift - 8);
        return;
    }
}

// The key of a number: its order is the numeric order, -0 and +0 tie.  A
// negative value's bits are inverted, a positive one's sign bit set.
inline uint64_t order_key(double v) {
    double d = v + 0.0;  // -0 becomes +0
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// Singles and doubles without NaN (false, nothing done, when there is one:
// the comparison ordering decides where unordered values go).
template <typename T>
bool order_reals(const T *v, long n, int32_t *order, evaluator_record *ev) {
    for (long i = 0; i < n; i++)
        if (std::isnan(v[i])) return false;
    if (n >= IN_PLACE_FROM) {
        heap_array<uint64_t> keys(n, ev, false);
        for (long i = 0; i < n; i++) {
            keys[i] = order_key(static_cast<double>(v[i]));
            order[i] = static_cast<int32_t>(i);
        }
        flag_sort(keys.data, order, n, 56);
        return true;
    }
    heap_array<keyed> pairs(n, ev, false);
    for (long i = 0; i < n; i++) pairs[i] = keyed{order_key(static_cast<double>(v[i])), static_cast<int32_t>(i)};
    radix_pairs(pairs.data, n, 64, ev);
    for (long i = 0; i < n; i++) order[i] = pairs[i].index;
    return true;
}

}  // namespace

bool order_values(const void *values, long mode, long n, const int32_t *positions,
                  long npositions, int32_t *order, evaluator_record *ev) {
    bool complete = npositions < 0;
    if (complete && n > 1 && n <= INT32_MAX) {
        if (mode == S_MODE_LGL || mode == S_MODE_INT) {
            order_ints(static_cast<const int32_t *>(values), n, order, ev);
            return true;
        }
        if (mode == S_MODE_DOUBLE &&
            order_reals(static_cast<const double *>(values), n, order, ev))
            return true;
        if (mode == S_MODE_REAL && order_reals(static_cast<const float *>(values), n, order, ev))
            return true;
    }
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        order_with(int_less{static_cast<const int32_t *>(values)}, n, positions, npositions,
                   order, ev);
        return true;
    case S_MODE_REAL:
        order_with(single_cmp{static_cast<const float *>(values)}, n, positions, npositions,
                   order, ev);
        return true;
    case S_MODE_DOUBLE:
        order_with(double_cmp{static_cast<const double *>(values)}, n, positions, npositions,
                   order, ev);
        return true;
    case S_MODE_CHAR:
        order_with(string_cmp{static_cast<char *const *>(values)}, n, positions, npositions,
                   order, ev);
        return true;
    case S_MODE_COMPLEX:
        order_with(complex_cmp{static_cast<const s_complex *>(values)}, n, positions,
                   npositions, order, ev);
        return true;
    default: return false;
    }
}

extern "C" {

S_EXPORT int cmpx_cmp(const void *a, const void *b) {
    const s_complex *x = static_cast<const s_complex *>(a), *y = static_cast<const s_complex *>(b);
    int c = compare_real(x->re, y->re);
    return c ? c : compare_real(x->im, y->im);
}

}  // extern "C"

namespace {

// Sorts v[0..n) (no NaN among them) by quicksort steps while a range is
// long, each partition (linear work) followed by the interrupt test, and
// std::sort for the short ranges; a range that keeps partitioning badly
// goes to std::sort whole.
template <typename T>
void sort_with_checks(T *v, long n) {
    constexpr long SHORT = 1L << 16;
    struct range {
        T *lo;
        long n;
        int depth;  // bad partitions allowed
    };
    std::vector<range> todo{{v, n, 2 * static_cast<int>(std::bit_width(static_cast<unsigned long>(n)))}};
    while (!todo.empty()) {
        range r = todo.back();
        todo.pop_back();
        while (r.n > SHORT && r.depth > 0) {
            check_signals(S_evaluator);
            T a = r.lo[0], b = r.lo[r.n / 2], c = r.lo[r.n - 1];
            T pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
            T *less_end = std::partition(r.lo, r.lo + r.n, [pivot](T x) { return x < pivot; });
            T *equal_end = std::partition(less_end, r.lo + r.n, [pivot](T x) { return !(pivot < x); });
            long left = less_end - r.lo, right = r.lo + r.n - equal_end;
            r.depth--;
            // The shorter side waits; the longer goes on here.
            if (left < right) {
                todo.push_back({r.lo, left, r.depth});
                r = {equal_end, right, r.depth};
            } else {
                todo.push_back({equal_end, right, r.depth});
                r = {r.lo, left, r.depth};
            }
        }
        if (r.n > SHORT) check_signals(S_evaluator);
        std::sort(r.lo, r.lo + r.n);
    }
}

}  // namespace

extern "C" {

S_EXPORT void sorti(int32_t *values, int32_t *n) {
    if (*n > 1) sort_with_checks(values, *n);
}

// Single values by their keys alone: three passes of 11 bits over the
// 32-bit word with the order of the numbers (-0 before +0, which sort
// equal anyway); faster than comparisons once there are many values.
static void radix_floats(float *v, long n) {
    std::vector<uint32_t> keys(static_cast<size_t>(n)), other(static_cast<size_t>(n));
    std::vector<uint32_t> counts(3 * RADIX_SIZE, 0);
    for (long i = 0; i < n; i++) {
        uint32_t bits;
        std::memcpy(&bits, &v[i], sizeof bits);
        bits = (bits >> 31) ? ~bits : bits | (uint32_t{1} << 31);
        keys[static_cast<size_t>(i)] = bits;
        for (int d = 0; d < 3; d++) counts[d * RADIX_SIZE + ((bits >> (d * RADIX_BITS)) & (RADIX_SIZE - 1))]++;
    }
    uint32_t *from = keys.data(), *to = other.data();
    for (int d = 0; d < 3; d++) {
        check_signals(S_evaluator);  // a pass is linear in n
        uint32_t *c = counts.data() + d * RADIX_SIZE;
        if (c[(from[0] >> (d * RADIX_BITS)) & (RADIX_SIZE - 1)] == static_cast<uint32_t>(n)) continue;
        uint32_t at = 0;
        for (uint32_t b = 0; b < RADIX_SIZE; b++) {
            const uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (long i = 0; i < n; i++) to[c[(from[i] >> (d * RADIX_BITS)) & (RADIX_SIZE - 1)]++] = from[i];
        std::swap(from, to);
    }
    for (long i = 0; i < n; i++) {
        uint32_t bits = from[i];
        bits = (bits >> 31) ? bits & ~(uint32_t{1} << 31) : ~bits;
        std::memcpy(&v[i], &bits, sizeof bits);
    }
}

S_EXPORT void osort(float *values, int32_t *n) {
    if (*n < 2) return;
    long k = nans_last(values, *n);
    if (k >= 1024)
        radix_floats(values, k);
    else
        std::sort(values, values + k);
}

S_EXPORT void sortr8(double *values, int32_t *n) {
    if (*n < 2) return;
    long k = nans_last(values, *n);
    sort_with_checks(values, k);
}

S_EXPORT s_object *S_sort_list(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length < 2) s_error(ev, "Not enough arguments to .Internal");
    s_object *x = coevec(args->value.tree[0], S_MODE_ANY, 1, 63, ev);
    if (s_check_on(ev)) no_nas_allowed(x, ev);
    long n = x->length;
    s_object *result = alcvec_u(S_MODE_INT, n, ev);
    if (n == 0) return result;

    s_object *p = coevec(args->value.tree[1], S_MODE_INT, 1, 63, ev);
    no_nas_allowed(p, ev);
    long np = p->length;
    int32_t *positions =
        np > 0 ? static_cast<int32_t *>(S_alloc(np, sizeof(int32_t), ev)) : nullptr;
    for (long k = 0; k < np; k++) {
        int32_t v = p->value.Long[k];
        if (v < 1 || v > n || (k > 0 && v <= p->value.Long[k - 1]))
            s_error(ev,
                    "second argument must be a vector of valid ascending indices into the "
                    "first argument");
        positions[k] = v - 1;
    }
    if (!order_values(x->value.Ptr, x->mode, n, positions, np > 0 ? np : -1,
                      result->value.Long, ev))
        s_error_call(call, ev, "ordering not defined for mode \"%s\"", token_name(x->mode, ev));
    for (long i = 0; i < n; i++) result->value.Long[i] += 1;
    return result;
}

S_EXPORT s_object *S_sort_psl(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length < 1) s_error(ev, "Not enough arguments to .Internal");
    s_object *x = args->value.tree[0];
    if (x->mode == S_MODE_STRUCTURE) {
        s_object *data = xact_comp(x, ".Data", ev);
        if (!data) s_error_call(x, ev, "Invalid structure: no data");
        x = data;
    }
    if (s_check_on(ev)) no_nas_allowed(x, ev);
    if (x->length < 2) return x;
    int32_t n = x->length;
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE: break;
    default:
        s_error_call(call, ev, "Internal error : cannot sort data of mode %s",
                     token_name(x->mode, ev));
    }
    if (x->frame) x = copy_data(x, nullptr, ev);
    switch (x->mode) {
    case S_MODE_REAL: osort(x->value.Float, &n); break;
    case S_MODE_DOUBLE: sortr8(x->value.Double, &n); break;
    default: sorti(x->value.Long, &n); break;
    }
    return x;
}

}  // extern "C"
