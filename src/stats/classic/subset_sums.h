// Subsets of n numbers whose sums come closest to a target, without
// listing all 2^n subsets: quarter sums, two heaps that generate the half
// sums in order, and a two-pointer walk offering each visited
// combination to a bounded heap of the best.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/subset_sums.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// The steps of napsak_.  allsum_ writes the 2^q subset sums of q numbers
// (not callable from S: the length of s cannot be checked against 2^q);
// donap_ is the two-pointer walk over the half heaps (left rows: keys,
// codes, positions, row count, then quarter 2's sorted sums, their subset
// numbers and count; the right heap likewise with quarter 4).
void allsum_(const float *x, const int32_t *q, float *s);
S_EXPORT void donap_(const float *x, const int32_t *n, const float *target, const int32_t *k, float *dist, int32_t *codes,
            int32_t *nfound, float *lkey, int32_t *lcode, int32_t *lpos, int32_t *lrows, const float *s2,
            const int32_t *o2, const int32_t *n2, float *rkey, int32_t *rcode, int32_t *rpos, int32_t *rrows,
            const float *s4, const int32_t *o4, const int32_t *n4);
S_EXPORT void napneg_(float *s, const int32_t *m);
S_EXPORT void makehp_(float *s, const int32_t *m, int32_t *code, int32_t *pos, const float *add, const int32_t *ord);
S_EXPORT void napify_(float *v, int32_t *c1, int32_t *c2, const int32_t *i, const int32_t *m);
S_EXPORT void napbst_(const float *d, const int32_t *code1, const int32_t *code2, float *dist, const int32_t *k,
                      int32_t *codes1, int32_t *codes2, int32_t *nfound);
S_EXPORT void napsrt_(float *dist, const int32_t *k, int32_t *codes1, int32_t *codes2, const int32_t *nfound);
S_EXPORT void napdec_(const int32_t *codes1, const int32_t *codes2, const int32_t *nfound, int32_t *which,
                      const int32_t *n, const int32_t *a, const int32_t *b, const int32_t *c);
S_EXPORT void napd2_(const int32_t *v, int32_t *l);
S_EXPORT void napsak_(const float *x, const int32_t *n, const float *target, const int32_t *k, float *dist,
                      int32_t *codes, int32_t *nfound, int32_t *which);
}
