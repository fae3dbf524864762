// Ordering and sorting: the stable ordering permutation (complete or at
// requested positions) behind order() and sort(), the in-place sorts of
// numeric vectors, and the exported sorts for compiled code.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Orders the n elements of an atomic values block of the mode: on return
// order[k] is the 0-based index of the element at rank k.  With npositions
// >= 0 only the ranks listed (0-based, strictly ascending) are settled: each
// holds the element a complete ordering puts there, everything before it
// compares less or equal and everything after greater or equal.  Equal
// elements keep their order.  Returns false when the mode has no ordering
// (logical, integer, single, double, character and complex have one).
bool order_values(const void *values, long mode, long n, const int32_t *positions,
                  long npositions, int32_t *order, evaluator_record *ev);

extern "C" {
// .Internal: the ordering permutation of x (1-based), complete when the
// requested positions (second argument) are empty.
S_EXPORT s_object *S_sort_list(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the values of a numeric vector sorted (not stable).
S_EXPORT s_object *S_sort_psl(s_object *call, s_object *args, evaluator_record *ev);
// In-place increasing sorts of *n values for compiled callers; NaNs go last.
S_EXPORT void sorti(int32_t *values, int32_t *n);
S_EXPORT void osort(float *values, int32_t *n);
S_EXPORT void sortr8(double *values, int32_t *n);
// The complex comparison: real parts, then imaginary parts; -1, 0 or 1.
S_EXPORT int cmpx_cmp(const void *a, const void *b);
}
