// Old-S entries and directories: vectors with their values after the entry,
// directories with an 8-word header, reference entries to new directories,
// and the copies of values with missing values translated.
#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"

namespace {

// Builds old-S objects on the storage stack and passes them around as item indices, which
// item_address turns into pointers. Each allocation goes through zeroed_items, so words left unset
// read 0. An entry is four words: mode in word 1, length in word 2, and in word 3 the index of its
// values or directory. alcveq_ combines allocation by getvec_ with the translating copy of qcopy_.
constexpr int32_t INTEGER_ITEMS = 2;

// n items of integer mode on the storage stack, all 0; n is checked for
// the 32-bit range first.
int32_t zeroed_items(long long n) {
    if (n < 1 || n > INT32_MAX) rtl_abort("Error: old-S object too large or of negative size");
    int32_t count = static_cast<int32_t>(n);
    int32_t k = jstkgt_(&count, &INTEGER_ITEMS);
    const int32_t zero = 0;
    ifill_(&zero, item_address(k), &count);
    return k;
}

}  // namespace

extern "C" {

int32_t *old_s_items() { return item_address(0); }

int32_t getvec_(const int32_t *mode, const int32_t *n) {
    switch (*mode) {
    case OLD_S_NULL: case OLD_S_LOGICAL: case OLD_S_INTEGER: case OLD_S_REAL: case OLD_S_CHARACTER: break;
    default: rtl_abort("Error: getvec: unrecognized mode in old-S function");
    }
    if (*n < 0) rtl_abort("Error: getvec: negative length in old-S function");
    // The sum is formed in 64 bits, so a length near INT32_MAX reaches the range check instead of
    // wrapping. Length 0 gives the four entry words alone.
    int32_t e = zeroed_items(static_cast<long long>(*n) + 4);
    int32_t *w = item_address(e);
    w[1] = *mode;
    w[2] = *n;
    w[3] = e + 4;
    return e;
}

void mkvec_(const int32_t *mode, const int32_t *n, int32_t *entry, int32_t *value) {
    int32_t e = getvec_(mode, n);
    *entry = e;
    *value = item_address(e)[3];
}

int32_t alcdir_(const int32_t *n, const int32_t *name, const int32_t *code) {
    if (*n < 0) rtl_abort("Error: alcdir: negative number of entries");
    int32_t d = zeroed_items(8 + 4LL * *n);
    int32_t *w = item_address(d);
    w[DIR_MODE] = OLD_S_DIRECTORY;
    w[DIR_COUNT] = *n;
    w[DIR_CAPACITY] = *n;
    w[DIR_NAME] = *name;
    w[DIR_CODE] = *code;
    return d;
}

int32_t alcstx_(const int32_t *n, const int32_t *name) {
    int32_t e = zeroed_items(4);
    const int32_t code = 0;
    int32_t d = alcdir_(n, name, &code);
    int32_t *w = item_address(e);
    w[1] = OLD_S_REFERENCE;
    w[3] = d;
    return e;
}

// i counts from 1: entry 1 starts at directory + 8, just past the header, and entry n ends at
// directory + 4n + 7, the last word alcdir_ allocated. The caller must keep i within 1..n.
int32_t gtenty_(const int32_t *directory, const int32_t *i) { return *directory + 4 * *i + 4; }

// Only the four entry words are copied; word 3 still refers to the original values.
void putel_(const int32_t *directory, const int32_t *i, const int32_t *entry) {
    int32_t to = gtenty_(directory, i);
    const int32_t four = 4, mode = INTEGER_ITEMS;
    pcopy_(entry, &to, &four, &mode);
}

// source is the index of the first value, not of an entry.
int32_t alcveq_(const int32_t *mode, const int32_t *n, const int32_t *source) {
    int32_t e = getvec_(mode, n);
    qcopy_(item_address(*source), item_address(item_address(e)[3]), n, mode);
    return e;
}

void qcopy_(const void *from, void *to, const int32_t *n, const int32_t *mode) {
    evaluator_record *ev = S_evaluator;
    if (*mode != OLD_S_LOGICAL && *mode != OLD_S_INTEGER && *mode != OLD_S_REAL && *mode != OLD_S_CHARACTER)
        s_error(ev, "Unrecognized mode %ld in qcopy", static_cast<long>(*mode));
    const auto *src = static_cast<const int32_t *>(from);
    auto *dst = static_cast<int32_t *>(to);
    for (int32_t j = 0; j < *n; j++) {
        dst[j] = src[j];
        if (*mode == OLD_S_CHARACTER) continue;
        int code = test_na(src + j, *mode, ev);
        // For reals, any code other than NA_CODE_NONE becomes the missing value; for logical and
        // integer items only NA does.
        if (code == NA_CODE_NA || (*mode == OLD_S_REAL && code != NA_CODE_NONE)) setna2_(dst + j, mode);
    }
}

}  // extern "C"
