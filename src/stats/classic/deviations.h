// Centring of the columns of data matrices: on their plain means, or by
// removing each column's projection on one unit vector (weighted centring
// when the vector holds the normalised square roots of the weights).
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/deviations.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void dev_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *p, float *out,
                   float *means);
S_EXPORT void devw_(float *x, const int32_t *n, const int32_t *p, float *y, const int32_t *q, float *xcoef,
                    float *ycoef, const float *w);
}
