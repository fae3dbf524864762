// Tabulation of category codes and binning of values by sorted breaks.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/tabulate.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// .Call: counts of the codes (1 .. bins) in an integer vector of length bins.
S_EXPORT s_object *s_tabulate(s_object *codes, s_object *bins);
// .C: counts[code] += 1 for codes counted from 0.
S_EXPORT void tabulate(int32_t *counts, int32_t *codes, int32_t *n);
// .C: counts[code - 1] += 1 for codes counted from 1.
S_EXPORT void S_tabulate(int32_t *n, int32_t *codes, int32_t *counts);
// .C: sums[code - 1] += weight for codes counted from 1.
S_EXPORT void S_tabulate_weights(int32_t *n, int32_t *codes, double *weights, double *sums);
// .C: each value replaced by its continuous bin position (0 below the first
// break, nb + 1 above the last; NA and NaN left alone).
S_EXPORT void binning(double *values, int32_t *n, double *breaks, int32_t *nb);
// .C: each value replaced by its interval number, or NA.
S_EXPORT void S_binning3(double *values, int32_t *n, double *breaks, int32_t *nb,
                         int32_t *include, int32_t *left);
// The binning position of one value, by bisection.
S_EXPORT double binary_search(double value, const double *breaks, int32_t nb);
}
