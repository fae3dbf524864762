// Missing-value routines of compiled code.
#include "ffi/missing_values.h"

#include <cstring>

#include "core/evaluator.h"
#include "core/core.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "io/io.h"

namespace {

// Named objects rather than literals, since the test routines take the mode by address.
constexpr int32_t single_mode = 3, double_mode = 4;

// A single is tested on its bits here (NA or another NaN), since the range
// routines run it over every point of a plot.
template <typename T>
bool missing(const T *x) {
    if constexpr (sizeof(T) == 4) {
        uint32_t w;
        std::memcpy(&w, x, sizeof w);
        // A NaN has all exponent bits set and a nonzero fraction. An infinity has a zero fraction,
        // so it does not count as missing.
        return (w & 0x7f800000u) == 0x7f800000u && (w & 0x007fffffu) != 0;
    }
    return nnatst_(x, &double_mode) != 0;
}

// Visits x(1), x(1 + inc), ... of a strided vector; a stride below 1 visits
// nothing.
template <typename T, typename F>
void strided(T *x, int32_t inc, int32_t n, F visit) {
    if (inc < 1) return;
    // n counts the elements visited, not the span: inc 2 and n 3 visit x[0], x[2] and x[4].
    for (long k = 0; k < n; k++) visit(x[k * inc]);
}

template <typename T>
void range_of(const T *x, int32_t n, T *lo, T *hi) {
    const int32_t mode = sizeof(T) == 4 ? single_mode : double_mode;
    int32_t k = 0;
    while (k < n && (missing(&x[k]) || inftst_(&x[k], &mode) != 0)) k++;
    // An empty vector ends here too. The next line reads x[k], so it depends on this call not
    // returning.
    if (k >= n) rtl_abort("Error: narang: vector of all missing values or infinities");
    *lo = *hi = x[k];
    for (; k < n; k++) {
        if (missing(&x[k]) || inftst_(&x[k], &mode) != 0) continue;
        if (x[k] < *lo) *lo = x[k];
        if (x[k] > *hi) *hi = x[k];
    }
}

}  // namespace

extern "C" {

int32_t nnatst_(const void *x, const int32_t *mode) { return test_na(x, *mode, S_evaluator) != 0 ? 1 : 0; }

int32_t inftst_(const void *x, const int32_t *mode) {
    // Modes 1 and 2 have no infinities to find. A mode outside 1 to 4 is reported on the error
    // stream and answers 0 as well.
    if (*mode == 1 || *mode == 2) return 0;
    if (*mode == 3 || *mode == 4) return test_inf(x, *mode);
    S_newio_fprintf(S_newio_stderr, "Bad mode %d in inftst.\n", *mode);
    return 0;
}

// True is -1 here, not the 1 of nnatst_. Mode 4 resolves the index through double_address, modes 1
// to 3 through item_address, and another mode answers 0.
int32_t navalue_(const int32_t *i, const int32_t *mode) {
    if (*mode == 4) return nnatst_(double_address(*i), mode) ? -1 : 0;
    if (*mode >= 1 && *mode <= 3) return nnatst_(item_address(*i), mode) ? -1 : 0;
    return 0;
}

// a is read again for each element, so it must not point into x.
void naadj_(float *x, const int32_t *inc, const int32_t *n, const float *a) {
    strided(x, *inc, *n, [&](float &v) {
        if (!missing(&v)) v -= *a;
    });
}

void naadj8_(double *x, const int32_t *inc, const int32_t *n, const double *a) {
    strided(x, *inc, *n, [&](double &v) {
        if (!missing(&v)) v -= *a;
    });
}

// The kept values are packed into y without the stride, and m receives their count: 1, NA, 3 gives
// 1, 3 and m 2. y needs room for up to n values.
void nacopy_(const float *x, const int32_t *inc, const int32_t *n, float *y, int32_t *m) {
    *m = 0;
    strided(x, *inc, *n, [&](const float &v) {
        if (!missing(&v)) y[(*m)++] = v;
    });
}

void nacopy8_(const double *x, const int32_t *inc, const int32_t *n, double *y, int32_t *m) {
    *m = 0;
    strided(x, *inc, *n, [&](const double &v) {
        if (!missing(&v)) y[(*m)++] = v;
    });
}

void narang_(const float *x, const int32_t *n, float *lo, float *hi) { range_of(x, *n, lo, hi); }

void narang8_(const double *x, const int32_t *n, double *lo, double *hi) { range_of(x, *n, lo, hi); }

// Unlike narang_, this does not skip infinities. With the low bit of positive set, values of 0 or
// less are left out, as a log axis needs.
void naran2_(const float *x, const int32_t *n, float *lo, float *hi, const int32_t *positive) {
    *lo = 1.0e38f;
    *hi = -1.0e38f;
    for (int32_t k = 0; k < *n; k++) {
        if (missing(&x[k]) || ((*positive & 1) && x[k] <= 0)) continue;
        if (*lo > x[k]) *lo = x[k];
        if (*hi < x[k]) *hi = x[k];
    }
    // The start values are reversed, so hi is still below lo when nothing was kept.
    if (*hi < *lo) rtl_abort("Error: naran2: vector of all missing values");
}

void naxy2_(const float *x, const float *y, const int32_t *n, float *xlo, float *xhi, float *ylo,
            float *yhi, const int32_t *xpositive, const int32_t *ypositive) {
    *xlo = *ylo = 1.0e38f;
    *xhi = *yhi = -1.0e38f;
    for (int32_t k = 0; k < *n; k++) {
        // Points are kept or dropped as pairs: x = (1, 2, NA) with y = (5, NA, 7) leaves only (1,
        // 5), so both ranges cover the same points.
        if (missing(&x[k]) || missing(&y[k])) continue;
        if (((*xpositive & 1) && x[k] <= 0) || ((*ypositive & 1) && y[k] <= 0)) continue;
        if (*xlo > x[k]) *xlo = x[k];
        if (*xhi < x[k]) *xhi = x[k];
        if (*ylo > y[k]) *ylo = y[k];
        if (*yhi < y[k]) *yhi = y[k];
    }
    // Testing x is enough, because the four limits are updated for the same points.
    if (*xhi < *xlo) rtl_abort("Error: naxy2: Vector of all missing values");
}

// Missing values are passed over, so their bits stay as they were, sign included.
void negate_(float *x, const int32_t *n) {
    for (int32_t k = 0; k < *n; k++)
        if (!missing(&x[k])) x[k] = -x[k];
}

}  // extern "C"
