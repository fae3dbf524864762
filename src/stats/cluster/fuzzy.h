// Fuzzy clustering: fanny_ with its membership sweeps, partition
// coefficients, crisp clustering and silhouettes.  Every argument by
// address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/fuzzy.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void fanny_(const int32_t *n, const int32_t *p, const int32_t *k, const double *x, double *diss,
                     int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
                     int32_t *iwork1, int32_t *iwork2, int32_t *iwork3, double *work1, double *u, double *dp,
                     double *avsil, int32_t *label, double *esp, double *ef, double *work2, double *avsilall,
                     double *pcoef, double *pcoefnorm, double *obj, int32_t *clu, double *silinfo,
                     const double *tol);
// The sweeps from the block start; u comes back as memberships.
S_EXPORT void fuzzy_(const int32_t *n, const int32_t *len, double *u, double *dp, double *avsil, const double *diss,
                     double *esp, double *ef, double *pcoef, double *pcoefnorm, const int32_t *k, double *obj,
                     const double *tol);
// Crisp labels by largest membership and the columns of u reordered.
S_EXPORT void caddy_(const int32_t *n, double *u, const int32_t *k, int32_t *used, int32_t *label, int32_t *clu,
                     double *avsil, int32_t *work);
// Silhouettes of the crisp clustering over column-wise dissimilarities.
S_EXPORT void fygur_(const int32_t *used, const int32_t *n, const int32_t *k, const int32_t *len,
                     const int32_t *clu, int32_t *, int32_t *, int32_t *, double *, double *, double *avsil,
                     double *avsilall, const double *diss, const double *s, double *silinfo);
}
