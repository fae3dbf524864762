// Simultaneous diagonalisation of several symmetric matrices by one
// orthogonal matrix (common principal components): sweeps of plane
// rotations by the Flury-Gautschi step or a least-squares angle.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/diagonalisation.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// status: 0 converged, 1 sweep limit, 2 a 2 by 2 step met a matrix that is not positive definite.
enum : int32_t { FALG_CONVERGED = 0, FALG_SWEEP_LIMIT = 1, FALG_NOT_POSITIVE = 2 };

extern "C" {
S_EXPORT void falg(double *A, const double *n, double *B, double *eps, const double *eps2, const int32_t *method,
                   const int32_t *p, const int32_t *k, int32_t *maxit, int32_t *status);
}
