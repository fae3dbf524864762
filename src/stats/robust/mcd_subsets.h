// The index subsets of the FAST-MCD search: its own congruential
// generator (the seed lives in the caller's variable, never .Random.seed),
// distinct draws, one more index into a sorted list, the random partition,
// the lexicographic successor of a k-subset and the count of k-subsets.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mcd_subsets.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// seed = (5761 seed + 999) mod 65536; returns seed / 65536.
S_EXPORT float vexaluniran_(int32_t *seed);
S_EXPORT void vexalrangen_(const int32_t *n, const int32_t *k, int32_t *idx, int32_t *seed);
// a(1..m) strictly increasing, m < n: one new index inserted, a(1..m+1).
S_EXPORT void prdraw_(int32_t *a, const int32_t *m, int32_t *seed, const int32_t *n);
// tab is 2 x t: observation, subset number; sorted by observation.
S_EXPORT void vexalrdraw_(int32_t *tab, const int32_t *n, int32_t *seed, const int32_t *t, const int32_t *sizes,
                          const int32_t *g, const int32_t *kmax);
// Does not detect the end: callers stop after vexalncomb_(k, n) subsets.
S_EXPORT void vexalgenpn_(const int32_t *n, const int32_t *k, int32_t *idx);
// C(n, k), saturated at 2^31 - 1 (a larger count is never enumerated).
S_EXPORT int32_t vexalncomb_(const int32_t *k, const int32_t *n);
}
