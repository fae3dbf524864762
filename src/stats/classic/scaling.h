// The two routines of classical (principal-coordinates) scaling: the
// smallest additive constant that makes every triple of dissimilarities
// satisfy the triangle inequality, and the doubly centred matrix of the
// squared shifted dissimilarities whose eigenvectors give the coordinates.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/scaling.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void addc_(const float *d, const int32_t *n, float *c);
S_EXPORT void sclpro_(float *d, const int32_t *n, float *work, const float *c);
}
