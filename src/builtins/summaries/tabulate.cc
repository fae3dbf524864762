// Tabulation of category codes and binning of values by sorted breaks.
//
// The .C routines receive no count of bins, so they can check only the lower
// end of the codes; the object routine s_tabulate checks both ends.
#include "builtins/summaries/tabulate.h"

#include <cmath>

#include "builtins/arithmetic/na.h"
#include "core/core.h"

namespace {

inline bool is_na_word(int32_t w) { return w == static_cast<int32_t>(S_NA_WORD); }

// Does not return, so the callers below can index with the code straight after their check. The
// position it reports is the loop index, counted from 0.
[[noreturn]] void bad_code(int32_t code, long position, evaluator_record *ev) {
    s_error(ev, "value to be tabulated (%ld) at position %ld invalid: must be at least 1",
            static_cast<long>(code), position);
}

[[noreturn]] void no_breaks(evaluator_record *ev) {
    s_error(ev, "Need at least one break for binning");
}

inline bool missing_double(double x) { return std::isnan(x); }

}  // namespace

// ---- tabulation --------------------------------------------------------------------

extern "C" {

// Code k is counted in element k - 1. The range check comes before the increment because the code
// is used directly as an index.
S_EXPORT s_object *s_tabulate(s_object *codes, s_object *bins) {
    evaluator_record *ev = S_evaluator;
    s_object *c = coevec(codes, S_MODE_INT, 0, 63, ev);
    long nbins = long_value(bins, nullptr, ev);
    s_object *counts = alcvec(S_MODE_INT, nbins, ev);
    for (long i = 0; i < c->length; i++) {
        int32_t code = c->value.Long[i];
        // NA is refused by itself: as a number it may lie inside a huge range.
        if (is_na_word(code) || code < 1 || code > nbins)
            s_error(ev, "value to be tabulated (%ld) at position %ld invalid: must be between 1 "
                        "and %ld",
                    static_cast<long>(code), i, nbins);
        counts->value.Long[code - 1]++;
    }
    return counts;
}

// Codes here count from 0 and index counts directly, unlike in S_tabulate.
S_EXPORT void tabulate(int32_t *counts, int32_t *codes, int32_t *n) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        // One is added to the reported code so that it fits the message's 1-based wording: -1 is
        // reported as 0.
        if (is_na_word(code) || code < 0) bad_code(code + 1, i, S_evaluator);
        counts[code]++;
    }
}

// Counts are added to what the caller's array already holds, so it must be initialised and reach
// the largest code. An invalid code stops the loop with the earlier elements already counted.
S_EXPORT void S_tabulate(int32_t *n, int32_t *codes, int32_t *counts) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        if (is_na_word(code) || code < 1) bad_code(code, i, S_evaluator);
        counts[code - 1]++;
    }
}

S_EXPORT void S_tabulate_weights(int32_t *n, int32_t *codes, double *weights, double *sums) {
    for (long i = 0; i < *n; i++) {
        int32_t code = codes[i];
        if (is_na_word(code) || code < 1) bad_code(code, i, S_evaluator);
        // The weights are not checked: a NaN weight turns the sum of its bin into NaN.
        sums[code - 1] += weights[i];
    }
}

// ---- binning --------------------------------------------------------------------------

S_EXPORT void binning(double *values, int32_t *n, double *breaks, int32_t *nb) {
    long m = *nb;
    if (m < 1) no_breaks(S_evaluator);
    for (long i = 0; i < *n; i++) {
        double x = values[i];
        // Missing values stay in place unchanged.
        if (missing_double(x)) continue;
        long j = 0;
        while (j < m && !(x < breaks[j])) j++;
        if (j == 0)
            values[i] = 0;
        else if (j == m)
            values[i] = x > breaks[m - 1] ? static_cast<double>(m + 1) : static_cast<double>(m);
        else
            values[i] = static_cast<double>(j) + (x - breaks[j - 1]) / (breaks[j] - breaks[j - 1]);
    }
}

// Replaces each value by its interval number, without a fraction. With breaks 10, 20, 30, the
// value 20 falls in 1 when left is zero (intervals closed above) and in 2 otherwise (closed
// below). The one outer break this leaves out, 10 or 30 respectively, is NA unless include is set.
S_EXPORT void S_binning3(double *values, int32_t *n, double *breaks, int32_t *nb,
                         int32_t *include, int32_t *left) {
    long m = *nb;
    if (m < 1) no_breaks(S_evaluator);
    evaluator_record *ev = S_evaluator;
    for (long i = 0; i < *n; i++) {
        double x = values[i];
        if (missing_double(x)) continue;
        bool na = false;
        double r = 0;
        if (!*left) {
            long j = 0;
            while (j < m && !(x <= breaks[j])) j++;
            if (j == 0) {
                if (*include && x == breaks[0]) r = 1;
                else na = true;
            } else if (j == m) {
                na = true;
            } else {
                r = static_cast<double>(j);
            }
        } else if (breaks[0] <= x && x < breaks[m - 1]) {
            long j = 0;
            while (j < m && !(x < breaks[j])) j++;
            // The enclosing test keeps j between 1 and m - 1.
            r = static_cast<double>(j);
        } else if (*include && x == breaks[m - 1]) {
            r = static_cast<double>(m - 1);
        } else {
            na = true;
        }
        if (na) set_na3(values + i, S_MODE_DOUBLE, NA_CODE_NA, ev);
        else values[i] = r;
    }
}

S_EXPORT double binary_search(double value, const double *breaks, int32_t nb) {
    if (nb < 1) no_breaks(S_evaluator);
    if (value < breaks[0]) return 0;
    if (value > breaks[nb - 1]) return static_cast<double>(nb) + 1;
    // The value equals the only break here; the interpolation below needs a second one.
    if (nb == 1) return 1;
    long lo = 0, hi = nb - 1;
    // The breaks must ascend: value stays at most breaks[hi], and above breaks[lo] once lo has
    // moved.
    while (hi - lo > 1) {
        long mid = (lo + hi) / 2;
        if (value <= breaks[mid]) hi = mid;
        else lo = mid;
    }
    // A value equal to breaks[k] gives k + 1, as in binning.
    long k = lo + 1;
    // For breaks 10, 20, 30 and value 20, the search ends with lo = 0, so this gives 1 + 10/10 =
    // 2.
    return static_cast<double>(k) + (value - breaks[k - 1]) / (breaks[k] - breaks[k - 1]);
}
}  // extern "C"
