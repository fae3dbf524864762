// Trimmed statistics in double precision: partial sort, trimmed mean and
// variance, and the trimmed correlation of pairs of columns (.Fortran
// routines, every argument by reference, positions one-based).
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/trimmed.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// ind ascending within 1..n (checked: an S error otherwise).
S_EXPORT void dpsort_(double *x, const int32_t *n, const int32_t *ind, const int32_t *nind);
S_EXPORT double dtrmean_(const double *x, const int32_t *n, const double *alpha);
S_EXPORT double dtrvar_(const double *x, const int32_t *n, const double *alpha);
S_EXPORT double dcorssd_(const double *x, const double *y, const int32_t *n, const double *alpha, double *work);
S_EXPORT void dcormts1_(const double *x, const int32_t *n, const int32_t *p, const double *alpha, double *r,
                        double *work);
S_EXPORT void dcormts2_(const double *x, const int32_t *n, const int32_t *p, const double *y, const int32_t *q,
                        const double *alpha, double *r, double *work);
}
