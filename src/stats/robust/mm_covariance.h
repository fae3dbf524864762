// The covariance matrices of MM-regression coefficients: f (X'X)^-1 from a
// design, (R'R)^-1 from a triangular factor padded for a short rank, its
// transformation back through right transformations and pivots, and the
// correction factor of an M-estimate.  Packed symmetric matrices are the
// lower triangle by rows: (i, j), j <= i, at i(i-1)/2 + j.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/mm_covariance.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

// info of s_ktasmm_: 0, the row of a pivot that is not positive, or
// MM_COV_SINGULAR for a factor diagonal not above tau.  cov is all NaN
// whenever info is not 0.
enum : int32_t { MM_COV_SINGULAR = -1 };

extern "C" {
S_EXPORT void s_ktasmm_(const double *x, const int32_t *n, const int32_t *np, const int32_t *mdx, const int32_t *ncov,
                        const double *tau, const double *f, double *a, double *cov, int32_t *info);
S_EXPORT void s_kiasmm_(double *xt, const int32_t *k, const int32_t *np, const int32_t *mdx, const int32_t *ncov,
                        const double *fu, const double *fb, double *cov);
S_EXPORT void s_kfasmm_(const double *xt, double *cov, const int32_t *k, const int32_t *np, const int32_t *mdx,
                        const int32_t *ncov, const double *f, double *work, const double *sg, const int32_t *ip);
S_EXPORT void s_kffamm_(const double *rs, const int32_t *n, const int32_t *np, const double *sigma, double *fh,
                        const int32_t *ipsi, const double *c);
S_EXPORT void s_mchlmm_(double *a, const int32_t *n, const int32_t *nn, int32_t *info);
S_EXPORT void s_minvmm_(double *a, const int32_t *n, const int32_t *nn, const double *tau, int32_t *info);
S_EXPORT void s_mtt1mm_(const double *a, double *b, const int32_t *n, const int32_t *nn);
S_EXPORT void s_exchmm_(double *s, const int32_t *np, const int32_t *ncov, const int32_t *i, const int32_t *j);
// work holds m reals.
S_EXPORT void s_vsvmm_(const int32_t *lpivot, const int32_t *l1, const int32_t *m, const double *u, const int32_t *iue,
                       const double *up, double *s, const int32_t *ncov, double *work);
S_EXPORT void s_facsmm_(const double *rs, const int32_t *n, const int32_t *np, const double *sigma, const double *tl,
                        double *kappa, double *v, const int32_t *ipsi, const double *c);
}
