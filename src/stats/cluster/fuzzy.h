// Fuzzy clustering: fanny_ with its membership sweeps, partition
// coefficients, crisp clustering and silhouettes.  Every argument by
// address.
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void fanny_(const int32_t *n, const int32_t *p, const int32_t *k, const double *x, double *diss,
                     int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
                     int32_t *iwork1, int32_t *iwork2, int32_t *iwork3, double *work1, double *u, double *dp,
                     double *avsil, int32_t *label, double *esp, double *ef, double *work2, double *avsilall,
                     double *pcoef, double *pcoefnorm, double *obj, int32_t *clu, double *silinfo,
                     const double *tol);
}
