// Allocators of old-S command routines: vectors of each data mode,
// structures with given or empty components, matrices (Dim and Data) and
// time series (Tsp and Data).  Every block comes from the storage stack.
#include <cmath>
#include <cstring>

#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"

namespace {

// Builds old-S objects on the storage stack and returns the item index of their top entry. The
// routines with C linkage check the mode or the data flag and hand on to a few shared builders. A
// vector is a 4-word entry that designates its values; a matrix, time series or structure is one
// zeroed block with a reference entry, the directory header at word 4 and the entry slots from
// word 12. Entries put into a block are copied, while the values they designate stay shared.
// Addresses are looked up after an allocation and none is kept across another one.
constexpr int32_t INTEGER_ITEMS = 2;

// The callers rely on the zero fill: a name, length or slot they leave unset reads as 0.
int32_t zeroed(int32_t n) {
    int32_t k = jstkgt_(&n, &INTEGER_ITEMS);
    const int32_t zero = 0;
    ifill_(&zero, item_address(k), &n);
    return k;
}

int32_t value_of(int32_t e) { return item_address(e)[3]; }

// A vector of n values of the mode; with x, its n words are copied.
int32_t vector_of(int32_t mode, int32_t n, const void *x) {
    int32_t e = getvec_(&mode, &n);
    // One 4-byte word is copied per value; for character data these are string indices, so the
    // strings themselves stay shared. Without x the values stay as getvec_ left them.
    if (x && n > 0) std::memcpy(item_address(value_of(e)), x, 4 * static_cast<size_t>(n));
    return e;
}

int32_t matrix_block(int32_t mode, int32_t nrow, int32_t ncol, const void *x) {
    const int32_t extents[2] = {nrow, ncol};
    // The extents are checked before any block is allocated. Extents 3 and 4 give n = 12, so Dim
    // holds 3, 4 and Data has 12 values.
    int32_t n = old_s_extent_product(extents, 2);
    int32_t dims = zeroed(2);
    std::memcpy(item_address(dims), extents, sizeof extents);
    return old_s_two_part_block(21, "Dim", OLD_S_INTEGER, 2, dims, vector_of(mode, n, x));
}

int32_t time_series(int32_t mode, float start, float end, float frequency, const void *x) {
    // Adding 1.5 before truncation counts both end points and rounds to the nearest whole period.
    // From 1 to 12 at frequency 1 the sum is 12.5, so 12 values; a product that comes out slightly
    // below 11 still gives 12.
    long double count = (static_cast<long double>(end) - start) * frequency + 1.5L;
    // Written as a negated range test so that a NaN from the arguments is refused too. A sum from
    // 0 up to 1 passes and gives a series of length 0.
    if (!(count >= 0 && count < 2147483648.0L)) rtl_abort("Error: invalid time series length");
    int32_t n = static_cast<int32_t>(count);
    int32_t tsp = zeroed(3);
    float *t = reinterpret_cast<float *>(item_address(tsp));
    t[0] = start; t[1] = end; t[2] = frequency;
    return old_s_two_part_block(20, "Tsp", OLD_S_REAL, 3, tsp, vector_of(mode, n, x));
}

// A structure block of the given count, capacity and code with entries
// copied into the first slots.
int32_t structure(int32_t name, int32_t count, int32_t capacity, int32_t code, const int32_t *entries,
                  int32_t nentries) {
    // 4 words of reference entry, 8 of directory header and 4 for each slot: capacity 5 takes 32
    // words.
    int32_t b = zeroed(12 + 4 * capacity);
    int32_t *w = item_address(b);
    w[1] = OLD_S_REFERENCE;
    w[3] = b + 4;
    w[4 + DIR_MODE] = OLD_S_DIRECTORY;
    // The caller must keep count within capacity, as nothing here compares them; slots beyond
    // count are spare room for later components.
    w[4 + DIR_COUNT] = count;
    w[4 + DIR_NAME] = name;
    w[4 + DIR_CODE] = code;
    w[4 + DIR_CAPACITY] = capacity;
    // The whole 16-byte entry is copied, its name included, so a later change to the caller's
    // entry does not reach the structure, but a change to the shared values does.
    for (int32_t i = 0; i < nentries; i++) std::memcpy(w + 12 + 4 * i, item_address(entries[i]), 16);
    return b;
}

}  // namespace

// Each extent must be at least 1 and the product must fit a 32-bit count.
int32_t old_s_extent_product(const int32_t *extents, long count) {
    // The product is tested after each factor, so it is at most INT32_MAX before the next
    // multiplication and cannot overflow 64 bits. Extents 65536 and 32768 give 2147483648, one too
    // many, and abort.
    long long product = 1;
    for (long i = 0; i < count; i++) {
        if (extents[i] < 1) rtl_abort("Error: zero or neg. array extent");
        product *= extents[i];
        if (product > INT32_MAX) rtl_abort("Error: array too large for old-S function");
    }
    return static_cast<int32_t>(product);
}

// The 20-word block of a matrix or time series: reference entry, directory
// of two components, the first (name, mode, length, value) given, the second
// "Data" designating the values of the vector entry data.
int32_t old_s_two_part_block(int32_t code, const char *first, int32_t first_mode, int32_t first_length,
                       int32_t first_value, int32_t data) {
    int32_t first_name = store_string(first, static_cast<long>(std::strlen(first)));
    int32_t data_name = store_string("Data", 4);
    int32_t b = zeroed(20);
    int32_t *w = item_address(b);
    // Looked up after both strings and the block have been allocated, like w.
    const int32_t *d = item_address(data);
    w[1] = OLD_S_REFERENCE;
    w[3] = b + 4;
    w[4 + DIR_MODE] = OLD_S_DIRECTORY;
    w[4 + DIR_COUNT] = 2;
    w[4 + DIR_CODE] = code;
    w[4 + DIR_CAPACITY] = 2;
    w[12] = first_name; w[13] = first_mode; w[14] = first_length; w[15] = first_value;
    // The name of the vector entry is replaced by "Data"; mode, length and value index are taken
    // over, so the block and the entry data share the same values.
    w[16] = data_name; w[17] = d[1]; w[18] = d[2]; w[19] = d[3];
    return b;
}

extern "C" {

int32_t alcvesr_(const int32_t *mode, const int32_t *n, const float *x, const int32_t *usedat) {
    if (*mode != OLD_S_REAL) rtl_abort("Error: Internal error: bad mode in alcves r");
    return vector_of(*mode, *n, *usedat ? x : nullptr);
}

int32_t alcvesi_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat) {
    if (*mode != OLD_S_INTEGER) rtl_abort("Error: Internal error: bad mode in alcves i");
    return vector_of(*mode, *n, *usedat ? x : nullptr);
}

int32_t alcvesl_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat) {
    if (*mode != OLD_S_LOGICAL) rtl_abort("Error: Internal error: bad mode in alcves l");
    return vector_of(*mode, *n, *usedat ? x : nullptr);
}

int32_t alcvesc_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat) {
    if (*mode != OLD_S_CHARACTER) rtl_abort("Error: Internal error: bad mode in alcves c");
    // Given values are string indices already, so they are copied as words like those of the other
    // modes.
    if (*usedat) return vector_of(*mode, *n, x);
    int32_t e = vector_of(*mode, *n, nullptr);
    // The string is stored once and its index goes into each of the n values, which therefore
    // share it.
    int32_t empty = store_string("", 0);
    int32_t *v = item_address(value_of(e));
    for (int32_t j = 0; j < *n; j++) v[j] = empty;
    return e;
}

int32_t alcvesn_(const int32_t *mode, const int32_t *n, const void *, const int32_t *usedat) {
    if (*usedat) rtl_abort("Error: Internal error: usedat!=0 in alcvesn");
    return getvec_(mode, n);
}

// Here from holds the item index of the first value, not an address as x does in the alcves
// routines. copys_ relies on this to duplicate values inside the index memory.
int32_t alcvep_(const int32_t *mode, const int32_t *n, const int32_t *from) {
    int32_t e = getvec_(mode, n);
    int32_t to = value_of(e);
    // Character values are character indices, one item each: copied as
    // items (the strings are shared), not as characters.
    const int32_t items_mode = *mode == OLD_S_CHARACTER ? OLD_S_INTEGER : *mode;
    pcopy_(from, &to, n, &items_mode);
    return e;
}

int32_t alcmasr_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const float *x,
                 const int32_t *usedat) {
    if (*mode != OLD_S_REAL) rtl_abort("Error: Internal error: bad mode in alcmas r");
    return matrix_block(*mode, *nrow, *ncol, *usedat ? x : nullptr);
}

int32_t alcmasi_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const int32_t *x,
                 const int32_t *usedat) {
    if (*mode != OLD_S_INTEGER) rtl_abort("Error: Internal error: bad mode in alcmas i");
    return matrix_block(*mode, *nrow, *ncol, *usedat ? x : nullptr);
}

int32_t alcmasn_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const void *,
                 const int32_t *usedat) {
    if (*usedat) rtl_abort("Error: Internal error: usedat!=0 in alcmasn");
    return matrix_block(*mode, *nrow, *ncol, nullptr);
}

int32_t alctssr_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                 const float *x, const int32_t *usedat) {
    if (*mode != OLD_S_REAL) rtl_abort("Error: Internal error: bad mode in alctss r");
    return time_series(*mode, *start, *end, *frequency, *usedat ? x : nullptr);
}

int32_t alctssn_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                 const void *, const int32_t *usedat) {
    if (*usedat) rtl_abort("Error: Internal error: usedat!=0 in alctssn");
    return time_series(*mode, *start, *end, *frequency, nullptr);
}

int32_t alcstr_(const int32_t *name, const int32_t *entry) { return structure(*name, 1, 5, 0, entry, 1); }
int32_t alcfun_(const int32_t *name, const int32_t *entry) { return structure(*name, 1, 5, 10, entry, 1); }
int32_t alcser_(const int32_t *name, const int32_t *entry) { return structure(*name, 1, 5, 170, entry, 1); }
// With room for a single entry, adding a component through yenter_ moves the directory to a larger
// one, whereas the capacity of 5 above leaves four spare slots.
int32_t alcfn1_(const int32_t *name, const int32_t *entry) { return structure(*name, 1, 1, 10, entry, 1); }

int32_t alcfn2_(const int32_t *name, const int32_t *entry1, const int32_t *entry2) {
    const int32_t entries[2] = {*entry1, *entry2};
    return structure(*name, 2, 2, 10, entries, 2);
}

int32_t alchisn_(const int32_t *, const int32_t *n, const int32_t *x, const int32_t *) {
    bool given = *n != not_given_marker;
    // Without n the structure starts empty with room for 5 components; with n it is exactly full,
    // so n = 3 gives count 3 and capacity 3.
    int32_t count = given ? *n : 0, capacity = given ? *n : 5;
    if (count < 0) rtl_abort("Error: bad data for structure");
    int32_t b = structure(0, count, capacity, 0, nullptr, 0);
    // Without data the slots stay zeroed, yet count still reports n components.
    if (*x == not_given_marker || count == 0) return b;
    if (item_address(*x)[1] != OLD_S_REFERENCE && count != 1) rtl_abort("Error: bad data for structure");
    std::memcpy(item_address(b + 12), item_address(*x), 16 * static_cast<size_t>(count));
    return b;
}

}  // extern "C"
