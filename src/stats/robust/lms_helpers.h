// The helpers of the least median of squares search: the k-th smallest of
// a vector, an ascending sort, the location and scale of the shortest
// half of sorted residuals, and a random p-subset from the search's own
// seeded generator.  Every argument by reference, positions one-based.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/lms_helpers.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// a receives a copy of b(1..n), partly reordered; returns the k-th smallest.
S_EXPORT double pull_(double *a, const double *b, const int32_t *n, const int32_t *k);
S_EXPORT void rangs_(double *a, const int32_t *n);
// x sorted ascending; work holds n reals (the tied midpoints).
S_EXPORT void lmsloc_(const double *x, const int32_t *n, const int32_t *h, double *loc, double *s,
                      const double *tol, double *work, const double *cnst);
// count += 1; while count <= maxcount, p distinct indices of 1..n in idx.
S_EXPORT void ranpn_(const int32_t *n, const int32_t *p, int32_t *idx, void *, int32_t *seed, int32_t *count,
                     const int32_t *maxcount);
}
