// Factor analysis: the maximum-likelihood uniquenesses (S_factor_mle), the
// orthomax rotation by closed-form plane rotations (S_orthomax) and the
// oblique rotation by pairwise quartic steps (S_crawFerg).  Matrices by
// columns; C is packed lower by columns; every argument by reference.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/factor_analysis.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// s = sqrt(psi) at the minimum; values and vectors the eigen decomposition
// of diag(s) C diag(s) there, ascending.  1 <= k < p and a finite C are
// checked first, as S errors.
S_EXPORT void S_factor_mle(const double *cinv, const int32_t *p, const int32_t *k, double *s, double *values,
                           double *vectors, int32_t *ifail, double *starts, double *fmin, const double *bounds,
                           const int32_t *nstart, int32_t *iter, const double *tol);
// gamma 1 is varimax, 0 quartimax; maxit comes back as the sweeps made.
S_EXPORT void S_orthomax(const int32_t *p, const int32_t *k, double *x, const double *gamma, const double *tol,
                         const int32_t *normalize, int32_t *maxit);
S_EXPORT void S_crawFerg(const int32_t *p, const int32_t *k, double *L, double *Phi, double *T, const double *w,
                         const double *tol, const int32_t *normalize, int32_t *maxit);
}
