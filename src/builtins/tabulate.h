// Tabulation of category codes, binning of values by sorted breaks,
// equality of raw vectors, conversion of strings to raw bytes, case
// conversion, and the application of an S expression to the nodes of a tree.
#pragma once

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
// .Internal (and the operator engine): ==, != and elementwise equality of
// two raw vectors; the operator code is the .Internal index.
S_EXPORT s_object *S_raw_ops(s_object *call, s_object *args, evaluator_record *ev);
// .Call: the bytes of strings (code 1) or of their hexadecimal digits (2).
S_EXPORT s_object *s_to_raw(s_object *strings, s_object *code);
// .Call: the strings in lower (code 0) or upper (1) case.
S_EXPORT s_object *s_case_convert(s_object *strings, s_object *code);
// .Call: the expression's values at the nodes of the classes (collect), or
// the tree with those nodes replaced by the values (replace).
S_EXPORT s_object *s_tree_apply(s_object *tree, s_object *expression, s_object *classes,
                                s_object *name, s_object *replace, s_object *default_value);
}
