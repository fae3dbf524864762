// Coercion of old-S arguments to the mode and shape a command needs: the
// vector an argument stands for converted in place between logical, integer
// and real, missing values refused unless allowed, a bare vector made a
// structure, a matrix with a default Dim or a time series with a default
// Tsp; and the vector utilities beside them (numeric mode, removal of
// missing values, sorting with the order).
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/sorting.h"
#include "ffi/string_utils_f.h"

namespace {

// Inserts the vector entry v, named name, as component 1 of the structure
// that x refers to; first gets component 1 and data the Data found again.
void old_s_insert_first(int32_t *x, int32_t v, const char *name, int32_t *data, int32_t *first);

int32_t *items(int32_t k) { return item_address(k); }

const char *mode_text(int32_t mode) {
    switch (mode) {
    case 1: return "logical";
    case 2: return "integer";
    case 3: return "real";
    case 4: return "double";
    case 5: return "character";
    case 8: return "structure";
    default: return "unknown";
    }
}

// Accepted by coevesex_ as a request to keep the present mode, so that missing values alone are
// checked.
constexpr int32_t ANY_MODE = 11;

// Real to integer, truncated toward zero; outside the 32-bit range (and a
// NaN) the NA word.
int32_t real_to_integer(float v) {
    // The negated test sends a NaN this way too; converting such values directly would be
    // undefined. -2.7 becomes -2, and 3e9 becomes NA.
    if (!(v > -2147483649.0f && v < 2147483648.0f)) return static_cast<int32_t>(na_pattern);
    return static_cast<int32_t>(v);
}

}  // namespace

// The directory of the structure that x stands for, with a bare vector at x
// first wrapped into a one-component structure named Data.
int32_t old_s_structure_of(int32_t *x) {
    int32_t e = deref_(x);
    int32_t s = items(e)[1] == OLD_S_REFERENCE ? items(e)[3] : e;
    if (items(s)[DIR_MODE] == OLD_S_DIRECTORY) return s;
    // A reference that gets this far leads to a single vector and needs no wrapping; its first
    // component is just named Data below.
    if (items(*x)[1] != OLD_S_REFERENCE) {
        const int32_t zero = 0;
        int32_t r = alcstr_(&zero, x);
        // The three words after the name are overwritten, so the entry at x turns into the
        // reference in place: it keeps its name, and whatever holds this index now sees the
        // structure.
        std::memcpy(items(*x) + 1, items(r) + 1, 12);
    }
    s = items(*x)[3];
    items(s + 8)[0] = store_string("Data", 4);
    return s;
}

namespace {

void old_s_insert_first(int32_t *x, int32_t v, const char *name, int32_t *data, int32_t *first) {
    const int32_t one = 1;
    items(v)[0] = store_string(name, static_cast<long>(std::strlen(name)));
    yenter_(x, &one, &v);
    // Read again because yenter_ may have moved the directory. Data is also looked up afresh,
    // since the insertion shifted it by one slot.
    int32_t top = items(*x)[3];
    *first = gtenty_(&top, &one);
    *data = dirfnd_(&top, "Data");
}

}  // namespace

void old_s_insert_dim(int32_t *x, const int32_t *extents, int32_t n, int32_t *data, int32_t *dim) {
    const int32_t integer = 2, yes = 1;
    old_s_insert_first(x, alcvesi_(&integer, &n, extents, &yes), "Dim", data, dim);
    // The same code that alcmasr_ and the other matrix allocators give their blocks.
    items(items(*x)[3])[DIR_CODE] = 21;
}

extern "C" {

int32_t gtmode_(const int32_t *mode) {
    const char *t = mode_text(*mode);
    return store_string(t, static_cast<long>(std::strlen(t)));
}

// Converts the entry that x stands for in place and returns its index in y; the caller's values
// are overwritten, so a command that needs the original must copy it first.
void coevesex_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok, const int32_t *name) {
    int32_t e = deref_(x);
    // A structure that deref_ cannot reduce to one entry is represented by its Data component;
    // without one, e is 0 and the call aborts.
    if (items(e)[1] == OLD_S_REFERENCE) e = dirfnd_(&items(e)[3], "Data");
    *y = e;
    if (e == 0 || items(e)[1] == OLD_S_NULL) rtl_abort("Error: Non-numeric vector");
    int32_t *w = items(e);
    if (w[1] > 5) rtl_abort("Error: Invalid vector mode");
    bool na_ok = *naok & 1;
    if (*mode == ANY_MODE && na_ok) return;
    int32_t present = w[1];
    // The tens digit is the present mode and the units digit the wanted one: real to integer is
    // 32, and 0 means no conversion. Character to real would be 53, which is not among the cases
    // and aborts.
    int32_t code = present == *mode || *mode == ANY_MODE ? 0 : *mode + 10 * present;
    if (*mode != ANY_MODE) w[1] = *mode;
    switch (code) {
    case 0: case 12: case 13: case 21: case 23: case 31: case 32: break;
    default: {
        std::string line = std::string("Cannot change ") + mode_text(present) + " to " + mode_text(*mode);
        rtl_abort(line.c_str());
    }
    }
    int32_t *v = items(w[3]);
    auto *f = reinterpret_cast<float *>(v);
    // Runs even when no conversion is needed, because missing values must still be found and
    // refused.
    for (int32_t i = 0; i < w[2]; i++) {
        if (static_cast<uint32_t>(v[i]) == na_pattern) {
            if (!na_ok) {
                if (*name == 0) rtl_abort("Error: Missing values not allowed");
                std::string line = std::string("Error: Missing values not allowed in ") + char_address(*name);
                rtl_abort(line.c_str());
            }
            // The missing value is written anew in the wanted mode instead of going through the
            // conversion, which would turn it into an ordinary number.
            if (*mode >= 1 && *mode <= 3) setna2_(v + i, mode);
            continue;
        }
        switch (code) {
        // True may be stored as -1, as the conversions to logical below do, so the low bit
        // decides: -1 becomes 1.
        case 12: v[i] &= 1; break;
        case 13: f[i] = (v[i] & 1) ? 1.0f : 0.0f; break;
        case 21: v[i] = v[i] != 0 ? -1 : 0; break;
        // A float holds integers exactly up to 16777216; larger ones may be rounded, so 16777217
        // becomes 16777216.
        case 23: f[i] = static_cast<float>(v[i]); break;
        case 31: v[i] = f[i] != 0.0f ? -1 : 0; break;
        case 32: v[i] = real_to_integer(f[i]); break;
        default: break;
        }
    }
}

void ssrclangcoeves_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok) {
    const int32_t none = 0;
    coevesex_(x, y, mode, naok, &none);
}

void ssrclangcoevec_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok) {
    int32_t found = 0;
    ssrclangcoeves_(x, &found, mode, naok);
    // Mode, length and value index replace those at x while its name stays, so a structure becomes
    // its plain data vector. memmove is needed because found may be x itself.
    std::memmove(items(*x) + 1, items(found) + 1, 12);
    *y = *x;
}

// Unlike old_s_structure_of, this leaves the bare entry as it was and points x to a new 16-word
// block: reference entry, header and one slot.
void coehis_(int32_t *x, int32_t *y) {
    if (items(*x)[1] != OLD_S_REFERENCE) {
        const int32_t size = 16, integer = 2, zero = 0;
        int32_t b = jstkgt_(&size, &integer);
        ifill_(&zero, items(b), &size);
        int32_t *w = items(b);
        w[1] = OLD_S_REFERENCE;
        w[3] = b + 4;
        w[4 + DIR_MODE] = OLD_S_DIRECTORY;
        w[4 + DIR_COUNT] = 1;
        w[4 + DIR_CAPACITY] = 1;
        std::memcpy(w + 12, items(*x), 16);
        w[12] = store_string("Data", 4);
        *x = b;
    }
    *y = *x;
}

void coetss_(int32_t *x, int32_t *data, int32_t *tsp, const int32_t *mode, const int32_t *naok) {
    int32_t s = old_s_structure_of(x);
    *data = dirfnd_(&s, "Data");
    if (*data == 0) rtl_abort("Error: invalid time series");
    ssrclangcoeves_(data, data, mode, naok);
    *tsp = dirfnd_(&s, "Tsp");
    if (*tsp != 0) return;
    // The default runs from 1 to the length at frequency 1: 20 values give 1, 20, 1, which
    // time_series would count as 20 again.
    const float values[3] = {1.0f, static_cast<float>(items(*data)[2]), 1.0f};
    const int32_t real = 3, three = 3, yes = 1;
    old_s_insert_first(x, alcvesr_(&real, &three, values, &yes), "Tsp", data, tsp);
}

int32_t numode_(const int32_t *x) {
    if (items(*x)[1] != OLD_S_REFERENCE) return items(*x)[1];
    int32_t e = deref_(x);
    if (items(e)[1] != OLD_S_REFERENCE) return items(e)[1];
    int32_t data = dirfnd_(&items(e)[3], "Data");
    // A structure without Data has no single mode, so the reference mode itself is returned.
    return data ? items(data)[1] : OLD_S_REFERENCE;
}

void naout_(const int32_t *x) {
    int32_t *w = items(*x);
    if (w[2] < 1) {
        w[2] = 0;
        return;
    }
    // Character values are character indices, one item each: moved as items.
    const int32_t one = 1, mode = w[1] == OLD_S_CHARACTER ? OLD_S_INTEGER : w[1];
    // kept never exceeds i, so moving values down in place cannot overwrite one still to be read.
    // The values 4, NA, 7 become 4, 7 with length 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < w[2]; i++) {
        if (static_cast<uint32_t>(items(w[3])[i]) == na_pattern) continue;
        const int32_t from = w[3] + i, to = w[3] + kept;
        pcopy_(&from, &to, &one, &mode);
        ++kept;
    }
    w[2] = kept;
}

void sortlv_(const int32_t *x, int32_t *order) {
    const int32_t *w = items(*x);
    int32_t n = w[2];
    // The order starts as 1 to n and is handed to the sort with the values; order must have room
    // for n items. For a mode without a sort it stays 1 to n and the values are not touched.
    for (int32_t i = 0; i < n; i++) order[i] = i + 1;
    switch (w[1]) {
    case OLD_S_REAL: sortp_(reinterpret_cast<float *>(items(w[3])), &n, order); break;
    case OLD_S_INTEGER: sortpi_(items(w[3]), &n, order); break;
    case OLD_S_CHARACTER: sortpf_(items(w[3]), &n, order, chcomp_); break;
    default: break;
    }
}

void coemas_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok) {
    int32_t s = old_s_structure_of(x);
    *data = dirfnd_(&s, "Data");
    if (*data == 0) rtl_abort("Error: Cannot create matrix from non-numeric structure");
    ssrclangcoeves_(data, data, mode, naok);
    *dim = dirfnd_(&s, "Dim");
    int32_t rows = items(*data)[2];
    if (*dim == 0) {
        // Data without Dim becomes a one-column matrix: 7 values give extents 7 and 1.
        const int32_t extents[2] = {rows, 1};
        old_s_insert_dim(x, extents, 2, data, dim);
        return;
    }
    int32_t length = items(*dim)[2];
    if (length > 2) rtl_abort("Error: Cannot coerce multi-way array to matrix");
    if (length < 2) {
        const int32_t two = 2, integer = 2;
        // A Dim with fewer than two extents is pointed to new values, the data length and 1,
        // rather than written over, because its old block may be too short for two. A Dim of
        // length 2 is kept as it is.
        int32_t k = jstkgt_(&two, &integer);
        items(k)[0] = rows;
        items(k)[1] = 1;
        items(*dim)[2] = 2;
        items(*dim)[3] = k;
    }
}

}  // extern "C"
