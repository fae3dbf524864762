// Index sorts of the censored-data library (ind ordered so that the values
// it points to ascend; a negative n re-sorts the ind given) and the
// plotting points of an estimated step function.  From S the count must
// be a count: re-sorting a given ind (negative n) is for compiled callers.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/cdf_sorts.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

using censored_compare = int32_t (*)(const int32_t *i, const int32_t *j, const void *x);

void sortxx_(const void *x, const int32_t *n, int32_t *ind, censored_compare cmp);
int32_t icompr_(const int32_t *i, const int32_t *j, const void *x);
int32_t icompd_(const int32_t *i, const int32_t *j, const void *x);
int32_t icompi_(const int32_t *i, const int32_t *j, const void *x);
void exchan_(int32_t *a, int32_t *b);

extern "C" S_EXPORT void sortr_(const float *x, const int32_t *n, int32_t *ind);
extern "C" S_EXPORT void sortd_(const double *x, const int32_t *n, int32_t *ind);
extern "C" S_EXPORT void sortii_(const int32_t *x, const int32_t *n, int32_t *ind);
extern "C" S_EXPORT void points_(const float *a, const float *b, const float *prob, const float *se,
                                 const int32_t *sefl, const int32_t *nrows, float *xpts, float *ppts, float *spts,
                                 int32_t *npts);
