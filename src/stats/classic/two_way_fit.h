// The additive fit of a two-way table (grand + row + column effects) by
// alternately sweeping trimmed means out of rows and columns: median
// polish at trim 0.5, means at 0.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/two_way_fit.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void twoway8_(double *z, const int32_t *nr, const int32_t *nc, double *row, double *col, double *grand,
                       const double *trim, const double *eps, const int32_t *maxit, int32_t *iter, double *delta,
                       double *work);
}
