// Hierarchical log-linear models by iterative proportional fitting: the
// margin list turned into configurations, the collapse of a full table
// onto a margin, and the rescaling of a fitted table to an observed margin.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/loglinear.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void loglin8_(const double *table, const int32_t *nvar, const int32_t *dim, const int32_t *margin,
                       double *fit, const double *maxdev, const int32_t *maxit, double *lastdev, int32_t *nlast);
S_EXPORT void logli18_(const int32_t *nvar, const int32_t *dim, const int32_t *ncon, const int32_t *config,
                       const int32_t *ntab, const double *table, double *fit, int32_t *locmar, const int32_t *nmar,
                       double *marg, const int32_t *nu, double *u, const double *maxdev, const int32_t *maxit,
                       double *dev, int32_t *nlast);
S_EXPORT void collap8_(const int32_t *nvar, double *x, double *y, const int32_t *locx, const int32_t *locy,
                       const int32_t *nx, const int32_t *ny, const int32_t *dim, const int32_t *config,
                       const int32_t *zerofl);
S_EXPORT void adjust8_(const int32_t *nvar, double *x, const double *y, const double *z, const int32_t *locx,
                       const int32_t *locy, const int32_t *locz, const int32_t *nx, const int32_t *ny,
                       const int32_t *nz, const int32_t *dim, const int32_t *config, double *d);
}
