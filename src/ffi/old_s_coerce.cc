// Coercion of old-S arguments to the mode and shape a command needs: the
// vector an argument stands for converted in place between logical, integer
// and real, missing values refused unless allowed, and a bare vector made a
// matrix with a default Dim.
#include <cmath>
#include <cstring>
#include <string>

#include "core/na.h"
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"

namespace {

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

constexpr int32_t ANY_MODE = 11;

// Real to integer, truncated toward zero; outside the 32-bit range (and a
// NaN) the NA word.
int32_t real_to_integer(float v) {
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
    if (items(*x)[1] != OLD_S_REFERENCE) {
        const int32_t zero = 0;
        int32_t r = alcstr_(&zero, x);
        std::memcpy(items(*x) + 1, items(r) + 1, 12);
    }
    s = items(*x)[3];
    items(s + 8)[0] = store_string("Data", 4);
    return s;
}

void old_s_insert_dim(int32_t *x, const int32_t *extents, int32_t n, int32_t *data, int32_t *dim) {
    const int32_t integer = 2, yes = 1, first = 1;
    int32_t d = alcvesi_(&integer, &n, extents, &yes);
    items(d)[0] = store_string("Dim", 3);
    yenter_(x, &first, &d);
    int32_t top = items(*x)[3];
    items(top)[DIR_CODE] = 21;
    *dim = gtenty_(&top, &first);
    *data = dirfnd_(&top, "Data");
}

extern "C" {

int32_t gtmode_(const int32_t *mode) {
    const char *t = mode_text(*mode);
    return store_string(t, static_cast<long>(std::strlen(t)));
}

void coevesex_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok, const int32_t *name) {
    int32_t e = deref_(x);
    if (items(e)[1] == OLD_S_REFERENCE) e = dirfnd_(&items(e)[3], "Data");
    *y = e;
    if (e == 0 || items(e)[1] == OLD_S_NULL) rtl_abort("Error: Non-numeric vector");
    int32_t *w = items(e);
    if (w[1] > 5) rtl_abort("Error: Invalid vector mode");
    bool na_ok = *naok & 1;
    if (*mode == ANY_MODE && na_ok) return;
    int32_t present = w[1];
    int32_t code = present == *mode || *mode == ANY_MODE ? 0 : *mode + 10 * present;
    if (*mode != ANY_MODE) w[1] = *mode;
    switch (code) {
    case 0: case 12: case 13: case 21: case 23: case 31: case 32: break;
    default: {
        std::string line = std::string("Cannot change ") + mode_text(present) + " to " + mode_text(*mode);
        rtl_line(2, line.data(), static_cast<long>(line.size()));
        zzabt_();
    }
    }
    int32_t *v = items(w[3]);
    auto *f = reinterpret_cast<float *>(v);
    for (int32_t i = 0; i < w[2]; i++) {
        if (static_cast<uint32_t>(v[i]) == na_pattern) {
            if (!na_ok) {
                if (*name == 0) rtl_abort("Error: Missing values not allowed");
                std::string line = std::string("Error: Missing values not allowed in ") + char_address(*name);
                rtl_abort(line.c_str());
            }
            if (*mode >= 1 && *mode <= 3) setna2_(v + i, mode);
            continue;
        }
        switch (code) {
        case 12: v[i] &= 1; break;
        case 13: f[i] = (v[i] & 1) ? 1.0f : 0.0f; break;
        case 21: v[i] = v[i] != 0 ? -1 : 0; break;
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

void coemas_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok) {
    int32_t s = old_s_structure_of(x);
    *data = dirfnd_(&s, "Data");
    if (*data == 0) rtl_abort("Error: Cannot create matrix from non-numeric structure");
    ssrclangcoeves_(data, data, mode, naok);
    *dim = dirfnd_(&s, "Dim");
    int32_t rows = items(*data)[2];
    if (*dim == 0) {
        const int32_t extents[2] = {rows, 1};
        old_s_insert_dim(x, extents, 2, data, dim);
        return;
    }
    int32_t length = items(*dim)[2];
    if (length > 2) rtl_abort("Error: Cannot coerce multi-way array to matrix");
    if (length < 2) {
        const int32_t two = 2, integer = 2;
        int32_t k = jstkgt_(&two, &integer);
        items(k)[0] = rows;
        items(k)[1] = 1;
        items(*dim)[2] = 2;
        items(*dim)[3] = k;
    }
}

}  // extern "C"
