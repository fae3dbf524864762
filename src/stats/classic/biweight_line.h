// The robust straight line by iteratively reweighted least squares with
// Tukey's biweight, the residual scale a multiple of the median absolute
// residual, and the biweight scale of the residuals.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/biweight_line.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void rbiwt_(const float *x, const float *y, const int32_t *n, float *a, float *b, float *s, float *w,
                     const float *a0, const float *b0, const float *c, const int32_t *maxit, const float *tol);
}
