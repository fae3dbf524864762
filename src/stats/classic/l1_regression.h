// Least-absolute-deviation regression: the tableau set up from a design
// and the modified simplex method of Barrodale and Roberts that solves an
// overdetermined system in the L1 sense.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/l1_regression.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void l1fit_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *p, const float *y,
                     float *coef, float *resid, const int32_t *intcpt, float *sumabs, int32_t *rank, int32_t *code);
S_EXPORT void l1_(const int32_t *m, const int32_t *n, const int32_t *mp2, const int32_t *np2, float *a, float *b,
                  const float *toler, float *x, float *e, int32_t *s);
}
