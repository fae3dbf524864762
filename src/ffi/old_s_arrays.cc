// Arrays of several dimensions for old-S commands: array structures (Dim
// and Data) made from a work array or zeroed, an argument viewed as an
// array, and the offset of an element of a 3- to 6-way array.
#include <cstring>

#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"

namespace {

constexpr int32_t INTEGER_ITEMS = 2;

int32_t *items(int32_t k) { return item_address(k); }

// The extents copied onto the storage stack (which refuses fewer than one).
int32_t copied_extents(const int32_t *ndim, const int32_t *dims) {
    int32_t k = jstkgt_(ndim, &INTEGER_ITEMS);
    std::memcpy(items(k), dims, 4 * static_cast<size_t>(*ndim));
    return k;
}

}  // namespace

extern "C" {

int32_t alcarsr_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const float *x,
                 const int32_t *copy) {
    if (*mode != OLD_S_REAL) rtl_abort("Error: Internal error: bad mode in alcars r");
    int32_t extents = copied_extents(ndim, dims);
    int32_t n = old_s_extent_product(dims, *ndim);
    return old_s_two_part_block(21, "Dim", OLD_S_INTEGER, *ndim, extents, alcvesr_(mode, &n, x, copy));
}

int32_t alcarsn_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const void *x,
                 const int32_t *usedat) {
    if (*usedat) rtl_abort("Error: Internal error: usedat!=0 in alcarsn");
    int32_t extents = copied_extents(ndim, dims);
    int32_t n = old_s_extent_product(dims, *ndim);
    return old_s_two_part_block(21, "Dim", OLD_S_INTEGER, *ndim, extents, alcvesn_(mode, &n, x, usedat));
}

void coears_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok) {
    int32_t s = old_s_structure_of(x);
    *data = dirfnd_(&s, "Data");
    if (*data == 0) rtl_abort("Error: Cannot create array from non-numeric structure");
    ssrclangcoeves_(data, data, mode, naok);
    *dim = dirfnd_(&s, "Dim");
    if (*dim) return;
    int32_t length = items(*data)[2];
    old_s_insert_dim(x, &length, 1, data, dim);
}

int32_t iqqndx_(const int32_t *dim, const int32_t *i, const int32_t *j, const int32_t *k, const int32_t *l,
                const int32_t *m, const int32_t *n) {
    int32_t p = items(*dim)[2];
    if (p < 3 || p > 6) rtl_abort("Error: use only 3- to 6-dimensional array");
    const int32_t *d = items(items(*dim)[3]);
    const int32_t *subscripts[6] = {i, j, k, l, m, n};
    long long offset = 0, stride = 1;
    for (int32_t q = 0; q < p; q++) {
        offset += (*subscripts[q] - 1) * stride;
        stride *= d[q];
    }
    return static_cast<int32_t>(offset);
}

}  // extern "C"
