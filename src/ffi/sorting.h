// Sorting routines of compiled code: in-place ascending sorts of single,
// double and integer keys, with one companion vector carried along, the
// ordering permutation, a comparison-routine sort of 32-bit items and the
// partial sorts.  All share Singleton's quicksort in one exact form, so
// equal keys and their companions end where that form puts them.
#pragma once

#include <S.h>

#include <cstdint>

using sort_compare = int32_t (*)(const int32_t *a, const int32_t *b);

extern "C" {
S_EXPORT void sort_(float *x, const int32_t *n);
S_EXPORT void sortr8_(double *x, const int32_t *n);
S_EXPORT void sorti_(int32_t *x, const int32_t *n);
S_EXPORT void sortp_(float *x, const int32_t *n, int32_t *p);
S_EXPORT void sortp8_(double *x, const int32_t *n, int32_t *p);
S_EXPORT void sortpi_(int32_t *x, const int32_t *n, int32_t *p);
S_EXPORT void sortpr_(float *x, const int32_t *n, float *y);
S_EXPORT void sortpf_(int32_t *x, const int32_t *n, int32_t *p, sort_compare compare);
S_EXPORT void sortl_(float *x, const int32_t *n, int32_t *order);
S_EXPORT void sortl8_(double *x, const int32_t *n, int32_t *order);
S_EXPORT void psort_(float *x, const int32_t *n, const int32_t *ind, const int32_t *ni);
S_EXPORT void psort8_(double *x, const int32_t *n, const int32_t *ind, const int32_t *ni);
}
