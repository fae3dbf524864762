// Array utilities of compiled code.
#include "ffi/array_utils.h"

#include <algorithm>
#include <cstring>

#include "ffi/index_memory.h"
#include "ffi/line_output.h"

namespace {

// Word by word, so that NA and NaN patterns pass unchanged.
template <typename T>
void copy_items(const T *x, T *y, int32_t n, const char *negative) {
    // A negative count ends in the abort with the caller's message; zero copies nothing.
    if (n < 0) rtl_abort(negative);
    for (int32_t k = 0; k < n; k++) std::memcpy(y + k, x + k, sizeof(T));
}

template <typename T>
void fill_items(const T *value, T *x, int32_t n, const char *negative) {
    if (n < 0) rtl_abort(negative);
    for (int32_t k = 0; k < n; k++) std::memcpy(x + k, value, sizeof(T));
}

}  // namespace

extern "C" {

void icopy_(const int32_t *x, int32_t *y, const int32_t *n) { copy_items(x, y, *n, "Error: icopy: no. of items < 0"); }
void lcopy_(const int32_t *x, int32_t *y, const int32_t *n) { copy_items(x, y, *n, "Error: lcopy: no. of items < 0"); }
void lfill_(const int32_t *value, int32_t *x, const int32_t *n) { fill_items(value, x, *n, "Error: lfill: no. of items < 0"); }
void rfill_(const float *value, float *x, const int32_t *n) { fill_items(value, x, *n, "Error: rfill: no. of items < 0"); }
void rfill8_(const double *value, double *x, const int32_t *n) { fill_items(value, x, *n, "Error: rfill: no. of items < 0"); }

void repf_(const int32_t *x, const int32_t *nx, int32_t *y, const int32_t *ny) {
    // Returning here leaves y untouched and keeps the modulo below from dividing by zero. With nx
    // = 3 and ny = 7, y takes x[0], x[1], x[2], x[0], x[1], x[2], x[0].
    if (*nx < 1) return;  // nothing to repeat
    for (int32_t k = 0; k < *ny; k++) y[k] = x[k % *nx];
}

void rever_(float *x, const int32_t *n) {
    if (*n >= 2) std::reverse(x, x + *n);
}

void tolowr_(const float *x, const int32_t *n, const int32_t *k, float *out, const int32_t *diag) {
    if (*k <= 1) return;
    // Only the low bit of diag counts: odd starts each column on its diagonal, even one row below.
    int32_t off = (*diag & 1) ? 0 : 1;
    float *to = out;
    for (int32_t c = 1; c <= *k - 1; c++) {
        int32_t count = *n - off - (c - 1);
        // The count falls by one per column, so no later column has items either.
        if (count < 1) break;
        // Columns lie n apart and c is one-based: with n = 4 and off = 1, column 2 starts at x[6]
        // and gives 2 items.
        const float *from = x + (c + off - 1) + static_cast<long>(c - 1) * *n;
        rcopy_(reinterpret_cast<const int32_t *>(from), reinterpret_cast<int32_t *>(to), &count);
        to += count;
    }
}

float s2mach_(const float *x, const int32_t *b, const int32_t *e) {
    double base = *b, r = *x;
    // Held in 64 bits so that negating the most negative exponent cannot overflow.
    long long power = *e;
    if (power < 0) {
        base = 1.0 / base;
        power = -power;
    }
    // Repeated squaring: x = 3, b = 2, e = 5 (binary 101) multiplies r by 2, then by 16, giving
    // 96.
    while (power != 0) {
        if (power & 1) r *= base;
        power >>= 1;
        base *= base;
    }
    return static_cast<float>(r);
}

}  // extern "C"
