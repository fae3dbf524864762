// ACE: transformations of a response and its predictors by alternating
// conditional expectations, in single precision with sums in double.  The
// entry acemace_ and its scaling, smoother-by-code and monotone regression;
// every argument by address, failures reported by an error code.
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/ace.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// Variable codes (their magnitudes): how a variable's transformation is smoothed.
enum : int32_t { ACE_UNUSED = 0, ACE_SMOOTH = 1, ACE_PERIODIC = 2, ACE_MONOTONE = 3,
                 ACE_LINEAR = 4, ACE_CATEGORICAL = 5 };

extern "C" {
// p, n, x(p, n), y(n), w(n), codes l(p + 1), R² threshold, solutions K,
// tx(n, p, K), ty(n, K), out rsq(K), out error code, work m(n, p + 1),
// work z(n, 12), out counts(K).
S_EXPORT void acemace_(const int32_t *p, const int32_t *n, const float *x, const float *y,
                       const float *w, const int32_t *l, const float *delrsq, const int32_t *ns,
                       float *tx, float *ty, float *rsq, int32_t *ierr, int32_t *m, float *z,
                       int32_t *counts);
S_EXPORT void acescale_(const int32_t *p, const int32_t *n, const float *w, const double *sw,
                        const float *ty, float *tx, const float *eps, const int32_t *maxit,
                        float *r, float *sc);
S_EXPORT void acesmothr_(const int32_t *l, const int32_t *n, const float *x, const float *y,
                         const float *w, float *smo, float *scr);
S_EXPORT void acemontne_(float *v, const int32_t *n);
}
