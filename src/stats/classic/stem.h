// The stem-and-leaf display of a single-precision sample: the header with
// count, median and quartiles, the decimal-point line, the values beyond
// the fences, and one line per stem (or part of a stem), all through the
// output line of compiled code to a connection.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/stem.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void stems_(float *x, const int32_t *n, const int32_t *unit, const int32_t *nl,
                     const int32_t *width, const int32_t *k, const float *dens, const int32_t *same,
                     const int32_t *twodig, const int32_t *nohead, const int32_t *dp,
                     const float *fence, const int32_t *intg, const int32_t *depth);
S_EXPORT void stemw_(const float *x, const int32_t *n, const int32_t *unit, const int32_t *lo,
                     const int32_t *hi, const int32_t *power, const int32_t *k, const int32_t *width,
                     const int32_t *twodig, const int32_t *depth);
}
