// The kernel density estimate of sorted data on an equally spaced grid,
// with the rectangular, triangular, cosine and (cut at three standard
// deviations) normal windows.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/kernel_density.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void fitden8_(const double *x, const int32_t *n, const int32_t *kernel, const double *width,
                       const double *from, const double *to, const int32_t *m, double *y);
}
