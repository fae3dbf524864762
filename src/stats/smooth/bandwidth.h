// Bandwidth criteria of a Gaussian kernel density estimate from binned
// pairwise distances: the binning, least-squares and biased
// cross-validation, and the two density functionals of the plug-in rules.
// .C entries; every argument by address.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/bandwidth.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// n, nb, out bin width d, x(n), out cnt(nb): pairs i > j by their bin distance.
S_EXPORT void S_zu_den_bin8(const int32_t *n, const int32_t *nb, double *d, const double *x,
                            int32_t *cnt);
// n, nb, d, cnt(nb), trial bandwidth h, out criterion u.
S_EXPORT void S_zu_ucv_bin8(const int32_t *n, const int32_t *nb, const double *d,
                            const int32_t *cnt, const double *h, double *u);
S_EXPORT void S_zu_bcv_bin8(const int32_t *n, const int32_t *nb, const double *d,
                            const int32_t *cnt, const double *h, double *u);
S_EXPORT void S_zu_phi4_bin8(const int32_t *n, const int32_t *nb, const double *d,
                             const int32_t *cnt, const double *h, double *u);
S_EXPORT void S_zu_phi6_bin8(const int32_t *n, const int32_t *nb, const double *d,
                             const int32_t *cnt, const double *h, double *u);
}
