// Subsets of n numbers whose sums come closest to a target, without
// listing all 2^n subsets: quarter sums, two heaps that generate the half
// sums in order, and a two-pointer walk offering each visited
// combination to a bounded heap of the best.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void napsak_(const float *x, const int32_t *n, const float *target, const int32_t *k, float *dist,
                      int32_t *codes, int32_t *nfound, int32_t *which);
}
